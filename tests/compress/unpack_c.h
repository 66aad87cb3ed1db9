/*
 * Lets C++ tests call the C-compiled decoders, which hand over output bytewise through a callback.
 */
#pragma once

// The decoders as the C compiler builds them (tests/compress/unpack_c.c).

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// For lz and lzb, `context` is the window pointer; for rle, the caller's own.
typedef void (*c_put_fn)(void* context, uint8_t byte);

// `window` needs 256 bytes; -1 means a truncated stream, -2 an overrun.
int8_t c_unpack_lz(const uint8_t* in, size_t in_len, size_t out_len, uint8_t* window, c_put_fn put);
int8_t c_unpack_lzb(const uint8_t* in, size_t in_len, size_t out_len, uint8_t* window, c_put_fn put);
int8_t c_unpack_rle(const uint8_t* in, size_t in_len, size_t out_len, c_put_fn put, void* context);

uint16_t c_crc16_update(uint16_t crc, uint8_t byte);

#ifdef __cplusplus
}
#endif
