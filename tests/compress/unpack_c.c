/* The decoders of include/s1dpack/unpack.h compiled as C99, as firmware
 * compiles them, for the tests (tests/compress/unpack_c.h). */

#include "tests/compress/unpack_c.h"

#include "include/s1dpack/unpack.h"

int8_t c_unpack_lz(const uint8_t* in, size_t in_len, size_t out_len, uint8_t* window, s1dpack_put_fn put)
{
    return s1dpack_unpack_lz(in, in_len, out_len, window, put);
}

int8_t c_unpack_rle(const uint8_t* in, size_t in_len, size_t out_len, s1dpack_put_fn put, void* context)
{
    return s1dpack_unpack_rle(in, in_len, out_len, put, context);
}

int8_t c_unpack_lzb(const uint8_t* in, size_t in_len, size_t out_len, uint8_t* window, s1dpack_put_fn put)
{
    return s1dpack_unpack_lzb(in, in_len, out_len, window, put);
}

uint16_t c_crc16_update(uint16_t crc, uint8_t byte)
{
    return s1dpack_crc16_update(crc, byte);
}
