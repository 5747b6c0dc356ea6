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

# Every preset's tests run even when an earlier preset's fail; the target fails at the end.
test: build
	@failed=""; \
	for preset in $(PRESETS); do \
	  echo "== tests ($$preset)"; \
	  ctest --preset $$preset -j $(JOBS) || failed="$$failed $$preset"; \
	done; \
	if [ -n "$$failed" ]; then echo "== tests failed:$$failed"; exit 1; fi

bench:
	@scripts/setup bench
	@cmake --preset release -DLUMO_BUILD_BENCH=ON >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@for program in build/release/bench/*_bench; do echo "== $$program"; $$program; done

demo: setup
	@cmake --preset default >/dev/null && cmake --build --preset default -j $(JOBS)
	@build/default/bin/lumocap --camera L1 --size CIF --bits 24 --frames 30 --out out --save all --format png

fuzz: setup
	@cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j $(JOBS)
	@for fuzzer in build/fuzz/fuzz/*; do echo "== $$fuzzer"; $$fuzzer -max_total_time=$(FUZZ_SECONDS) || exit 1; done

clean:
	rm -rf build
