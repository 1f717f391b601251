# Front door: every target sets the machine up first (scripts/bootstrap.sh installs
# only what is missing), then configures and builds with CMake.
BUILD    ?= build
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=
PLAY_ARGS ?=

.PHONY: all bootstrap configure build play test test-sanitizers bench install clean

all: build

bootstrap:
	@bash scripts/bootstrap.sh

$(BUILD)/CMakeCache.txt: | bootstrap
	cmake -S . -B $(BUILD) $(CMAKE_ARGS)

configure: bootstrap
	cmake -S . -B $(BUILD) $(CMAKE_ARGS)

build: bootstrap $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

play: build
	@bash scripts/play.sh $(BUILD) $(PLAY_ARGS)

# Every test: first under the sanitizers (address and undefined behaviour for all,
# threads for the threading code), then the plain build, whose summary ends the run.
test: build test-sanitizers
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The sanitizer builds are there to find faults, not to run fast: they compile several
# sources as one unit, at -O1 with line tables only, in about a third of the time of a
# build like the plain one. The plain build keeps one unit per source, so a source that
# does not compile on its own still fails there.
CHECK_ARGS ?= -DCMAKE_UNITY_BUILD=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"

test-sanitizers: bootstrap
	cmake -S . -B $(BUILD)-asan -DM4_SANITIZE=ON -DM4_BENCH=OFF $(CHECK_ARGS) $(CMAKE_ARGS) >/dev/null
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS) >ctest.log 2>&1 || { cat ctest.log; exit 1; }
	@tail -n 3 $(BUILD)-asan/ctest.log | head -n 1 | sed 's/^/address+undefined sanitizers: /'
	cmake -S . -B $(BUILD)-tsan -DM4_TSAN=ON -DM4_BENCH=OFF $(CHECK_ARGS) $(CMAKE_ARGS) >/dev/null
	cmake --build $(BUILD)-tsan -j $(JOBS) --target morvane4 m4test_platform m4test_core m4test_app
	TSAN_OPTIONS=halt_on_error=1 $(BUILD)-tsan/tests/m4test_platform --gtest_brief=1
	TSAN_OPTIONS=halt_on_error=1 $(BUILD)-tsan/tests/m4test_core --gtest_brief=1
	TSAN_OPTIONS=halt_on_error=1 $(BUILD)-tsan/tests/m4test_app --gtest_brief=1
	bash scripts/fuzz-smoke.sh 3

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@bash scripts/bench.sh $(BUILD)

# Installs under PREFIX (default /usr/local): the programs, their man pages,
# the desktop entry and the icon. DESTDIR works as usual for packaging.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)
