#!/usr/bin/env bash
# The C pairs of s1dpack as firmware uses them: compiled warning-free as C99
# and as C++17, linked from both, the bytes read back through the symbols;
# and, where the cross compilers are installed, built for Cortex-M (arrays
# in read-only data) and AVR (arrays in program memory with PROGMEM).
#
#   c_output_test.sh S1DPACK DATA_DIR SCRATCH_DIR
set -euo pipefail
s1dpack=$1 data=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"

fail() { echo "FAIL: $*" >&2; exit 1; }

cp "$data/editor.bmp" logo.bmp
"$s1dpack" image -f c -l 4 logo.bmp
"$s1dpack" font -f c
[ -f logo.c ] && [ -f logo.h ] && [ -f font_16x24.c ] && [ -f font_16x24.h ] || fail "outputs missing"

# Prints every byte as the array files write them, one row (or glyph) a line.
cat > main.c <<'C'
#include <stdio.h>
#include "logo.h"
#include "font_16x24.h"

int main(void)
{
    int r, c, g;
    printf("%d %d %d %d\n", LOGO_WIDTH, LOGO_HEIGHT, LOGO_ROW_BYTES, LOGO_LEVELS);
    for (r = 0; r < LOGO_HEIGHT; ++r) {
        for (c = 0; c < LOGO_ROW_BYTES; ++c) printf("%#x, ", logo[r * LOGO_ROW_BYTES + c]);
        printf("\n");
    }
    printf("%d %d %d %d %d %d\n", FONT_16X24_FIRST_CHAR, FONT_16X24_LAST_CHAR, FONT_16X24_GLYPH_WIDTH,
           FONT_16X24_GLYPH_HEIGHT, FONT_16X24_GLYPH_BYTES, (int)(sizeof font_16x24 / sizeof font_16x24[0]));
    for (g = 0; g < 91; ++g) {
        for (c = 0; c < FONT_16X24_GLYPH_BYTES; ++c) printf("%d, ", font_16x24[g][c]);
        printf("\n");
    }
    return 0;
}
C

# What the program must print: the sizes, the rows of the hand-worked array
# file of this picture, the font's figures and the lines of example.txt.
{
    echo "10 6 3 4"
    sed -n '9,14s/^  //p' "$data/editor-choice2.c"
    echo "32 122 16 24 96 91"
    "$s1dpack" font -o - | sed -n '6,96p'
} > expected

check_run() {  # label program
    "./$2" > "actual-$1" || fail "$1: the program failed"
    cmp -s expected "actual-$1" || { diff expected "actual-$1" | head -5; fail "$1: bytes differ"; }
    echo "ok: $1"
}

cc=${CC:-cc}
cxx=${CXX:-c++}
cflags=(-std=c99 -Wall -Wextra -pedantic -Werror)
cxxflags=(-std=c++17 -Wall -Wextra -Werror)

"$cc" "${cflags[@]}" main.c logo.c font_16x24.c -o c_only
check_run "C99" c_only

"$cxx" "${cxxflags[@]}" -x c++ main.c -x c++ logo.c -x c++ font_16x24.c -o cxx_only
check_run "C++17" cxx_only

# Data compiled as C, used from C++, and the other way round.
"$cc" "${cflags[@]}" -c logo.c font_16x24.c
"$cxx" "${cxxflags[@]}" -x c++ main.c -x none logo.o font_16x24.o -o cxx_main
check_run "C data, C++ program" cxx_main
"$cxx" "${cxxflags[@]}" -x c++ -c logo.c -o logo_cxx.o
"$cxx" "${cxxflags[@]}" -x c++ -c font_16x24.c -o font_cxx.o
"$cc" "${cflags[@]}" main.c logo_cxx.o font_cxx.o -o c_main
check_run "C++ data, C program" c_main

# Where a symbol lies: the section column of objdump -t.
section_of() {  # objdump object symbol
    "$1" -t "$2" | awk -v s="$3" '$NF == s { print $(NF - 2) }'
}

if command -v arm-none-eabi-gcc >/dev/null; then
    arm-none-eabi-gcc -mcpu=cortex-m0 -mthumb -Os "${cflags[@]}" -c logo.c font_16x24.c
    [ "$(section_of arm-none-eabi-objdump logo.o logo)" = .rodata ] || fail "Cortex-M: logo not in .rodata"
    [ "$(section_of arm-none-eabi-objdump font_16x24.o font_16x24)" = .rodata ] || fail "Cortex-M: font not in .rodata"
    echo "ok: Cortex-M, arrays in .rodata"
else
    echo "skipped: Cortex-M (needs gcc-arm-none-eabi)"
fi

if command -v avr-gcc >/dev/null; then
    avr-gcc -mmcu=atmega328p -Os "${cflags[@]}" -include avr/pgmspace.h -DS1DPACK_STORAGE=PROGMEM \
        -c logo.c font_16x24.c
    [ "$(section_of avr-objdump logo.o logo)" = .progmem.data ] || fail "AVR: logo not in program memory"
    [ "$(section_of avr-objdump font_16x24.o font_16x24)" = .progmem.data ] || fail "AVR: font not in program memory"
    echo "ok: AVR, arrays in program memory"
else
    echo "skipped: AVR (needs gcc-avr and avr-libc)"
fi
