#include "s1d13700.h"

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

void s1d13700_write(uint16_t address, const uint8_t* bytes, size_t count)
{
    size_t i;
    /* The cursor moves right, one byte at a time, whatever the firmware set
     * before. */
    s1d13700_bus_command(S1D13700_CSRDIR_RIGHT);
    s1d13700_bus_command(S1D13700_CSRW);
    s1d13700_bus_data((uint8_t)(address & 0xFFu));
    s1d13700_bus_data((uint8_t)(address >> 8));
    s1d13700_bus_command(S1D13700_MWRITE);
    for (i = 0; i < count; ++i) s1d13700_bus_data(S1D13700_READ_BYTE(bytes + i));
}
