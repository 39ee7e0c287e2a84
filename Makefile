BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all program test run install uninstall package clean fuzz asan format check-format tidy

all: $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/Makefile:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: all
	rm -rf $(BUILD)/demo && cp -r demo $(BUILD)/demo
	cd $(BUILD)/demo && TAGSMITH_DRIVE_D=$(CURDIR)/$(BUILD)/demo/d TAGSMITH_DRIVE_C=$(CURDIR)/$(BUILD)/demo ../tagsmith

# What install and package need is the program alone, not the tests.
program: $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS) --target tagsmith

# DESTDIR, when set, is put in front of PREFIX, as packagers expect.
install: program
	cmake --install $(BUILD) --prefix $(PREFIX)

# Removes every file the last make install from this build put in place
# (cmake lists them in install_manifest.txt, without DESTDIR: give the same
# DESTDIR again), then the program's own doc directory once it is empty;
# shared directories stay.
MANIFEST = $(BUILD)/install_manifest.txt

uninstall:
	@test -f $(MANIFEST) || { echo "make uninstall: no $(MANIFEST); nothing was installed from $(BUILD)" >&2; exit 1; }
	sed 's|^|$(DESTDIR)|' $(MANIFEST) | xargs -d '\n' rm -f --
	sed -n 's|^\(.*/doc/tagsmith\)/.*|$(DESTDIR)\1|p' $(MANIFEST) | sort -u | while read -r doc; do \
	  rmdir --ignore-fail-on-non-empty "$$doc/examples" "$$doc" 2>/dev/null || true; \
	done
	rm -f $(MANIFEST)

package: program
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)

# The fuzz targets of fuzz/, built with clang's libFuzzer under ASan and
# UBSan, each run for FUZZ_TIME seconds.  What they find goes into
# build-fuzz/corpus; the seeds in fuzz/corpus stay as committed.  Only the
# line reader and the copy's runs of lines need inputs long enough to hold
# a line past the text limit.
FUZZ_TIME ?= 20
FUZZ_TARGETS = parse_upload_line pass_lines read_line resolve_name

fuzz:
	cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++
	cmake --build build-fuzz -j $(JOBS)
	for target in $(FUZZ_TARGETS); do \
	  case $$target in read_line|pass_lines) length=70000;; *) length=4096;; esac; \
	  mkdir -p build-fuzz/corpus/$$target && \
	  build-fuzz/$${target}_fuzz -max_total_time=$(FUZZ_TIME) -max_len=$$length \
	    -print_final_stats=1 build-fuzz/corpus/$$target fuzz/corpus/$$target || exit 1; \
	done

# The whole test suite built with ASan and UBSan; any report fails it.
SANITIZE = -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer

asan:
	cmake -S . -B build-asan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE)"
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

# The tree formatted to its own .clang-format.  Only this version's output
# is the tree's form; another one formats differently, so it is refused.
CLANG_FORMAT ?= clang-format
CLANG_FORMAT_VERSION = 14.
FORMATTED = $(shell git ls-files '*.cc' '*.h')

format:
	@$(CLANG_FORMAT) --version | grep -q "version $(CLANG_FORMAT_VERSION)" || \
	  { echo "make format needs clang-format $(CLANG_FORMAT_VERSION)x" >&2; exit 1; }
	$(CLANG_FORMAT) -i $(FORMATTED)

check-format:
	@$(CLANG_FORMAT) --version | grep -q "version $(CLANG_FORMAT_VERSION)" || \
	  { echo "make check-format needs clang-format $(CLANG_FORMAT_VERSION)x" >&2; exit 1; }
	$(CLANG_FORMAT) --dry-run --Werror $(FORMATTED)

# The checks of .clang-tidy over every source the build compiles (the fuzz
# targets have a build of their own), with the flags CMake exported; any
# warning fails it and is shown without clang's counts of the warnings it
# hid in system headers.
CLANG_TIDY ?= clang-tidy
CLANG_TIDY_VERSION = 14.
TIDIED = $(shell git ls-files '*.cc' | grep -v '^fuzz/')

tidy: $(BUILD)/Makefile
	@$(CLANG_TIDY) --version | grep -q "version $(CLANG_TIDY_VERSION)" || \
	  { echo "make tidy needs clang-tidy $(CLANG_TIDY_VERSION)x" >&2; exit 1; }
	@printf '%s\n' $(TIDIED) | xargs -P $(JOBS) -n 4 $(CLANG_TIDY) -p $(BUILD) --quiet \
	  > $(BUILD)/tidy.log 2>&1 || { grep -v 'warnings\? generated\.$$' $(BUILD)/tidy.log; exit 1; }
	@echo "make tidy: $(words $(TIDIED)) sources clean"
