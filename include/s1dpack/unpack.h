/* s1dpack/unpack.h - decoders for the compressed pictures and fonts that
 * `s1dpack --compress lz` and `--compress rle` write, for small
 * microcontrollers. C99 and C++, header only, no allocation, no recursion.
 *
 * Each decoder hands every decoded byte, in order, to a function of the
 * caller's (so that it can go straight to the display's MWRITE) and reads
 * the compressed bytes through S1DPACK_READ_BYTE(p), which a firmware may
 * define before including this header: pgm_read_byte(p) on AVR, where the
 * stream lies in program memory. The default is *(p).
 *
 *     #include <avr/pgmspace.h>
 *     #define S1DPACK_READ_BYTE(p) pgm_read_byte(p)
 *     #include "s1dpack/unpack.h"
 *
 *     static void to_display(void *context, uint8_t byte) { lcd_data(byte); }
 *
 *     uint8_t window[256];
 *     lcd_command(MWRITE);
 *     if (s1dpack_unpack_lz(logo, LOGO_COMPRESSED_BYTES, LOGO_BYTES, window,
 *                           to_display, NULL) != S1DPACK_OK) { ... }
 *
 * Both decoders check their input: a damaged or truncated stream stops with
 * a negative error code, having read nothing outside its `in_len` bytes and
 * handed over no more than `out_len` bytes (the bytes handed over before the
 * error are not to be trusted). A stream that decodes fully gives
 * S1DPACK_OK only when it ends exactly where the last decoded byte does.
 *
 * Define S1DPACK_API before including this header to change how the
 * functions are declared (default: static inline), e.g. as empty to compile
 * them once into an object of their own.
 *
 * ---------------------------------------------------------------------------
 * The "lz" format
 *
 * A stream is a sequence of tokens and nothing else: no header, no end
 * mark; the decoded length comes from the caller. Each token is a token
 * byte, then the bytes its fields call for, in this order:
 *
 *     .- token byte ---------.
 *     |  7  6  5 | 4 | 3..0  |
 *     |  literal | r | match |
 *     `----------------------'
 *     [literal extension byte]  when literal == 7
 *     [literal bytes]           literal count of them, copied to the output
 *     [match extension byte]    when match == 15
 *     [distance byte]           when match != 0 and r == 0
 *
 * literal: the number of literal bytes, 0..6; 7 means 7 + the literal
 *          extension byte (7..262).
 * match:   0: the token has no match (r must be 0);
 *          1..14: a match of match + 2 bytes (3..16), or of match bytes
 *          (1..14) when r is 1;
 *          15: a match of 17 + the match extension byte (17..272), or of
 *          15 + that byte (15..270) when r is 1.
 * r:       0: the match's distance is the distance byte + 1 (1..256), and
 *          becomes the last distance; 1: the match takes the last distance
 *          (1 before the first match) and has no distance byte.
 *
 * A match copies, one byte after the other, the decoded byte `distance`
 * places back: with a distance shorter than its length it repeats a
 * pattern (distance 1 repeats the last byte). The decoder keeps the last
 * 256 decoded bytes in a window the caller provides, byte i of the output
 * at window[i % 256]. A match may reach no further back than the first
 * decoded byte.
 *
 * Example: a row of 8 bytes, then the same row with its fifth byte changed,
 *     11 22 33 44 55 66 77 88  11 22 33 44 99 66 77 88
 * are, as the encoder writes them,
 *     C0 11 22 33 44 55 66   literal 6, no match
 *     42 77 88 07            literal 2, match 2: 4 bytes at distance 7 + 1
 *     33 99                  literal 1, r 1, match 3: 3 bytes at distance 8
 *
 * ---------------------------------------------------------------------------
 * The "rle" format
 *
 * A stream is a sequence of runs: a header byte h, then
 *     h = 0nnnnnnn: n + 1 literal bytes follow (1..128), copied as they are;
 *     h = 1nnnnnnn: one byte follows, repeated n + 2 times (2..129).
 * No window is needed.
 * ---------------------------------------------------------------------------
 */
#ifndef S1DPACK_UNPACK_H
#define S1DPACK_UNPACK_H

#include <stddef.h>
#include <stdint.h>

#ifndef S1DPACK_READ_BYTE
#define S1DPACK_READ_BYTE(p) (*(p))
#endif

#ifndef S1DPACK_API
#define S1DPACK_API static inline
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* What the decoders return. */
#define S1DPACK_OK 0
#define S1DPACK_ERR_TRUNCATED (-1) /* the stream ends before the decoded length */
#define S1DPACK_ERR_OVERRUN (-2)   /* a token would decode past the decoded length */
#define S1DPACK_ERR_DISTANCE (-3)  /* a match reaches back before the first byte */
#define S1DPACK_ERR_TOKEN (-4)     /* a token of no meaning (r set without a match) */
#define S1DPACK_ERR_TRAILING (-5)  /* bytes left over after the decoded length */

/* The schemes, as the generated headers name them (NAME_COMPRESSION). */
#define S1DPACK_COMPRESSION_NONE 0
#define S1DPACK_COMPRESSION_LZ 1
#define S1DPACK_COMPRESSION_RLE 2

/* Receives each decoded byte; `context` is the caller's pointer. */
typedef void (*s1dpack_put_fn)(void* context, uint8_t byte);

/* Decodes the `in_len` bytes at `in` (an "lz" stream) into exactly `out_len`
 * bytes handed to `put`. `window`: 256 bytes of the caller's, for the last
 * decoded bytes; their contents before the call do not matter. */
S1DPACK_API int s1dpack_unpack_lz(const uint8_t* in, size_t in_len, size_t out_len, uint8_t* window,
                                  s1dpack_put_fn put, void* context)
{
    /* Each variable lives in a register that the call to `put` must keep
     * (on AVR: pushed and popped around the whole function), so there are
     * few: the bytes still to come instead of two counts, the window
     * position with a flag for "256 bytes or more decoded", and the token
     * doubling as the phase: from its reading until its literals are
     * copied it carries bit 7 set; then its bits 7..5 are cleared, leaving
     * r and the match field for the match. One copy loop with one
     * call of `put` serves both phases, first in the loop since most turns
     * copy a byte. */
    const uint8_t* const end = in + in_len;
    uint8_t pos = 0;
    uint8_t full = 0;
    uint8_t back = 0; /* the last distance - 1 */
    uint8_t token = 0;
    size_t count = 0;
    for (;;) {
        if (count != 0) {
            uint8_t byte;
            if (token & 0x80) {
                if (in == end) return S1DPACK_ERR_TRUNCATED;
                byte = S1DPACK_READ_BYTE(in);
                ++in;
            } else {
                byte = window[(uint8_t)(pos + (uint8_t)~back)]; /* pos - back - 1 */
            }
            window[pos] = byte;
            put(context, byte);
            if (++pos == 0) full = 1;
            --count;
            continue;
        }
        if (token & 0x80) {
            token &= 0x1F;
            count = token & 0x0F;
            if (count == 0) {
                if (token & 0x10) return S1DPACK_ERR_TOKEN;
                continue;
            }
            if (count == 15) {
                if (in == end) return S1DPACK_ERR_TRUNCATED;
                count += S1DPACK_READ_BYTE(in);
                ++in;
            }
            if (!(token & 0x10)) {
                count += 2;
                if (in == end) return S1DPACK_ERR_TRUNCATED;
                back = S1DPACK_READ_BYTE(in);
                ++in;
            }
            if (!full && back >= pos) return S1DPACK_ERR_DISTANCE;
        } else {
            if (out_len == 0) return in == end ? S1DPACK_OK : S1DPACK_ERR_TRAILING;
            if (in == end) return S1DPACK_ERR_TRUNCATED;
            token = S1DPACK_READ_BYTE(in);
            ++in;
            count = (size_t)(token >> 5);
            if (count == 7) {
                if (in == end) return S1DPACK_ERR_TRUNCATED;
                count += S1DPACK_READ_BYTE(in);
                ++in;
            }
            token |= 0x80;
        }
        if (count > out_len) return S1DPACK_ERR_OVERRUN;
        out_len -= count;
    }
}

/* Decodes the `in_len` bytes at `in` (an "rle" stream) into exactly
 * `out_len` bytes handed to `put`. */
S1DPACK_API int s1dpack_unpack_rle(const uint8_t* in, size_t in_len, size_t out_len, s1dpack_put_fn put,
                                   void* context)
{
    const uint8_t* const end = in + in_len;
    size_t done = 0;
    while (done < out_len) {
        uint8_t header;
        size_t count;
        if (in == end) return S1DPACK_ERR_TRUNCATED;
        header = S1DPACK_READ_BYTE(in);
        ++in;
        count = (size_t)(header & 0x7F) + ((header & 0x80) ? 2u : 1u);
        if (count > out_len - done) return S1DPACK_ERR_OVERRUN;
        if ((size_t)(end - in) < ((header & 0x80) ? 1u : count)) return S1DPACK_ERR_TRUNCATED;
        done += count;
        for (; count != 0; --count) {
            put(context, S1DPACK_READ_BYTE(in));
            if (!(header & 0x80)) ++in;
        }
        if (header & 0x80) ++in;
    }
    return in == end ? S1DPACK_OK : S1DPACK_ERR_TRAILING;
}

#ifdef __cplusplus
}
#endif

#endif /* S1DPACK_UNPACK_H */
