# Entry points for people and CI. Each target installs what is missing first.
#   make demo   the dialog test end to end in a real Win32 process under Wine, the plug-in
#               in testhost's process and in a plug-in process (builds only what it runs:
#               the x86 DLL, testhost, pluginhost and timelines)
#   make test   build both architectures side by side (and meanwhile their Wine prefixes and the
#               native build of the readers) and run every test under Wine, the two architectures
#               side by side, each on a pool of desktops copied from its own Wine prefix
#               (BUILD/wineprefix-ARCH; tools/desktops.sh); then the readers' unit tests and each
#               fuzz target a few seconds, natively
#   make dll    build build/x86/npTessavok.dll and build/x64/npTessavok.dll only
#   make bench  the benchmark, both architectures
#   make fuzz   every fuzz target of the readers of untrusted bytes for FUZZ_SECONDS each (default
#               60), side by side, natively under the sanitizers; the corpus grows in BUILD/fuzz;
#               then the source lines each target's corpus reaches
BUILD ?= build
FUZZ_SECONDS ?= 60
ARCHS := x86 x64
WINENV := tools/winenv.sh
JOBS ?= $(shell nproc)
# The architectures build side by side and share JOBS, each with its part of them (at least one).
ARCH_JOBS = $(shell n=$(words $(ARCHS)); echo $$(( ($(JOBS) + n - 1) / n )))
# make test's prefixes, one per architecture: PREFIX-ARCH (tools/ctest-archs.sh)
PREFIX = $${TESSAVOK_WINEPREFIX:-$(abspath $(BUILD))/wineprefix}

.PHONY: all deps demo-deps configure dll build native demo-build test demo bench fuzz clean

all: dll

deps:
	@bash $(WINENV) install

configure: deps
	@for arch in $(ARCHS); do \
	  cmake --preset $$arch -B $(BUILD)/$$arch >/dev/null || exit 1; \
	done

dll: configure
	@for arch in $(ARCHS); do \
	  echo "== building $(BUILD)/$$arch/npTessavok.dll"; \
	  cmake --build $(BUILD)/$$arch --target npTessavok -j $(JOBS) || exit 1; \
	done

build: configure
	@$(MAKE) --no-print-directory -j $(words $(ARCHS)) $(addprefix build-,$(ARCHS))

# build-ARCH: one architecture's build; each line it prints names the architecture.
build-%:
	@echo "== building everything for $* ($(ARCH_JOBS) jobs)"
	@NINJA_STATUS="[$* %f/%t] " cmake --build $(BUILD)/$* -j $(ARCH_JOBS)

# prefix-ARCH: the Wine prefix of that architecture's tests, made (or mended) while building.
prefix-%: deps
	@TESSAVOK_WINEPREFIX=$(PREFIX)-$* bash $(WINENV) prefix

# The native build of the readers of untrusted bytes, which make test fuzzes after the Wine tests.
native: deps
	@JOBS=$(ARCH_JOBS) bash tools/fuzz.sh build $(BUILD)

# Each architecture's tests run on a pool of desktops of their own (tools/desktops.sh run),
# copies of the prefix TESSAVOK_WINEPREFIX-ARCH; the prefixes and the native build are made
# while the Wine programs build.
test: configure
	@$(MAKE) --no-print-directory -j $$(( 2 * $(words $(ARCHS)) + 1 )) \
	  $(addprefix build-,$(ARCHS)) $(addprefix prefix-,$(ARCHS)) native
	@TESSAVOK_WINEPREFIX=$(PREFIX) bash tools/run-tests.sh $(BUILD) $(ARCHS)

demo-deps:
	@bash $(WINENV) install demo

# The demo runs the x86 testhost on the x86 plug-in, in this process and in pluginhost.exe,
# so it builds those (testhost brings pluginhost; timelines compares the runs) and no test.
demo-build: deps
	@cmake --preset x86 -B $(BUILD)/x86 >/dev/null
	@echo "== building $(BUILD)/x86/npTessavok.dll and testhost.exe"
	@cmake --build $(BUILD)/x86 --target npTessavok testhost timelines -j $(JOBS)

demo: demo-deps demo-build
	@TESSAVOK_WINEPREFIX=$${TESSAVOK_WINEPREFIX:-$(abspath $(BUILD))/wineprefix} \
	  bash $(WINENV) run bash tools/demo.sh $(BUILD)

bench: build
	@TESSAVOK_WINEPREFIX=$${TESSAVOK_WINEPREFIX:-$(abspath $(BUILD))/wineprefix} \
	  bash $(WINENV) run bash tools/bench.sh $(BUILD) $(ARCHS)

# The seeds include the plug-in files that the build makes, so it builds them first.
fuzz: build
	@bash tools/fuzz.sh run $(BUILD) $(FUZZ_SECONDS); status=$$?; \
	  bash tools/fuzz.sh coverage $(BUILD) && exit $$status

clean:
	rm -rf $(BUILD)
