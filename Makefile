# Everything a person runs: each target installs what is missing, configures and builds.
PRESETS := default asan
JOBS ?= $(shell nproc)

# ThreadSanitizer runs apart from the other presets: it cannot share a build with AddressSanitizer,
# and its test preset holds only the UI, TWAIN, transport and capture tests.
THREAD_PRESET := tsan

.PHONY: all setup build test test-threads bench demo live fuzz clean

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
	$(MAKE) --no-print-directory test-threads || failed="$$failed $(THREAD_PRESET)"; \
	if [ -n "$$failed" ]; then echo "== tests failed:$$failed"; exit 1; fi

test-threads: setup
	@echo "== tests ($(THREAD_PRESET))"
	@cmake --preset $(THREAD_PRESET) >/dev/null && cmake --build --preset $(THREAD_PRESET) -j $(JOBS)
	@ctest --preset $(THREAD_PRESET) -j $(JOBS)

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

# Live video from the simulated camera in a window, through GStreamer and the build tree's plugin.
live: setup
	@cmake --preset default >/dev/null && cmake --build --preset default -j $(JOBS)
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "live: no display (DISPLAY is not set)" >&2; exit 1; fi
	@GST_PLUGIN_PATH=$(CURDIR)/build/default/lib/gstreamer-1.0 LUMO_USB_PACE=realtime \
	  gst-launch-1.0 lumosrc ! videoconvert ! autovideosink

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

# The release build laid out under PREFIX (see cmake/Lumo.cmake); DESTDIR stages it elsewhere.
PREFIX ?= /usr/local
.PHONY: install
install: setup
	@cmake --preset release >/dev/null && cmake --build --preset release -j $(JOBS)
	@cmake --install build/release --prefix $(PREFIX)

clean:
	rm -rf build
