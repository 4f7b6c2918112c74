# Tessora: `make run` sets up, builds and starts the application;
# `make test` sets up, builds and runs every test.
BUILD   ?= build
EXAMPLE ?= $(BUILD)/example.ldb
JOBS    ?= $(shell nproc)

SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD     ?= build-fuzz
FUZZ_SECONDS   ?= 600

.PHONY: setup configure build run test sanitize fuzz install package bench clean

setup:
	@bash scripts/setup.sh

$(BUILD)/build.ninja: CMakeLists.txt | setup
	cmake -S . -B $(BUILD) -G Ninja

configure: setup $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The example library: real limbs, species, publications and experiments.
$(EXAMPLE): | build
	$(BUILD)/tools/example/tessora-example $(EXAMPLE)

run: build $(EXAMPLE)
	$(BUILD)/tessora $(EXAMPLE)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Every test under AddressSanitizer and UndefinedBehaviorSanitizer, in a build
# folder of its own; any finding fails the test that ran into it. The checks
# make every test several times slower, so the limits per test function
# (QtTest) and per test (CTest) are raised to 30 and 60 minutes.
sanitize: setup
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DTESSORA_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && QT_QPA_PLATFORM=offscreen QTEST_FUNCTION_TIMEOUT=1800000 \
	    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    ctest --output-on-failure --timeout 3600 -j $(JOBS)

# The loader's libFuzzer target (clang, both sanitizers) for FUZZ_SECONDS; the
# time-out per input is generous because a busy machine stretches wall time.
# The corpus grows in $(FUZZ_BUILD)/corpus from run to run; inputs that
# crash are written to $(FUZZ_BUILD)/crashes/.
fuzz: build
	@bash scripts/setup.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DTESSORA_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target tessora-library-fuzzer
	tools/fuzz/make_seeds.sh $(BUILD) $(FUZZ_BUILD)/seeds
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/crashes
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    $(FUZZ_BUILD)/tools/fuzz/tessora-library-fuzzer -max_total_time=$(FUZZ_SECONDS) \
	    -timeout=600 -close_fd_mask=3 -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/crashes/ $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/seeds

# Installs into PREFIX (default /usr/local); `make package` builds the .deb.
install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
