# The two everyday commands: `make run` builds and starts reda; `make test` builds and runs the
# whole test suite. Both work from a fresh clone with nothing else set up.
JOBS ?= $(shell nproc)
ARGS ?=
# Extra configure arguments, such as -DREDA_TESTS=OFF -DREDA_BENCH=OFF where GoogleTest and
# Google Benchmark are not installed.
CONFIGURE ?=
PREFIX ?= /usr/local

.PHONY: all packages configure build run test install sanitize fuzz bench clean

all: build

# libvterm draws the console windows of started programs; tmux drives the full-screen tests.
packages:
	cmake/ensure-packages.sh libvterm-dev tmux

configure: packages
	cmake --preset default $(CONFIGURE)

build: configure
	cmake --build --preset default -j $(JOBS)

# reda alone; its normal ends (0, 1 at Call32's question, 255 when the window closes) are no
# failure of make's.
run: configure
	cmake --build --preset default -j $(JOBS) --target reda
	@./build/bin/reda $(ARGS); status=$$?; \
	  case $$status in 0|1|255) ;; *) exit $$status ;; esac

test: build
	ctest --preset default -j $(JOBS)

# bin/reda, its man page and its bash completion under PREFIX.
install: configure
	cmake --build --preset default -j $(JOBS) --target reda
	cmake --install build --prefix $(PREFIX)

sanitize: packages
	cmake --preset sanitize $(CONFIGURE)
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

# Each libFuzzer target for FUZZ_SECONDS (clang only).
FUZZ_SECONDS ?= 20
fuzz: packages
	cmake --preset fuzz $(CONFIGURE)
	cmake --build --preset fuzz -j $(JOBS)
	@set -e; for f in build-fuzz/bin/fuzz_*; do \
	  [ -x "$$f" ] || continue; \
	  name=$$(basename "$$f"); corpus=build-fuzz/corpus/$$name; mkdir -p "$$corpus"; \
	  seeds=tests/fuzz/corpus/$$name; [ -d "$$seeds" ] || seeds=; \
	  echo "== $$f"; log=build-fuzz/$$name.log; \
	  if ! "$$f" -max_total_time=$(FUZZ_SECONDS) -print_final_stats=0 \
	      -artifact_prefix=build-fuzz/ "$$corpus" $$seeds > "$$log" 2>&1; then \
	    tail -n 40 "$$log"; exit 1; \
	  fi; tail -n 2 "$$log"; \
	done

bench: build
	@for b in build/bin/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build build-sanitize build-fuzz
