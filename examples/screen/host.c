/* The driver on the host: the bus prints every write, "C XX" for a command
 * byte and "D XX" for a parameter or data byte, one a line, as
 * `s1dpack decode --commands` reads them. The screen is the pair
 * `s1dpack screen -n screen` wrote, screen.c and screen.h: its start-up
 * list and each layer from its start address, compressed or not, with one
 * to three layers. */

#include "s1d13700.h"
#include "s1dpack/unpack.h"
#include "screen.h"

#include <stdio.h>

void s1d13700_bus_command(uint8_t byte)
{
    printf("C %02X\n", (unsigned)byte);
}

void s1d13700_bus_data(uint8_t byte)
{
    printf("D %02X\n", (unsigned)byte);
}

/* Layer n (1, 2, 3) into the display memory at SCREEN_SADn: S1DPACK_OK, or
 * why its stream did not decode. */
#ifdef SCREEN_COMPRESSION
#define WRITE_LAYER(n)                                                                        \
    s1d13700_write_packed(SCREEN_SAD##n, screen_layer##n, SCREEN_LAYER##n##_COMPRESSED_BYTES, \
                          SCREEN_LAYER_BYTES, SCREEN_COMPRESSION)
#elif defined(SCREEN_LAYER1_COMPRESSION) /* --compress auto: a scheme for each layer */
#define WRITE_LAYER(n)                                                                        \
    s1d13700_write_packed(SCREEN_SAD##n, screen_layer##n, SCREEN_LAYER##n##_COMPRESSED_BYTES, \
                          SCREEN_LAYER_BYTES, SCREEN_LAYER##n##_COMPRESSION)
#else
#define WRITE_LAYER(n) (s1d13700_write(SCREEN_SAD##n, screen_layer##n, SCREEN_LAYER_BYTES), S1DPACK_OK)
#endif

int main(void)
{
    int status;
    s1d13700_init(screen_init);
    status = WRITE_LAYER(1);
#if SCREEN_LAYERS >= 2
    if (status == S1DPACK_OK) status = WRITE_LAYER(2);
#endif
#if SCREEN_LAYERS >= 3
    if (status == S1DPACK_OK) status = WRITE_LAYER(3);
#endif
    if (status != S1DPACK_OK) fprintf(stderr, "host: a layer did not decode (%d)\n", status);
    return status == S1DPACK_OK ? 0 : 1;
}
