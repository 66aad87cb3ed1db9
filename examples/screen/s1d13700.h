/* A small driver for the Epson S1D13700 LCD controller: sends a start-up
 * list and writes bytes into the display memory. It allocates nothing and
 * keeps no state; the firmware provides the bus as two functions.
 *
 * The start-up list (s1dpack screen makes it): for each command its byte,
 * the number of its parameter bytes, the parameters; a 0 byte ends it.
 *
 * Plain C99, for any target. Where the firmware keeps the lists and the
 * layers in AVR program memory (PROGMEM), define S1D13700_READ_BYTE(p) as
 * pgm_read_byte(p) before including this header, in every file. */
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

#ifdef __cplusplus
}
#endif

#endif
