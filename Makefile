# SPDX-License-Identifier: LGPL-2.1-or-later
# The two commands a newcomer needs: `make run` and `make test`.
# Both install what is missing, then build.

JOBS     ?= 2
BUILD    ?= build
BUILD32  ?= build32
CONFIG   ?= RelWithDebInfo
PREFIX   ?= $(CURDIR)/stage
CTEST_ARGS ?=

CMAKE_GEN := -G Ninja
export CCACHE_DIR ?= $(HOME)/.cache/kestu-ccache
# Clones in other folders share cached objects.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: all deps configure build build-runtime build32 test test64 test32 run bench install clean

all: build

deps:
	@./scripts/setup-deps

# Configuring every time is cheap and picks up folders added since the last run.
configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=$(CONFIG) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# What `make run` needs and no more: the programs and files an installation
# holds (the kestu_runtime target), without the tests and benchmarks.
build-runtime: configure
	cmake --build $(BUILD) -j $(JOBS) --target kestu_runtime

build32: deps build
	cmake -S . -B $(BUILD32) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=$(CONFIG) -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
	  -DKESTU_CLIENT_ONLY=ON -DCMAKE_C_FLAGS=-m32 -DCMAKE_CXX_FLAGS=-m32 \
	  -DKESTU_NATIVE_BUILD_DIR=$(CURDIR)/$(BUILD) >/dev/null
	cmake --build $(BUILD32) -j $(JOBS)

test64: build
	cd $(BUILD) && $(CURDIR)/scripts/with-display ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

test32: build32
	cd $(BUILD32) && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

test: test64 test32 test-san

install: build build32
	cmake --install $(BUILD) --prefix $(PREFIX)
	cmake --install $(BUILD32) --prefix $(PREFIX)

run: build-runtime
	@./scripts/run-main $(BUILD) $(URL)

# Figures of the player and the hosts, each min/median/max of BENCH_RUNS runs.
bench: build
	@./scripts/run-bench $(BUILD)

# The demo played for SOAK_MINUTES (10) with a remote-control command every
# few seconds; anonymous memory and PSS of each process below the player
# every 30 s, the floors and peaks of each and their trends per hour.
SOAK_MINUTES ?= 10
.PHONY: soak
soak: build
	@SOAK_MINUTES=$(SOAK_MINUTES) ./scripts/with-display $(BUILD)/bench/kestu_soak

clean:
	rm -rf $(BUILD) $(BUILD32) $(SANBUILD) $(PREFIX)

# Sanitizer tree: clang, ASan and UBSan on everything it builds, the parsers'
# fuzz targets, and only the folders listed in cmake/Sanitize.cmake.
# test-san runs each fuzz target once over its seed corpus and the unit
# tests of those folders; fuzz runs each target for FUZZ_SECONDS.
SANBUILD     ?= build-san
FUZZ_SECONDS ?= 60

.PHONY: build-san test-san fuzz

build-san: deps
	cmake -S . -B $(SANBUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=$(CONFIG) \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKESTU_SANITIZE=ON >/dev/null
	cmake --build $(SANBUILD) -j $(JOBS)

test-san: build-san
	cd $(SANBUILD) && UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

fuzz: build-san
	@./scripts/run-fuzzers $(SANBUILD) $(FUZZ_SECONDS)

# Debian packages (debian/), built with debhelper from a copy of the sources
# into build-deb/ and checked by lintian. deb-check installs them, plays with
# them and removes them again; it is not part of `make test`.
.PHONY: deb deb-check
deb:
	@./scripts/setup-deps --packaging
	@JOBS=$(JOBS) ./scripts/make-deb build-deb

deb-check: deb
	@./scripts/deb-check build-deb
