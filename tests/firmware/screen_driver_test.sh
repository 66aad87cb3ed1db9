#!/usr/bin/env bash
# The firmware driver of examples/screen with the screens s1dpack makes.
# For every composition and layer count at one bit a pixel, one layer at two
# and four bits, text layers, a layer in parts and the compressed layers:
# the host program (under ASan and UBSan where the compiler has them) starts
# the controller with the pair of `s1dpack screen` through the driver, and
# its bus log, run through `s1dpack decode --strict --commands`, shows the
# very PNG that `--preview` drew. The log holds the reset and the waits in
# Epson's order, and a driver built to wait too little is noted. Logs with a
# parameter too many and with a write outside the display memory are
# refused with their line; one with a parameter too few is noted. The driver
# and every pair build as C99 without a warning on the host, and for
# Cortex-M and AVR where those compilers are installed, on AVR with the
# compiler options of docs/firmware.md; without S1D13700_READ_BYTE the AVR
# build stops.
# Last, the example project, built with the CMake package against this build
# installed into a scratch prefix.
#
#   screen_driver_test.sh S1DPACK CMAKE BUILD_DIR CONFIG SOURCE_DIR SCRATCH_DIR
set -euo pipefail
s1dpack=$1 cmake=$2 build_dir=$3 config=$4 source=$5 scratch=$6
example=$source/examples/screen
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"

fail() { echo "FAIL: $*" >&2; exit 1; }
cc=${CC:-cc}
warnings=(-std=c99 -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Werror)
includes=(-I"$example" -I"$source/include")
driver=("$example/s1d13700.c" "$example/s1d13700_packed.c")

# The host program reads the pair's arrays: an index past a layer's end is
# a fault, not a different log.
sanitizers=(-fsanitize=address,undefined -fno-sanitize-recover=all)
echo 'int main(void) { return 0; }' >probe.c
"$cc" "${sanitizers[@]}" probe.c -o probe 2>/dev/null && ./probe ||
    { echo "skipped: $cc has no ASan and UBSan, the host program runs without them"; sanitizers=(); }

cross_compilers=()
for compiler in arm-none-eabi-gcc avr-gcc; do
    if command -v "$compiler" >/dev/null; then
        cross_compilers+=("$compiler")
    else
        echo "skipped: $compiler is not installed"
    fi
done

# The driver and a pair for a microcontroller; on AVR with the arrays in
# program memory, as a firmware there keeps them.
cross_build() {  # compiler output-folder files...
    local compiler=$1 folder=$2
    shift 2
    local flags=(-mcpu=cortex-m0 -mthumb)
    if [ "$compiler" = avr-gcc ]; then
        # The options of docs/firmware.md, as given: no header to include first.
        flags=(-mmcu=atmega328p '-DS1DPACK_STORAGE=__attribute__((__progmem__))'
               '-DS1D13700_READ_BYTE(p)=pgm_read_byte(p)')
    fi
    for file in "$@"; do
        "$compiler" "${warnings[@]}" -Os "${flags[@]}" "${includes[@]}" -I"$folder" -c "$file" \
            -o "$folder/$(basename "$file" .c)-$compiler.o" || fail "$folder: $file does not build with $compiler"
    done
}

# The three layers of a size, drawn once for every case of that size.
pictures_for() {  # width height gray|""
    local folder="pictures-$1x$2$3"
    [ -d "$folder" ] || python3 "$example/make_layers.py" "$folder" "$1" "$2" 3 $3
    echo "$folder"
}

for file in "${driver[@]}"; do
    "$cc" "${warnings[@]}" "${includes[@]}" -c "$file" -o "$(basename "$file" .c).o" ||
        fail "the driver does not build: $file"
done

# Text for layer 1: a few characters of the built-in font (at most 64, the
# CGRAM beside the ROM), and all 91 of them (more than 64: the CGRAM alone).
printf 'S1D13700\nHallo!\n' >few.txt
printf 'Hallo\nWelt 42\n' >hallo.txt
python3 -c 'import sys; c = "".join(map(chr, range(32, 123))); sys.stdout.write("\n".join(c[i:i + 16] for i in range(0, 91, 16)) + "\n")' >all.txt

check_case() {  # bits layers mix width height compression [text-file [s1dpack-options...]]
    local bits=$1 layers=$2 mix=$3 width=$4 height=$5 compression=$6 text=${7:-}
    shift $(($# < 7 ? $# : 7))
    local name="$bits-$layers-$mix-${width}x$height-$compression${text:+-$(basename "$text" .txt)}$*${PICTURES:+-$PICTURES}"
    name=${name// /}
    local gray=""
    [ "$bits" = 1 ] || gray=gray
    mkdir "$name"
    local drawn=${PICTURES:-}
    [ -n "$drawn" ] || drawn=$(pictures_for "$width" "$height" "$gray")
    local pictures=() layer=1
    if [ -n "$text" ]; then pictures=(--text1 "$text"); layer=2; fi
    for (( ; layer <= layers; ++layer)); do pictures+=(--layer$layer "$drawn/layer$layer.bmp"); done
    "$s1dpack" screen --panel "${width}x$height" "${pictures[@]}" --bpp "$bits" --overlay "$mix" \
        --compress "$compression" "$@" -n screen -o "$name/screen.c" --preview "$name/preview.png" \
        2>"$name/screen.err" || { cat "$name/screen.err"; fail "$name: s1dpack screen"; }
    "$cc" "${warnings[@]}" "${sanitizers[@]}" "${includes[@]}" -I"$name" -o "$name/host" "$example/host.c" \
        "${driver[@]}" "$name/screen.c" || fail "$name: the host program does not build"
    "./$name/host" >"$name/bus.log" 2>"$name/host.err" || { cat "$name/host.err"; fail "$name: the host program failed"; }
    [ ! -s "$name/host.err" ] || { cat "$name/host.err"; fail "$name: the host program printed notes"; }
    # The controller's lines are whole bytes; --panel cuts them to the panel.
    # --strict: a note of the controller (a short reset, bytes shown that
    # the log never wrote) fails the case.
    "$s1dpack" decode --strict --commands "$name/bus.log" --panel "${width}x$height" -o "$name/panel.png" ||
        fail "$name: the log is refused"
    cmp -s "$name/preview.png" "$name/panel.png" || fail "$name: the panel of the log is not the preview"
    for compiler in "${cross_compilers[@]}"; do cross_build "$compiler" "$name" "$name/screen.c"; done
    echo "ok: $name"
}

for compiler in "${cross_compilers[@]}"; do
    cross_build "$compiler" . "${driver[@]}"
    echo "ok: the driver with $compiler"
done

# Widths of whole bytes: the controller drives C/R + 1 bytes a line, and the
# log shows all of their pixels.
for layers in 1 2 3; do
    for mix in or xor and por; do check_case 1 "$layers" "$mix" 64 16 none; done
done
check_case 2 1 or 48 8 none
check_case 4 1 or 40 8 none
check_case 1 3 xor 320 240 lz
check_case 1 2 or 320 240 none
check_case 1 2 and 64 16 rle
check_case 2 1 or 48 8 lz
check_case 4 1 or 40 8 rle
check_case 2 1 or 48 8 lzb
check_case 1 2 xor 64 16 auto
# auto with a scheme for each layer: layer 1 noise that no scheme makes
# smaller, so stored as it is (NONE), layer 2 the diagonals, compressed.
mkdir noise
cp "$(pictures_for 64 16 "")/layer2.bmp" noise/layer2.bmp
python3 - noise/layer1.bmp <<'PY'
import random, struct, sys
random.seed(7)
rows = [bytes(random.choice((0, 255)) for _ in range(64)) for _ in range(16)]
pixels = b"".join(bytes(v for v in row for _ in range(3)) for row in rows)
info = struct.pack("<IiiHHIIiiII", 40, 64, 16, 1, 24, 0, len(pixels), 0, 0, 0, 0)
head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
open(sys.argv[1], "wb").write(head + info + pixels)
PY
PICTURES=noise check_case 1 2 xor 64 16 auto
mixed=1-2-xor-64x16-auto-noise/screen.h
grep -q '#define SCREEN_LAYER1_COMPRESSION 0u' "$mixed" && ! grep -q '#define SCREEN_LAYER2_COMPRESSION 0u' "$mixed" ||
    { grep COMPRESSION "$mixed"; fail "auto: not the noise plain and the diagonals compressed"; }
check_case 1 2 xor 61 5 none
check_case 2 1 or 45 3 none
# Text: beside a graphics layer (M0 = 0, codes from 80h, the CGRAM at
# NAME_CGRAM_ADDRESS), compressed, and alone, every code from the CGRAM
# (M0 = 1: more than 64 characters, or cells of 8 x 16).
check_case 1 2 xor 64 32 none few.txt
check_case 1 2 or 64 32 none hallo.txt
check_case 1 2 or 64 32 rle few.txt
check_case 1 1 or 128 48 lz all.txt
check_case 1 1 or 64 32 none hallo.txt --cgram 8x16
# 256 x 256 at 4 bits: 32768 bytes, a layer in two parts.
check_case 4 1 or 256 256 none

# The log of the first case, in Epson's order. Its lines: RESET# low 1, the
# wait of 1 ms 2, RESET# released 3, the oscillator's 3 ms 4 (HFS Tbl 7-2
# p.25); SYSTEM SET 5-13 (8 parameters), SCROLL 14-24, HDOT SCR 25-26, OVLAY
# 27-28, GRAYSCALE 29-30, CSRFORM 31-33, CSRDIR 34, DISP OFF 35-36 (layer 1:
# bits 3-2 = 01, 04h); then the driver's CSRDIR 37, CSRW 38-40 (the address
# low, high), MWRITE 41 and the layer's 8 x 16 = 128 bytes on 42-169; last
# DISP ON 170-171 (04h again), the end of the log.
log=1-1-or-64x16-none/bus.log
[ "$(sed -n '1,5p;14p;35,36p;38p;40,41p;170,171p' "$log" | paste -sd ' ')" = \
    "R 0 W 1 R 1 W 3 C 40 C 44 C 58 D 04 C 46 D 00 C 42 C 59 D 04" ] ||
    fail "the log's reset and commands are not on the lines worked out"
[ "$(wc -l <"$log")" = 171 ] || fail "the log is not 171 lines long"

# Virtual screens: the host program scrolls the window through positions
# given on its command line, and decode --frames shows one picture for
# each. Every picture equals the window cut from the source picture at that
# position, cut here (pattern.py) and made a panel of its own by a plain
# screen; at one bit a virtual 640 x 240 screen at every pixel offset
# x = 1..15 (HDOT SCR 1..7 over two bytes) and 320, the right edge, where
# the byte fetched for dot-scrolling lies past the screen and is not
# shown; one of 333 x 250 across and down, at two bits a 480 x 240 one in
# whole characters of 8 pixels. The log of the start alone shows the
# preview of the view given.
cat >pattern.py <<'PY'
# pattern.py FILE.bmp WIDTH HEIGHT LEVELS [X Y W H]: the source picture, or
# its window of W x H from (X, Y); no period of 8 across, none of 3 down.
import struct, sys
path, width, height, levels = sys.argv[1], *map(int, sys.argv[2:5])
x0, y0, w, h = map(int, sys.argv[5:9]) if len(sys.argv) > 5 else (0, 0, width, height)
gray = (0, 255) if levels == 2 else (0, 85, 170, 255)
def level(x, y):
    return gray[(x * 7 + y * 3 + (x // 5) * (y // 7)) % 11 % len(gray)]
rows = []
for y in range(y0 + h - 1, y0 - 1, -1):
    row = b"".join(bytes((level(x, y),) * 3) for x in range(x0, x0 + w))
    rows.append(row + b"\0" * (-len(row) % 4))
pixels = b"".join(rows)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 0, 0, 0, 0)
head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
open(path, "wb").write(head + info + pixels)
PY
check_virtual() {  # bits levels virtual-WxH view positions...
    local bits=$1 levels=$2 size=$3 view=$4
    shift 4
    local name="virtual-$bits-$size" width=${size%x*} height=${size#*x}
    mkdir "$name" "$name/frames"
    python3 pattern.py "$name/source.bmp" "$width" "$height" "$levels"
    "$s1dpack" screen --panel 320x240 --virtual "$size" --view "$view" --layer1 "$name/source.bmp" \
        --bpp "$bits" -n screen -o "$name/screen.c" --preview "$name/preview.png" 2>"$name/screen.err" ||
        { cat "$name/screen.err"; fail "$name: s1dpack screen"; }
    "$cc" "${warnings[@]}" "${sanitizers[@]}" "${includes[@]}" -I"$name" -o "$name/host" "$example/host.c" \
        "${driver[@]}" "$name/screen.c" || fail "$name: the host program does not build"
    # The start alone: the window at the view, as the preview shows it.
    "./$name/host" >"$name/start.log" || fail "$name: the host program failed"
    "$s1dpack" decode --strict --commands "$name/start.log" --panel 320x240 -o "$name/start.png" ||
        fail "$name: the start's log is refused"
    cmp -s "$name/preview.png" "$name/start.png" || fail "$name: the start's log is not the preview"
    "./$name/host" "$@" >"$name/bus.log" || fail "$name: the host program failed to scroll"
    "$s1dpack" decode --strict --commands "$name/bus.log" --panel 320x240 --frames "$name/frames" \
        -o "$name/end.png" || fail "$name: the log is refused"
    # A picture for each position, and the end state (the last one again).
    [ "$(ls "$name/frames" | wc -l)" = $(($# + 1)) ] || fail "$name: not $(($# + 1)) pictures"
    local k=0 position
    for position in "$@" "${@: -1}"; do
        k=$((k + 1))
        local frame
        frame=$(printf '%s/frames/frame-%04d.png' "$name" $k)
        python3 pattern.py "$name/window.bmp" "$width" "$height" "$levels" ${position/,/ } 320 240
        "$s1dpack" screen --panel 320x240 --layer1 "$name/window.bmp" --bpp "$bits" -o "$name/window.c" \
            --preview "$name/window.png" || fail "$name: the window at $position"
        cmp -s "$frame" "$name/window.png" || fail "$name: picture $k is not the window at $position"
    done
    echo "ok: $name, the window at $view and at $*"
}
check_virtual 1 2 640x240 13,0 $(seq -f '%g,0' 1 15) 320,0
check_virtual 1 2 333x250 3,5 0,10 13,9 7,0
grep -q '#define SCREEN_VIEW_INIT' virtual-1-640x240/screen.h || fail "the virtual pair has no SCREEN_VIEW_INIT"
check_virtual 2 4 480x240 24,0 $(seq -f '%g,0' 8 8 160) 40,0 40,0 8,0
grep -q '^s1dpack: virtual-2-480x240/screen.c: Hinweis: waagrechtes Rollen bei 2 und 4 Bit' \
    virtual-2-480x240/screen.err || { cat virtual-2-480x240/screen.err; fail "2 bits: no note on TM03"; }
# Between two characters at 2 bits the driver sends nothing and says so.
status=0
virtual-2-480x240/host 4,0 >between.log 2>between.err || status=$?
[ "$status" = 1 ] && grep -q 'host: the window cannot be at 4,0' between.err ||
    fail "2 bits: x = 4 (half a character) was not refused"
echo "ok: 2 bits, x between characters refused"

# A driver built to wait too little: the host notes both waits, in the log
# as W 0 and W 2 (RESET# low >= 1 ms, then >= 3 ms).
mkdir short
"$cc" "${warnings[@]}" "${includes[@]}" -I1-1-or-64x16-none -DS1D13700_RESET_LOW_MS=0u \
    -DS1D13700_START_WAIT_MS=2u -o short/host "$example/host.c" "${driver[@]}" 1-1-or-64x16-none/screen.c ||
    fail "the host program with short waits does not build"
short/host >short/bus.log 2>short/host.err || fail "the host program with short waits failed"
[ "$(sed -n '1,4p' short/bus.log | paste -sd ' ')" = "R 0 W 0 R 1 W 2" ] || fail "short waits: the log's reset lines"
[ "$(cat short/host.err)" = "host: note: RESET# released after 0 ms, the controller needs 1 ms (HFS Tbl 7-2 p.25)
host: note: the first command after 2 ms, the controller needs 3 ms (HFS Tbl 7-2 p.25)" ] ||
    { cat short/host.err; fail "short waits: the host's notes"; }
# The controller in software judges the log alike: notes on lines 3 and 5,
# which --strict makes a failure.
"$s1dpack" decode --commands short/bus.log -o short/panel.png 2>short/decode.err ||
    fail "short waits: the log is refused"
[ "$(grep -c '^s1dpack: short/bus.log: Hinweis: Zeile [35]: ' short/decode.err)" = 2 ] ||
    { cat short/decode.err; fail "short waits: not the controller's two notes"; }
status=0
"$s1dpack" decode --strict --commands short/bus.log -o short/strict.png 2>/dev/null || status=$?
[ "$status" = 1 ] || fail "short waits: --strict gave exit status $status, not 1"
echo "ok: a short reset is noted"

# Without S1D13700_READ_BYTE an AVR build reads RAM for flash: it stops.
if command -v avr-gcc >/dev/null; then
    status=0
    avr-gcc -mmcu=atmega328p -std=c99 "${includes[@]}" -c "$example/s1d13700.c" -o no-read-byte.o \
        2>no-read-byte.err || status=$?
    [ "$status" != 0 ] || fail "the AVR driver builds without S1D13700_READ_BYTE"
    grep -q '#error "S1D13700_READ_BYTE(p) is not defined' no-read-byte.err ||
        { cat no-read-byte.err; fail "the AVR driver without S1D13700_READ_BYTE: not the #error"; }
    # Those options put the pair's arrays into flash, none into RAM.
    pair=1-2-xor-64x32-none-few
    avr-objdump -h "$pair/screen-avr-gcc.o" >sections.txt
    awk '$2 == ".progmem.data" { found = 1 } END { exit !found }' sections.txt &&
        ! awk '($2 == ".data" || $2 == ".rodata") && $3 != "00000000" { bad = 1 } END { exit !bad }' sections.txt ||
        { cat sections.txt; fail "$pair: the arrays are not in program memory alone"; }
    echo "ok: the AVR driver needs S1D13700_READ_BYTE; the arrays in flash"

    # Only lz's writer holds the 256-byte window; the dispatch that plain
    # and rle layers pass through stays small (it held the window too, 271
    # bytes, when lz's writer was inlined into it).
    avr-gcc -mmcu=atmega328p -Os -std=c99 "${includes[@]}" '-DS1D13700_READ_BYTE(p)=pgm_read_byte(p)' \
        -fstack-usage -c "$example/s1d13700_packed.c" -o packed.o || fail "s1d13700_packed.c for AVR"
    frame() { awk -F'\t' -v f="$1" '$1 ~ ":" f "$" { print $2 }' packed.su; }
    [ "$(frame write_lz)" -ge 256 ] && [ "$(frame s1d13700_write_packed)" -lt 32 ] ||
        { cat packed.su; fail "the stack frames of the packed writers"; }
    echo "ok: only lz's writer takes a window ($(frame s1d13700_write_packed) bytes for the others)"

    # The command line of the firmware guide, as printed there, in a folder
    # of the files it names (examples/avr's main.c and avr_bus.c).
    mkdir readme
    cp "$pair/screen.c" "$pair/screen.h" "$example/s1d13700.c" "$example/s1d13700.h" "$example/screen_pair.h" \
        "$source/examples/avr/main.c" "$source/examples/avr/avr_bus.c" "$source/examples/avr/avr_bus.h" readme/
    command=$(sed -n '/^avr-gcc -mmcu=atmega328p .*\\$/{N;s/\\\n */ /;p;}' "$source/docs/firmware.md")
    case $command in *" -c screen.c s1d13700.c avr_bus.c main.c") ;; *) fail "docs/firmware.md's avr-gcc line: '$command'" ;; esac
    (cd readme && eval "$command") || fail "docs/firmware.md's avr-gcc line does not build"
    echo "ok: docs/firmware.md's avr-gcc line builds"
fi
refused() {  # label sed-script message
    sed "$2" "$log" >bus.log
    local err status=0
    err=$("$s1dpack" decode --commands bus.log -o refused.png 2>&1) || status=$?
    [ "$status" = 1 ] || fail "$1: exit status $status, not 1"
    [ "$err" = "s1dpack: bus.log: $3" ] || fail "$1: said '$err'"
    [ ! -e refused.png ] || fail "$1: wrote a PNG"
    echo "ok: refused, $1"
}
# A command cut short keeps its complete fields and is a note, which
# --strict turns into exit status 1 (the PNG written all the same).
sed 13d "$log" >bus.log
status=0
err=$("$s1dpack" decode --commands bus.log -o noted.png --strict 2>&1) || status=$?
[ "$status" = 1 ] || fail "SYSTEM SET without AP high: exit status $status with --strict, not 1"
[ "$(head -n 1 <<<"$err")" = "s1dpack: bus.log: Hinweis: Zeile 5: zu wenige Parameter fuer Befehl 0x40 (erwartet 8, erhalten 7); es gelten die vollstaendig gesendeten Felder" ] ||
    fail "SYSTEM SET without AP high: said '$err'"
[ -e noted.png ] || fail "SYSTEM SET without AP high: no PNG"
echo "ok: noted, SYSTEM SET without AP high"
refused "a ninth SYSTEM SET parameter" '13a D 00' \
    "Zeile 14: zu viele Parameter fuer Befehl 0x40 (erwartet 8, erhalten 9)"
refused "the cursor at 0x8000" '40s/.*/D 80/' "Zeile 42: Schreiben ausserhalb des Anzeigespeichers (Adresse 32768)"

# The example project: s1dpack_add_screen in a real build, its preview the
# panel of its host program's log.
"$cmake" --install "$build_dir" --prefix "$scratch/prefix" --config "$config" >/dev/null
mkdir project
cp "$example/CMakeLists.txt" "$example/host.c" "$example/s1d13700.c" "$example/s1d13700_packed.c" \
    "$example/s1d13700_anim.c" "$example/s1d13700_anim_packed.c" "$example/s1d13700.h" "$example/screen_pair.h" \
    "$example/make_layers.py" project/
"$cmake" -S project -B project/build -DCMAKE_PREFIX_PATH="$scratch/prefix" -DCMAKE_C_FLAGS=-Werror \
    >project/configure.log 2>&1 || { cat project/configure.log; fail "the example does not configure"; }
"$cmake" --build project/build >project/build.log 2>&1 || { cat project/build.log; fail "the example does not build"; }
grep -q '#define SCREEN_COMPRESSION 1u' project/build/s1dpack/host/screen.h || fail "the example's layers are not lz"
project/build/host >project/bus.log || fail "the example's host program failed"
"$scratch/prefix/bin/s1dpack" decode --commands project/bus.log -o project/panel.png ||
    fail "the example's log is refused"
cmp -s project/build/screen.png project/panel.png || fail "the example's panel is not its preview"
echo "ok: the example project"
