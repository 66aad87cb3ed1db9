#!/usr/bin/env bash
# The "lz" decoder within 256 bytes of AVR code (avr-gcc -Os, the function
# alone, as scripts/unpack_size.sh measures it): what firmware with a boot
# loader's or a bootstrap's budget can take. Exit status 77 (skipped)
# without avr-gcc.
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
bytes=$(echo "$sizes" | sed -n 's/^AVR s1dpack_unpack_lz: \([0-9]*\) bytes$/\1/p')
[ -n "$bytes" ] || { echo "FAIL: no AVR size of s1dpack_unpack_lz"; exit 1; }
[ "$bytes" -le 256 ] || { echo "FAIL: s1dpack_unpack_lz takes $bytes bytes on AVR, more than 256"; exit 1; }
