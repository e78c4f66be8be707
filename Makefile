# Hourloom: the two commands that set up, build and check everything on a fresh machine.
#   make test   installs what is missing, builds, and runs every test
#   make run    installs what is missing, builds and starts the desktop program
#   make bench  builds and runs the benchmarks

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test bench format clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -Wno-dev >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target Hourloom
	@$(BUILD_DIR)/bin/Hourloom

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure --timeout 600 -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bin/bench_*; do echo "== $$b"; "$$b"; done

format:
	@git ls-files --cached --others --exclude-standard '*.h' '*.cpp' '*.c' | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR)
