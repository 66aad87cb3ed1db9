/* Prints the size and the CRC-32 of every array the build made from the
 * pictures and the font, one line each, so that a change of a picture shows
 * in the output of the next build. */

#include "battery.h"
#include "digits.h"
#include "font_16x24.h"
#include "logo.h"
#include "logo_lz.h"
#include "logo_small.h"
#include "s1dpack/unpack.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

/* CRC-32 as zip and PNG use it: reflected, polynomial 0xEDB88320, the
 * register starting at and finally inverted with all ones. */
static uint32_t crc32_update(uint32_t crc, const uint8_t* bytes, size_t count)
{
    size_t i;
    int bit;
    for (i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

static uint32_t crc32_of(const uint8_t* bytes, size_t count)
{
    return ~crc32_update(0xFFFFFFFFu, bytes, count);
}

static void print_picture(const char* name, int width, int height, int row_bytes, int levels,
                          const uint8_t* bytes, size_t count)
{
    printf("%s: %d x %d pixels, %d levels, %d bytes a row, %lu bytes, crc32 %08lx\n", name, width, height,
           levels, row_bytes, (unsigned long)count, (unsigned long)crc32_of(bytes, count));
}

/* Where the decoder hands the bytes; on a panel they go to MWRITE instead.
 * The "lz" decoder passes its window to the put function, so the window
 * comes first and the kept bytes behind it. */
struct kept_bytes {
    uint8_t window[256];
    uint8_t bytes[LOGO_LZ_BYTES];
    size_t count;
};

static void keep(void* window, uint8_t byte)
{
    struct kept_bytes* kept = (struct kept_bytes*)window;
    if (kept->count < sizeof kept->bytes) kept->bytes[kept->count++] = byte;
}

int main(void)
{
    static struct kept_bytes unpacked;
    int status;
    print_picture("logo", LOGO_WIDTH, LOGO_HEIGHT, LOGO_ROW_BYTES, LOGO_LEVELS, logo, sizeof logo);
    print_picture("battery", BATTERY_WIDTH, BATTERY_HEIGHT, BATTERY_ROW_BYTES, BATTERY_LEVELS, battery,
                  sizeof battery);
    print_picture("logo_small", LOGO_SMALL_WIDTH, LOGO_SMALL_HEIGHT, LOGO_SMALL_ROW_BYTES, LOGO_SMALL_LEVELS,
                  logo_small, sizeof logo_small);
    status = s1dpack_unpack_lz(logo_lz, LOGO_LZ_COMPRESSED_BYTES, LOGO_LZ_BYTES, unpacked.window, keep);
    printf("logo_lz: scheme %d, status %d, %lu bytes unpacked, crc32 %08lx\n", LOGO_LZ_COMPRESSION, status,
           (unsigned long)unpacked.count, (unsigned long)crc32_of(unpacked.bytes, unpacked.count));
    printf(
        "font_16x24: characters %d to %d, %d x %d pixels, %lu glyphs of %d bytes, %lu bytes, crc32 %08lx\n",
        FONT_16X24_FIRST_CHAR, FONT_16X24_LAST_CHAR, FONT_16X24_GLYPH_WIDTH, FONT_16X24_GLYPH_HEIGHT,
        (unsigned long)(sizeof font_16x24 / sizeof font_16x24[0]), FONT_16X24_GLYPH_BYTES,
        (unsigned long)sizeof font_16x24, (unsigned long)crc32_of(&font_16x24[0][0], sizeof font_16x24));
    printf("digits: characters %d to %d, %d x %d pixels, %lu glyphs of %d bytes, %lu bytes, crc32 %08lx\n",
           DIGITS_FIRST_CHAR, DIGITS_LAST_CHAR, DIGITS_GLYPH_WIDTH, DIGITS_GLYPH_HEIGHT,
           (unsigned long)(sizeof digits / sizeof digits[0]), DIGITS_GLYPH_BYTES,
           (unsigned long)sizeof digits, (unsigned long)crc32_of(&digits[0][0], sizeof digits));
    return 0;
}
