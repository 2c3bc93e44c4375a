# SPDX-License-Identifier: Zlib
# One word for each common path; the real work is in CMakePresets.json.
#   make menu     build the menu alone (release)
#   make run      build the menu alone, then open it on the bundled pictures in a window
#   make pictures regenerate pictures/ with tools/kivpictures
#   make test     release build, then every test
#   make asan     the tests under AddressSanitizer + UndefinedBehaviorSanitizer
#   make release  optimised build only
#   make lint     clang-format check and clang-tidy on the library and the platform
#   make bench    the benchmarks
#   make fuzz     the six fuzz targets for 15 s each (clang, libFuzzer)
#   make fuzz-long  the fuzz targets on every core for FUZZ_SECONDS (1200) s, then their figures
#   make soak     10,000 random picture changes: heap, RSS and time per change
#   make bench-compare  ours beside Allegro 4 and Pillow on the same inputs (bench/RESULTS.md)
#   make package  the Debian packages of the release build, in build/release:
#                 kivmenu_VERSION_ARCH.deb and libkivlib-dev_VERSION_ARCH.deb
.PHONY: menu run pictures test asan fuzz fuzz-long soak release dev lint format bench bench-compare package clean

release:
	cmake --preset release
	cmake --build --preset release

dev:
	cmake --preset dev
	cmake --build --preset dev

# Only what running the menu needs: the tests and the rest are built by `make test`.
menu:
	cmake --preset release
	cmake --build --preset release --target kivmenu

run: menu
	./build/release/app/kivmenu

pictures: menu
	cmake --build --preset release --target kivpictures
	./build/release/tools/kivpictures --force pictures

# Without a display the window tests get a private X server (Xvfb) when one is installed.
XRUN := $(if $(DISPLAY),,$(if $(shell command -v xvfb-run),xvfb-run -a -s "-screen 0 1280x1024x24"))

test: release
	$(XRUN) ctest --preset release

asan:
	cmake --preset asan
	cmake --build --preset asan
	$(XRUN) ctest --preset asan

fuzz:
	scripts/fuzz_smoke.sh

fuzz-long:
	scripts/fuzz_long.sh

soak: release
	./build/release/tests/soak/kivsoak --changes 10000 --seed 1

lint: release
	scripts/lint.sh build/release

format:
	scripts/lint.sh --fix

bench: release
	for b in build/release/bench/*_bench; do $$b; done

bench-compare:
	bench/compare.sh build/bench-release

package: release
	cmake --build --preset release --target package

clean:
	rm -rf build
