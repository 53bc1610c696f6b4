# make run   installs what is missing, builds (Release) and starts the desktop program
# make test  installs what is missing, builds and runs every test
# make package  builds the Debian package in build-package/ (packaging/build-package.sh)
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# ccache, when present, lets several checkouts under one folder share compiled objects.
CCACHE := $(shell command -v ccache 2>/dev/null)
export CCACHE_BASEDIR ?= $(abspath $(CURDIR)/..)

.PHONY: all deps build run test cli bench clean package

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/duplicate-finder

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

package: deps
	bash packaging/build-package.sh $(BUILD_DIR)-package

bench: build
	bash bench/run.sh

clean:
	rm -rf $(BUILD_DIR)
