#!/usr/bin/env bash
# A capture recorded from a real firmware: the ATmega328P firmware of
# examples/avr runs in simavr, whose harness records its pins as a VCD (a
# 1-bit wire a pin: D0..D7, A0, WR, CS, RD, RES), and
# - decode --capture of the VCD is the very PNG `screen --preview` drew,
#   with no note at the controller clock the firmware is timed for (10
#   MHz), and the bus log it finds is the harness's own log, line for line;
# - sigrok-cli's session (.sr) of the VCD shows the same picture;
# - the same firmware with a strobe of one cycle is reported, rule and
#   time, and --strict fails it;
# - sigrok-cli with the decoder s1d13700 names SYSTEM SET and its fields.
# On Debian 12 every decoder run of sigrok-cli ends with status 134 after
# printing (libsigrokdecode 0.5.3's fault at exit): taken as a finished run.
#
#   capture_avr_test.sh S1DPACK SOURCE_DIR DECODERS_DIR SCRATCH_DIR
# Exit status 77 (skipped) without examples/avr, avr-gcc, make, python3 or
# simavr's library; the sigrok parts are skipped without sigrok-cli.
set -euo pipefail
s1dpack=$1 source=$2 decoders=$3 scratch=$4
example=$source/examples/avr

if [ ! -e "$example/Makefile" ]; then
    echo "SKIP: examples/avr is not in this tree"
    exit 77
fi
for tool in avr-gcc make python3; do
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
mkdir -p screen
"$s1dpack" screen --panel 64x32 --layer1 pictures/layer1.bmp --layer2 pictures/layer2.bmp --overlay xor \
    -n screen -o screen/screen.c --preview preview.png || fail "s1dpack screen"

firmware() {  # name make-options...
    local name=$1
    shift
    make -s -C "$example" SCREEN="$scratch/screen" BUILD="$scratch/$name" INCLUDE="$source/include" "$@" \
        >"$name.make.log" 2>&1 || { cat "$name.make.log"; fail "$name: the firmware does not build"; }
    timeout 120 "$name/simulate" "$name/firmware.elf" "$name.vcd" >"$name.log" 2>"$name.err" ||
        { cat "$name.err"; fail "$name: the simulated run failed"; }
}

# The firmware's strobe: 5 Ts of a 10 MHz controller clock, 5 x 100 ns =
# 500 ns, rounded up to whole cycles of its 16 MHz (8 x 62.5 ns).
firmware clean
"$s1dpack" decode --capture clean.vcd --clock 10 --strict --log-out found.log -o clean.png 2>clean.notes ||
    { cat clean.notes; fail "the clean firmware's capture fails"; }
[ ! -s clean.notes ] || { cat clean.notes; fail "the clean firmware's capture has notes"; }
cmp -s clean.png preview.png || fail "the capture does not show the preview"
cmp -s found.log clean.log || fail "the log found is not the harness's: $(diff found.log clean.log | head -5)"
echo "ok: the simulated firmware's VCD shows the preview ($(grep -c '^[CD] ' found.log) bus writes)"

# One cycle of delay: the strobe is a few cycles, far below 500 ns.
firmware short EXTRA_FLAGS=-DBUS_STROBE_CYCLES=1
"$s1dpack" decode --capture short.vcd --clock 10 -o short.png 2>short.notes || fail "the short strobe's capture fails"
first='^s1dpack: short\.vcd: Hinweis: bei [0-9]+\.[0-9]{6} ms, C 40: Strobe aktiv \(>= 5 Ts\): [0-9]+ ns, verlangt 500 ns, [0-9]+ ns zu kurz \(HFS Tbl 7-4 S\.29\)$'
head -1 short.notes | grep -Eq "$first" || { head -3 short.notes; fail "the short strobe is not reported first"; }
grep -Eq '^s1dpack: short\.vcd: Hinweis: [0-9]+ weitere Verstoesse \(nur die ersten 20 gezeigt\)$' short.notes ||
    fail "the findings beyond 20 are not counted"
cmp -s short.png preview.png || fail "the short strobe's capture does not show the preview"
status=0
"$s1dpack" decode --capture short.vcd --clock 10 --strict -o short.png 2>/dev/null || status=$?
[ "$status" -eq 1 ] || fail "--strict gives status $status for the short strobe, not 1"
echo "ok: a strobe too short for 10 MHz is reported, and fails with --strict"

if ! command -v sigrok-cli >/dev/null; then
    echo "SKIP (the rest): sigrok-cli not found (apt-get install sigrok-cli)"
    exit 0
fi
sigrok-cli -i clean.vcd -o clean.sr || fail "sigrok-cli does not convert the VCD"
"$s1dpack" decode --capture clean.sr --clock 10 --strict -o sr.png || fail "sigrok's session is refused"
cmp -s sr.png preview.png || fail "sigrok's session does not show the preview"
echo "ok: sigrok's session of the VCD shows the preview"

status=0
SIGROKDECODE_DIR=$decoders sigrok-cli -i clean.vcd -A s1d13700 \
    -P parallel:clk=WR:d0=D0:d1=D1:d2=D2:d3=D3:d4=D4:d5=D5:d6=D6:d7=D7:clock_edge=rising,s1d13700 \
    >annotations.txt 2>sigrok.err || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 134 ] || { cat sigrok.err; fail "sigrok-cli ended with status $status"; }
# 64 x 32 at one bit: C/R = 64 / 8 - 1 = 07h, TC/R = C/R + 4 = 0Bh, L/F =
# 32 - 1 = 1Fh, AP = 64 / 8 = 0008h.
for line in 'SYSTEM SET (40h)' 'C/R = 07h (7)' 'TC/R = 0Bh (11)' 'L/F = 1Fh (31)' 'AP = 0008h' 'SCROLL (44h)'; do
    grep -qxF "s1d13700-1: $line" annotations.txt || { head -20 annotations.txt; fail "no annotation \"$line\""; }
done
echo "ok: the decoder names SYSTEM SET and its fields"
