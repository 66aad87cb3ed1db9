/* The driver on the host: the bus prints every write, "C XX" for a command
 * byte and "D XX" for a parameter or data byte, one a line, as the software
 * controller of s1dconv reads them. The screen comes from screen.h: its
 * start-up list and its layers, each with its start address. */

#include "s1d13700.h"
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

int main(void)
{
    unsigned i;
    s1d13700_init(screen_init);
    for (i = 0; i < SCREEN_LAYERS; ++i)
        s1d13700_write(screen_layer_start[i], screen_layer[i], screen_layer_bytes[i]);
    return 0;
}
