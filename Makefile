# make run   installs what is missing, builds (Release) and starts the desktop program
# make test  installs what is missing, builds (warnings as errors) and runs every test
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# ccache, when present, lets several checkouts under one folder share compiled objects.
CCACHE := $(shell command -v ccache 2>/dev/null)
export CCACHE_BASEDIR ?= $(abspath $(CURDIR)/..)

.PHONY: all deps build run test cli bench clean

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

bench: build
	bash bench/run.sh

clean:
	rm -rf $(BUILD_DIR)
