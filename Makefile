# Two commands for people: `make run` sets up, builds and starts the tool beside the gateway
# simulator; `make test` sets up, builds and runs every test, once as built for use and once
# with AddressSanitizer and UndefinedBehaviorSanitizer. `make test-windows` cross-builds the
# protocol core for Windows and runs its tests under Wine.
BUILD ?= build
ASAN_BUILD ?= $(BUILD)-asan
WINDOWS_BUILD ?= $(BUILD)-windows
PACKAGE_BUILD ?= $(BUILD)-package
JOBS ?= $(shell nproc)

.PHONY: setup setup-windows build build-asan run test test-plain test-asan test-windows package \
  bench clean

setup:
	@scripts/setup.sh

setup-windows:
	@scripts/setup.sh windows

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-asan: setup
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_SANITIZE=ON -DKV_BUILD_BENCH=OFF > /dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

run: build
	@scripts/run.sh $(BUILD)

test: test-plain test-asan

test-plain: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	@cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The Qt-free protocol core and its unit tests, built with MinGW-w64 (GoogleTest too, from its
# sources) and run under Wine; the Wine prefix lives in the build folder.
test-windows: setup-windows
	@cmake -S . -B $(WINDOWS_BUILD) --toolchain cmake/mingw-w64.cmake -DKV_CORE_ONLY=ON \
	  -DKV_GTEST_SOURCE_DIR=/usr/src/googletest > /dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	@cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS)

# The Debian package kv730r_<version>_<arch>.deb in this folder, built for use (Release, no tests).
package: setup
	@cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF \
	  -DKV_BUILD_BENCH=OFF > /dev/null
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	@cd $(PACKAGE_BUILD) && cpack -G DEB -B $(CURDIR) > /dev/null
	@ls $(CURDIR)/kv730r_*.deb

# Prints the benchmark figures (about 20 minutes; see bench/run.sh to shorten a run).
bench: build
	@bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WINDOWS_BUILD) $(PACKAGE_BUILD)
