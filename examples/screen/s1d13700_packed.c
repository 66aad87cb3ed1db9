/* The driver's one door to the decoders: a firmware that never calls
 * s1d13700_write_packed leaves this file, and with it every decoder, out. */
#ifdef __AVR__
#include <avr/pgmspace.h> /* pgm_read_byte, where S1D13700_READ_BYTE names it */
#endif

#include "s1d13700.h"

/* The decoders read the stream where the driver reads everything else. */
#ifndef S1DPACK_READ_BYTE
#define S1DPACK_READ_BYTE(p) S1D13700_READ_BYTE(p)
#endif
#include "s1dpack/unpack.h"

/* Kept out of line, so that the window of lz or lzb is on the stack while
 * that scheme decodes and never in the frame of the dispatch that rle and
 * plain layers pass through (nor both windows at once). */
#if defined(__GNUC__)
#define S1D13700_OUT_OF_LINE __attribute__((__noinline__))
#else
#define S1D13700_OUT_OF_LINE
#endif

/* The cursor at `address`, moving right one byte at a time, and MWRITE
 * under way (a write of no bytes): the decoded bytes may follow. */
static void start_write(uint16_t address)
{
    s1d13700_write(address, NULL, 0);
}

static void to_bus(void* context, uint8_t byte)
{
    (void)context;
    s1d13700_bus_data(byte);
}

/* A plain stream is its bytes, exactly `count` of them, as a decoder would
 * check; nothing is written otherwise. */
static int write_plain(uint16_t address, const uint8_t* bytes, size_t bytes_given, size_t count)
{
    if (bytes_given < count) return S1DPACK_ERR_TRUNCATED;
    if (bytes_given > count) return S1DPACK_ERR_OVERRUN;
    s1d13700_write(address, bytes, count);
    return S1DPACK_OK;
}

/* The writers with a window: 256 bytes of stack each, for its call alone. */
static S1D13700_OUT_OF_LINE int write_lz(uint16_t address, const uint8_t* stream, size_t stream_bytes,
                                         size_t count)
{
    uint8_t window[256];
    start_write(address);
    return s1dpack_unpack_lz(stream, stream_bytes, count, window, to_bus);
}

static S1D13700_OUT_OF_LINE int write_lzb(uint16_t address, const uint8_t* stream, size_t stream_bytes,
                                          size_t count)
{
    uint8_t window[256];
    start_write(address);
    return s1dpack_unpack_lzb(stream, stream_bytes, count, window, to_bus);
}

static int write_rle(uint16_t address, const uint8_t* stream, size_t stream_bytes, size_t count)
{
    start_write(address);
    return s1dpack_unpack_rle(stream, stream_bytes, count, to_bus, NULL);
}

int s1d13700_write_packed(uint16_t address, const uint8_t* stream, size_t stream_bytes, size_t count,
                          unsigned scheme)
{
    switch (scheme) {
        case S1DPACK_COMPRESSION_NONE:
            return write_plain(address, stream, stream_bytes, count);
        case S1DPACK_COMPRESSION_LZ:
            return write_lz(address, stream, stream_bytes, count);
        case S1DPACK_COMPRESSION_RLE:
            return write_rle(address, stream, stream_bytes, count);
        case S1DPACK_COMPRESSION_LZB:
            return write_lzb(address, stream, stream_bytes, count);
        default:
            return S1D13700_ERR_SCHEME;
    }
}
