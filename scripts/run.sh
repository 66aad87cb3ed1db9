#!/usr/bin/env bash
# Builds both programs in Release (configuring on first use), the menu
# s1dconv and the converter s1dpack (build/menu/s1dpack), and starts the menu
# in the current directory, where it writes its files. On a fresh Debian machine it
# first installs what the build needs. The tests are not built here, so
# GoogleTest is not needed: scripts/test.sh installs it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/debian_packages.sh"
# The configure step looks for CLI11 and stb even when only the menu is built.
need_debian_packages run.sh cmake make g++ libcli11-dev libstb-dev
if [ ! -f "$root/build/menu/CMakeCache.txt" ]; then
    (cd "$root" && cmake --preset menu >/dev/null)
fi
# Every target of the build, so that `cmake --install build/menu` finds all
# it installs (the bash completion too), on every core: a preset cannot say
# "all cores", and an unnumbered -j under Make runs unlimited jobs.
# CMAKE_BUILD_PARALLEL_LEVEL, where set, says how many instead.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
cmake --build "$root/build/menu" -j "$jobs" >/dev/null
exec "$root/build/menu/s1dconv"
