#!/usr/bin/env bash
# The README's route for a new user, on a copy of the source tree:
# scripts/run.sh builds build/menu and starts the menu, then
# `cmake --install build/menu` installs everything docs/cmake.md's table lists,
# the CMake package included. Every build runs on several cores: a cmake on
# the PATH before the real one notes each command line it is given.
#
#   start_script_test.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
source_dir=$1 scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/tree" "$scratch/bin"
fail() { echo "FAIL: $*" >&2; exit 1; }

tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$scratch/tree" -xf -
real_cmake=$(command -v cmake)
cat >"$scratch/bin/cmake" <<EOF
#!/bin/sh
echo "\$*" >>"$scratch/cmake.log"
exec "$real_cmake" "\$@"
EOF
chmod +x "$scratch/bin/cmake"

# The build this test makes uses at most 4 cores of the shared machine.
printf 'c\n' | PATH="$scratch/bin:$PATH" CMAKE_BUILD_PARALLEL_LEVEL=4 "$scratch/tree/scripts/run.sh" \
    >"$scratch/run.log" 2>&1 || { cat "$scratch/run.log"; fail "scripts/run.sh failed"; }
grep -q 'Programm wird beendet' "$scratch/run.log" || { cat "$scratch/run.log"; fail "the menu did not run"; }
grep -qx -- "--build $scratch/tree/build/menu -j 4" "$scratch/cmake.log" ||
    { cat "$scratch/cmake.log"; fail "run.sh did not build every target with -j 4"; }
# Without the variable: every core. The build is up to date, so this costs
# nothing but the check.
: >"$scratch/cmake.log"
printf 'c\n' | env -u CMAKE_BUILD_PARALLEL_LEVEL PATH="$scratch/bin:$PATH" "$scratch/tree/scripts/run.sh" \
    >"$scratch/run.log" 2>&1 || { cat "$scratch/run.log"; fail "scripts/run.sh failed the second time"; }
grep -qx -- "--build $scratch/tree/build/menu -j $(nproc)" "$scratch/cmake.log" ||
    { cat "$scratch/cmake.log"; fail "run.sh did not build with -j $(nproc) (nproc)"; }

"$real_cmake" --install "$scratch/tree/build/menu" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; fail "cmake --install build/menu failed"; }
# The table of what is installed (docs/cmake.md).
for file in bin/s1dconv bin/s1dpack share/man/man1/s1dconv.1 share/man/man1/s1dpack.1 \
    share/doc/s1dconv/README.md share/cmake/s1dconv/s1dconvConfig.cmake \
    share/cmake/s1dconv/s1dconvConfigVersion.cmake share/cmake/s1dconv/s1dconvTargets.cmake \
    share/bash-completion/completions/s1dpack include/s1dpack/unpack.h; do
    [ -f "$scratch/prefix/$file" ] || fail "not installed: $file"
done
# The guides and their pictures beside the README, as the README links them.
for guide in "$scratch/tree"/docs/*.md "$scratch/tree"/docs/*.png; do
    [ -f "$scratch/prefix/share/doc/s1dconv/docs/${guide##*/}" ] || fail "not installed: docs/${guide##*/}"
done
# The installed package finds the installed program.
mkdir -p "$scratch/project"
cat >"$scratch/project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(uses_s1dconv LANGUAGES NONE)
find_package(s1dconv 1.1 REQUIRED)
get_target_property(tool s1dconv::s1dpack LOCATION)
message(STATUS "s1dpack at ${tool}")
EOF
"$real_cmake" -S "$scratch/project" -B "$scratch/project/build" "-DCMAKE_PREFIX_PATH=$scratch/prefix" \
    >"$scratch/project.log" 2>&1 || { cat "$scratch/project.log"; fail "find_package(s1dconv) failed"; }
grep -q "s1dpack at $scratch/prefix/bin/s1dpack" "$scratch/project.log" ||
    { cat "$scratch/project.log"; fail "the package does not point at the installed s1dpack"; }
echo "ok: run.sh's build installs completely"
