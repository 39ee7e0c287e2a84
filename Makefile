BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all test run install package clean

all: $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/Makefile:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: all
	rm -rf $(BUILD)/demo && cp -r demo $(BUILD)/demo
	cd $(BUILD)/demo && TAGSMITH_DRIVE_D=$(CURDIR)/$(BUILD)/demo/d TAGSMITH_DRIVE_C=$(CURDIR)/$(BUILD)/demo ../tagsmith

# DESTDIR, when set, is put in front of PREFIX, as packagers expect.
install: all
	cmake --install $(BUILD) --prefix $(PREFIX)

package: all
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
