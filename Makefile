# Everything a person runs: each target installs what is missing, configures and builds.
PRESETS := default asan
JOBS ?= $(shell nproc)

.PHONY: all setup build test bench demo fuzz clean

FUZZ_SECONDS ?= 30

all: build

setup:
	@scripts/setup

build: setup
	@for preset in $(PRESETS); do \
	  cmake --preset $$preset >/dev/null && cmake --build --preset $$preset -j $(JOBS) || exit 1; \
	done

test: build
	@for preset in $(PRESETS); do \
	  echo "== tests ($$preset)"; \
	  ctest --preset $$preset -j $(JOBS) || exit 1; \
	done

bench:
	@scripts/setup bench
	@cmake --preset release -DLUMO_BUILD_BENCH=ON >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@for program in build/release/bench/*_bench; do echo "== $$program"; $$program; done

# Each simulated camera in turn, from settings of its own that start fresh and go afterwards.
demo: setup
	@cmake --preset default >/dev/null && cmake --build --preset default -j $(JOBS)
	@settings=$$(mktemp -d) && trap 'rm -rf "$$settings"' EXIT && \
	for camera in L1 S1 S2; do \
	  echo "== $$camera"; \
	  LUMO_HOME="$$settings/$$camera" build/default/bin/lumocap --camera $$camera --size CIF \
	    --bits 24 --frames 5 --out out/$$camera --format png || exit 1; \
	done

fuzz: setup
	@cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j $(JOBS)
	@for fuzzer in build/fuzz/fuzz/*; do echo "== $$fuzzer"; $$fuzzer -max_total_time=$(FUZZ_SECONDS) || exit 1; done

clean:
	rm -rf build
