/* s1dpack/unpack.h - decoders for the compressed pictures and fonts that
 * `s1dpack --compress lzb`, `lz`, `rle` and `auto` write, for small
 * microcontrollers. C99 and C++, header only, no allocation, no recursion.
 *
 * Which to take: "lzb" gives the fewest bytes (about 13 % fewer than lz on
 * the README's corpus) with a decoder of under 512 bytes of AVR code and
 * 256 bytes of RAM for its window; "lz" is faster to decode and its
 * decoder is half the size (256 bytes); "rle" needs no window and decodes
 * fastest, but packs photos and text poorly. `auto` takes for each stream
 * whichever is smallest, none when no scheme makes it smaller.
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
 *     static void to_display(void *window, uint8_t byte) { lcd_data(byte); }
 *
 *     uint8_t window[256];
 *     lcd_command(MWRITE);
 *     if (s1dpack_unpack_lz(logo, LOGO_COMPRESSED_BYTES, LOGO_BYTES, window,
 *                           to_display) != S1DPACK_OK) { ... }
 *
 * The "lz" and "lzb" decoders pass their window to the function as the
 * context: a caller that needs data of its own puts the window first in a
 * struct of its own and reaches the rest through that pointer. (One
 * argument less keeps the "lz" decoder within 256 bytes of AVR code.) The
 * "rle" decoder, which has no window, passes the caller's `context`.
 *
 * What the decoders promise, for any bytes given as a stream (a null `in`
 * with `in_len` 0 included): they read nothing outside the `in_len` bytes
 * and the window, hand over no more than `out_len` bytes, and return. What
 * they detect is a stream of the wrong length for `out_len`: one that ends
 * before `out_len` bytes are decoded (S1DPACK_ERR_TRUNCATED), and one with
 * an element that would decode past `out_len`, or with bytes left after it
 * (S1DPACK_ERR_OVERRUN). The bytes handed over before an error are not to
 * be trusted. Damage that keeps the length right goes undetected: a
 * changed literal byte, distance, run byte, or a length that another
 * change makes up for decodes to other bytes with S1DPACK_OK. To catch
 * that, the firmware runs the bytes it hands on through
 * s1dpack_crc16_update (below) and compares the result with the header's
 * NAME_CRC16. The codes are int8_t, which the AVR returns in one register.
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
 *     [literal bytes]           as many as the literal count, copied out
 *     [match extension byte]    when match == 15
 *     [distance byte]           when r == 0
 *
 * literal: the number of literal bytes, 0..6; 7: the literal extension
 *          byte is the number (0..255).
 * match:   the match's length m: the field itself (0..14), or the match
 *          extension byte (0..255) when the field is 15.
 * r:       1: a match of m bytes at the last distance (m == 0: the token
 *          has no match); 0: a match of m + 2 bytes, counted in 8 bits
 *          (2..255; an extension byte of 254 or 255 gives 0 or 1 byte), at
 *          the distance that the distance byte gives, 1..255, or 256 for a
 *          distance byte of 0, which becomes the last distance.
 *
 * A match copies, one byte after the other, the decoded byte `distance`
 * places back: with a distance shorter than its length it repeats a
 * pattern (distance 1 repeats the last byte). Before the first decoded
 * byte lie 256 zero bytes, which a match may copy too, and the last
 * distance before the first match is 256. The decoder keeps the last 256
 * decoded bytes in the caller's window, whose contents before the call do
 * not matter.
 *
 * Example: a row of 8 bytes, then the same row with its fifth byte changed,
 *     11 22 33 44 55 66 77 88  11 22 33 44 99 66 77 88
 * are, as the encoder writes them,
 *     D0 11 22 33 44 55 66   literal 6, r 1, match 0: no match
 *     42 77 88 08            literal 2, r 0, match 2: 2 + 2 bytes at distance 8
 *     33 99                  literal 1, r 1, match 3: 3 bytes at distance 8
 *
 * ---------------------------------------------------------------------------
 * The "lzb" format
 *
 * A stream is a sequence of elements, coded in bits and bytes: no header,
 * no end mark; the decoded length comes from the caller. The bits come
 * from bit bytes, highest bit first; the decoder reads the next byte of the
 * stream as a bit byte when it needs a bit and has none left of the last,
 * and reads the bytes that the elements carry (literals, distances) from
 * the stream as it comes to them, so bit bytes and other bytes interleave
 * in the order they are needed. Bits of the last bit byte after the last
 * element are 0 and are not read.
 *
 * A number n >= 1 is written as an Elias-gamma code: for each bit of n
 * after its leading 1, from the highest down, a 1 and that bit; then a 0.
 *     1: 0     2: 100     3: 110     4: 10100     5: 10110     8: 1010100
 *
 * The elements, each chosen by one bit:
 *     at the start and after a match:
 *         0 n:       literals: n bytes follow in the stream, copied out
 *         1 d m:     a match: the distance byte d, then m - 1 as above:
 *                    m >= 2 bytes at distance d (1..255; 0 is 256), which
 *                    becomes the last distance
 *     after literals:
 *         0 m:       m >= 1 bytes at the last distance
 *         1 d m:     a match at a new distance, as above
 * Literals never follow literals. A match copies, one byte after the
 * other, the decoded byte `distance` places back, so a distance shorter
 * than the length repeats a pattern. Before the first decoded byte lie
 * 256 zero bytes, which a match may copy; the last distance before the
 * first match is 1. The window is the caller's 256 bytes, as for "lz".
 *
 * Example: the 16 bytes of the "lz" example above,
 *     11 22 33 44 55 66 77 88  11 22 33 44 99 66 77 88
 * are, as the encoder writes them (bit bytes marked *),
 *     54*                 0 1010100: literals, 8
 *     11 22 33 44 55 66 77 88
 *     E1*                 1: a match,
 *     08                     distance 8,
 *                            110: m - 1 = 3, so 4 bytes (11 22 33 44);
 *                         0 0: literals, 1
 *     99
 *                         0: at the last distance, m = 3 (110: its 1 the
 *     80*                 last bit of E1, its 10 the first two of 80):
 *                            66 77 88; the rest of 80 is 0
 * and six zero bytes are D8 01: 1: a match, distance 1, 10110: m - 1 = 5,
 * copied from the zeros before the start.
 *
 * ---------------------------------------------------------------------------
 * The "rle" format
 *
 * A stream is a sequence of runs: a header byte h, then
 *     h = 0nnnnnnn: n + 1 literal bytes follow (1..128), copied as they are;
 *     h = 1nnnnnnn: one byte follows, repeated n + 2 times (2..129).
 * No window is needed.
 *
 * ---------------------------------------------------------------------------
 * With `--compress auto`, a bin file starts with one byte that names the
 * scheme of the stream after it, by the numbers of S1DPACK_COMPRESSION_*
 * below (0: the bytes as they are); a C header names it in
 * NAME_COMPRESSION (a screen's in NAME_LAYERn_COMPRESSION).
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
#define S1DPACK_ERR_OVERRUN (-2)   /* a token would decode past the decoded length, or follows it */

/* The schemes, as the generated headers name them (NAME_COMPRESSION). */
#define S1DPACK_COMPRESSION_NONE 0
#define S1DPACK_COMPRESSION_LZ 1
#define S1DPACK_COMPRESSION_RLE 2
#define S1DPACK_COMPRESSION_LZB 3

/* Receives each decoded byte; `context`: the window for "lz", the caller's
 * pointer for "rle". */
typedef void (*s1dpack_put_fn)(void* context, uint8_t byte);

/* Decodes the `in_len` bytes at `in` (an "lz" stream) into exactly `out_len`
 * bytes handed to `put`, which gets `window` as its context. `window`: 256
 * bytes of the caller's, for the last decoded bytes. */
S1DPACK_API int8_t s1dpack_unpack_lz(const uint8_t* in, size_t in_len, size_t out_len, uint8_t* window,
                                     s1dpack_put_fn put)
{
    /* Every variable lives in a register that the call of `put` must keep
     * (on AVR: pushed and popped around the whole function), so there are
     * few. The window has no position of its own: the byte decoded while
     * `out_len` bytes are still to come, itself included, goes to
     * window[out_len % 256], so the byte `distance` places before it lies
     * at window[(out_len + distance) % 256]. The token doubles as the phase: from its reading until its
     * literals are copied it carries bit 7 set; then its bits 7..5 are
     * cleared, leaving r and the match field. One copy loop with one call
     * of `put` serves both phases, first in the loop since most turns copy
     * a byte, and both extension bytes are read in one place. A null `in`
     * with `in_len` 0 gets no offset added, not even 0 (undefined in C). */
    const uint8_t* const end = in_len != 0 ? in + in_len : in;
    uint8_t distance = 0; /* the last distance % 256 */
    uint8_t token = 0;
    uint8_t count = 0;
    {
        uint8_t* w = window + 256;
        do *--w = 0;
        while (w != window);
    }
    for (;;) {
        uint8_t escape;
        if (count != 0) {
            const uint8_t at = (uint8_t)out_len;
            uint8_t byte;
            if (token & 0x80) {
                if (in == end) goto truncated;
                byte = S1DPACK_READ_BYTE(in);
                ++in;
            } else {
                byte = window[(uint8_t)(at + distance)];
            }
            window[at] = byte;
            put(window, byte);
            --out_len;
            --count;
            continue;
        }
        if (token & 0x80) {
            token &= 0x1F;
            count = token & 0x0F;
            escape = 15;
        } else {
            if (out_len == 0) {
                if (in != end) goto overrun;
                return S1DPACK_OK;
            }
            if (in == end) goto truncated;
            token = S1DPACK_READ_BYTE(in);
            ++in;
            count = (uint8_t)(token >> 5);
            token |= 0x80;
            escape = 7;
        }
        if (count == escape) {
            if (in == end) goto truncated;
            count = S1DPACK_READ_BYTE(in);
            ++in;
        }
        if (!(token & 0x90)) { /* a match at a new distance */
            count = (uint8_t)(count + 2);
            if (in == end) goto truncated;
            distance = S1DPACK_READ_BYTE(in);
            ++in;
        }
        /* `out_len` falls by one a byte, in the copy loop. */
        if (out_len < count) goto overrun;
    }
truncated:
    return S1DPACK_ERR_TRUNCATED;
overrun:
    return S1DPACK_ERR_OVERRUN;
}

/* Decodes the `in_len` bytes at `in` (an "lzb" stream) into exactly
 * `out_len` bytes handed to `put`, which gets `window` as its context.
 * `window`: 256 bytes of the caller's, for the last decoded bytes. */
S1DPACK_API int8_t s1dpack_unpack_lzb(const uint8_t* in, size_t in_len, size_t out_len, uint8_t* window,
                                      s1dpack_put_fn put)
{
    /* The window works as in s1dpack_unpack_lz: the byte decoded while
     * `out_len` bytes are still to come goes to window[out_len % 256].
     * `bits` holds the unread bits of the last bit byte from bit 7 down,
     * above a 1 that marks their end: when shifting leaves 0, the next bit
     * byte is due. `in_len` counts down, so that no pointer is formed
     * beyond the stream (nor from a null one). */
    uint8_t bits = 0;
    uint8_t bit;
    uint8_t distance = 1; /* the last distance % 256 */
    uint8_t literals = 0; /* 1: the last element was literals */
    uint8_t kind;         /* 0: literals, 1: a match at the last distance, 2: at a new one */
    size_t count;
    {
        uint8_t* w = window + 256;
        do *--w = 0;
        while (w != window);
    }
    for (;;) {
        uint8_t step = 0; /* the bit read next: 0 the selector, 1 a gamma code's 1 or 0, 2 its bit */
        if (out_len == 0) return in_len == 0 ? S1DPACK_OK : S1DPACK_ERR_OVERRUN;
        kind = literals;
        count = 1;
        for (;;) {
            bit = (uint8_t)(bits & 0x80);
            bits = (uint8_t)(bits << 1);
            if (bits == 0) {
                if (in_len == 0) goto truncated;
                --in_len;
                bits = S1DPACK_READ_BYTE(in);
                ++in;
                bit = (uint8_t)(bits & 0x80);
                bits = (uint8_t)(bits << 1 | 1);
            }
            if (step == 0) {
                if (bit) {
                    if (in_len == 0) goto truncated;
                    --in_len;
                    distance = S1DPACK_READ_BYTE(in);
                    ++in;
                    kind = 2;
                }
                step = 1;
            } else if (step == 1) {
                if (!bit) break;
                /* Past out_len / 2, one more bit takes it past `out_len`;
                 * so it never wraps around, whatever size_t holds. */
                if (count > out_len >> 1) goto overrun;
                step = 2;
            } else {
                count = count * 2 + (bit ? 1 : 0);
                step = 1;
            }
        }
        /* 1 <= count <= out_len after this, with a match's + 1. */
        if (count > out_len - (kind == 2 ? 1u : 0u)) goto overrun;
        if (kind == 2) ++count;
        literals = kind == 0;
        if (literals && in_len < count) goto truncated;
        if (literals) in_len -= count;
        do {
            const uint8_t at = (uint8_t)out_len;
            uint8_t byte;
            if (literals) {
                byte = S1DPACK_READ_BYTE(in);
                ++in;
            } else {
                byte = window[(uint8_t)(at + distance)];
            }
            window[at] = byte;
            put(window, byte);
            --out_len;
        } while (--count != 0);
    }
truncated:
    return S1DPACK_ERR_TRUNCATED;
overrun:
    return S1DPACK_ERR_OVERRUN;
}

/* Decodes the `in_len` bytes at `in` (an "rle" stream) into exactly
 * `out_len` bytes handed to `put`. */
S1DPACK_API int8_t s1dpack_unpack_rle(const uint8_t* in, size_t in_len, size_t out_len, s1dpack_put_fn put,
                                      void* context)
{
    /* `in_len` counts the bytes left, so that no pointer is formed beyond
     * the stream (nor from a null one). */
    size_t done = 0;
    while (done < out_len) {
        uint8_t header;
        size_t count;
        size_t taken;
        if (in_len == 0) return S1DPACK_ERR_TRUNCATED;
        --in_len;
        header = S1DPACK_READ_BYTE(in);
        ++in;
        count = (size_t)(header & 0x7F) + ((header & 0x80) ? 2u : 1u);
        if (count > out_len - done) return S1DPACK_ERR_OVERRUN;
        taken = (header & 0x80) ? 1u : count;
        if (in_len < taken) return S1DPACK_ERR_TRUNCATED;
        in_len -= taken;
        done += count;
        for (; count != 0; --count) {
            put(context, S1DPACK_READ_BYTE(in));
            if (!(header & 0x80)) ++in;
        }
        if (header & 0x80) ++in;
    }
    return in_len == 0 ? S1DPACK_OK : S1DPACK_ERR_OVERRUN;
}

/* The CRC-16 that the generated headers give the decoded bytes of each
 * stream (NAME_CRC16, a screen's NAME_LAYERn_CRC16): CRC-16/CCITT-FALSE,
 * polynomial 0x1021 (x^16 + x^12 + x^5 + 1), initial value 0xFFFF, each
 * byte taken highest bit first, no final XOR; "123456789" gives 0x29B1.
 * Start from S1DPACK_CRC16_INIT and update with each byte that the put
 * function hands on: a firmware that compares the result with NAME_CRC16
 * after the decoder returns S1DPACK_OK knows the bytes are the right ones,
 * which the decoders' own checks (above) do not promise. */
#define S1DPACK_CRC16_INIT 0xFFFFu

S1DPACK_API uint16_t s1dpack_crc16_update(uint16_t crc, uint8_t byte)
{
    uint8_t bit;
    crc = (uint16_t)(crc ^ (uint16_t)byte << 8);
    for (bit = 0; bit < 8; ++bit) {
        const uint16_t carry = (uint16_t)(crc & 0x8000u);
        crc = (uint16_t)(crc << 1);
        if (carry) crc = (uint16_t)(crc ^ 0x1021u);
    }
    return crc;
}

#ifdef __cplusplus
}
#endif

#endif /* S1DPACK_UNPACK_H */
