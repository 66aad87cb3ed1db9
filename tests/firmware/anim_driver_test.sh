#!/usr/bin/env bash
# The animations of examples/screen's driver. First tests/firmware/anim_driver.c,
# the driver on a pair written by hand in a model of the display memory.
# Then examples/screen/anim_host.c (under ASan and UBSan where the compiler
# has them) plays pairs of `s1dpack anim` once round: a flip of 3 frames
# and a stream of 40 frames from GIFs (two pages, plain and in each scheme,
# and one page), and its bus log, through `s1dpack decode --strict
# --commands --frames`, gives one PNG a frame, frames 1, 2, ... and 0, each
# the frame of the APNG preview and of the GIF.
# The driver's animation files build without a warning for Cortex-M and AVR
# where those compilers are installed.
#
#   anim_driver_test.sh S1DPACK SOURCE_DIR SCRATCH_DIR
set -euo pipefail
s1dpack=$1 source=$2 scratch=$3
example=$source/examples/screen
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"

fail() { echo "FAIL: $*" >&2; exit 1; }
cc=${CC:-cc}
warnings=(-std=c99 -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Werror)
includes=(-I"$example" -I"$source/include")
driver=("$example/s1d13700.c" "$example/s1d13700_packed.c" "$example/s1d13700_anim.c"
        "$example/s1d13700_anim_packed.c")

sanitizers=(-fsanitize=address,undefined -fno-sanitize-recover=all)
echo 'int main(void) { return 0; }' >probe.c
"$cc" "${sanitizers[@]}" probe.c -o probe 2>/dev/null && ./probe ||
    { echo "skipped: $cc has no ASan and UBSan, the programs run without them"; sanitizers=(); }

"$cc" "${warnings[@]}" "${sanitizers[@]}" "${includes[@]}" -o anim_driver "$source/tests/firmware/anim_driver.c" \
    "${driver[@]}" || fail "tests/firmware/anim_driver.c does not build"
./anim_driver || fail "the driver on the hand-written pair"
echo "ok: the driver on the hand-written pair"

for compiler in arm-none-eabi-gcc avr-gcc; do
    if ! command -v "$compiler" >/dev/null; then
        echo "skipped: $compiler is not installed"
        continue
    fi
    flags=(-mcpu=cortex-m0 -mthumb)
    [ "$compiler" = avr-gcc ] && flags=(-mmcu=atmega328p '-DS1D13700_READ_BYTE(p)=pgm_read_byte(p)')
    for file in "$example/s1d13700_anim.c" "$example/s1d13700_anim_packed.c"; do
        "$compiler" "${warnings[@]}" -Os "${flags[@]}" "${includes[@]}" -c "$file" -o /dev/null ||
            fail "$file does not build with $compiler"
    done
    echo "ok: the animation files with $compiler"
done

# Pairs of `s1dpack anim` from GIFs (tests/firmware/make_anim_gif.py), played once
# round by anim_host: each PNG of the log is the frame of the APNG preview
# and the GIF's frame (black and white: dithering keeps them), in the order
# shown; the waits are the reset's and then each frame's delay, 0 first.
play_case() {  # name panel frames s1dpack-anim-options...
    local name=$1 panel=$2 count=$3
    shift 3
    python3 "$source/tests/firmware/make_anim_gif.py" --panel "$panel" --frames "$count" "$name/gif" || fail "$name: the GIF"
    "$s1dpack" anim --panel "$panel" "$@" -n anim -o "$name/anim.c" --preview "$name/preview.png" \
        "$name/gif/anim.gif" 2>"$name/anim.err" || { cat "$name/anim.err"; fail "$name: s1dpack anim"; }
    "$cc" "${warnings[@]}" "${sanitizers[@]}" "${includes[@]}" -I"$name" -o "$name/host" \
        "$example/anim_host.c" "${driver[@]}" "$name/anim.c" || fail "$name: the host program does not build"
    "./$name/host" >"$name/bus.log" 2>"$name/host.err" || { cat "$name/host.err"; fail "$name: the host program failed"; }
    mkdir "$name/frames"
    "$s1dpack" decode --strict --commands "$name/bus.log" --panel "$panel" --frames "$name/frames" \
        -o "$name/end.png" || fail "$name: the log is refused"
    python3 "$source/tests/firmware/png_frames.py" frames "$name/preview.png" "$name/frames" ||
        fail "$name: the PNGs are not the preview's frames"
    python3 "$source/tests/firmware/png_frames.py" drawn "$name/gif/frames.txt" "$name/frames" ||
        fail "$name: the PNGs are not the GIF's frames"
    [ "$(grep '^W ' "$name/bus.log" | cut -c3- | paste -sd ' ')" = "1 3 $(paste -sd ' ' "$name/gif/delays.txt")" ] ||
        fail "$name: the waits are not the reset's and the frames' delays"
    echo "ok: $name, s1dpack anim $* ($(grep -c '^[CD] ' "$name/bus.log") bus writes)"
}

play_case flip-3 64x16 3 --mode flip
play_case flip-3-lzb 64x16 3 --mode flip --compress lzb
for scheme in none lz lzb rle; do play_case "stream-40-$scheme" 64x32 40 --mode stream --compress "$scheme"; done
# 300 bytes of display memory hold one page of 8 x 32 = 256 bytes: the
# frames are written to the page shown.
play_case stream-40-one-page 64x32 40 --mode stream --vram 300
grep -q '#define ANIM_PAGES 1u' stream-40-one-page/anim.h || fail "one page: not NAME_PAGES 1"
play_case stream-1 64x16 1 --mode stream
