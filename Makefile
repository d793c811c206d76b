# make run   - set up what is missing, build, start Jexa on the intro example
# make test  - set up what is missing, build, run every test but those
#              labelled long (cd build && ctest -L long runs those)
# make bench - build and run the benchmarks
# make fuzz  - build the fuzz targets of the file readers and the template
#              engine with clang in build-fuzz/ and run each for FUZZ_SECONDS,
#              FUZZ_PARALLEL at a time (FUZZ_TARGETS="tmpl ..." picks some);
#              new inputs that add coverage join tests/fuzz/corpus/<target>/
# SANITIZE=1 builds and tests with AddressSanitizer and UBSan in build-asan/,
#            leak detection on.
SANITIZE ?=
ifeq ($(SANITIZE),1)
BUILD ?= build-asan
CMAKE_FLAGS += -DJEXA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
# A leak fails its test; tools/lsan.supp names the libraries that keep
# memory until exit.
TEST_ENV = ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0
else
BUILD ?= build
TEST_ENV =
endif
JOBS ?= $(shell nproc)

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_PARALLEL ?= 3
FUZZ_TARGETS ?= ply stl off obj vmi ppm tmpl

.PHONY: all setup configure build test run bench fuzz clean

all: build

setup:
	@bash tools/setup.sh

configure: setup
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	  cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) || { echo "make: cmake configure failed" >&2; exit 1; }; \
	fi

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && $(TEST_ENV) ctest --output-on-failure -j $(JOBS) -LE long

run: build
	@bash tools/run.sh $(BUILD)

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] && "$$b"; done

fuzz: setup
	@if [ ! -f $(FUZZ_BUILD)/build.ninja ]; then \
	  cmake -S . -B $(FUZZ_BUILD) -G Ninja -DJEXA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ || { echo "make: fuzz configure failed" >&2; exit 1; }; \
	fi
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@bash tools/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_PARALLEL) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD)
