# Thin wrapper over CMake presets, so that a fresh Debian machine needs just
# `make demo` or `make test`.  PRESET picks the build: dev (default), release,
# sanitize.

PRESET ?= dev
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages the build and the tests need.
PREREQS := cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev python3

.PHONY: all prereqs configure build test demo bench clean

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

clean:
	rm -rf build
