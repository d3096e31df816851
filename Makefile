# The two commands: `make run` and `make test`. Everything else is CMake's.
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Warnings are errors in CI.
WERROR ?= $(if $(CI),ON,OFF)

RELEASE_DIR := build
TEST_DIR := build-test
ASAN_DIR := build-asan
CMAKE_FLAGS := -DARRAY_EXERCISE_WERROR=$(WERROR)

# Seconds each fuzz target runs: in `make fuzz`, and in the smoke run of `make test`.
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 5

# Runs of each program in `make bench`.
RUNS ?= 30

.PHONY: all run test install setup-run setup-test release fuzz analyse bench

all: release

release:
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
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
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
	  -DARRAY_EXERCISE_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_DIR) -j $(JOBS)
	ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)
	WERROR=$(WERROR) scripts/fuzz $(FUZZ_SMOKE_SECONDS)
	$(MAKE) --no-print-directory analyse

fuzz: setup-test
	WERROR=$(WERROR) scripts/fuzz $(FUZZ_SECONDS)

# Static analysis of src/ (needs build-test's compile commands).
analyse:
	ls src/*/*.cpp | xargs -P $(JOBS) -n 1 clang-tidy -p $(TEST_DIR) --quiet
	cppcheck --enable=warning,performance,portability,style --std=c++20 --inline-suppr \
	  --error-exitcode=1 --quiet -I src src

# The program beside a minimal C program on the same terminal; reports, never fails on figures.
bench: setup-run
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DARRAY_EXERCISE_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	$(RELEASE_DIR)/bench_driver $(abspath $(RELEASE_DIR))/array-exercise \
	  $(abspath $(RELEASE_DIR))/bench_baseline $(RUNS) $(RELEASE_DIR)/bench.json

install: release
	cmake --install $(RELEASE_DIR) --prefix $(PREFIX)
