#!/usr/bin/env bash
# Checks that every C and C++ file is formatted as .clang-format says; exits
# non-zero naming each file that is not. The C of the examples and tests
# too; not the fixtures and fuzz seeds, which are data that happen to be C.
# The files are git's where the tree is a git checkout, and otherwise (a
# downloaded archive, a machine without git) every such file below the
# root but the build trees.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
if command -v git >/dev/null && [ -e .git ]; then
    git ls-files -z -- '*.cpp' '*.h' '*.c' ':!:tests/data/*' ':!:fuzz/corpus/*'
else
    find . \( -path ./build -o -path ./.git -o -path ./tests/data -o -path ./fuzz/corpus \) -prune -o \
        -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -printf '%P\0'
fi | xargs -0 -r clang-format-14 --dry-run --Werror
