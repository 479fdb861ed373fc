# Thin wrapper over CMake presets, so that a fresh Debian machine needs just
# `make demo` or `make test`.  PRESET picks the build: dev (default), release,
# sanitize.

PRESET ?= dev
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages the build and the tests need.
PREREQS := cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev python3
# The fuzzers need clang and its libFuzzer and sanitizer runtimes.
FUZZ_PREREQS := clang-14 libclang-rt-14-dev
# Seconds each fuzzer runs under `make fuzz`.
FUZZ_SECONDS ?= 300

.PHONY: all prereqs configure build test demo bench fuzz clean

all: build

prereqs:
	@sh tools/ensure-packages.sh $(PREREQS)

configure: prereqs
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

demo: build
	@sh demo/run.sh $(BUILD_DIR)

bench:
	@$(MAKE) --no-print-directory PRESET=release build
	@sh bench/run.sh build/release

# Builds the fuzzers (preset fuzz) and runs each for FUZZ_SECONDS; CI runs
# them for a short time with `make fuzz FUZZ_SECONDS=15`.
fuzz:
	@sh tools/ensure-packages.sh $(PREREQS) $(FUZZ_PREREQS)
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --preset fuzz -j $(JOBS)

clean:
	rm -rf build
