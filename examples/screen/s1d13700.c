#include "s1d13700.h"

/* The decoders read the stream where the driver reads everything else. */
#ifndef S1DPACK_READ_BYTE
#define S1DPACK_READ_BYTE(p) S1D13700_READ_BYTE(p)
#endif
#include "s1dpack/unpack.h"

void s1d13700_init(const uint8_t* init_list)
{
    const uint8_t* next = init_list;
    uint8_t command;
    while ((command = S1D13700_READ_BYTE(next)) != 0u) {
        uint8_t count = S1D13700_READ_BYTE(next + 1);
        next += 2;
        s1d13700_bus_command(command);
        for (; count > 0u; --count) s1d13700_bus_data(S1D13700_READ_BYTE(next++));
    }
}

/* The cursor at `address`, moving right one byte at a time whatever the
 * firmware set before, and MWRITE under way: the data bytes may follow. */
static void start_write(uint16_t address)
{
    s1d13700_bus_command(S1D13700_CSRDIR_RIGHT);
    s1d13700_bus_command(S1D13700_CSRW);
    s1d13700_bus_data((uint8_t)(address & 0xFFu));
    s1d13700_bus_data((uint8_t)(address >> 8));
    s1d13700_bus_command(S1D13700_MWRITE);
}

void s1d13700_write(uint16_t address, const uint8_t* bytes, size_t count)
{
    size_t i;
    start_write(address);
    for (i = 0; i < count; ++i) s1d13700_bus_data(S1D13700_READ_BYTE(bytes + i));
}

static void to_bus(void* context, uint8_t byte)
{
    (void)context;
    s1d13700_bus_data(byte);
}

/* The writers of lz and lzb: each window of 256 bytes lives on the stack
 * for its own call only. */
static int write_lz(uint16_t address, const uint8_t* stream, size_t stream_bytes, size_t count)
{
    uint8_t window[256];
    start_write(address);
    return s1dpack_unpack_lz(stream, stream_bytes, count, window, to_bus);
}

static int write_lzb(uint16_t address, const uint8_t* stream, size_t stream_bytes, size_t count)
{
    uint8_t window[256];
    start_write(address);
    return s1dpack_unpack_lzb(stream, stream_bytes, count, window, to_bus);
}

int s1d13700_write_packed(uint16_t address, const uint8_t* stream, size_t stream_bytes, size_t count,
                          unsigned scheme)
{
    if (scheme == S1DPACK_COMPRESSION_LZB) return write_lzb(address, stream, stream_bytes, count);
    if (scheme == S1DPACK_COMPRESSION_NONE) {
        /* auto's layer that no scheme made smaller: the bytes as they are. */
        if (stream_bytes != count) return S1DPACK_ERR_OVERRUN;
        s1d13700_write(address, stream, count);
        return S1DPACK_OK;
    }
    if (scheme == S1DPACK_COMPRESSION_LZ) return write_lz(address, stream, stream_bytes, count);
    if (scheme == S1DPACK_COMPRESSION_RLE) {
        start_write(address);
        return s1dpack_unpack_rle(stream, stream_bytes, count, to_bus, NULL);
    }
    return S1D13700_ERR_SCHEME;
}
