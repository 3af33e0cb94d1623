# Thin wrapper over CMake: `make run` and `make test` are all a fresh machine needs.
BUILD ?= build
BUILD_SAN ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The terminal tests wait for screens with deadlines; a few at a time keeps them from starving.
TEST_JOBS ?= 4

.PHONY: all build run test test-sanitize bench clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/revuva samples/*.log

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(TEST_JOBS)

test-sanitize:
	cmake -S . -B $(BUILD_SAN) -DCMAKE_BUILD_TYPE=Debug -DREVUVA_SANITIZE=ON >/dev/null
	cmake --build $(BUILD_SAN) -j$(JOBS)
	cd $(BUILD_SAN) && ctest --output-on-failure -j$(TEST_JOBS)

bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DREVUVA_BENCH=ON >/dev/null
	cmake --build build-bench -j$(JOBS)

clean:
	rm -rf $(BUILD) $(BUILD_SAN) build-bench
