#!/usr/bin/env bash
# Builds the tool in Release (configuring on first use) and starts it in the
# current directory, where it writes its files.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ ! -f "$root/build/release/CMakeCache.txt" ]; then
    cmake --preset release -S "$root" >/dev/null
fi
cmake --build "$root/build/release" --target s1dconv >/dev/null
exec "$root/build/release/s1dconv"
