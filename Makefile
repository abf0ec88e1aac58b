# Thin wrapper over CMake. `make` builds, `make test` configures, builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build test python-deps fortran-deps run cross sanitize tsan install bench fuzz clean
PREFIX ?= /usr/local

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: python-deps fortran-deps
	$(MAKE) build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The Debian packages of the Python package (python/missing-packages.sh names them): installed
# with apt-get when missing and run as root, otherwise named, and the build stops. A build
# configured before they were installed is configured again, so that it finds them.
# CMAKE_FLAGS=-DHW_BUILD_PYTHON=OFF builds and tests without the Python package.
python-deps:
ifeq ($(findstring HW_BUILD_PYTHON=OFF,$(CMAKE_FLAGS)),)
	@missing="$$(python/missing-packages.sh)"; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" -eq 0 ]; then \
	    apt-get update -qq && apt-get install -y -qq $$missing || exit 1; \
	    if [ -f $(BUILD)/CMakeCache.txt ]; then cmake -S . -B $(BUILD) -UPython3_EXECUTABLE; fi; \
	  else \
	    echo "missing Debian packages for the Python package:" $$missing >&2; \
	    echo "install them (or run as root), or CMAKE_FLAGS=-DHW_BUILD_PYTHON=OFF" >&2; \
	    exit 1; \
	  fi; \
	fi
	@# The browser test's packages (python/missing-browser-packages.sh): installed as root;
	@# otherwise only named, and that one test is skipped.
	@browser="$$(python/missing-browser-packages.sh)"; \
	if [ -n "$$browser" ]; then \
	  if [ "$$(id -u)" -eq 0 ]; then \
	    apt-get update -qq && apt-get install -y -qq $$browser || exit 1; \
	  else \
	    echo "note: the browser test is skipped without the Debian packages:" $$browser >&2; \
	  fi; \
	fi
endif

# The Fortran module's compiler (Debian gfortran): installed with apt-get when missing and run as
# root, and a build configured without it is configured again; otherwise the module and its
# tests are skipped with a note. CMAKE_FLAGS=-DHW_BUILD_FORTRAN=OFF leaves the module out.
fortran-deps:
ifeq ($(findstring HW_BUILD_FORTRAN=OFF,$(CMAKE_FLAGS)),)
	@if ! command -v gfortran >/dev/null 2>&1; then \
	  if [ "$$(id -u)" -eq 0 ]; then \
	    apt-get update -qq && apt-get install -y -qq gfortran || exit 1; \
	    if [ -f $(BUILD)/CMakeCache.txt ]; then cmake -S . -B $(BUILD) -UCMAKE_Fortran_COMPILER; fi; \
	  else \
	    echo "note: no gfortran (Debian package gfortran; install it or run as root):" \
	         "the Fortran module and its tests are skipped" >&2; \
	  fi; \
	fi
endif

# Standard output is the program's alone (make run > tables.lst): the build's messages, make's
# own included, go to standard error. From another directory: make -s -C <tree> run (with -C, make
# announces the directory on standard output unless -s is given).
run:
	@$(MAKE) --no-print-directory build >&2
	@$(BUILD)/hwtables/hwtables < examples/sets.txt

# The printed digits on another processor: both programs cross-built for aarch64 (static, with
# Debian's g++-aarch64-linux-gnu) and run under qemu-user on the end-to-end expected files.
CROSS_BUILD ?= build-cross
CROSS_RUNNER ?= qemu-aarch64
cross:
	cmake -S . -B $(CROSS_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/aarch64-linux-gnu.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHW_BUILD_TESTS=OFF -DBUILD_TESTING=OFF -DHW_BUILD_BENCH=OFF \
	  -DHW_BUILD_PYTHON=OFF -DHW_BUILD_FORTRAN=OFF $(CMAKE_FLAGS)
	cmake --build $(CROSS_BUILD) -j $(JOBS) --target hwtables hwcalc
	tests/e2e_files.sh --runner "$(CROSS_RUNNER)" $(CROSS_BUILD)/hwtables/hwtables $(CROSS_BUILD)/hwcalc/hwcalc

sanitize:
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DHW_SANITIZE=ON -DHW_BUILD_BENCH=OFF \
	  -DHW_BUILD_PYTHON=OFF
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# Under ThreadSanitizer: the embedding API from many threads at once, the legacy setting changed
# on one thread while others solve, and whole program runs on several threads.
TSAN_TESTS = api_test legacy_threads_test runtime_threads_test
tsan:
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHW_BUILD_BENCH=OFF -DHW_BUILD_PYTHON=OFF \
	  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
	cmake --build build-tsan --target $(TSAN_TESTS) -j $(JOBS)
	@for t in $(TSAN_TESTS); do TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/$$t || exit 1; done

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Benchmarks: a build of their own (the build type `make` uses, so the figures are those of what
# ships; BENCH_TYPE=Release for -O3), every benchmark executable in turn (medians of repeated
# runs), then the real table program on 100,000 generated sets, output to /dev/null.
BENCH_BUILD ?= build-bench
BENCH_TYPE ?= RelWithDebInfo
BENCH_PIN ?= $(shell command -v taskset >/dev/null 2>&1 && echo taskset -c 1)

bench:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=$(BENCH_TYPE) -DHW_BUILD_TESTS=OFF -DHW_BUILD_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bench/*_bench; do \
	  echo "== $$b"; \
	  $(BENCH_PIN) $$b --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || exit 1; \
	done
	$(BENCH_BUILD)/bench/hwtables_bench --write-input=$(BENCH_BUILD)/sets100k.txt
	/usr/bin/time -f "hwtables, 100000 sets: %e s wall, %M KiB peak resident" \
	  $(BENCH_PIN) $(BENCH_BUILD)/hwtables/hwtables < $(BENCH_BUILD)/sets100k.txt > /dev/null
	@# The Python package, where it was built: a scalar call's overhead, array throughput by cores.
	@if [ -d $(BENCH_BUILD)/python/hwprops ]; then \
	  py="$$(sed -n 's/^Python3_EXECUTABLE:[A-Z]*=//p' $(BENCH_BUILD)/CMakeCache.txt)"; \
	  echo "== python/bench/bench_python.py ($$py)"; \
	  PYTHONPATH=$(BENCH_BUILD)/python $$py python/bench/bench_python.py || exit 1; \
	fi

# Each libFuzzer target (clang) for a bounded time; what they find goes to fuzz/artifacts.
FUZZ_SECONDS ?= 60
fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run_fuzzers.sh

clean:
	rm -rf $(BUILD) build-sanitize build-tsan build-fuzz build-bench $(CROSS_BUILD) fuzz/artifacts
