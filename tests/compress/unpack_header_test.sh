#!/usr/bin/env bash
# include/s1dpack/unpack.h compiled as firmware compiles it: as C99 and as
# C++ by the host's compilers and, where installed, by the Cortex-M and AVR
# cross compilers, every warning an error; the AVR reads through
# pgm_read_byte. Compilers that are missing are named and left out. Then,
# where clang is installed, every decoder as C under its undefined-behaviour
# sanitizer with a null stream of no bytes, as a firmware may pass it (in C,
# adding even 0 to a null pointer is undefined; clang reports it, GCC not).
#
#   unpack_header_test.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
source=$1 scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"

cat >"$scratch/use.c" <<'C'
#ifdef __AVR__
#include <avr/pgmspace.h>
#define S1DPACK_READ_BYTE(p) pgm_read_byte(p)
#endif
#include "s1dpack/unpack.h"

static void put(void* context, uint8_t byte)
{
    *(uint8_t*)context ^= byte;
}

int unpack_both(const uint8_t* stream, size_t length, size_t decoded, uint8_t* window, uint8_t* sum);
int unpack_both(const uint8_t* stream, size_t length, size_t decoded, uint8_t* window, uint8_t* sum)
{
    return s1dpack_unpack_lz(stream, length, decoded, window, put) +
           s1dpack_unpack_lzb(stream, length, decoded, window, put) +
           s1dpack_unpack_rle(stream, length, decoded, put, sum);
}
C
cp "$scratch/use.c" "$scratch/use.cpp"

warnings=(-Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Werror -Os)
compiled=0
check() {  # compiler file flags...
    local compiler=$1 file=$2
    shift 2
    if ! command -v "$compiler" >/dev/null; then
        echo "not installed: $compiler"
        return 0
    fi
    "$compiler" "$@" "${warnings[@]}" -I"$source/include" -c "$scratch/$file" -o "$scratch/out.o"
    echo "ok: $compiler $*"
    compiled=$((compiled + 1))
}
check cc use.c -std=c99
check c++ use.cpp -std=c++11
check arm-none-eabi-gcc use.c -std=c99 -mcpu=cortex-m0 -mthumb
check arm-none-eabi-g++ use.cpp -std=c++11 -mcpu=cortex-m0 -mthumb
check avr-gcc use.c -std=c99 -mmcu=atmega328p
check avr-g++ use.cpp -std=c++11 -mmcu=atmega328p
[ "$compiled" -gt 0 ]

cat >"$scratch/null.c" <<'C'
#include "s1dpack/unpack.h"

static void put(void* context, uint8_t byte)
{
    (void)context;
    (void)byte;
}

int main(void)
{
    uint8_t window[256];
    /* Nothing from nothing is S1DPACK_OK, one byte from nothing truncated. */
    return s1dpack_unpack_lz(NULL, 0, 0, window, put) != S1DPACK_OK ||
           s1dpack_unpack_lzb(NULL, 0, 0, window, put) != S1DPACK_OK ||
           s1dpack_unpack_rle(NULL, 0, 0, put, NULL) != S1DPACK_OK ||
           s1dpack_unpack_lz(NULL, 0, 1, window, put) != S1DPACK_ERR_TRUNCATED ||
           s1dpack_unpack_lzb(NULL, 0, 1, window, put) != S1DPACK_ERR_TRUNCATED ||
           s1dpack_unpack_rle(NULL, 0, 1, put, NULL) != S1DPACK_ERR_TRUNCATED;
}
C
sanitizing=""
for compiler in clang clang-14; do command -v "$compiler" >/dev/null && sanitizing=$compiler && break; done
if [ -z "$sanitizing" ]; then
    echo "not installed: clang (the null streams under the sanitizer are left out)"
    exit 0
fi
"$sanitizing" -std=c99 -g -fsanitize=undefined -fno-sanitize-recover=all "${warnings[@]}" -I"$source/include" \
    "$scratch/null.c" -o "$scratch/null"
"$scratch/null" || { echo "FAIL: a decoder given a null stream"; exit 1; }
echo "ok: $sanitizing -fsanitize=undefined, null streams"
