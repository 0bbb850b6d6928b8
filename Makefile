# Set-up and build entry points; CMake and CTest do the work.
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build demo demo-template test bench clean

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The main job: the Java demo that shows what the library does.
demo: build
	bash examples/run-demo.sh $(BUILD)

# The second example: the template renderer.
demo-template: build
	bash examples/run-template.sh $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	bash bench/run-all.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-asan build-asan-clang build-tsan build-fuzz
