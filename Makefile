# The two everyday commands: `make run` builds and starts reda; `make test` builds and runs the
# whole test suite. Both work from a fresh clone with nothing else set up.
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: all build run test sanitize fuzz bench clean

all: build

build:
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

run: build
	./build/bin/reda $(ARGS)

test: build
	ctest --preset default -j $(JOBS)

sanitize:
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

# Each libFuzzer target for FUZZ_SECONDS (clang only).
FUZZ_SECONDS ?= 20
fuzz:
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	@set -e; for f in build-fuzz/bin/fuzz_*; do \
	  [ -x "$$f" ] || continue; \
	  echo "== $$f"; "$$f" -max_total_time=$(FUZZ_SECONDS) -print_final_stats=0 2>&1 | tail -n 2; \
	done

bench: build
	@for b in build/bin/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build build-sanitize build-fuzz
