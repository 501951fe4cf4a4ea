# Two commands do everything on a fresh machine: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Warnings are errors in what make builds (and so in CI); WERROR=OFF reports them and goes on.
WERROR ?= ON

# Configures quietly; cmake's whole output is shown when it fails.
quiet_configure = out=$$(cmake -S . -B $(1) -DVP_WERROR=$(WERROR) $(2) 2>&1) || { printf '%s\n' "$$out" >&2; exit 1; }

# The tests of the ads (both networks, their stand-ins, the consent) and every scenario, under
# ThreadSanitizer: the second network answers on a thread of its own beside the main one.
TSAN_TESTS = ^(AdBanners|EventTest|AdBreak|AdBreakLongAds|AdmobBanner|AdmobManager|AdsManagerTest|AppOpenGateTest|ConsentFormTest|Intervals/AdBreakOff|AdmobStandIn|AdsServiceTest|MediationErrorTest|MediationTest|ConsentTest|RemoteConfigTest|HttpGetTest)\.

.PHONY: deps configure build game run test bench tsan clean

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

tsan: deps
	@$(call quiet_configure,$(BUILD)-tsan,-DCMAKE_BUILD_TYPE=Debug -DVP_TSAN=ON)
	@cmake --build $(BUILD)-tsan -j $(JOBS) --target voicepets game_tests services_tests scenario_tests
	cd $(BUILD)-tsan && ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'
	cd $(BUILD)-tsan && ctest --output-on-failure -j $(JOBS) -L scenario_tests

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-asan $(BUILD)-tsan
