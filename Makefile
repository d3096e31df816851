# The two commands: `make run` and `make test`. Everything else is CMake's.
# Plain POSIX make: GNU make and BSD make read it alike (no functions of either). A line that
# changes folder does it in a subshell: BSD make with -j runs all lines of a target in one
# shell, so the next line would run in that folder.
PREFIX = /usr/local
# Parallel jobs: the shell counts the processors when a command runs.
JOBS = $$(nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)
# Warnings are errors when ON; `make test` builds everything with them ON, whatever is given.
WERROR = OFF

RELEASE_DIR = build
TEST_DIR = build-test
ASAN_DIR = build-asan
CMAKE_FLAGS = -DARRAY_EXERCISE_WERROR=$(WERROR)
CTEST = ctest --output-on-failure --no-tests=error -j $(JOBS)
# The suites are picked by their labels (tests/CMakeLists.txt): unit, pty (the program in a
# pseudo-terminal, the signal suite among them), signal, wine. The offline run is every
# suite but Wine's, which needs the Windows build.
OFFLINE = -LE wine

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
# The pseudo-terminal suites on the aarch64 program, less what the emulator cannot give it:
# the KOI8-R run (the aarch64 sysroot has no iconv modules, so its C library cannot convert
# to KOI8-R) and the first two real-time signals (qemu-user does not pass them on).
AARCH64_CANNOT = -E '^(TerminalLocale\.|Signals/EndingSignal\..*/Signal3[45]([^0-9]|$$))'
BMAKE_DIR = build-bmake
# The program built to wait with select() (macOS's wait: its poll() refuses terminals),
# driven here by this host's pseudo-terminal suites.
SELECT_DIR = build-select
# macOS (x86_64 and arm64) and static musl, cross-built with the zig tool chain from npm
# (cmake/zig.cmake).
MACOS_X86_64_DIR = build-macos-x86_64
MACOS_ARM64_DIR = build-macos-arm64
MUSL_DIR = build-musl
# The pseudo-terminal suites on the musl program, less signal 34: the first real-time signal
# of the C library the suites are built with, which musl keeps for itself (its own start at
# 35), so no program can take it over.
MUSL_CANNOT = -E '^Signals/EndingSignal\..*/Signal34([^0-9]|$$)'

# The web page: the Emscripten build, and the site made of it. Debian's Emscripten finds
# node-acorn only through NODE_PATH.
EMSCRIPTEN_DIR = build-emscripten
WEB_DIR = build-web
WEB_ENV = NODE_PATH=/usr/share/nodejs
PORT = 8000

# `make bench`: its own release build (with the benchmark and its baseline), so that it and
# `make` do not configure one folder two ways; runs of each program.
BENCH_DIR = build-bench
RUNS = 30

# The packages date their files to SOURCE_DATE_EPOCH: as given, or else the last commit's
# time (scripts/source-date-epoch), so that the same source gives the same bytes.
EPOCH = SOURCE_DATE_EPOCH=$$(scripts/source-date-epoch)
# The tarball's files belong to root whoever builds it: cpack runs under fakeroot when the
# builder is not root (the .deb and the zips see to it themselves), and under umask 022, of
# which the .deb's own members take their modes.
AS_ROOT = $$([ "$$(id -u)" -eq 0 ] || command -v fakeroot)

.PHONY: all run test install setup-run setup-test setup-windows release fuzz analyse bench \
  windows test-windows package windows-package dist test-package test-posix test-aarch64 \
  test-bmake test-elsewhere setup-web web web-serve test-web web-package test-macos \
  test-musl check uninstall test-release test-select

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
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON $(CMAKE_FLAGS) \
	  -DARRAY_EXERCISE_WERROR=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	(cd $(TEST_DIR) && $(CTEST) $(OFFLINE))
	$(MAKE) test-select JOBS=$(JOBS)
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
	  -DARRAY_EXERCISE_SANITIZE=ON $(CMAKE_FLAGS) -DARRAY_EXERCISE_WERROR=ON
	cmake --build $(ASAN_DIR) -j $(JOBS)
	(cd $(ASAN_DIR) && $(CTEST) $(OFFLINE))
	WERROR=ON scripts/fuzz $(FUZZ_SMOKE_SECONDS)
	$(MAKE) analyse JOBS=$(JOBS)
	MAKE="$(MAKE)" JOBS=$(JOBS) WERROR=ON scripts/test-elsewhere

fuzz: setup-test
	WERROR=$(WERROR) scripts/fuzz $(FUZZ_SECONDS)

# Static analysis of src/ (needs build-test's compile commands). The Windows device, the
# run-time's Windows calls and the web device are left to their compilers' warnings: there
# are no Windows or Emscripten headers for the analysers here.
analyse:
	ls src/*/*.cpp | grep -v -e windows_console_device -e system_windows -e web_device | \
	  xargs -P $(JOBS) -n 1 clang-tidy -p $(TEST_DIR) --quiet
	cppcheck --enable=warning,performance,portability,style --std=c++20 --inline-suppr \
	  --error-exitcode=1 --quiet -I src -i src/web src

# The program beside a minimal C program on the same terminal; reports, never fails on figures.
bench: setup-run
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DARRAY_EXERCISE_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BENCH_DIR) -j $(JOBS)
	$(BENCH_DIR)/bench_driver "$$(pwd)/$(BENCH_DIR)/array-exercise" \
	  "$$(pwd)/$(BENCH_DIR)/bench_baseline" $(RUNS) $(BENCH_DIR)/bench.json

setup-windows:
	@scripts/setup windows

# A static build-windows/array-exercise.exe, and its unit tests, with MinGW-w64.
windows: setup-windows
	cmake -S . -B $(WINDOWS_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_DIR) -j $(JOBS)

# The .exe's version resource; the Windows unit tests under Wine, then the .exe under Wine
# in a pseudo-terminal (the harness is built with the Linux tests). A new prefix goes on
# setting itself up for seconds after wineboot returns, and keys typed into a console in
# that time are lost: nothing runs in it until its server has ended (-w). The suite's tests
# run at once against one server started before them that outlasts each of them (-p10):
# Debian's wineserver ends with its last client, and a client that has to start a server
# while another one starts or ends may exit with its status, 1, and not a word.
test-windows: windows
	scripts/check-exe-version $(WINDOWS_DIR)/array-exercise.exe
	@[ -d $(WINDOWS_DIR)/wineprefix ] || $(WINE_ENV) $(WINE) wineboot -i >/dev/null 2>&1 || true
	@$(WINE_ENV) $(WINESERVER) -w
	$(WINE_ENV) $(WINE) $(WINDOWS_DIR)/tests/unit_tests.exe
	cmake --build $(TEST_DIR) -j $(JOBS) --target wine_tests
	@$(WINE_ENV) $(WINESERVER) -w
	@$(WINE_ENV) $(WINESERVER) -p10
	$(WINE_ENV) WINE=$(WINE) ARRAY_EXERCISE_EXE="$$(pwd)/$(WINDOWS_DIR)/array-exercise.exe" \
	  $(CTEST) --test-dir $(TEST_DIR) -L wine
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
	$(CTEST) --test-dir $(TEST_DIR) $(OFFLINE)

# The Debian package and the binary tarball, in build/ (only those of this version).
package: release
	rm -f $(RELEASE_DIR)/array-exercise*.deb $(RELEASE_DIR)/array-exercise-*.tar.gz
	(umask 022 && $(EPOCH) $(AS_ROOT) cpack --config $(RELEASE_DIR)/CPackConfig.cmake -B $(RELEASE_DIR))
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

# An aarch64 cross-build: its unit tests under qemu-user, then the pseudo-terminal suites,
# the signal suite among them (built for this host), driving the aarch64 program under
# qemu-user.
test-aarch64:
	cmake -S . -B $(AARCH64_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
	  -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON $(CMAKE_FLAGS)
	cmake --build $(AARCH64_DIR) -j $(JOBS)
	$(CTEST) --test-dir $(AARCH64_DIR) -L unit
	ARRAY_EXERCISE_PROGRAM="$$(pwd)/$(AARCH64_DIR)/array-exercise" \
	  ARRAY_EXERCISE_LAUNCHER="$(AARCH64_LAUNCHER)" $(CTEST) --test-dir $(TEST_DIR) -L pty \
	  $(AARCH64_CANNOT)

# The select() wait on this host: the program built with ARRAY_EXERCISE_WAIT_WITH_SELECT,
# then the pseudo-terminal suites, the signal suite among them (of build-test), driving it.
test-select:
	cmake -S . -B $(SELECT_DIR) -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=OFF \
	  -DARRAY_EXERCISE_BENCH=OFF -DCMAKE_CXX_FLAGS=-DARRAY_EXERCISE_WAIT_WITH_SELECT=1 \
	  $(CMAKE_FLAGS) -DARRAY_EXERCISE_WERROR=ON
	cmake --build $(SELECT_DIR) -j $(JOBS)
	ARRAY_EXERCISE_PROGRAM="$$(pwd)/$(SELECT_DIR)/array-exercise" $(CTEST) \
	  --test-dir $(TEST_DIR) -L pty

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
# suites, the signal suite among them (built for this host), driving the musl program.
test-musl:
	cmake -S . -B $(MUSL_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-linux-musl.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DARRAY_EXERCISE_WERROR=ON
	cmake --build $(MUSL_DIR) -j $(JOBS)
	$(CTEST) --test-dir $(MUSL_DIR) -L unit
	ARRAY_EXERCISE_PROGRAM="$$(pwd)/$(MUSL_DIR)/array-exercise" \
	  $(CTEST) --test-dir $(TEST_DIR) -L pty $(MUSL_CANNOT)

setup-web:
	@scripts/setup web

# build-web/: the page as one index.html (from disk or any web server) and its service worker.
web: setup-web
	$(WEB_ENV) emcmake cmake -S . -B $(EMSCRIPTEN_DIR) -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DBUILD_TESTING=OFF -DARRAY_EXERCISE_WEB_SITE="$$(pwd)/$(WEB_DIR)" $(CMAKE_FLAGS)
	$(WEB_ENV) cmake --build $(EMSCRIPTEN_DIR) -j $(JOBS)

# The site on 127.0.0.1, port 8000 unless PORT is given.
web-serve: web
	node scripts/web-server.mjs $(WEB_DIR) $(PORT)

# The web page on a slow phone, to the first digit typed on its screen: from a plain server,
# a compressing one and at a second visit, beside a page that only shows the prompt and
# echoes a key (medians of 7); and Lighthouse's performance figures. build-bench/bench-web.json
# holds them (never the site, which `make web-serve` serves).
.PHONY: bench-web
bench-web: web
	mkdir -p $(BENCH_DIR)
	node bench/web-bench.mjs $(WEB_DIR) 7 $(BENCH_DIR)/bench-web.json

# The page in Chromium (Playwright), Firefox (puppeteer-core) and WebKit (its WebDriver, on
# Xvfb), under the Orca screen reader in Chromium and Firefox, and the web bundle.
test-web: web-package
	node --test tests/web/

# GNU make and BSD make read this Makefile alike (every target without a recursive make),
# and BSD make drives it, in parallel and with CI set: `package`, from configuring to the folder
# change that lists the packages; then, as `bmake test` would reach them, through
# scripts/test-elsewhere (a script that runs make targets, whose builds run CMake's makefiles
# and their sub-makes), the Windows tests and the package checks. BSD make runs without the
# flags of the make that runs this one, which it would not know.
test-bmake:
	scripts/check-makes gmake bmake release windows test-windows package dist \
	  test-posix test-aarch64 test-macos test-musl test-select web test-web bench
	MAKEFLAGS= MFLAGS= MAKELEVEL= CI=true bmake -j 4 package RELEASE_DIR=$(BMAKE_DIR) \
	  JOBS=$(JOBS) WERROR=$(WERROR)
	test -x $(BMAKE_DIR)/array-exercise
	MAKEFLAGS= MFLAGS= MAKELEVEL= CI=true MAKE="bmake -j 4" JOBS=$(JOBS) WERROR=$(WERROR) \
	  scripts/test-elsewhere windows package
