# Hourloom: the two commands that set up, build and check everything on a fresh machine.
#   make test   installs what is missing, builds, and runs every test
#   make run    installs what is missing, builds and starts the desktop program
#   make test-dates  runs the date and time suites again under faked clocks (after make test);
#                    DATES=ci runs the three instants that CI runs instead of all six
#   make bench  builds and runs the benchmarks
#   make install  builds and installs under /usr/local, or under $(PREFIX) when it is given
#   make uninstall  removes what the last make install put in place
#   make package  builds and makes the Debian package in the build folder
#   make sanitize  builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in its
#                  own folder and runs every test there (not part of CI: it takes much longer)
#   make fuzz      builds the libFuzzer programs with clang in their own folder (not part of CI;
#                  the README says how to run them)

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
# Most tests spend their time waiting on other processes (a server, a program they started, a
# device's files), so two more of them run at once than there are build jobs.
TEST_JOBS ?= $(shell echo $$(($(JOBS) + 2)))
DATES ?= all
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz

.PHONY: deps configure build run test test-dates sanitize fuzz bench format clean install uninstall \
	package

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -Wno-dev >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target Hourloom
	@$(BUILD_DIR)/bin/Hourloom

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure --timeout 600 -j $(TEST_JOBS)

# The suites that deal with dates and times, run again from a year's end, 29 February, both
# clock changes, the end of 32-bit time and today's midnight (scripts/test-dates.sh).
test-dates: build
	@bash scripts/test-dates.sh $(BUILD_DIR) $(TEST_JOBS) $(DATES)

# The first error, leak or undefined behaviour ends the test that made it, which then fails.
sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHOURLOOM_SANITIZE=ON \
		-DHOURLOOM_BUILD_BENCHMARKS=OFF -Wno-dev >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1 \
		UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		ctest --test-dir $(SANITIZE_DIR) --output-on-failure --timeout 1800 -j $(JOBS)

# Only the fuzz programs and the libraries they use are built. Clang warns where GCC does not, so
# its warnings do not stop this build.
fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DHOURLOOM_FUZZ=ON \
		-DHOURLOOM_WERROR=OFF -DHOURLOOM_BUILD_TESTS=OFF -DHOURLOOM_BUILD_BENCHMARKS=OFF \
		-DHOURLOOM_BUILD_HANDHELD=OFF -Wno-dev >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target hourloom_fuzz

install: build
	@cmake --install $(BUILD_DIR) $(if $(PREFIX),--prefix $(PREFIX))

# Every file the last install listed in its manifest, then the program's own folders once they
# are empty; shared folders such as bin/ stay. The settings and the database in HOME stay too.
uninstall:
	@test -f $(BUILD_DIR)/install_manifest.txt || \
		{ echo "$(BUILD_DIR)/install_manifest.txt is missing: nothing was installed from here"; exit 1; }
	@xargs -r -d '\n' rm -f -- < $(BUILD_DIR)/install_manifest.txt
	@sed -n 's|^\(.*/lib/hourloom\)/.*|\1|p; s|^\(.*/share/doc/hourloom\)/.*|\1|p' \
		$(BUILD_DIR)/install_manifest.txt | sort -u | while read -r folder; do \
		[ ! -d "$$folder" ] || find "$$folder" -depth -type d -empty -delete; done
	@rm -f $(BUILD_DIR)/install_manifest.txt

# CPack's own install writes the build's install manifest; the one of the last make install is
# kept, so that make uninstall still removes what that install put in place.
package: build
	@manifest=$(BUILD_DIR)/install_manifest.txt; \
	[ ! -e $$manifest ] || cp -p $$manifest $$manifest.kept; \
	(cd $(BUILD_DIR) && cpack -G DEB); status=$$?; \
	if [ -e $$manifest.kept ]; then mv $$manifest.kept $$manifest; else rm -f $$manifest; fi; \
	exit $$status

bench: build
	@for b in $(BUILD_DIR)/bin/bench_*; do echo "== $$b"; "$$b"; done

format:
	@git ls-files --cached --others --exclude-standard '*.h' '*.cpp' '*.c' | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)
