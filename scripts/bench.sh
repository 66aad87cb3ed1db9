#!/usr/bin/env bash
# Times the image export of both Release programs against the I/O floor and
# against other converters, measures their peak memory, and checks the
# targets:
#   4096²: s1dconv and s1dpack <= 1.3 x the I/O floor (reading the input with
#          cat, then writing a file of the output's size with cat, timed in
#          the same run), <= 1/70 of ImageMagick, <= 1/30 of Pillow + NumPy
#   4096² PNG: s1dpack <= 1.3 x decoding the PNG alone with the same library
#   4096² with --dither floyd-steinberg: <= 2 x without dithering
#   256 pictures of 320x240 in one call: <= 1.3 x one picture of as many pixels,
#          whether the batch's outputs are new or there already
#   peak memory <= input + 2 B/pixel + 16 MiB for BMP (+ 4 B/pixel for PNG),
#          and flat in the number of batch inputs
#   time per pixel at 8192² <= 1.3 x that at 1024²
#   decode of the 8192² C source: <= 50 ns a byte of text (10 s for 200 MB;
#          half of it the PNG encoder), peak <= 4 B/pixel
#          + 16 MiB; of 64 MiB of commas beside a header: peak <= 16 MiB
#   the controller in software on a bus log of 256 fills of its 32 KiB
#          (8 M lines): peak <= 16 MiB and flat in the log's length
#   the encoders (lz, rle, lzb) on 1 MiB of zeros, of random bytes and of
#          picture-like rows: lz takes < 0.2 s for the zeros, and each
#          encoder's peak of heap (its output included) stays < 2 x the input
# Then runs the per-step Google Benchmark briefly.
#
#   scripts/bench.sh [--runs N] [--no-micro]
#
# Exits 1 when a target is missed. Comparisons whose program is not installed
# (ImageMagick; Pillow and NumPy: python3-pil, python3-numpy) are skipped.
set -euo pipefail
export LC_ALL=C  # EPOCHREALTIME and awk with a decimal point, whatever the locale

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=7
micro=1
while [ $# -gt 0 ]; do
    case $1 in
        --runs) runs=$2; shift 2 ;;
        --no-micro) micro=0; shift ;;
        *) echo "usage: $0 [--runs N] [--no-micro]" >&2; exit 2 ;;
    esac
done
slow_runs=$(( runs < 3 ? runs : 3 ))  # for the converters that take seconds

cd "$root"
source scripts/debian_packages.sh
# Google Benchmark for the steps, GNU time for the peak memory; the other
# converters stay optional.
need_debian_packages bench.sh cmake make g++ libcli11-dev libstb-dev libbenchmark-dev time
echo "=== build (preset bench)"
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" >/dev/null
build=$root/build/bench
menu=$build/s1dconv
pack=$build/s1dpack
make_bmp=$build/bench/make_bmp
decode_png=$build/bench/decode_png
pipeline_bench=$build/bench/pipeline_bench
bus_log=$build/bench/bus_log
encoder_bench=$build/bench/encoder_bench

imagemagick=${IMAGEMAGICK:-}
[ -z "$imagemagick" ] && [ -x /usr/bin/convert ] && imagemagick=/usr/bin/convert
pillow=""
if /usr/bin/python3 -c 'import PIL, numpy' 2>/dev/null; then pillow=/usr/bin/python3; fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# --- measuring ----------------------------------------------------------------

# Wall time in seconds of one run of the command; its output is discarded.
time_once() {
    local start end
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    end=$EPOCHREALTIME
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

# The median wall times of commands that are compared with each other, on
# one line in their order: `count` rounds, each running every command once
# in turn (`before`, untimed, ahead of each), so that a busy stretch of a
# shared machine slows them all alike rather than the one timed during it.
medians_side_by_side() {  # count before command...
    local count=$1 before=$2
    shift 2
    local i command samples
    samples=$(for ((i = 0; i < count; ++i)); do
        for command in "$@"; do
            $before
            echo "$command $(time_once "$command")"
        done
    done)
    for command in "$@"; do
        awk -v c="$command" '$1 == c { print $2 }' <<<"$samples" | median
    done | paste -sd ' '
}

# Peak RSS in bytes of one run of the command, from GNU time.
peak_rss() {
    local kib
    kib=$(/usr/bin/time -f 'rss %M' "$@" 2>&1 >/dev/null | awk '/^rss / { print $2 }')
    echo $((kib * 1024))
}

# Each run writes a new file, as a first conversion does: rewriting an
# existing one makes ext4 flush it on close, and then the disk is timed.
# shellcheck disable=SC2317  # called by name, through median_of
fresh() { rm -f "$scratch"/out.* "$scratch"/floor.out "${picture%.*}.c" "$scratch"/batch-out/*; }
# shellcheck disable=SC2317
nothing() { :; }

picture=""   # the input being measured
sample=""    # an output of the size the tools write, for the floor

run_menu() { printf 'b\n%s\n2\nc\n' "$picture" | "$menu"; }
run_pack() { "$pack" image -l 4 -o "$scratch/out.c" "$picture"; }
run_pack_fs() { "$pack" image -l 4 --dither floyd-steinberg -o "$scratch/out.c" "$picture"; }
run_floor() { cat "$picture" >/dev/null && cat "$sample" >"$scratch/floor.out"; }
# 1 and 4 bits a pixel: their outputs are half and twice the 2-bit one's
# size, so each has its own floor, reading the picture and writing as much.
run_pack_bpp1() { "$pack" image --bpp 1 -o "$scratch/out.c" "$picture"; }
run_pack_bpp4() { "$pack" image --bpp 4 -o "$scratch/out.c" "$picture"; }
run_floor_bpp1() { cat "$picture" >/dev/null && cat "$scratch/sample1.c" >"$scratch/floor.out"; }
run_floor_bpp4() { cat "$picture" >/dev/null && cat "$scratch/sample4.c" >"$scratch/floor.out"; }
run_imagemagick() { "$imagemagick" "$picture" -colorspace Gray -posterize 4 -depth 2 "gray:$scratch/out.gray"; }
run_pillow() { "$pillow" "$root/bench/pillow_numpy.py" "$picture" "$scratch/out.py.c"; }
run_decode_png() { "$decode_png" "$picture"; }

# The programs must have converted the picture, or their times mean nothing.
check_outputs() {
    fresh
    run_menu >/dev/null
    run_pack
    if [ ! -s "${picture%.*}.c" ] || ! cmp -s "${picture%.*}.c" "$scratch/out.c"; then
        echo "the programs did not convert $picture alike" >&2
        exit 1
    fi
    cp "$scratch/out.c" "$scratch/sample.c"
    sample=$scratch/sample.c
}

has_option() { "$pack" image --help 2>/dev/null | grep -q -- "$1"; }

# --- per size -----------------------------------------------------------------

sides=(1024 4096 8192)
fs_s=""
floor1_s="" bpp1_s="" floor4_s="" bpp4_s=""
declare -A menu_s pack_s floor_s im_s py_s menu_rss pack_rss bound file_bytes

for side in "${sides[@]}"; do
    picture=$scratch/picture-$side.bmp
    echo "=== ${side}x${side}: generate, warm up, time"
    "$make_bmp" "$side" "$side" "$picture"
    file_bytes[$side]=$(stat -c %s "$picture")
    cat "$picture" >/dev/null  # into the page cache: every command reads it from memory
    check_outputs

    if [ "$side" = 4096 ] && has_option --dither; then
        read -r 'floor_s[$side]' 'menu_s[$side]' 'pack_s[$side]' fs_s \
            <<<"$(medians_side_by_side "$runs" fresh run_floor run_menu run_pack run_pack_fs)"
    else
        read -r 'floor_s[$side]' 'menu_s[$side]' 'pack_s[$side]' \
            <<<"$(medians_side_by_side "$runs" fresh run_floor run_menu run_pack)"
    fi
    im_s[$side]=""
    py_s[$side]=""
    if [ "$side" = 4096 ] && has_option --bpp; then
        for bits in 1 4; do
            fresh
            "run_pack_bpp$bits"
            cp "$scratch/out.c" "$scratch/sample$bits.c"
        done
        read -r floor1_s bpp1_s floor4_s bpp4_s \
            <<<"$(medians_side_by_side "$runs" fresh run_floor_bpp1 run_pack_bpp1 run_floor_bpp4 run_pack_bpp4)"
        rm -f "$scratch"/sample1.c "$scratch"/sample4.c
    fi
    if [ "$side" = 4096 ]; then
        if [ -n "$imagemagick" ] && run_imagemagick >/dev/null 2>&1; then
            im_s[$side]=$(median_of "$slow_runs" nothing run_imagemagick)
        fi
        if [ -n "$pillow" ]; then py_s[$side]=$(median_of "$slow_runs" nothing run_pillow); fi
    fi
    fresh
    menu_rss[$side]=$(printf 'b\n%s\n2\nc\n' "$picture" | peak_rss "$menu")
    fresh
    pack_rss[$side]=$(peak_rss "$pack" image -o "$scratch/out.c" "$picture")
    bound[$side]=$(( file_bytes[$side] + 2 * side * side + 16 * 1024 * 1024 ))

    if [ "$side" = 4096 ]; then
        png_s="" png_decode_s="" png_rss="" png_bound=""
        if [ -n "$imagemagick" ] && has_option PNG; then
            png=$scratch/picture-4096.png
            "$imagemagick" "$picture" "$png"
            picture=$png
            cat "$picture" >/dev/null
            read -r png_s png_decode_s <<<"$(medians_side_by_side "$runs" fresh run_pack run_decode_png)"
            fresh
            png_rss=$(peak_rss "$pack" image -o "$scratch/out.c" "$picture")
            png_bound=$(( $(stat -c %s "$picture") + 6 * side * side + 16 * 1024 * 1024 ))
            rm -f "$png"
            picture=$scratch/picture-$side.bmp
        fi
    fi
    rm -f "$picture" "${picture%.*}.c" "$scratch"/out.*
done

# --- a batch against one picture of as many pixels ----------------------------

echo "=== 256 pictures of 320x240 in one call, against one of 5120x3840"
mkdir -p "$scratch/batch" "$scratch/batch-out"
batch=()
for i in $(seq -w 1 256); do
    "$make_bmp" 320 240 "$scratch/batch/p$i.bmp"
    batch+=("$scratch/batch/p$i.bmp")
done
cat "$scratch"/batch/*.bmp >/dev/null
run_batch() { "$pack" image -l 4 -o "$scratch/batch-out" "${batch[@]}"; }
picture=$scratch/one.bmp
"$make_bmp" 5120 3840 "$picture"
cat "$picture" >/dev/null
read -r batch_s one_s <<<"$(medians_side_by_side "$runs" fresh run_batch run_pack)"
# Again with the batch's outputs there from the run before, as a build that
# runs again finds them: unchanged, they are compared and left as they are.
# shellcheck disable=SC2317  # called by name, through medians_side_by_side
existing() { rm -f "$scratch"/out.* "$scratch"/floor.out "${picture%.*}.c"; }
run_batch >/dev/null 2>&1
read -r batch_existing_s one_existing_s <<<"$(medians_side_by_side "$runs" existing run_batch run_pack)"
# How many pictures the threads hold at once varies from run to run: medians.
median_rss() {  # count command...
    local count=$1 i
    shift
    for ((i = 0; i < count; ++i)); do
        fresh
        peak_rss "$@"
    done | median
}
batch_rss=$(median_rss "$runs" "$pack" image -l 4 -o "$scratch/batch-out" "${batch[@]}")
# Against a quarter of the batch, not a handful: with a few inputs each of
# the threads has made only one or two pictures, and the memory it keeps
# for the next has not yet come to its size.
batch64_rss=$(median_rss "$runs" "$pack" image -l 4 -o "$scratch/batch-out" "${batch[@]:0:64}")

# --- decode: the C source of a large picture, and text that holds none -------

echo "=== decode of an 8192x8192 C source and of 64 MiB of commas"
picture=$scratch/decode.bmp
"$make_bmp" 8192 8192 "$picture"
"$pack" image -f c -o "$scratch/decode.c" "$picture"
rm -f "$picture"
decode_bytes=$(stat -c %s "$scratch/decode.c")
run_decode() { "$pack" decode -o "$scratch/decode.png" "$scratch/decode.c"; }
decode_s=$(median_of "$slow_runs" nothing run_decode)
decode_rss=$(peak_rss "$pack" decode -o "$scratch/decode.png" "$scratch/decode.c")
decode_bound=$(( 4 * 8192 * 8192 + 16 * 1024 * 1024 ))
cp "${scratch}/decode.h" "$scratch/commas.h"
{ echo 'const uint8_t x[1] S1DPACK_STORAGE;'; head -c $((64 << 20)) /dev/zero | tr '\0' ,; } >"$scratch/commas.c"
commas_rss=$(peak_rss "$pack" decode -o "$scratch/commas.png" "$scratch/commas.c")
rm -f "$scratch"/decode.* "$scratch"/commas.*

# --- the controller in software: a long bus log, read a line at a time ---------

echo "=== bus log of 256 fills of the display memory, and of 16"
"$bus_log" write 256 >"$scratch/bus256.log"
"$bus_log" write 16 >"$scratch/bus16.log"
bus_lines=$(wc -l <"$scratch/bus256.log")
run_bus() { "$bus_log" run <"$scratch/bus256.log"; }
bus_s=$(median_of "$slow_runs" nothing run_bus)
bus_rss=$(/usr/bin/time -f 'rss %M' "$bus_log" run <"$scratch/bus256.log" 2>&1 | awk '/^rss / { print $2 * 1024 }')
bus16_rss=$(/usr/bin/time -f 'rss %M' "$bus_log" run <"$scratch/bus16.log" 2>&1 | awk '/^rss / { print $2 * 1024 }')
rm -f "$scratch"/bus*.log

# The encoders' time and heap on 1 MiB inputs (bench/encoder_bench.cpp):
# "SCHEME INPUT seconds peak_bytes stream_bytes" a line.
encoder_bytes=$((1 << 20))
encoder_lines=$("$encoder_bench" "$encoder_bytes")

# --- report -------------------------------------------------------------------

ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
mib() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
opt_ms() { [ -n "$1" ] && ms "$1" || echo n/a; }

echo
echo "runs per median: $runs ($slow_runs for ImageMagick and Pillow); cores: $(nproc)"
echo "ImageMagick: ${imagemagick:-not installed}; Pillow + NumPy: ${pillow:-not installed}"
printf '%-10s %8s %9s %9s %9s %10s %10s %9s %9s %9s %9s %9s\n' picture "file MiB" "floor ms" \
       "menu ms" "pack ms" "IM ms" "Pillow ms" menu/floor pack/floor "menu MiB" "pack MiB" "bound MiB"
for side in "${sides[@]}"; do
    printf '%-10s %8s %9s %9s %9s %10s %10s %9s %9s %9s %9s %9s\n' "${side}x${side}" \
           "$(mib "${file_bytes[$side]}")" "$(ms "${floor_s[$side]}")" "$(ms "${menu_s[$side]}")" \
           "$(ms "${pack_s[$side]}")" "$(opt_ms "${im_s[$side]}")" "$(opt_ms "${py_s[$side]}")" \
           "$(ratio "${menu_s[$side]}" "${floor_s[$side]}")" "$(ratio "${pack_s[$side]}" "${floor_s[$side]}")" \
           "$(mib "${menu_rss[$side]}")" "$(mib "${pack_rss[$side]}")" "$(mib "${bound[$side]}")"
done
echo "4096² PNG: s1dpack $(opt_ms "$png_s") ms, decoding alone $(opt_ms "$png_decode_s") ms"
echo "4096² floyd-steinberg: $(opt_ms "$fs_s") ms, without dithering $(ms "${pack_s[4096]}") ms"
echo "4096² --bpp 1: $(opt_ms "$bpp1_s") ms, its floor $(opt_ms "$floor1_s") ms;" \
     "--bpp 4: $(opt_ms "$bpp4_s") ms, its floor $(opt_ms "$floor4_s") ms"
echo "batch 256 x 320x240: $(ms "$batch_s") ms, one 5120x3840: $(ms "$one_s") ms;" \
     "peak $(mib "$batch_rss") MiB (64 inputs: $(mib "$batch64_rss") MiB)"
echo "batch 256 x 320x240 over existing outputs: $(ms "$batch_existing_s") ms," \
     "one 5120x3840: $(ms "$one_existing_s") ms"
echo

failed=0
verdict() {  # holds description
    if [ "$1" = 1 ]; then echo "PASS  $2"; else echo "FAIL  $2"; failed=1; fi
}
holds() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }' && echo 1 || echo 0; }
times() { awk -v a="$1" -v f="$2" 'BEGIN { print a * f }'; }

f=${floor_s[4096]}
for program in menu pack; do
    declare -n t_of=${program}_s
    t=${t_of[4096]}
    verdict "$(holds "$t" "$(times "$f" 1.3)")" \
            "4096²: $program $(ms "$t") ms <= 1.3 x the I/O floor ($(ms "$f") ms): $(ratio "$t" "$f") x"
    if [ -n "${im_s[4096]}" ]; then
        verdict "$(holds "$t" "$(times "${im_s[4096]}" "$(awk 'BEGIN { print 1 / 70 }')")")" \
                "4096²: $program <= ImageMagick ($(ms "${im_s[4096]}") ms) / 70: 1/$(ratio "${im_s[4096]}" "$t")"
    else
        echo "SKIP  4096²: ImageMagick not installed or refused the picture"
    fi
    if [ -n "${py_s[4096]}" ]; then
        verdict "$(holds "$t" "$(times "${py_s[4096]}" "$(awk 'BEGIN { print 1 / 30 }')")")" \
                "4096²: $program <= Pillow + NumPy ($(ms "${py_s[4096]}") ms) / 30: 1/$(ratio "${py_s[4096]}" "$t")"
    else
        echo "SKIP  4096²: Pillow and NumPy not installed"
    fi
    for side in "${sides[@]}"; do
        declare -n rss_of=${program}_rss
        verdict "$(holds "${rss_of[$side]}" "${bound[$side]}")" \
                "${side}²: $program peak $(mib "${rss_of[$side]}") MiB <= file + 2 B/pixel + 16 MiB = $(mib "${bound[$side]}") MiB"
    done
    per_pixel=$(awk -v a="${t_of[8192]}" -v b="${t_of[1024]}" 'BEGIN { printf "%.3f", (a / 64) / b }')
    verdict "$(holds "$per_pixel" 1.3)" "$program: time per pixel at 8192² is $per_pixel x that at 1024² (<= 1.3)"
done
if [ -n "$png_s" ]; then
    verdict "$(holds "$png_s" "$(times "$png_decode_s" 1.3)")" \
            "4096² PNG: s1dpack $(ms "$png_s") ms <= 1.3 x decoding alone ($(ms "$png_decode_s") ms)"
    verdict "$(holds "$png_rss" "$png_bound")" \
            "4096² PNG: peak $(mib "$png_rss") MiB <= file + 6 B/pixel + 16 MiB = $(mib "$png_bound") MiB"
else
    echo "SKIP  4096² PNG: needs ImageMagick and s1dpack's PNG input"
fi
if [ -n "$bpp1_s" ]; then
    for bits in 1 4; do
        declare -n t_bpp=bpp${bits}_s f_bpp=floor${bits}_s
        verdict "$(holds "$t_bpp" "$(times "$f_bpp" 1.3)")" \
                "4096² --bpp $bits: pack $(ms "$t_bpp") ms <= 1.3 x its I/O floor ($(ms "$f_bpp") ms): $(ratio "$t_bpp" "$f_bpp") x"
    done
else
    echo "SKIP  4096² --bpp 1 and 4: s1dpack has no --bpp"
fi
if [ -n "$fs_s" ]; then
    verdict "$(holds "$fs_s" "$(times "${pack_s[4096]}" 2)")" \
            "4096²: floyd-steinberg $(ms "$fs_s") ms <= 2 x without ($(ms "${pack_s[4096]}") ms)"
else
    echo "SKIP  4096² floyd-steinberg: s1dpack has no --dither"
fi
verdict "$(holds "$batch_s" "$(times "$one_s" 1.3)")" \
        "batch of 256: $(ms "$batch_s") ms <= 1.3 x one picture of as many pixels ($(ms "$one_s") ms)"
verdict "$(holds "$batch_existing_s" "$(times "$one_existing_s" 1.3)")" \
        "batch of 256 over existing outputs: $(ms "$batch_existing_s") ms <= 1.3 x one picture ($(ms "$one_existing_s") ms)"
verdict "$(holds "$batch_rss" "$(times "$batch64_rss" 1.1)")" \
        "batch memory flat: 256 inputs $(mib "$batch_rss") MiB, 64 inputs $(mib "$batch64_rss") MiB"
decode_ns=$(awk -v s="$decode_s" -v b="$decode_bytes" 'BEGIN { printf "%.1f", s * 1e9 / b }')
verdict "$(holds "$decode_ns" 50)" \
        "decode 8192² C source ($(mib "$decode_bytes") MiB): $(ms "$decode_s") ms, $decode_ns ns a byte (<= 50)"
verdict "$(holds "$decode_rss" "$decode_bound")" \
        "decode 8192² C source: peak $(mib "$decode_rss") MiB <= 4 B/pixel + 16 MiB = $(mib "$decode_bound") MiB"
verdict "$(holds "$commas_rss" $((16 << 20)))" "decode 64 MiB of commas: peak $(mib "$commas_rss") MiB <= 16 MiB"
bus_ns=$(awk -v s="$bus_s" -v n="$bus_lines" 'BEGIN { printf "%.1f", s * 1e9 / n }')
echo "bus log: $bus_lines lines in $(ms "$bus_s") ms, $bus_ns ns a line"
verdict "$(holds "$bus_rss" $((16 << 20)))" "bus log of $bus_lines lines: peak $(mib "$bus_rss") MiB <= 16 MiB"
verdict "$(holds "$bus_rss" "$(times "$bus16_rss" 1.1)")" \
        "bus log memory flat: 256 fills $(mib "$bus_rss") MiB, 16 fills $(mib "$bus16_rss") MiB"

while read -r scheme input seconds peak stream; do
    if [ "$scheme" = lz ] && [ "$input" = zeros ]; then
        verdict "$(holds "$seconds" 0.2)" "lz on 1 MiB of zeros: $(ms "$seconds") ms (< 200)"
    fi
    verdict "$(awk -v p="$peak" -v b="$encoder_bytes" 'BEGIN { exit !(p < 2 * b) }' && echo 1 || echo 0)" \
            "$scheme on 1 MiB of $input: peak $(mib "$peak") MiB < 2 MiB, $(ms "$seconds") ms, stream $stream bytes"
done <<<"$encoder_lines"

if [ "$micro" = 1 ]; then
    echo
    echo "=== per step (Google Benchmark, brief)"
    "$pipeline_bench" --benchmark_min_time=0.1
fi
exit "$failed"
