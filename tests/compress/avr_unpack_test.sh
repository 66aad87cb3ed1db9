#!/usr/bin/env bash
# The decoders of include/s1dpack/unpack.h on a simulated ATmega328P: the
# compression corpus's UI screen, dithered photo and font, compressed on the
# host, are decoded from program memory in simavr; the CRC-32 of each
# decoded stream, sent over the serial port, must be that of the original
# bytes (Python's zlib). Prints the decoder's clock cycles a byte.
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
pictures=("$scratch/corpus/ui/menu.2bpp.bin" "$scratch/corpus/photo-bayer/synthetic1.2bpp.bin"
          "$scratch/corpus/fonts/builtin_16x24.2bpp.bin")

failed=0
for scheme in lz rle; do
    dir=$scratch/$scheme
    mkdir -p "$dir"
    for i in "${!pictures[@]}"; do "$compress_file" "$scheme" <"${pictures[$i]}" >"$dir/stream$i"; done
    python3 - "$dir" "${pictures[@]}" <<'PY'
import sys, zlib
out, pictures = sys.argv[1], sys.argv[2:]
with open(out + "/streams.h", "w") as h, open(out + "/expected", "w") as e:
    h.write("#include <avr/pgmspace.h>\n#include <stddef.h>\n#include <stdint.h>\n")
    for i, path in enumerate(pictures):
        stream = open("%s/stream%d" % (out, i), "rb").read()
        h.write("static const uint8_t stream%d[] PROGMEM = {%s};\n" % (i, ",".join(map(str, stream))))
        data = open(path, "rb").read()
        e.write("stream %d status 0 crc %08x %d %d\n" % (i, zlib.crc32(data), len(stream), len(data)))
    h.write("struct stream { const uint8_t* data; size_t length; size_t decoded; };\n")
    h.write("static const struct stream streams[] = {\n")
    for i, path in enumerate(pictures):
        stream = open("%s/stream%d" % (out, i), "rb").read()
        h.write("    {stream%d, %d, %d},\n" % (i, len(stream), len(open(path, "rb").read())))
    h.write("};\n#define STREAM_COUNT %d\n" % len(pictures))
PY
    avr-gcc -mmcu=atmega328p -Os -std=c99 -Wall -Wextra -Wpedantic -Werror -DUNPACK_LZ="$([ $scheme = lz ] && echo 1 || echo 0)" \
        -I"$source/include" -I"$dir" -o "$dir/unpack.elf" "$source/tests/compress/avr_unpack.c"
    timeout 300 simavr -m atmega328p -f 16000000 "$dir/unpack.elf" >"$dir/simavr.log" 2>&1 || true
    while read -r _ i _ status _ crc compressed decoded; do
        line=$(grep -a -o "stream $i status [-0-9]* crc [0-9a-f]* cycles [0-9]*" "$dir/simavr.log" || true)
        if [ "$(echo "$line" | cut -d' ' -f1-6)" != "stream $i status $status crc $crc" ]; then
            echo "FAIL $scheme ${pictures[$i]}: expected status $status crc $crc, simavr said: ${line:-nothing}"
            failed=1
            continue
        fi
        cycles=${line##* }
        printf '%s %s: %d bytes from %d, %d cycles, %d.%02d cycles a byte\n' "$scheme" \
            "$(basename "${pictures[$i]}")" "$decoded" "$compressed" "$cycles" \
            $((cycles / decoded)) $((cycles * 100 / decoded % 100))
    done <"$dir/expected"
done
exit $failed
