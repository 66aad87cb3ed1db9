#!/usr/bin/env bash
# The code size of each decoder of include/s1dpack/unpack.h, compiled on its
# own as firmware would: AVR (avr-gcc -Os -mmcu=atmega328p, reading program
# memory through pgm_read_byte) and Cortex-M0 (arm-none-eabi-gcc -Os
# -mcpu=cortex-m0 -mthumb). Prints one line per decoder and target, and for
# the AVR once more with -mcall-prologues, which trades the pushes and pops
# of the saved registers for calls of libgcc's shared prologue and epilogue
# (smaller for firmware with many such functions, a little slower). For the
# AVR also each function's stack frame (avr-gcc -fstack-usage: the saved
# registers and locals; the call adds its return address of 2 bytes).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cat >"$scratch/avr.c" <<'C'
#include <avr/pgmspace.h>
#define S1DPACK_READ_BYTE(p) pgm_read_byte(p)
#define S1DPACK_API
#include "s1dpack/unpack.h"
C
cat >"$scratch/arm.c" <<'C'
#define S1DPACK_API
#include "s1dpack/unpack.h"
C
flags=(-Os -std=c99 -Wall -Wextra -Wpedantic -Werror -I"$root/include" -c)
report() {  # target nm object
    "$2" -S --size-sort "$3" | while read -r _ size _ name; do
        echo "$1 $name: $((16#$size)) bytes"
    done
}
if command -v avr-gcc >/dev/null; then
    avr-gcc -mmcu=atmega328p -fstack-usage "${flags[@]}" "$scratch/avr.c" -o "$scratch/avr.o"
    report AVR avr-nm "$scratch/avr.o"
    while IFS=$'\t' read -r place bytes _; do
        echo "AVR stack ${place##*:}: $bytes bytes"
    done <"$scratch/avr.su"
    avr-gcc -mmcu=atmega328p -mcall-prologues "${flags[@]}" "$scratch/avr.c" -o "$scratch/avr-cp.o"
    report "AVR -mcall-prologues" avr-nm "$scratch/avr-cp.o"
fi
if command -v arm-none-eabi-gcc >/dev/null; then
    arm-none-eabi-gcc -mcpu=cortex-m0 -mthumb "${flags[@]}" "$scratch/arm.c" -o "$scratch/arm.o"
    report Cortex-M0 arm-none-eabi-nm "$scratch/arm.o"
fi
