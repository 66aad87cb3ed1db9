#!/usr/bin/env bash
# The format step of scripts/test.sh on a source tree as a downloaded archive
# gives it (`git archive`: no .git) on a machine without git: it checks the
# same files, and fails naming a file that is not formatted. Skipped (77)
# where this tree is no git checkout to make the archive from, or without
# clang-format-14.
#
#   format_archive_test.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
source_dir=$1 scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/bin"
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v git >/dev/null && git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 ||
    { echo "skipped: $source_dir is no git checkout"; exit 77; }
command -v clang-format-14 >/dev/null || { echo "skipped: no clang-format-14 (scripts/test.sh installs it)"; exit 77; }

# A PATH of every program of this one but git.
IFS=: read -ra dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
    for program in "$dir"/*; do
        name=${program##*/}
        [ "$name" = git ] || [ -e "$scratch/bin/$name" ] || ln -s "$program" "$scratch/bin/$name"
    done
done
! PATH="$scratch/bin" command -v git >/dev/null || fail "git is still on the PATH"

# Each case: a file added to the archive's tree (or none), whether the step
# must pass, and the file it must name when it fails.
unformatted='int  f( ) {return 0 ;}'
cases=(
    "|pass|"
    "cli/unformatted.cpp|fail|cli/unformatted.cpp"
    "examples/screen/unformatted.c|fail|examples/screen/unformatted.c"
    "tests/data/unformatted.c|pass|"
    "fuzz/corpus/unformatted.h|pass|"
)
number=0
for case in "${cases[@]}"; do
    IFS='|' read -r added expected named <<<"$case"
    number=$((number + 1))
    tree="$scratch/tree$number"
    mkdir -p "$tree"
    git -C "$source_dir" archive HEAD | tar -x -C "$tree"
    [ -z "$added" ] || { mkdir -p "$(dirname "$tree/$added")"; echo "$unformatted" >"$tree/$added"; }
    status=0
    PATH="$scratch/bin" "$tree/scripts/check_format.sh" >"$scratch/out$number" 2>&1 || status=$?
    if [ "$expected" = pass ]; then
        [ $status -eq 0 ] || { cat "$scratch/out$number"; fail "case '$added': exit $status, expected a pass"; }
    else
        [ $status -ne 0 ] || fail "case '$added': passed, expected a failure"
        grep -q "$named" "$scratch/out$number" || { cat "$scratch/out$number"; fail "case '$added': $named not named"; }
    fi
    ! grep -q 'command not found' "$scratch/out$number" || { cat "$scratch/out$number"; fail "a command is missing"; }
done
echo "ok: $number cases"
