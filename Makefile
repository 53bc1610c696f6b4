# make run   installs what is missing, builds (Release) and starts the desktop program
# make test  installs what is missing, builds (warnings as errors) and runs every test
# make package  builds the Debian package in build-package/ (packaging/build-package.sh)
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# ccache, when present, lets several checkouts under one folder share compiled objects.
CCACHE := $(shell command -v ccache 2>/dev/null)
export CCACHE_BASEDIR ?= $(abspath $(CURDIR)/..)

.PHONY: all deps build run test test-sanitize cli bench format tidy clean package

all: build

deps:
	@bash scripts/install-deps.sh

CMAKE_LAUNCHER := $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

# make test builds with warnings as errors (BRX_WERROR=ON; `make test WERROR=OFF`
# does not); make build and make run keep the build folder's setting.
test: WERROR = ON

$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_LAUNCHER) $(if $(WERROR),-DBRX_WERROR=$(WERROR))

build: deps $(BUILD_DIR)/build.ninja
	$(if $(WERROR),@grep -qx 'BRX_WERROR:BOOL=$(WERROR)' $(BUILD_DIR)/CMakeCache.txt || cmake $(BUILD_DIR) -DBRX_WERROR=$(WERROR))
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/duplicate-finder

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

package: deps
	bash packaging/build-package.sh $(BUILD_DIR)-package

# The tests built with AddressSanitizer and UndefinedBehaviorSanitizer (a Debug
# build in build-asan) and run without the end-to-end tests; the first fault a
# sanitizer sees ends the test with its stack (options in tests/CMakeLists.txt).
ASAN_BUILD_DIR ?= build-asan
SANITIZE ?= address,undefined

$(ASAN_BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRX_SANITIZE=$(SANITIZE) $(CMAKE_LAUNCHER)

test-sanitize: deps $(ASAN_BUILD_DIR)/build.ninja
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	cd $(ASAN_BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -LE e2e

# The benchmarks (bench/run.sh): `make bench` at full size, `make bench BENCH_ARGS=--short`
# for a pass of a minute or two.
bench: deps $(BUILD_DIR)/build.ninja
	@grep -qx 'BRX_BUILD_BENCH:BOOL=ON' $(BUILD_DIR)/CMakeCache.txt || cmake $(BUILD_DIR) -DBRX_BUILD_BENCH=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)
	bash bench/run.sh --build $(BUILD_DIR) $(BENCH_ARGS)

# Lays out every C++ file of src/, tests/, fuzz/ and bench/ by .clang-format
# (clang-format 14); scripts/check-format.sh alone lists the files out of layout.
format: deps
	bash scripts/check-format.sh --fix

# clang-tidy with the checks of .clang-tidy over brx_core's sources, from the
# build's compile_commands.json (moc's output first, which some sources include).
# Fails when there is a finding. Slow (some eight minutes on two cores), so it
# is not part of make test.
tidy: deps $(BUILD_DIR)/build.ninja
	@bash scripts/install-deps.sh clang-tidy
	cmake --build $(BUILD_DIR) --target brx_core_autogen
	bash scripts/run-tidy.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR)
