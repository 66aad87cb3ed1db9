#!/usr/bin/env bash
# The decoders of include/s1dpack/unpack.h on a simulated ATmega328P: the
# compression corpus's UI screen, dithered photo and font at 1, 2 and 4
# bits a pixel, compressed on the host with each scheme, are decoded from
# program memory in simavr; the CRC-32 of each decoded stream, sent over
# the serial port, must be that of the original bytes (Python's zlib).
# Prints each decoder's clock cycles a byte (the put function's call
# included, into an I/O port as a display's bus takes it), and fails when
# lzb takes more than twice lz's cycles a byte over all of them.
#
#   avr_unpack_test.sh S1DPACK COMPRESS_FILE SOURCE_DIR SCRATCH_DIR
# Exit status 77 (skipped) without avr-gcc or simavr.
set -euo pipefail
s1dpack=$1 compress_file=$2 source=$3 scratch=$4

for tool in avr-gcc simavr python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool not found (apt-get install gcc-avr avr-libc simavr)"
        exit 77
    fi
done

rm -rf "$scratch"
mkdir -p "$scratch"
python3 "$source/scripts/compression_corpus.py" "$scratch/corpus" "$s1dpack" >/dev/null
pictures=()
for bpp in 1 2 4; do
    pictures+=("$scratch/corpus/ui/menu.${bpp}bpp.bin" "$scratch/corpus/photo-bayer/synthetic1.${bpp}bpp.bin"
               "$scratch/corpus/fonts/builtin_16x24.${bpp}bpp.bin")
done
# What the ATmega328P's 32 KiB of flash holds beside the program.
flash_room=30000

failed=0
declare -A cycles_of bytes_of
for scheme in lz rle lzb; do
    cycles_of[$scheme]=0 bytes_of[$scheme]=0
    for picture in "${pictures[@]}"; do
        name=$(basename "$picture" .bin)
        dir=$scratch/$scheme/$name
        mkdir -p "$dir"
        "$compress_file" "$scheme" <"$picture" >"$dir/stream"
        if [ "$(stat -c %s "$dir/stream")" -gt "$flash_room" ]; then
            echo "$scheme $name: $(stat -c %s "$dir/stream") bytes, more than the flash holds: not run"
            continue
        fi
        python3 - "$dir" "$picture" <<'PY'
import sys, zlib
out, picture = sys.argv[1], sys.argv[2]
stream = open(out + "/stream", "rb").read()
data = open(picture, "rb").read()
with open(out + "/streams.h", "w") as h:
    h.write("#include <avr/pgmspace.h>\n#include <stddef.h>\n#include <stdint.h>\n")
    h.write("static const uint8_t stream0[] PROGMEM = {%s};\n" % ",".join(map(str, stream)))
    h.write("struct stream { const uint8_t* data; size_t length; size_t decoded; };\n")
    h.write("static const struct stream streams[] = {{stream0, %d, %d}};\n" % (len(stream), len(data)))
    h.write("#define STREAM_COUNT 1\n")
with open(out + "/expected", "w") as e:
    e.write("stream 0 status 0 crc %08x %d %d\n" % (zlib.crc32(data), len(stream), len(data)))
PY
        number=$(case $scheme in lz) echo 1 ;; rle) echo 2 ;; lzb) echo 3 ;; esac)
        avr-gcc -mmcu=atmega328p -Os -std=c99 -Wall -Wextra -Wpedantic -Werror -DUNPACK_SCHEME="$number" \
            -I"$source/include" -I"$dir" -o "$dir/unpack.elf" "$source/tests/compress/avr_unpack.c"
        timeout 300 simavr -m atmega328p -f 16000000 "$dir/unpack.elf" >"$dir/simavr.log" 2>&1 || true
        read -r _ i _ status _ crc compressed decoded <"$dir/expected"
        line=$(grep -a -o "stream $i status [-0-9]* crc [0-9a-f]* cycles [0-9]*" "$dir/simavr.log" || true)
        if [ "$(echo "$line" | cut -d' ' -f1-6)" != "stream $i status $status crc $crc" ]; then
            echo "FAIL $scheme $name: expected status $status crc $crc, simavr said: ${line:-nothing}"
            failed=1
            continue
        fi
        cycles=${line##* }
        cycles_of[$scheme]=$((cycles_of[$scheme] + cycles))
        bytes_of[$scheme]=$((bytes_of[$scheme] + decoded))
        printf '%s %s: %d bytes from %d, %d cycles, %d.%02d cycles a byte\n' "$scheme" "$name" "$decoded" \
            "$compressed" "$cycles" $((cycles / decoded)) $((cycles * 100 / decoded % 100))
    done
done
for scheme in lz rle lzb; do
    c=${cycles_of[$scheme]} b=${bytes_of[$scheme]}
    [ "$b" -gt 0 ] || continue
    printf '%s in all: %d bytes, %d.%02d cycles a byte\n' "$scheme" "$b" $((c / b)) $((c * 100 / b % 100))
done
# lzb / lz <= 2, over the bytes both decoded: cycles_lzb * bytes_lz <= 2 * cycles_lz * bytes_lzb.
if [ "${bytes_of[lz]}" -gt 0 ] && [ "${bytes_of[lzb]}" -gt 0 ] &&
    [ $((cycles_of[lzb] * bytes_of[lz])) -gt $((2 * cycles_of[lz] * bytes_of[lzb])) ]; then
    echo "FAIL: lzb takes more than twice lz's cycles a byte"
    failed=1
fi
exit $failed
