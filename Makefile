# The two commands: `make run` and `make test`. Everything else is CMake's.
# Plain POSIX make: GNU make and BSD make read it alike (no functions of either). A line that
# changes folder does it in a subshell: BSD make with -j runs all lines of a target in one
# shell, so the next line would run in that folder.
PREFIX = /usr/local
# Parallel jobs: the shell counts the processors when a command runs.
JOBS = $$(nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)
# Warnings are errors when ON; AUTO makes them errors when the environment has CI set.
WERROR = AUTO

RELEASE_DIR = build
TEST_DIR = build-test
ASAN_DIR = build-asan
CMAKE_FLAGS = -DARRAY_EXERCISE_WERROR=$(WERROR)
CTEST = ctest --output-on-failure --no-tests=error -j $(JOBS)

# Seconds each fuzz target runs: in `make fuzz`, and in the smoke run of `make test`.
FUZZ_SECONDS = 60
FUZZ_SMOKE_SECONDS = 5

# The Windows build, and Wine to test it (its prefix lives in the build tree).
WINDOWS_DIR = build-windows
WINE = /usr/lib/wine/wine64
WINESERVER = /usr/lib/wine/wineserver
WINE_ENV = WINEPREFIX="$$(pwd)/$(WINDOWS_DIR)/wineprefix" WINEDEBUG=-all

# The other builds that `make test` checks: a strict POSIX one and an aarch64 one.
POSIX_DIR = build-posix
AARCH64_DIR = build-aarch64
AARCH64_SYSROOT = /usr/aarch64-linux-gnu
AARCH64_LAUNCHER = qemu-aarch64 -L $(AARCH64_SYSROOT)
BMAKE_DIR = build-bmake
# macOS (x86_64 and arm64) and static musl, cross-built with the zig tool chain from npm
# (cmake/zig.cmake).
MACOS_X86_64_DIR = build-macos-x86_64
MACOS_ARM64_DIR = build-macos-arm64
MUSL_DIR = build-musl

# The web page: the Emscripten build, and the site made of it. Debian's Emscripten finds
# node-acorn only through NODE_PATH.
EMSCRIPTEN_DIR = build-emscripten
WEB_DIR = build-web
WEB_ENV = NODE_PATH=/usr/share/nodejs
PORT = 8000

# Runs of each program in `make bench`.
RUNS = 30

# The packages date their files to SOURCE_DATE_EPOCH: as given, or else the last commit's
# time (scripts/source-date-epoch), so that the same source gives the same bytes.
EPOCH = SOURCE_DATE_EPOCH=$$(scripts/source-date-epoch)

.PHONY: all run test install setup-run setup-test setup-windows release fuzz analyse bench \
  windows test-windows package windows-package dist test-package test-posix test-aarch64 \
  test-bmake test-elsewhere setup-web web web-serve test-web web-package test-macos \
  test-musl check uninstall test-release

all: release

release:
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DARRAY_EXERCISE_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(RELEASE_DIR) -j $(JOBS)

setup-run:
	@scripts/setup run

setup-test:
	@scripts/setup test

run: setup-run release
	./$(RELEASE_DIR)/array-exercise

test: setup-test
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON $(CMAKE_FLAGS)
	cmake --build $(TEST_DIR) -j $(JOBS)
	(cd $(TEST_DIR) && $(CTEST))
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
	  -DARRAY_EXERCISE_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_DIR) -j $(JOBS)
	(cd $(ASAN_DIR) && $(CTEST))
	WERROR=$(WERROR) scripts/fuzz $(FUZZ_SMOKE_SECONDS)
	$(MAKE) analyse JOBS=$(JOBS)
	MAKE="$(MAKE)" JOBS=$(JOBS) scripts/test-elsewhere

fuzz: setup-test
	WERROR=$(WERROR) scripts/fuzz $(FUZZ_SECONDS)

# Static analysis of src/ (needs build-test's compile commands). The Windows device and the
# web device are left to their compilers' warnings: there are no Windows or Emscripten
# headers for the analysers here.
analyse:
	ls src/*/*.cpp | grep -v -e windows_console_device -e web_device | \
	  xargs -P $(JOBS) -n 1 clang-tidy -p $(TEST_DIR) --quiet
	cppcheck --enable=warning,performance,portability,style --std=c++20 --inline-suppr \
	  --error-exitcode=1 --quiet -I src -i src/web src

# The program beside a minimal C program on the same terminal; reports, never fails on figures.
bench: setup-run
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DARRAY_EXERCISE_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	$(RELEASE_DIR)/bench_driver "$$(pwd)/$(RELEASE_DIR)/array-exercise" \
	  "$$(pwd)/$(RELEASE_DIR)/bench_baseline" $(RUNS) $(RELEASE_DIR)/bench.json

setup-windows:
	@scripts/setup windows

# A static build-windows/array-exercise.exe, and its unit tests, with MinGW-w64.
windows: setup-windows
	cmake -S . -B $(WINDOWS_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_DIR) -j $(JOBS)

# The .exe's version resource; the Windows unit tests under Wine, then the .exe under Wine
# in a pseudo-terminal (the harness is built with the Linux tests).
test-windows: windows
	scripts/check-exe-version $(WINDOWS_DIR)/array-exercise.exe
	@[ -d $(WINDOWS_DIR)/wineprefix ] || $(WINE_ENV) $(WINE) wineboot -i >/dev/null 2>&1 || true
	$(WINE_ENV) $(WINE) $(WINDOWS_DIR)/tests/unit_tests.exe
	cmake --build $(TEST_DIR) -j $(JOBS) --target wine_tests
	$(WINE_ENV) WINE=$(WINE) ARRAY_EXERCISE_EXE="$$(pwd)/$(WINDOWS_DIR)/array-exercise.exe" \
	  $(TEST_DIR)/tests/wine_tests
	-@$(WINE_ENV) $(WINESERVER) -k 2>/dev/null

install: release
	cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

# Removes what the last `make install` wrote (build/install_manifest.txt).
uninstall:
	cmake --build $(RELEASE_DIR) --target uninstall

# The offline tests: the unit and pseudo-terminal suites in build-test/; no root, no
# network, no Wine, no browser.
check:
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON $(CMAKE_FLAGS)
	cmake --build $(TEST_DIR) -j $(JOBS)
	$(CTEST) --test-dir $(TEST_DIR)

# The Debian package and the binary tarball, in build/ (only those of this version).
package: release
	rm -f $(RELEASE_DIR)/array-exercise*.deb $(RELEASE_DIR)/array-exercise-*.tar.gz
	$(EPOCH) cpack --config $(RELEASE_DIR)/CPackConfig.cmake -B $(RELEASE_DIR)
	(cd $(RELEASE_DIR) && cmake -E sha256sum array-exercise*.deb array-exercise-*.tar.gz)

# The Windows zip, in build-windows/.
windows-package: windows
	$(EPOCH) cmake --build $(WINDOWS_DIR) --target windows_package

# The web bundle, in build-emscripten/.
web-package: web
	$(EPOCH) $(WEB_ENV) cmake --build $(EMSCRIPTEN_DIR) --target web_package

# Every package in dist/, the source tarball too, with their SHA-256 sums.
dist: package windows-package web-package
	rm -rf dist && mkdir -p dist
	cp $(RELEASE_DIR)/array-exercise*.deb $(RELEASE_DIR)/array-exercise-*.tar.gz \
	  $(WINDOWS_DIR)/array-exercise-*-windows-*.zip \
	  $(EMSCRIPTEN_DIR)/array-exercise-web-*.zip dist/
	scripts/source-tarball dist
	(cd dist && cmake -E sha256sum * > SHA256SUMS)
	@cat dist/SHA256SUMS

# The Debian package checked: its control fields and files, lintian, the manual page, and
# the unpacked program driven once in a pseudo-terminal.
test-package: package
	scripts/check-package $(RELEASE_DIR) $(TEST_DIR)/tests/terminal_tests

# The release from its source tarball, unpacked in two folders: the offline tests, the
# distribution's build (shared C++ run-time, dpkg-buildflags), the packages of both folders
# byte for byte the same, and the README's tarball line into a fresh home.
test-release:
	MAKE="$(MAKE)" JOBS=$(JOBS) WERROR=$(WERROR) scripts/check-release build-release

# The terminal device and the program built as strictly POSIX as the C library allows, with
# clang and libc++: a call only Linux or glibc has does not build.
test-posix:
	cmake -S . -B $(POSIX_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
	  -DBUILD_TESTING=OFF -DARRAY_EXERCISE_STRICT_POSIX=ON $(CMAKE_FLAGS)
	cmake --build $(POSIX_DIR) -j $(JOBS)

# An aarch64 cross-build: its unit tests under qemu-user, then the pseudo-terminal suite
# (built for this host) driving the aarch64 program under qemu-user.
test-aarch64:
	cmake -S . -B $(AARCH64_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
	  -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON $(CMAKE_FLAGS)
	cmake --build $(AARCH64_DIR) -j $(JOBS)
	(cd $(AARCH64_DIR) && $(CTEST))
	(cd $(TEST_DIR) && ARRAY_EXERCISE_PROGRAM="$$(pwd)/../$(AARCH64_DIR)/array-exercise" \
	  ARRAY_EXERCISE_LAUNCHER="$(AARCH64_LAUNCHER)" $(CTEST) -R '^(Terminal|TerminalFaults|CommandLine|StandardStreams)\.')

# macOS cross-built, linked, warnings as errors: the release program and the bench, for
# x86_64 and arm64. Nothing of it runs here.
test-macos:
	cmake -S . -B $(MACOS_X86_64_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/macos-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DARRAY_EXERCISE_BENCH=ON \
	  -DARRAY_EXERCISE_WERROR=ON
	cmake --build $(MACOS_X86_64_DIR) -j $(JOBS)
	cmake -S . -B $(MACOS_ARM64_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/macos-arm64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DARRAY_EXERCISE_BENCH=ON \
	  -DARRAY_EXERCISE_WERROR=ON
	cmake --build $(MACOS_ARM64_DIR) -j $(JOBS)

# Static musl programs, which run on this host: the unit tests, then the pseudo-terminal
# suite (built for this host) driving the musl program.
test-musl:
	cmake -S . -B $(MUSL_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-linux-musl.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DARRAY_EXERCISE_WERROR=ON
	cmake --build $(MUSL_DIR) -j $(JOBS)
	(cd $(MUSL_DIR) && $(CTEST))
	(cd $(TEST_DIR) && ARRAY_EXERCISE_PROGRAM="$$(pwd)/../$(MUSL_DIR)/array-exercise" \
	  $(CTEST) -R '^(Terminal|TerminalFaults|TerminalLocale|CommandLine|StandardStreams)\.')

setup-web:
	@scripts/setup web

# build-web/: a static site that works from any plain web server.
web: setup-web
	$(WEB_ENV) emcmake cmake -S . -B $(EMSCRIPTEN_DIR) -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DBUILD_TESTING=OFF -DARRAY_EXERCISE_WEB_SITE="$$(pwd)/$(WEB_DIR)" $(CMAKE_FLAGS)
	$(WEB_ENV) cmake --build $(EMSCRIPTEN_DIR) -j $(JOBS)

# The site on 127.0.0.1, port 8000 unless PORT is given.
web-serve: web
	node scripts/web-server.mjs $(WEB_DIR) $(PORT)

# The web page on a slow phone beside a page that only shows the prompt (median of 7), and
# Lighthouse's performance figures; build-web/bench-web.json holds them.
.PHONY: bench-web
bench-web: web
	node bench/web-bench.mjs $(WEB_DIR) 7 $(WEB_DIR)/bench-web.json

# The page in headless Chromium (Playwright) and Firefox (puppeteer-core), and the web bundle.
test-web: web-package
	node --test tests/web/

# GNU make and BSD make read this Makefile alike (every target without a recursive make),
# and BSD make drives it once, in parallel: `package`, from configuring to the folder change
# that lists the packages (without the flags of the make that runs this one, which BSD make
# would not know).
test-bmake:
	scripts/check-makes gmake bmake release windows test-windows package dist \
	  test-posix test-aarch64 test-macos test-musl web test-web bench
	MAKEFLAGS= MFLAGS= MAKELEVEL= bmake -j $(JOBS) package RELEASE_DIR=$(BMAKE_DIR) \
	  JOBS=$(JOBS) WERROR=$(WERROR)
	test -x $(BMAKE_DIR)/array-exercise
