# Two commands do everything on a fresh machine: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Warnings are errors in what make builds (and so in CI); WERROR=OFF reports them and goes on.
WERROR ?= ON

# Configures quietly; cmake's whole output is shown when it fails.
quiet_configure = out=$$(cmake -S . -B $(1) -DVP_WERROR=$(WERROR) $(2) 2>&1) || { printf '%s\n' "$$out" >&2; exit 1; }

.PHONY: deps configure build game run test bench clean

deps:
	@scripts/install-deps

configure: deps
	@$(call quiet_configure,$(BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS))

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The game alone, without the tests, benchmarks and fuzz target.
game: configure
	@cmake --build $(BUILD) -j $(JOBS) --target voicepets

run: game
	$(BUILD)/voicepets $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps
	@$(call quiet_configure,$(BUILD)-bench,-DCMAKE_BUILD_TYPE=Release -DVP_BENCH=ON)
	@cmake --build $(BUILD)-bench -j $(JOBS) --target benchmarks
	$(BUILD)-bench/bench/benchmarks

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-asan
