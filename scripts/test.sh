#!/usr/bin/env bash
# Builds and runs every test suite. Exits non-zero when anything fails.
#
# Legs: the native debug build and the sanitizer build always; the 32-bit
# Windows build under Wine when its cross compiler and Wine are installed;
# the page (WebAssembly) against the debug build's s1dpack in headless
# Chromium when Emscripten, Chromium and Selenium are installed (.ci/run
# installs them all), and with it the npm package against the same s1dpack
# when Node and npm are there. Warnings are errors under CI. On a fresh Debian
# machine it first installs what the native legs need.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source scripts/debian_packages.sh
# The compiler and the libraries; python3 draws the pictures of the firmware
# example and runs the guides' examples, some on DejaVu Sans; file and
# dpkg-dev (dpkg-shlibdeps) let CPack give the Debian package its
# dependencies. clang-format-14 checks that every C++ file is formatted as
# .clang-format says. gcc-avr, avr-libc, simavr and libsimavr-dev run the
# ATmega328P firmware examples in simavr (examples/avr; its harness links
# libsimavr); sigrok-cli converts and decodes their captures of the bus.
need_debian_packages test.sh cmake make g++ libgtest-dev libcli11-dev libstb-dev python3 fonts-dejavu-core \
    file dpkg-dev clang-format-14 gcc-avr avr-libc simavr libsimavr-dev sigrok-cli
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
werror=OFF
[ "${CI:-}" = true ] && werror=ON

# sigrok-cli (with libsigrokdecode4) reads and decodes the captures of the
# bus as a bench does (tests/sigrok/, tests/firmware/capture_avr_test.sh).
need_debian_packages test.sh sigrok-cli

ran=()
skipped=()

run_leg() {  # preset
    local preset=$1
    echo "=== $preset: configure, build, test"
    cmake --preset "$preset" -DCMAKE_COMPILE_WARNING_AS_ERROR=$werror >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset"
    ran+=("$preset")
}

echo "=== format: every C++ file as .clang-format says"
scripts/check_format.sh
ran+=(format)

run_leg debug
run_leg asan
# Now and then Wine itself dies at the start of a program, before the test
# in it has begun (a segfault in a few hundredths of a second, at random,
# under parallel runs). Its test preset runs a failed test up to twice more;
# a real fault fails every time, and the native legs above take no retries.
if command -v i686-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null; then
    run_leg windows-x86
else
    skipped+=("windows-x86 (needs: dpkg --add-architecture i386 && apt-get update && apt-get install g++-mingw-w64-i686 wine wine32:i386)")
fi
if command -v emcc >/dev/null && command -v chromium >/dev/null && command -v chromedriver >/dev/null \
    && /usr/bin/python3 -c 'import selenium' 2>/dev/null; then
    echo "=== wasm: configure, build, browser test, npm package"
    cmake --preset wasm -DCMAKE_COMPILE_WARNING_AS_ERROR=$werror >/dev/null
    cmake --build --preset wasm -j "$jobs"
    tests/web_test.py --web build/wasm/page --s1dpack build/debug/s1dpack
    tests/npm_test.py --package build/wasm/npm --s1dpack build/debug/s1dpack
    ran+=(wasm)
else
    skipped+=("wasm (needs emscripten, chromium, chromium-driver and python3-selenium)")
fi

echo
echo "Legs run: ${ran[*]}"
if [ ${#skipped[@]} -gt 0 ]; then echo "Legs skipped: ${skipped[*]}"; fi
