/* A small driver for the Epson S1D13700 LCD controller: sends a start-up
 * list and writes bytes into the display memory, as they are or decoded on
 * the way from a compressed stream. It allocates nothing and keeps no
 * state; the firmware provides the bus as two functions.
 *
 * The start-up list (s1dpack screen makes it): for each command its byte,
 * the number of its parameter bytes, the parameters; a 0 byte ends it.
 *
 * Plain C99, for any target; the compressed layers need s1dpack/unpack.h
 * on the include path. Where the firmware keeps the lists and the layers in
 * AVR program memory (PROGMEM), define S1D13700_READ_BYTE(p) as
 * pgm_read_byte(p) before including this header, in every file; the
 * decoders then read through it as well. */
#ifndef S1D13700_H
#define S1D13700_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef S1D13700_READ_BYTE
#define S1D13700_READ_BYTE(p) (*(p))
#endif

/* Command bytes the driver sends itself. */
#define S1D13700_CSRDIR_RIGHT 0x4Cu /* cursor +1 after each byte */
#define S1D13700_CSRW 0x46u         /* 2 parameters: cursor address low, high */
#define S1D13700_MWRITE 0x42u       /* the data bytes follow */

/* The bus, provided by the firmware: a command byte (A0 = 1) and a
 * parameter or data byte (A0 = 0), each written once the controller is
 * ready for it. */
void s1d13700_bus_command(uint8_t byte);
void s1d13700_bus_data(uint8_t byte);

/* Sends every command of `init_list` with its parameters. */
void s1d13700_init(const uint8_t* init_list);

/* Writes `count` bytes into the display memory from `address` on. */
void s1d13700_write(uint16_t address, const uint8_t* bytes, size_t count);

/* Writes a compressed layer into the display memory from `address` on: the
 * `stream_bytes` bytes at `stream` (NAME_layerN, NAME_LAYERN_COMPRESSED_BYTES)
 * decoded by `scheme` (NAME_COMPRESSION, or with auto NAME_LAYERn_COMPRESSION:
 * S1DPACK_COMPRESSION_LZ, _LZB, _RLE, or _NONE for the bytes as they are)
 * into `count` bytes (NAME_LAYER_BYTES), each handed straight to MWRITE.
 * Returns S1DPACK_OK (0), or the decoder's negative error code for a
 * damaged stream (the memory then holds part of the layer); an unknown
 * scheme writes nothing and gives S1D13700_ERR_SCHEME. The lz and lzb
 * decoders' window takes 256 bytes of stack. */
#define S1D13700_ERR_SCHEME (-16)
int s1d13700_write_packed(uint16_t address, const uint8_t* stream, size_t stream_bytes, size_t count,
                          unsigned scheme);

#ifdef __cplusplus
}
#endif

#endif
