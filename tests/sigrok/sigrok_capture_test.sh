#!/usr/bin/env bash
# A capture of the bus through sigrok's own tools (sigrok-cli, Debian's
# sigrok-cli and libsigrokdecode4):
# - sigrok-cli converts the VCD to a session (.sr), and decode --capture
#   of the session gives the PNG of the VCD, byte for byte;
# - the decoder s1d13700 of this build, stacked on 'parallel', names the
#   start-up's commands and fields (worked out by hand below).
# On Debian 12 every decoder run of sigrok-cli ends with status 134 after
# it has printed (libsigrokdecode 0.5.3's fault at exit): that status is
# taken as a finished run, and the output is what is judged.
#
#   sigrok_capture_test.sh S1DPACK DECODERS_DIR CAPTURE.vcd SCRATCH_DIR
# Exit status 77 (skipped) without sigrok-cli.
set -euo pipefail
s1dpack=$1 decoders=$2 capture=$3 scratch=$4

if ! command -v sigrok-cli >/dev/null; then
    echo "SKIP: sigrok-cli not found (apt-get install sigrok-cli)"
    exit 77
fi
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
fail() { echo "FAIL: $*" >&2; exit 1; }

sigrok-cli -i "$capture" -o session.sr || fail "sigrok-cli does not convert the VCD"
"$s1dpack" decode --capture "$capture" --clock 20 --strict -o vcd.png || fail "the VCD is refused"
"$s1dpack" decode --capture session.sr --clock 20 --strict -o sr.png || fail "sigrok's session is refused"
cmp -s vcd.png sr.png || fail "the session does not show the VCD's picture"
echo "ok: sigrok's session of the VCD shows the same picture"

status=0
SIGROKDECODE_DIR=$decoders sigrok-cli -i "$capture" -A s1d13700 \
    -P parallel:clk=WR#:d0=D0:d1=D1:d2=D2:d3=D3:d4=D4:d5=D5:d6=D6:d7=D7:clock_edge=rising,s1d13700 \
    >annotations.txt 2>sigrok.err || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 134 ] || { cat sigrok.err; fail "sigrok-cli ended with status $status"; }
# SYSTEM SET 30 87 07 01 05 01 02 00 (C/R 1, TC/R 5, L/F 1, AP 2), SCROLL
# SAD2 = 0004h, OVLAY 05h (MX 01, DM1), all before the first MWRITE.
for line in 'SYSTEM SET (40h)' 'P1 = 30h: M0=0 M2=0 W/S=0 IV=1' 'P2 = 87h: FX = 8, WF=1' 'C/R = 01h (1)' \
    'TC/R = 05h (5)' 'L/F = 01h (1)' 'AP = 0002h' 'SCROLL (44h)' 'SAD2 = 0004h' \
    'OVLAY = 05h: MX (L1 XOR L2) OR L3, DM1=1 DM2=0 OV=0' 'CSR = 0000h' 'MWRITE (42h)' 'Data F0h'; do
    grep -qxF "s1d13700-1: $line" annotations.txt || { cat annotations.txt; fail "no annotation \"$line\""; }
done
echo "ok: the decoder names the start-up's commands and fields"
