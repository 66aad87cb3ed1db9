#!/usr/bin/env bash
# The ATmega328P firmware of examples/avr in simavr: for a plain screen of
# two layers, the same compressed (lz, and auto: lzb and the like, a scheme
# for each layer) and a text screen (rle), its
# Makefile builds the firmware with the screen of `s1dpack screen` in
# program memory, `simulate` runs it and prints the bus log of its pins,
# and that log, through `s1dpack decode --strict --commands`, is the very
# PNG `--preview` drew: the reset and the waits in order and long enough,
# every displayed byte written. The VCD of the pins holds the same writes.
# The plain firmware, linked without --gc-sections, holds no decoder; the
# lz one does. A 32 KiB layer (in two parts) links for an ATmega1284P.
#
#   avr_screen_test.sh S1DPACK SOURCE_DIR SCRATCH_DIR
# Exit status 77 (skipped) without avr-gcc, make, simavr's library or python3.
set -euo pipefail
s1dpack=$1 source=$2 scratch=$3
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

python3 "$source/examples/screen/make_layers.py" pictures 64 32 2
python3 "$source/examples/screen/make_layers.py" gray 256 256 1 gray
printf 'S1D13700\nATmega\n' >text.txt

# VCD -> the log's C and D lines: WR rising with CS low latches A0 and
# D7..D0, as the controller does; every pin its own 1-bit wire.
cat >vcd_writes.py <<'PY'
import sys
ids, level, out = {}, {}, []
for line in open(sys.argv[1]):
    words = line.split()
    if words[:2] == ["$var", "wire"]:
        assert words[2] == "1", line
        ids[words[3]] = words[4]
    elif words and words[0][0] in "01x" and words[0][1:] in ids:
        name, value = ids[words[0][1:]], words[0][0]
        if name == "WR" and level.get("WR") == "0" and value == "1" and level.get("CS") == "0":
            byte = sum(1 << b for b in range(8) if level["D%d" % b] == "1")
            out.append("%s %02X" % ("C" if level["A0"] == "1" else "D", byte))
        level[name] = value
assert sorted(ids.values()) == sorted(["D%d" % b for b in range(8)] + ["A0", "WR", "CS", "RD", "RES"]), ids
print("\n".join(out))
PY

decoder_symbols() {  # elf
    avr-nm "$1" | grep -E ' (s1d13700_write_packed|write_lzb?|write_rle|s1dpack_unpack_[a-z]+)$' || true
}

run_case() {  # name s1dpack-screen-options...
    local name=$1
    shift
    mkdir -p "$name/screen"
    "$s1dpack" screen --panel 64x32 "$@" -n screen -o "$name/screen/screen.c" --preview "$name/preview.png" ||
        fail "$name: s1dpack screen"
    make -s -C "$example" SCREEN="$scratch/$name/screen" BUILD="$scratch/$name/build" \
        INCLUDE="$source/include" EXTRA_FLAGS=-Werror >"$name/make.log" 2>&1 ||
        { cat "$name/make.log"; fail "$name: the firmware does not build"; }
    timeout 120 "$name/build/simulate" "$name/build/firmware.elf" "$name/pins.vcd" >"$name/bus.log" \
        2>"$name/simulate.err" || { cat "$name/simulate.err"; fail "$name: the simulated run failed"; }
    [ ! -s "$name/simulate.err" ] || { cat "$name/simulate.err"; fail "$name: simavr complained"; }
    # RES# low, 1 ms (16000 cycles of _delay_ms(1), and a few more), RES#
    # released, 3 ms, then SYSTEM SET: in whole milliseconds, rounded down.
    [ "$(head -5 "$name/bus.log" | paste -sd ' ')" = "R 0 W 1 R 1 W 3 C 40" ] ||
        fail "$name: the log does not start with the reset: $(head -5 "$name/bus.log" | paste -sd ' ')"
    "$s1dpack" decode --strict --commands "$name/bus.log" -o "$name/panel.png" ||
        fail "$name: the log is refused"
    cmp -s "$name/preview.png" "$name/panel.png" || fail "$name: the panel of the log is not the preview"
    python3 vcd_writes.py "$name/pins.vcd" >"$name/vcd.log" || fail "$name: the VCD does not read"
    grep -v '^[RW] ' "$name/bus.log" | cmp -s - "$name/vcd.log" || fail "$name: the VCD's writes are not the log's"
    echo "ok: $name ($(grep -c '^[CD] ' "$name/bus.log") bus writes)"
}

run_case plain --layer1 pictures/layer1.bmp --layer2 pictures/layer2.bmp --overlay xor
run_case lz --layer1 pictures/layer1.bmp --layer2 pictures/layer2.bmp --overlay xor --compress lz
run_case auto --layer1 pictures/layer1.bmp --layer2 pictures/layer2.bmp --overlay xor --compress auto
run_case text-rle --text1 text.txt --layer2 pictures/layer2.bmp --compress rle

# Linked without --gc-sections (the Makefile never asks for it).
[ -z "$(decoder_symbols plain/build/firmware.elf)" ] ||
    fail "the plain firmware holds decoder code: $(decoder_symbols plain/build/firmware.elf | paste -sd ' ')"
decoder_symbols lz/build/firmware.elf | grep -q ' s1d13700_write_packed$' ||
    fail "the lz firmware shows no s1d13700_write_packed: avr-nm cannot see what the plain check looks for"
echo "ok: the plain firmware holds no decoder"

# 256 x 256 at 4 bits: 32768 bytes, past avr-gcc's largest array, in parts.
mkdir -p large/screen
"$s1dpack" screen --panel 256x256 --layer1 gray/layer1.bmp --bpp 4 -n screen -o large/screen/screen.c 2>/dev/null ||
    fail "large: s1dpack screen"
make -s -C "$example" SCREEN="$scratch/large/screen" BUILD="$scratch/large/build" MCU=atmega1284p \
    INCLUDE="$source/include" EXTRA_FLAGS=-Werror "$scratch/large/build/firmware.elf" >large/make.log 2>&1 ||
    { cat large/make.log; fail "large: the firmware does not link for an ATmega1284P"; }
echo "ok: a 32 KiB layer links for an ATmega1284P"
