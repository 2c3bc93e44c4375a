# One word for each common path; the real work is in CMakePresets.json.
#   make run      build, then run the demo on the emulated display (writes demo.png)
#   make test     release build, then every test
#   make asan     the tests under AddressSanitizer + UndefinedBehaviorSanitizer
#   make release  optimised build only
#   make lint     clang-format check and clang-tidy on the library and the platform
#   make bench    the benchmarks
.PHONY: run test asan release dev lint format bench clean

release:
	cmake --preset release
	cmake --build --preset release

dev:
	cmake --preset dev
	cmake --build --preset dev

run: release
	./build/release/tools/kivdemo demo.png

test: release
	ctest --preset release

asan:
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

lint: release
	scripts/lint.sh build/release

format:
	scripts/lint.sh --fix

bench: release
	for b in build/release/bench/*_bench; do $$b; done

clean:
	rm -rf build
