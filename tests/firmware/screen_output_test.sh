#!/usr/bin/env bash
# The screen pair of s1dpack screen as firmware uses it: compiled
# warning-free as C99 (with -Wconversion) and as C++17, the start-up list
# and the layers read through the symbols and put at their SADs, which must
# give the bytes of -f bin; the compressed pairs unpacked layer by layer
# with s1dpack/unpack.h to the same memory.
#
#   screen_output_test.sh S1DPACK DATA_DIR INCLUDE_DIR SCRATCH_DIR
set -euo pipefail
s1dpack=$1 data=$2 include=$3 scratch=$4
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"

fail() { echo "FAIL: $*" >&2; exit 1; }

cp "$data/editor.bmp" logo.bmp
screen=(screen --panel 16x8 --layer1 logo.bmp --layer2 logo.bmp --layer3 logo.bmp --flip h --overlay xor
        --stride 3)
"$s1dpack" "${screen[@]}" -o scr.c
"$s1dpack" "${screen[@]}" -f bin -o scr.vram
"$s1dpack" "${screen[@]}" --compress lz -n packed -o lz.c
"$s1dpack" "${screen[@]}" --compress rle -n packed -o rle.c
[ -f scr.h ] && [ -f scr.init ] && [ -f scr.on ] && [ -f lz.h ] && [ -f rle.h ] || fail "outputs missing"

# Writes the start-up list to init.out, the display-on list to on.out and
# the display memory, each layer at its SAD, to vram.out.
cat > main.c <<'C'
#include <stdio.h>
#include <string.h>
#include "scr.h"

static uint8_t memory[SCR_VRAM_BYTES];

int main(void)
{
    const uint8_t* const layers[SCR_LAYERS] = {scr_layer1, scr_layer2, scr_layer3};
    const uint16_t starts[SCR_LAYERS] = {SCR_SAD1, SCR_SAD2, SCR_SAD3};
    const uint16_t sizes[SCR_LAYERS] = {SCR_LAYER1_BYTES, SCR_LAYER2_BYTES, SCR_LAYER3_BYTES};
    FILE* init = fopen("init.out", "wb");
    FILE* on = fopen("on.out", "wb");
    FILE* vram = fopen("vram.out", "wb");
    unsigned i;
    if (init == NULL || on == NULL || vram == NULL) return 1;
    for (i = 0; i < SCR_LAYERS; ++i) memcpy(memory + starts[i], layers[i], sizes[i]);
    if (fwrite(scr_init, 1, SCR_INIT_BYTES, init) != SCR_INIT_BYTES) return 1;
    if (fwrite(scr_display_on, 1, SCR_DISPLAY_ON_BYTES, on) != SCR_DISPLAY_ON_BYTES) return 1;
    if (fwrite(memory, 1, SCR_VRAM_BYTES, vram) != SCR_VRAM_BYTES) return 1;
    return fclose(init) != 0 || fclose(on) != 0 || fclose(vram) != 0;
}
C

# The same from a compressed pair, each layer unpacked on its own.
cat > unpack_main.c <<'C'
#include <stdio.h>
#include "s1dpack/unpack.h"
#include PAIR

static uint8_t memory[PACKED_VRAM_BYTES];
static size_t at;

static void put(void* context, uint8_t byte)
{
    (void)context;
    memory[at++] = byte;
}

static int unpack(const uint8_t* stream, size_t length, uint16_t start, size_t count)
{
    at = start;
#if PACKED_COMPRESSION == S1DPACK_COMPRESSION_LZ
    {
        uint8_t window[256];
        return s1dpack_unpack_lz(stream, length, count, window, put);
    }
#else
    return s1dpack_unpack_rle(stream, length, count, put, NULL);
#endif
}

int main(void)
{
    FILE* vram = fopen("vram.out", "wb");
    if (vram == NULL) return 1;
    if (unpack(packed_layer1, PACKED_LAYER1_COMPRESSED_BYTES, PACKED_SAD1, PACKED_LAYER1_BYTES) != S1DPACK_OK ||
        unpack(packed_layer2, PACKED_LAYER2_COMPRESSED_BYTES, PACKED_SAD2, PACKED_LAYER2_BYTES) != S1DPACK_OK ||
        unpack(packed_layer3, PACKED_LAYER3_COMPRESSED_BYTES, PACKED_SAD3, PACKED_LAYER3_BYTES) != S1DPACK_OK)
        return 1;
    if (fwrite(memory, 1, PACKED_VRAM_BYTES, vram) != PACKED_VRAM_BYTES) return 1;
    return fclose(vram) != 0;
}
C

check_run() {  # label program [init]
    rm -f init.out on.out vram.out
    "./$2" || fail "$1: the program failed"
    cmp -s vram.out scr.vram || fail "$1: display memory differs from scr.vram"
    if [ $# -gt 2 ]; then
        cmp -s init.out scr.init || fail "$1: start-up list differs from scr.init"
        cmp -s on.out scr.on || fail "$1: display-on list differs from scr.on"
    fi
    echo "ok: $1"
}

cc=${CC:-cc}
cxx=${CXX:-c++}
cflags=(-std=c99 -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Werror)
cxxflags=(-std=c++17 -Wall -Wextra -Wpedantic -Wconversion -Werror)

"$cc" "${cflags[@]}" main.c scr.c -o c_only
check_run "C99" c_only init
"$cxx" "${cxxflags[@]}" -x c++ main.c -x c++ scr.c -o cxx_only
check_run "C++17" cxx_only init
for scheme in lz rle; do
    "$cc" "${cflags[@]}" -I"$include" "-DPAIR=\"$scheme.h\"" unpack_main.c "$scheme.c" -o "unpack_$scheme"
    check_run "C99, $scheme, each layer unpacked" "unpack_$scheme"
done

# A text layer 1: its codes at SAD1, the CGRAM at CGRAM_ADDRESS and layer 2
# at SAD2 give the bytes of -f bin.
printf 'Hi\n' > text.txt
text=(screen --panel 16x16 --text1 text.txt --layer2 logo.bmp)
"$s1dpack" "${text[@]}" -o txt.c
"$s1dpack" "${text[@]}" -f bin -o txt.vram
cat > text_main.c <<'C'
#include <stdio.h>
#include <string.h>
#include "txt.h"

static uint8_t memory[TXT_VRAM_BYTES];

int main(void)
{
    FILE* vram = fopen("vram.out", "wb");
    if (vram == NULL) return 1;
    memcpy(memory + TXT_SAD1, txt_layer1, TXT_LAYER1_BYTES);
    memcpy(memory + TXT_SAD2, txt_layer2, TXT_LAYER2_BYTES);
    memcpy(memory + TXT_CGRAM_ADDRESS, txt_cgram, TXT_CGRAM_BYTES);
    if (fwrite(memory, 1, TXT_VRAM_BYTES, vram) != TXT_VRAM_BYTES) return 1;
    return fclose(vram) != 0;
}
C
rm -f vram.out
"$cc" "${cflags[@]}" text_main.c txt.c -o text_only
./text_only || fail "text layer: the program failed"
cmp -s vram.out txt.vram || fail "text layer: display memory differs from txt.vram"
echo "ok: C99, a text layer"

# A plain layer over 32767 bytes (256 x 256 at four bits: 32768) in parts of
# LAYER_PART_BYTES, part p + 1 written from SAD1 + p x LAYER_PART_BYTES:
# the bytes of -f bin again.
big=(screen --panel 256x256 --bpp 4 --levels 16 --layer1 logo.bmp)
"$s1dpack" "${big[@]}" -o big.c 2>/dev/null
"$s1dpack" "${big[@]}" -f bin -o big.vram 2>/dev/null
cat > big_main.c <<'C'
#include <stdio.h>
#include <string.h>
#include "big.h"

static uint8_t memory[BIG_VRAM_BYTES];

int main(void)
{
    const uint8_t* const parts[BIG_LAYER1_PARTS] = {big_layer1_part1, big_layer1_part2};
    uint32_t p;
    FILE* vram = fopen("vram.out", "wb");
    if (vram == NULL) return 1;
    for (p = 0; p < BIG_LAYER1_PARTS; ++p) {
        const uint32_t at = p * BIG_LAYER_PART_BYTES;
        const uint32_t left = BIG_LAYER1_BYTES - at;
        memcpy(memory + BIG_SAD1 + at, parts[p], left < BIG_LAYER_PART_BYTES ? left : BIG_LAYER_PART_BYTES);
    }
    if (fwrite(memory, 1, BIG_VRAM_BYTES, vram) != BIG_VRAM_BYTES) return 1;
    return fclose(vram) != 0;
}
C
rm -f vram.out
"$cc" "${cflags[@]}" big_main.c big.c -o big_only
./big_only || fail "split layer: the program failed"
cmp -s vram.out big.vram || fail "split layer: display memory differs from big.vram"
echo "ok: C99, a layer in parts"

# avr-gcc refuses an array over 32767 bytes; the parts build, for a part
# with the flash to hold them (ATmega1284P), placed in flash by the storage
# attribute alone.
if command -v avr-gcc >/dev/null; then
    avr-gcc -mmcu=atmega1284p -Os -std=c99 -Wall -Wextra -Wpedantic -Werror \
        '-DS1DPACK_STORAGE=__attribute__((__progmem__))' -c big.c -o big_avr.o ||
        fail "split layer: avr-gcc refused it"
    echo "ok: avr-gcc, a layer in parts"
fi
