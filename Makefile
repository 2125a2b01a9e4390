# Two commands for people: `make run` sets up, builds and starts the tool beside the gateway
# simulator; `make test` sets up, builds and runs every test, once as built for use and once
# with AddressSanitizer and UndefinedBehaviorSanitizer. For Windows: `make package-windows`
# builds the installer and the zip, `make test-windows` proves the Windows build under Wine.
BUILD ?= build
ASAN_BUILD ?= $(BUILD)-asan
WINDOWS_BUILD ?= $(BUILD)-windows
PACKAGE_BUILD ?= $(BUILD)-package
JOBS ?= $(shell nproc)
# Four tests a processor: most of them wait on the gateway's real time, not on a processor.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 4 )))

.PHONY: setup setup-windows build build-asan run test test-plain test-asan windows-qt \
  build-windows test-windows package package-windows bench clean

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
	@cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

test-asan: build-asan
	@cd $(ASAN_BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

# Qt for Windows, built once from Debian's sources into ~/.cache/kv730r (scripts/windows-qt.sh).
windows-qt: setup-windows
	@scripts/windows-qt.sh > /dev/null

# Everything for 64-bit Windows with MinGW-w64 against that Qt (GoogleTest from its sources);
# its tests drive the Linux simulator and command-line tool of $(BUILD).
# A build folder made against another Qt (other options, other versions) starts afresh.
build-windows: windows-qt
	@qt="$$(scripts/windows-qt.sh --prefix)"; \
	  if [ -f $(WINDOWS_BUILD)/CMakeCache.txt ] && ! grep -qF "$$qt/" $(WINDOWS_BUILD)/CMakeCache.txt; \
	  then rm -rf $(WINDOWS_BUILD); fi
	@"$$(scripts/windows-qt.sh --prefix)/bin/qt-cmake" -S . -B $(WINDOWS_BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_BENCH=OFF \
	  -DKV_GTEST_SOURCE_DIR=/usr/src/googletest -DKV_HOST_BUILD=$(CURDIR)/$(BUILD) > /dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The Windows build's tests under Wine (the Wine prefix is the build's own), every Wine process
# on one Xvfb display: the prefix's desktop is made by the first of them, for all the others.
test-windows: build build-windows
	@cd $(WINDOWS_BUILD) && KV_WINE_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
	  ctest --output-on-failure -j $(TEST_JOBS)

# kv730r-<version>-win64-setup.exe and kv730r-<version>-win64.zip in this folder.
package-windows: build-windows
	@rm -rf $(WINDOWS_BUILD)/packages && cd $(WINDOWS_BUILD) && cpack -G "NSIS;ZIP" -B $(CURDIR)/$(WINDOWS_BUILD)/packages > /dev/null
	@cp $(WINDOWS_BUILD)/packages/kv730r-*-win64-setup.exe $(WINDOWS_BUILD)/packages/kv730r-*-win64.zip .
	@ls $(CURDIR)/kv730r-*-win64-setup.exe $(CURDIR)/kv730r-*-win64.zip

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
