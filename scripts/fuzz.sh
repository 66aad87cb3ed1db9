#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz") and runs each for SECONDS,
# both at once. Exits non-zero when any target finds a crash, leak, timeout
# or memory blow-up, and prints where the input that shows it was saved.
#
# The targets work on copies of the seeds in build/fuzz/fuzz-work/<target>/
# corpus, which keep what earlier runs found; fuzz/corpus/ in the repository
# is never written. Delete build/fuzz/fuzz-work to start from the seeds alone.
set -euo pipefail
usage="usage: scripts/fuzz.sh SECONDS"
[ $# -eq 1 ] || { echo "$usage" >&2; exit 2; }
seconds=$1
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "$usage (a whole number of seconds)" >&2; exit 2; }

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake --preset fuzz -DCMAKE_COMPILE_WARNING_AS_ERROR=$werror >/dev/null
cmake --build --preset fuzz -j "$(nproc 2>/dev/null || echo 2)"

build=$root/build/fuzz
work=$build/fuzz-work
targets=(convert dialogue picture gif bdf ttf decode unpack bus vcd sr anim)

# Pictures up to a few thousand pixels reach every branch; larger inputs
# only slow the runs down. Dialogue inputs need room for a few long lines.
# Fonts of a few glyphs reach every check of their reader. Streams of a few
# thousand bytes hold every token and window distance.
declare -A max_len=([convert]=16384 [dialogue]=4096 [picture]=16384 [gif]=16384 [bdf]=8192 [ttf]=8192
                    [unpack]=4096)
# The picture readers get less memory than the general limit below, which
# their flags override: a PNG of a few kilobytes whose data inflate past
# what its header implies would take far more than its picture, and must be
# refused first (fuzz_picture also checks its largest block against it).
declare -A extra_flags=([convert]="" [dialogue]="-dict=$root/fuzz/dialogue.dict"
                        [picture]="-rss_limit_mb=512 -malloc_limit_mb=512"
                        [gif]="-dict=$root/fuzz/gif.dict -rss_limit_mb=512 -malloc_limit_mb=512"
                        [bdf]="-dict=$root/fuzz/bdf.dict" [ttf]="" [unpack]="")
# decode keeps no more than its picture (at most 32 MiB of 2-bit levels for
# the largest one a text can announce) and a block of the text: tighter
# limits than the others', after them on the command line, so they count.
max_len[decode]=16384
extra_flags[decode]="-dict=$root/fuzz/decode.dict -rss_limit_mb=512 -malloc_limit_mb=64"
# Bus logs of a few hundred lines reach every command and the screen.
max_len[bus]=8192
extra_flags[bus]="-dict=$root/fuzz/bus.dict"
# Captures of a few dozen writes reach every rule; a session's entries may
# state any size, but one inflates at a time and at most 64 MiB of it.
max_len[vcd]=16384
extra_flags[vcd]="-dict=$root/fuzz/vcd.dict -malloc_limit_mb=64"
max_len[sr]=16384
extra_flags[sr]="-rss_limit_mb=512 -malloc_limit_mb=80"
# Animations of a few frames reach every check of both readers and the
# log; the streams they hold decode to at most a page's runs each.
max_len[anim]=8192
extra_flags[anim]="-rss_limit_mb=512"

start_target() {  # target
    local target=$1 dir=$work/$1
    mkdir -p "$dir/corpus" "$dir/tmp"
    rm -rf "$dir/artifacts" "$dir/tmp/"*
    mkdir -p "$dir/artifacts"
    cp -R "$root/fuzz/corpus/$target/." "$dir/corpus/"
    # Each process makes its scratch directory under TMPDIR; pointing that
    # into the build tree keeps what a crashed run leaves behind out of /tmp.
    # shellcheck disable=SC2086  # extra_flags holds zero or more flags
    (cd "$dir" && TMPDIR=$dir/tmp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        exec "$build/fuzz/fuzz_$target" \
        -max_total_time="$seconds" -max_len="${max_len[$target]}" \
        -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$dir/artifacts/" ${extra_flags[$target]} \
        "$dir/corpus" >"$dir/log" 2>&1)
}

# "#N DONE cov: C ft: F corp: ..." is libFuzzer's last status line; after a
# crash there is none, so the last line with figures is taken instead.
summarise() {  # target status
    local target=$1 status=$2 dir=$work/$1 log=$work/$1/log
    local runs rate cov ft files findings
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    files=$(find "$dir/corpus" -type f | wc -l)
    echo "fuzz_$target: ${runs:-?} runs, ${rate:-?} exec/s, cov: ${cov:-?} ft: ${ft:-?}," \
        "$files files in the corpus dir, log $log"
    findings=$(find "$dir/artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
        -o -name 'oom-*' \) | sort)
    if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
        echo "fuzz_$target: FINDING (exit status $status)"
        grep -E '^(==[0-9]+==ERROR|SUMMARY|fuzz_[a-z]+:)' "$log" | head -n 5 | sed 's/^/  /' || true
        for file in $findings; do echo "  input: $file"; done
        [ -n "$findings" ] || echo "  no input saved; see the log"
        return 1
    fi
}

declare -A pid
for target in "${targets[@]}"; do
    start_target "$target" &
    pid[$target]=$!
done
echo "Fuzzing ${targets[*]} for $seconds s each..."

failed=0
for target in "${targets[@]}"; do
    status=0
    wait "${pid[$target]}" || status=$?
    summarise "$target" "$status" || failed=1
done
exit $failed
