#ifdef __AVR__
#include <avr/pgmspace.h> /* pgm_read_byte, where S1D13700_READ_BYTE names it */
#endif

#include "s1d13700.h"

void s1d13700_send_list(const uint8_t* list)
{
    const uint8_t* next = list;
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
    /* The cursor moving right one byte at a time whatever the firmware set
     * before, and MWRITE under way: the data bytes follow. */
    s1d13700_bus_command(S1D13700_CSRDIR_RIGHT);
    s1d13700_bus_command(S1D13700_CSRW);
    s1d13700_bus_data((uint8_t)(address & 0xFFu));
    s1d13700_bus_data((uint8_t)(address >> 8));
    s1d13700_bus_command(S1D13700_MWRITE);
    for (i = 0; i < count; ++i) s1d13700_bus_data(S1D13700_READ_BYTE(bytes + i));
}

/* A plain layer is written as it is; a compressed one only through the
 * decoder the firmware linked, so that a plain firmware refers to none. */
static int write_layer(const s1d13700_screen* screen, const s1d13700_layer* layer)
{
    if (layer->scheme == 0u && layer->data_bytes == layer->bytes) {
        s1d13700_write(layer->address, layer->data, layer->bytes);
        return S1D13700_OK;
    }
    if (screen->unpack == NULL) return S1D13700_ERR_SCHEME;
    return screen->unpack(layer->address, layer->data, layer->data_bytes, layer->bytes, layer->scheme);
}

int s1d13700_start(const s1d13700_screen* screen)
{
    uint8_t i;
    /* RESET# low, then the oscillator's wait; no command meanwhile (HFS
     * Tbl 7-2 p.25). */
    s1d13700_bus_reset(1u);
    s1d13700_delay_ms(S1D13700_RESET_LOW_MS);
    s1d13700_bus_reset(0u);
    s1d13700_delay_ms(S1D13700_START_WAIT_MS);
    /* The list leaves the display off: both of Epson's full examples fill
     * the memory between DISP OFF and DISP ON (HFS Tbl 15-2 p.104-107;
     * TM03 p.71-74), so no uninitialised memory shows. */
    s1d13700_send_list(screen->init);
    for (i = 0; i < screen->layer_count; ++i) {
        int status = write_layer(screen, &screen->layers[i]);
        if (status != S1D13700_OK) return status;
    }
    if (screen->cgram != NULL) s1d13700_write(screen->cgram_address, screen->cgram, screen->cgram_bytes);
    s1d13700_send_list(screen->display_on);
    return S1D13700_OK;
}

static void send_address(uint16_t address)
{
    s1d13700_bus_data((uint8_t)(address & 0xFFu));
    s1d13700_bus_data((uint8_t)(address >> 8));
}

int s1d13700_scroll_to(s1d13700_view* view, uint16_t x, uint16_t y)
{
    uint32_t across, offset;
    uint16_t sad[3] = {0u, 0u, 0u};
    uint8_t i;
    if (x > view->width - view->panel_width || y > view->height - view->panel_height)
        return S1D13700_ERR_VIEW;
    if (view->bits_per_pixel == 1u) {
        across = x / 8u;
    } else {
        if (x % 8u != 0u) return S1D13700_ERR_VIEW;
        across = (uint32_t)x * view->bits_per_pixel / 8u;
    }
    offset = (uint32_t)y * view->ap + across;
    for (i = 0; i < view->layer_count && i < 3u; ++i) sad[i] = (uint16_t)(view->layer_start[i] + offset);
    s1d13700_bus_command(S1D13700_SCROLL);
    send_address(sad[0]);
    s1d13700_bus_data(view->sl1);
    send_address(sad[1]);
    s1d13700_bus_data(view->sl2);
    send_address(sad[2]);
    send_address(0u); /* SAD4: two-panel drive only */
    if (view->bits_per_pixel == 1u) {
        s1d13700_bus_command(S1D13700_HDOT_SCR);
        s1d13700_bus_data((uint8_t)(x % 8u));
    }
    view->x = x;
    view->y = y;
    return S1D13700_OK;
}
