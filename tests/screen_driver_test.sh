#!/usr/bin/env bash
# The firmware driver of examples/screen: built with its host program as
# C99 without a warning, and for Cortex-M and AVR where those compilers are
# installed; the bus log the host program prints, fed into the controller in
# software, must show the layers as their composition computed directly, for
# every composition and layer count and each depth.
#
#   screen_driver_test.sh ROUND_TRIP EXAMPLE_DIR SCRATCH_DIR
set -euo pipefail
round_trip=$1 example=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"

fail() { echo "FAIL: $*" >&2; exit 1; }
cc=${CC:-cc}
flags=(-std=c99 -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Werror)

check_case() {  # bits layers mix width height
    local name="$1-$2-$3-$4x$5"
    mkdir "$name"
    "$round_trip" write "$name" "$@" || fail "$name: writing the screen"
    "$cc" "${flags[@]}" -I"$example" -I"$name" -o "$name/host" "$example/host.c" "$example/s1d13700.c" \
        "$name/screen.c" || fail "$name: the host program does not build"
    "./$name/host" > "$name/bus.log" || fail "$name: the host program failed"
    "$round_trip" check "$name/bus.log" "$@" || fail "$name: the screen differs"
    echo "ok: $name"
}

for layers in 1 2 3; do
    for mix in or xor and por; do check_case 1 "$layers" "$mix" 64 16; done
done
check_case 2 1 or 48 8
check_case 4 1 or 40 8
check_case 1 3 xor 320 240

cross() {  # compiler flags...
    local compiler=$1
    shift
    if command -v "$compiler" > /dev/null; then
        "$compiler" -std=c99 -Os -Wall -Wextra -Wpedantic -Werror "$@" -c "$example/s1d13700.c" \
            -o "s1d13700-$compiler.o" || fail "$compiler: the driver does not build"
        echo "ok: $compiler"
    else
        echo "skipped: $compiler is not installed"
    fi
}
cross arm-none-eabi-gcc -mcpu=cortex-m0 -mthumb
cross avr-gcc -mmcu=atmega328p
