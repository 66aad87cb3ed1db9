#!/usr/bin/env bash
# The decoders' budgets on AVR (avr-gcc -Os, each function alone, as
# scripts/unpack_size.sh measures it): "lz" within 256 bytes of code, what
# firmware with a boot loader's or a bootstrap's budget can take; "lzb"
# within 512 bytes of code and 300 bytes of RAM: its window of 256, its
# stack frame, its own return address and that of its call of put (2 + 2).
# Exit status 77 (skipped) without avr-gcc.
#
#   unpack_size_test.sh SOURCE_DIR
set -euo pipefail
source=$1
if ! command -v avr-gcc >/dev/null; then
    echo "SKIP: avr-gcc not found (apt-get install gcc-avr avr-libc)"
    exit 77
fi
sizes=$(bash "$source/scripts/unpack_size.sh")
echo "$sizes"
size_of() {  # label function
    sed -n "s/^$1 $2: \([0-9]*\) bytes\$/\1/p" <<<"$sizes"
}
at_most() {  # what bytes limit
    [ -n "$2" ] || { echo "FAIL: no figure for $1"; exit 1; }
    [ "$2" -le "$3" ] || { echo "FAIL: $1 takes $2 bytes on AVR, more than $3"; exit 1; }
}
at_most "the code of s1dpack_unpack_lz" "$(size_of AVR s1dpack_unpack_lz)" 256
at_most "the code of s1dpack_unpack_lzb" "$(size_of AVR s1dpack_unpack_lzb)" 512
frame=$(size_of "AVR stack" s1dpack_unpack_lzb)
at_most "the stack frame of s1dpack_unpack_lzb" "$frame" 40
echo "s1dpack_unpack_lzb RAM: 256 (window) + $frame (frame) + 4 (return addresses) = $((260 + frame)) bytes"
