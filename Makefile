BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all test run clean

all: $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/Makefile:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: all
	rm -rf $(BUILD)/demo && cp -r demo $(BUILD)/demo
	cd $(BUILD)/demo && TAGSMITH_DRIVE_D=$(CURDIR)/$(BUILD)/demo/d TAGSMITH_DRIVE_C=$(CURDIR)/$(BUILD)/demo ../tagsmith

clean:
	rm -rf $(BUILD)
