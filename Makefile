# Two commands set up a fresh machine: `make run` and `make test`. Both install what is missing first.
# GENERATOR is expanded when a recipe runs, after `deps` may have installed ninja.
JOBS       ?= $(shell nproc)
WERROR     ?= $(if $(TLX_WERROR),$(TLX_WERROR),OFF)
GENERATOR   = $(if $(shell command -v ninja 2>/dev/null),-G Ninja,)
CTEST_ARGS ?= --output-on-failure --timeout 300 -j$(JOBS)
FUZZ_SECONDS ?= 30

.PHONY: deps build run install test asan tsan fuzz bench clean format

deps:
	@scripts/install-deps.sh

# configure DIR TYPE EXTRA-ARGS
define configure
	cmake -S . -B $(1) $(if $(wildcard $(1)/CMakeCache.txt),,$(GENERATOR)) -DCMAKE_BUILD_TYPE=$(2) -DTLX_WERROR=$(WERROR) $(3)
endef

build: deps
	$(call configure,build,RelWithDebInfo,)
	cmake --build build -j$(JOBS)

# Installs, builds and starts the program in an X11 window (480x640; TAMBERLIVOXEN_SCREEN=240x320 for
# another size), sound through ALSA's "default" device. ARGS are its command line (a file to play, -hide).
run: build
	@if [ -z "$$DISPLAY" ]; then \
	  echo "No X display (DISPLAY is not set): start it in a desktop session, or headless with TAMBERLIVOXEN_DISPLAY_BACKEND=memory build/tamberlivoxen"; \
	  exit 1; \
	fi
	build/tamberlivoxen $(ARGS)

# Installs the program folder (program, skins, languages, sounds, help, icons) under PREFIX, with a
# launcher in PREFIX/bin, the menu entry and the icon in every size of the hicolor theme.
PREFIX ?= /usr/local
install: build
	cmake --install build --prefix $(PREFIX)

test: build
	ctest --test-dir build $(CTEST_ARGS)

asan: deps
	$(call configure,build-asan,Debug,-DTLX_SANITIZE=address)
	cmake --build build-asan -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-asan $(CTEST_ARGS)

tsan: deps
	$(call configure,build-tsan,RelWithDebInfo,-DTLX_SANITIZE=thread)
	cmake --build build-tsan -j$(JOBS)
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --test-dir build-tsan $(CTEST_ARGS)

# libFuzzer builds of every fuzz target (clang), each run for FUZZ_SECONDS. New inputs go to
# build-fuzz/corpus/<target>; the starting corpus in tests/fuzz/corpus/<target> is only read.
fuzz: deps
	CC=clang CXX=clang++ $(call configure,build-fuzz,RelWithDebInfo,-DTLX_FUZZ=ON)
	cmake --build build-fuzz -j$(JOBS) --target fuzz_targets
	@for f in build-fuzz/tests/fuzz/*_fuzz; do \
	  echo "== $$f"; mkdir -p build-fuzz/corpus/$$(basename $$f); \
	  $$f -max_total_time=$(FUZZ_SECONDS) build-fuzz/corpus/$$(basename $$f) \
	    $$(ls -d tests/fuzz/corpus/$$(basename $$f) 2>/dev/null) || exit 1; \
	done

bench: build
	@echo "Benchmarks are in build/bench/; run them one by one (Release timings need CMAKE_BUILD_TYPE=Release)."

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-asan build-tsan build-fuzz
