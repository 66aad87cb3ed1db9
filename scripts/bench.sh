#!/usr/bin/env bash
# Times the image export of the Release tool on generated 24-bit BMPs of
# 1024², 4096² and 8192² pixels against `cat` (reading the file is the least
# any converter does) and ImageMagick (a general converter doing the same
# reduction), measures its peak memory, and checks the targets:
#   at 4096²: tool <= 10 x cat and <= 1/50 of ImageMagick
#   every size: peak RSS <= file size + 2 bytes per pixel + 16 MiB
#   time per pixel at 8192² <= 1.3 x that at 1024²
# Then runs the per-step Google Benchmark briefly.
#
#   scripts/bench.sh [--runs N] [--no-micro]
#
# Exits 1 when a target is missed. IMAGEMAGICK=/path/to/convert picks the
# ImageMagick program; by default Debian's own, else `convert` on the PATH.
set -euo pipefail
export LC_ALL=C  # EPOCHREALTIME and awk with a decimal point, whatever the locale

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=5
micro=1
while [ $# -gt 0 ]; do
    case $1 in
        --runs) runs=$2; shift 2 ;;
        --no-micro) micro=0; shift ;;
        *) echo "usage: $0 [--runs N] [--no-micro]" >&2; exit 2 ;;
    esac
done
# ImageMagick takes seconds at 8192²; fewer runs there still give a median.
im_runs_large=$(( runs < 3 ? runs : 3 ))

cd "$root"
echo "=== build (preset bench)"
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" >/dev/null
tool=$root/build/bench/s1dconv
make_bmp=$root/build/bench/bench/make_bmp
pipeline_bench=$root/build/bench/bench/pipeline_bench

imagemagick=${IMAGEMAGICK:-}
if [ -z "$imagemagick" ]; then
    if [ -x /usr/bin/convert ]; then
        imagemagick=/usr/bin/convert
    else
        imagemagick=$(command -v convert || true)
    fi
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# --- measuring ----------------------------------------------------------------

seconds_now() { echo "${EPOCHREALTIME}"; }

# Wall time in seconds of one run of the command; its output is discarded.
time_once() {
    local start end
    start=$(seconds_now)
    "$@" >/dev/null 2>&1
    end=$(seconds_now)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", e - s }'
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Median wall time of `count` runs; `before` (untimed) runs ahead of each.
median_of() {  # count before command...
    local count=$1 before=$2
    shift 2
    local i
    for ((i = 0; i < count; ++i)); do
        $before
        time_once "$@"
    done | median
}

# --- the three commands -------------------------------------------------------

picture=""  # the BMP being measured; set per size

run_tool() { printf 'b\n%s\n2\nc\n' "$picture" | "$tool"; }
run_cat() { cat "$picture" >/dev/null; }
run_imagemagick() { "$imagemagick" "$picture" -colorspace Gray -posterize 4 -depth 2 "gray:$scratch/out.gray"; }

# Each tool run writes a new file, as a first conversion does: rewriting an
# existing one makes ext4 flush it to disk on close, and then the disk is
# what would be timed.
remove_tool_output() { rm -f "${picture%.bmp}.c"; }
# shellcheck disable=SC2317  # called by name, through median_of
nothing() { :; }

# Peak RSS in bytes of one tool run, from GNU time.
tool_peak_rss() {
    remove_tool_output
    local kib
    kib=$(printf 'b\n%s\n2\nc\n' "$picture" | /usr/bin/time -v "$tool" 2>&1 >/dev/null |
          awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }')
    echo $((kib * 1024))
}

# The tool must have converted the picture, or its times mean nothing.
check_tool_output() {
    remove_tool_output
    local said
    said=$(run_tool)
    if [[ $said != *abgeschlossen* ]] || [ ! -s "${picture%.bmp}.c" ]; then
        echo "the tool did not convert $picture:" >&2
        echo "$said" >&2
        exit 1
    fi
}

imagemagick_works() {
    [ -n "$imagemagick" ] && run_imagemagick >/dev/null 2>&1 && [ -s "$scratch/out.gray" ]
}

# --- per size -----------------------------------------------------------------

sides=(1024 4096 8192)
declare -A tool_s cat_s im_s rss bound file_bytes

for side in "${sides[@]}"; do
    picture=$scratch/picture-$side.bmp
    echo "=== ${side}x${side}: generate, warm up, time"
    "$make_bmp" "$side" "$side" "$picture"
    file_bytes[$side]=$(stat -c %s "$picture")
    run_cat  # into the page cache: every command reads it from memory
    check_tool_output

    tool_s[$side]=$(median_of "$runs" remove_tool_output run_tool)
    cat_s[$side]=$(median_of "$runs" nothing run_cat)
    rm -f "$scratch/out.gray"
    if imagemagick_works; then
        count=$runs
        [ "$side" -ge 8192 ] && count=$im_runs_large
        im_s[$side]=$(median_of "$count" nothing run_imagemagick)
    else
        im_s[$side]=""  # not installed, or refused the picture (its resource policy)
    fi
    rss[$side]=$(tool_peak_rss)
    bound[$side]=$(( file_bytes[$side] + 2 * side * side + 16 * 1024 * 1024 ))
    rm -f "$picture" "${picture%.bmp}.c" "$scratch/out.gray"
done

# --- report -------------------------------------------------------------------

ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
mib() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo
echo "ImageMagick: ${imagemagick:-not installed}; runs per median: $runs" \
     "(ImageMagick at 8192²: $im_runs_large); cores: $(nproc)"
printf '%-10s %9s %9s %8s %10s %9s %9s %10s %10s\n' \
       picture "file MiB" "tool ms" "cat ms" "IM ms" tool/cat tool/IM "peak MiB" "bound MiB"
for side in "${sides[@]}"; do
    im=${im_s[$side]}
    printf '%-10s %9s %9s %8s %10s %9s %9s %10s %10s\n' "${side}x${side}" \
           "$(mib "${file_bytes[$side]}")" "$(ms "${tool_s[$side]}")" "$(ms "${cat_s[$side]}")" \
           "$( [ -n "$im" ] && ms "$im" || echo n/a)" \
           "$(ratio "${tool_s[$side]}" "${cat_s[$side]}")" \
           "$( [ -n "$im" ] && ratio "${tool_s[$side]}" "$im" || echo n/a)" \
           "$(mib "${rss[$side]}")" "$(mib "${bound[$side]}")"
done
for side in "${sides[@]}"; do
    if [ -z "${im_s[$side]}" ]; then
        echo "IM n/a: ImageMagick not installed, or it refused the picture (its resource policy)"
        break
    fi
done
echo

failed=0
verdict() {  # holds description
    if [ "$1" = 1 ]; then
        echo "PASS  $2"
    else
        echo "FAIL  $2"
        failed=1
    fi
}
holds() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }' && echo 1 || echo 0; }

t=${tool_s[4096]} c=${cat_s[4096]} im=${im_s[4096]}
verdict "$(holds "$t" "$(awk -v c="$c" 'BEGIN { print 10 * c }')")" \
        "4096²: tool $(ms "$t") ms <= 10 x cat ($(ms "$c") ms): $(ratio "$t" "$c") x"
if [ -n "$im" ]; then
    verdict "$(holds "$t" "$(awk -v i="$im" 'BEGIN { print i / 50 }')")" \
            "4096²: tool $(ms "$t") ms <= ImageMagick ($(ms "$im") ms) / 50: 1/$(ratio "$im" "$t")"
else
    echo "SKIP  4096²: ImageMagick not installed or refused the picture"
fi
for side in "${sides[@]}"; do
    verdict "$(holds "${rss[$side]}" "${bound[$side]}")" \
            "${side}²: peak memory $(mib "${rss[$side]}") MiB <= file + 2 B/pixel + 16 MiB = $(mib "${bound[$side]}") MiB"
done
per_pixel=$(awk -v a="${tool_s[8192]}" -v b="${tool_s[1024]}" 'BEGIN { printf "%.3f", (a / 64) / b }')
verdict "$(holds "$per_pixel" 1.3)" "time per pixel at 8192² is $per_pixel x that at 1024² (<= 1.3)"

if [ "$micro" = 1 ]; then
    echo
    echo "=== per step (Google Benchmark, brief)"
    "$pipeline_bench" --benchmark_min_time=0.1
fi
exit "$failed"
