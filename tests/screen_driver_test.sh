#!/usr/bin/env bash
# The firmware driver of examples/screen with the screens s1dpack makes.
# For every composition and layer count at one bit a pixel, one layer at two
# and four bits, and the compressed layers: the host program sends the pair
# of `s1dpack screen` through the driver, and its bus log, run through
# `s1dpack decode --commands`, shows the very PNG that `--preview` drew.
# Logs with a wrong parameter count and with a write outside the display
# memory are refused with their line. The driver and every pair build as
# C99 without a warning on the host, and for Cortex-M and AVR where those
# compilers are installed. Last, the example project, built with the
# CMake package against this build installed into a scratch prefix.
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
        flags=(-mmcu=atmega328p -include avr/pgmspace.h -DS1DPACK_STORAGE=PROGMEM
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

"$cc" "${warnings[@]}" "${includes[@]}" -c "$example/s1d13700.c" -o s1d13700.o ||
    fail "the driver does not build"

check_case() {  # bits layers mix width height compression
    local bits=$1 layers=$2 mix=$3 width=$4 height=$5 compression=$6
    local name="$bits-$layers-$mix-${width}x$height-$compression"
    local gray=""
    [ "$bits" = 1 ] || gray=gray
    mkdir "$name"
    local drawn
    drawn=$(pictures_for "$width" "$height" "$gray")
    local pictures=()
    for ((layer = 1; layer <= layers; ++layer)); do pictures+=(--layer$layer "$drawn/layer$layer.bmp"); done
    "$s1dpack" screen --panel "${width}x$height" "${pictures[@]}" --bpp "$bits" --overlay "$mix" \
        --compress "$compression" -n screen -o "$name/screen.c" --preview "$name/preview.png" ||
        fail "$name: s1dpack screen"
    "$cc" "${warnings[@]}" "${includes[@]}" -I"$name" -o "$name/host" "$example/host.c" s1d13700.o \
        "$name/screen.c" || fail "$name: the host program does not build"
    "./$name/host" >"$name/bus.log" || fail "$name: the host program failed"
    # The controller's lines are whole bytes; --panel cuts them to the panel.
    "$s1dpack" decode --commands "$name/bus.log" --panel "${width}x$height" -o "$name/panel.png" ||
        fail "$name: the log is refused"
    cmp -s "$name/preview.png" "$name/panel.png" || fail "$name: the panel of the log is not the preview"
    for compiler in "${cross_compilers[@]}"; do cross_build "$compiler" "$name" "$name/screen.c"; done
    echo "ok: $name"
}

for compiler in "${cross_compilers[@]}"; do
    cross_build "$compiler" . "$example/s1d13700.c"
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
check_case 1 2 and 64 16 rle
check_case 2 1 or 48 8 lz
check_case 4 1 or 40 8 rle
check_case 2 1 or 48 8 lzb
check_case 1 2 xor 64 16 auto
check_case 1 2 xor 61 5 none
check_case 2 1 or 45 3 none

# A log of the first case made wrong. Its lines: SYSTEM SET 1-9 (8
# parameters), SCROLL 10-20, CSRFORM 21-23, CSRDIR 24, HDOT SCR 25-26, OVLAY
# 27-28, GRAYSCALE 29-30, DISP ON 31-32; then the driver's CSRDIR 33, CSRW
# 34-36 (the address low, high), MWRITE 37 and the layer's bytes from 38 on.
log=1-1-or-64x16-none/bus.log
[ "$(sed -n '1p;10p;34p;36p;37p' "$log" | paste -sd ' ')" = "C 40 C 44 C 46 D 00 C 42" ] ||
    fail "the log's commands are not on the lines worked out"
refused() {  # label sed-script message
    sed "$2" "$log" >bus.log
    local err status=0
    err=$("$s1dpack" decode --commands bus.log -o refused.png 2>&1) || status=$?
    [ "$status" = 1 ] || fail "$1: exit status $status, not 1"
    [ "$err" = "s1dpack: bus.log: $3" ] || fail "$1: said '$err'"
    [ ! -e refused.png ] || fail "$1: wrote a PNG"
    echo "ok: refused, $1"
}
refused "SYSTEM SET without AP high" '9d' "Zeile 1: zu wenige Parameter fuer Befehl 0x40 (erwartet 8, erhalten 7)"
refused "a ninth SYSTEM SET parameter" '9a D 00' \
    "Zeile 10: zu viele Parameter fuer Befehl 0x40 (erwartet 8, erhalten 9)"
refused "the cursor at 0x8000" '36s/.*/D 80/' "Zeile 38: Schreiben ausserhalb des Anzeigespeichers (Adresse 32768)"

# The example project: s1dpack_add_screen in a real build, its preview the
# panel of its host program's log.
"$cmake" --install "$build_dir" --prefix "$scratch/prefix" --config "$config" >/dev/null
mkdir project
cp "$example/CMakeLists.txt" "$example/host.c" "$example/s1d13700.c" "$example/s1d13700.h" \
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
