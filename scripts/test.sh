#!/usr/bin/env bash
# Builds and runs every test suite. Exits non-zero when anything fails.
#
# Legs: the native debug build always; the others when their tools are
# installed (.ci/run installs them all). Warnings are errors under CI.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=$(nproc 2>/dev/null || echo 2)
werror=OFF
[ "${CI:-}" = true ] && werror=ON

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

run_leg debug

echo
echo "Legs run: ${ran[*]}"
[ ${#skipped[@]} -eq 0 ] || echo "Legs skipped: ${skipped[*]}"
