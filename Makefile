# Thin wrapper over CMake: `make run` and `make test` are all a fresh machine needs.
BUILD ?= build
BUILD_SAN ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The terminal tests wait for screens with deadlines; a few at a time keeps them from starving.
TEST_JOBS ?= 4
PREFIX ?= /usr/local

.PHONY: all build reader run install test test-sanitize bench clean

all: build

# Everything, the tests included (they need GoogleTest).
build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREVUVA_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j$(JOBS)

# The reader alone. A first configuration leaves the tests out, so that GoogleTest is not needed;
# a build directory that already has them keeps them (`make test` turns them on), and only the
# reader is built either way.
reader:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DREVUVA_TESTS=OFF) >/dev/null
	cmake --build $(BUILD) -j$(JOBS) --target revuva

run: reader
	./$(BUILD)/revuva samples/*.log

# bin/revuva and share/man/man1/revuva.1 under PREFIX (DESTDIR is honoured for packaging).
install: reader
	cmake --install $(BUILD) --prefix $(PREFIX)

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
