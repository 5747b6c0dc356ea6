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

demo: setup
	@cmake --preset default >/dev/null && cmake --build --preset default -j $(JOBS)
	@build/default/bin/lumocap --camera L1 --size CIF --bits 24 --frames 30 --out out --save all --format png

# Each fuzzer runs over a scratch corpus under build/fuzz/corpus/, made afresh from its committed
# seeds every time; whatever it finds lands in build/fuzz/artifacts/.
fuzz: setup
	@cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j $(JOBS)
	@for fuzzer in build/fuzz/fuzz/*; do \
	  name=$$(basename $$fuzzer); corpus=build/fuzz/corpus/$$name; \
	  artifacts=build/fuzz/artifacts/$$name; seeds=$$(cat build/fuzz/fuzz-seeds/$$name 2>/dev/null); \
	  rm -rf $$corpus; mkdir -p $$corpus $$artifacts; \
	  if [ -n "$$seeds" ]; then cp -R "$$seeds"/. $$corpus/; fi; \
	  echo "== $$fuzzer"; \
	  $$fuzzer -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$$artifacts/ $$corpus || exit 1; \
	done

clean:
	rm -rf build
