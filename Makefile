# Thin wrapper over CMake presets, so that a fresh Debian machine needs just
# `make demo` or `make test`.  PRESET picks the build: dev (default), release,
# sanitize.

PRESET ?= dev
# Sub-makes (CMake's own among them) print no "Entering directory" lines.
MAKEFLAGS += --no-print-directory
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages the build and the tests need.
PREREQS := cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev python3
# Packages of tests that skip, and say so, without them: DOSBox for the real
# DOS check, dosfstools and mtools for the floppy images that the disk
# reader's and the installer's tests make and read back. `make test` installs
# them as root, else prints how; at its end
# it names every test that skipped, with the reason (tools/run-tests.sh).
TEST_PREREQS := dosbox dosfstools mtools
# The fuzzers need clang and its libFuzzer and sanitizer runtimes.
FUZZ_PREREQS := clang-14 libclang-rt-14-dev
# The whole-process comparisons of `make bench`.
BENCH_PREREQS := valgrind hyperfine xfsprogs strace
# Seconds each fuzzer runs under `make fuzz`.
FUZZ_SECONDS ?= 300

# The Windows build: MinGW-w64 cross compilers, Wine to run the tests, and
# GoogleTest's sources to build it for Windows.
WINDOWS_PREREQS := cmake make g++-mingw-w64-x86-64-posix wine wine64 googletest
# `make package`: the Debian package (dpkg-shlibdeps works out its
# dependencies) and the Windows zip (groff renders its manuals as text).
PACKAGE_PREREQS := cmake make g++ g++-mingw-w64-x86-64-posix dpkg-dev groff-base gzip

.PHONY: all prereqs configure build test demo bench fuzz clean test-windows package

all: build

prereqs:
	@sh tools/ensure-packages.sh $(PREREQS)

configure: prereqs
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	@sh tools/ensure-packages.sh --optional $(TEST_PREREQS)
	@sh tools/run-tests.sh $(BUILD_DIR) --preset $(PRESET) -j $(JOBS)

demo: build
	@sh demo/run.sh $(BUILD_DIR)

bench:
	@sh tools/ensure-packages.sh $(PREREQS) $(BENCH_PREREQS)
	@$(MAKE) PRESET=release build
	@sh bench/run.sh build/release

# Builds the fuzzers (preset fuzz) and runs each for FUZZ_SECONDS; CI runs
# them for a short time with `make fuzz FUZZ_SECONDS=15`.
fuzz:
	@sh tools/ensure-packages.sh $(PREREQS) $(FUZZ_PREREQS)
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --preset fuzz -j $(JOBS)

test-windows:
	@sh tools/ensure-packages.sh $(WINDOWS_PREREQS)
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)
	@sh tools/wine-ctest.sh build/windows --preset windows -j $(JOBS)

# Builds the Debian package and the Windows zip into build/packages/, which
# it empties first, each from a release build of its own (presets package
# and package-windows); tools/check-packages.sh checks them.
package:
	@sh tools/ensure-packages.sh $(PACKAGE_PREREQS)
	@cmake --preset package >/dev/null
	@cmake --build --preset package -j $(JOBS)
	@cmake --preset package-windows >/dev/null
	@cmake --build --preset package-windows -j $(JOBS)
	@rm -rf build/packages
	@cpack --preset deb
	@cpack --preset zip

clean:
	rm -rf build
