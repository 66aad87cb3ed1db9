#!/usr/bin/env bash
# examples/avr's animation firmware (anim_main.c) on a simulated ATmega328P:
# pairs of `s1dpack anim` from GIFs (tests/firmware/make_anim_gif.py), a stream of 40
# frames, plain and in each scheme, and a flip of 3, built by its Makefile
# with the pair in program memory and played from Timer1.
# `simulate` prints the bus log of its pins, and that log, through `s1dpack
# decode --strict --commands --frames`, is one PNG a frame (frames 1, 2,
# ... and 0), each the frame of the APNG preview and of the GIF; the waits
# between the frames are each frame's delay less the time the next took. Prints the cycles each s1d13700_show_frame took (PB5
# high), fewest, mean and most. The plain stream's firmware, linked
# without --gc-sections, holds no decoder.
#
#   avr_anim_test.sh S1DPACK SOURCE_DIR SCRATCH_DIR [PANEL]
# PANEL (default 64x32) is the panel the frames are drawn for.
# Exit status 77 (skipped) without avr-gcc, make, simavr's library or python3.
set -euo pipefail
s1dpack=$1 source=$2 scratch=$3 panel=${4:-64x32}
example=$source/examples/avr

for tool in avr-gcc avr-nm make python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool not found (apt-get install gcc-avr avr-libc make python3)"
        exit 77
    fi
done
if [ ! -e /usr/include/simavr/sim_avr.h ]; then
    echo "SKIP: simavr's headers not found (apt-get install libsimavr-dev)"
    exit 77
fi

rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
fail() { echo "FAIL: $*" >&2; exit 1; }

decoder_symbols() {  # elf
    avr-nm "$1" | grep -E ' (s1d13700_write_packed|s1d13700_unpack_anim|s1dpack_unpack_[a-z]+)$' || true
}

run_case() {  # name frames s1dpack-anim-options...
    local name=$1 count=$2
    shift 2
    python3 "$source/tests/firmware/make_anim_gif.py" --panel "$panel" --frames "$count" "$name/gif" || fail "$name: the GIF"
    mkdir -p "$name/anim"
    "$s1dpack" anim --panel "$panel" "$@" -n anim -o "$name/anim/anim.c" --preview "$name/preview.png" \
        "$name/gif/anim.gif" || fail "$name: s1dpack anim"
    make -s -C "$example" anim ANIM="$scratch/$name/anim" BUILD="$scratch/$name/build" \
        INCLUDE="$source/include" EXTRA_FLAGS=-Werror >"$name/make.log" 2>&1 ||
        { cat "$name/make.log"; fail "$name: the firmware does not build"; }
    timeout 300 "$name/build/simulate" "$name/build/anim.elf" --cycles "$name/cycles.txt" >"$name/bus.log" \
        2>"$name/simulate.err" || { cat "$name/simulate.err"; fail "$name: the simulated run failed"; }
    [ ! -s "$name/simulate.err" ] || { cat "$name/simulate.err"; fail "$name: simavr complained"; }
    mkdir "$name/frames"
    "$s1dpack" decode --strict --commands "$name/bus.log" --panel "$panel" --frames "$name/frames" \
        -o "$name/end.png" || fail "$name: the log is refused"
    python3 "$source/tests/firmware/png_frames.py" frames "$name/preview.png" "$name/frames" ||
        fail "$name: the PNGs are not the preview's frames"
    python3 "$source/tests/firmware/png_frames.py" drawn "$name/gif/frames.txt" "$name/frames" ||
        fail "$name: the PNGs are not the GIF's frames"
    # After the start frame 0 stays its delay, Timer1's ticks of 1 ms,
    # before the first write of frame 1; the wait before frame k + 1's
    # writes is frame k's delay less the time frame k's writes took, under
    # 2 ms (32,000 cycles; the most here is about 21,500), in whole ms
    # rounded down: d_k - 2 <= wait <= d_k. The reset's 1 and 3 ms first.
    grep '^W ' "$name/bus.log" | cut -c3- >"$name/waits.txt"
    awk 'NR == FNR { d[FNR + 2] = $1; n = FNR + 2; next }
         FNR <= 2 { if ($1 != (FNR == 1 ? 1 : 3)) bad = 1; next }
         { if (!(FNR in d) || $1 > d[FNR] || $1 < d[FNR] - 2) bad = 1; seen = FNR }
         END { exit bad || seen != n }' "$name/gif/delays.txt" "$name/waits.txt" ||
        fail "$name: the waits are not the frames' delays"
    [ "$(wc -l <"$name/cycles.txt")" = "$count" ] || fail "$name: not $count frames marked"
    awk -v name="$name" '{ s += $1; if (NR == 1 || $1 < lo) lo = $1; if ($1 > hi) hi = $1 }
        END { printf "ok: %s: cycles per frame %d fewest, %d mean, %d most\n", name, lo, s / NR, hi }' \
        "$name/cycles.txt"
}

run_case stream 40 --mode stream --compress none
for scheme in lz lzb rle; do run_case "stream-$scheme" 40 --mode stream --compress "$scheme"; done
run_case flip 3 --mode flip

[ -z "$(decoder_symbols stream/build/anim.elf)" ] ||
    fail "the plain stream's firmware holds decoder code: $(decoder_symbols stream/build/anim.elf | paste -sd ' ')"
decoder_symbols stream-lz/build/anim.elf | grep -q ' s1d13700_unpack_anim$' ||
    fail "the lz firmware shows no s1d13700_unpack_anim: avr-nm cannot see what the plain check looks for"
echo "ok: the plain stream's firmware holds no decoder"
