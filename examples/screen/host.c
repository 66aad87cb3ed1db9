/* The driver on the host: the bus prints every write and every step of the
 * reset, one a line, as `s1dpack decode --commands` reads them:
 *
 *     C XX   a command byte (A0 = 1)
 *     D XX   a parameter or data byte (A0 = 0)
 *     R 0    RESET# driven low
 *     R 1    RESET# released
 *     W N    the firmware waited N milliseconds
 *
 * and notes on stderr where the reset falls short of the controller's
 * (RESET# low at least 1 ms, then at least 3 ms before the first command,
 * HFS Tbl 7-2 p.25). The screen is the pair `s1dpack screen -n screen`
 * wrote, screen.c and screen.h: one to three layers, text or graphics,
 * compressed or not, and the CGRAM of a text layer.
 *
 * A virtual screen (s1dpack screen --virtual WxH) is scrolled after the
 * start to each position given on the command line, X,Y:
 *
 *     host 1,0 2,0 3,0 > bus.log
 *     s1dpack decode --commands bus.log --panel 320x240 --frames frames/ -o end.png
 *
 * each position held for HOLD_MS (a "W" line), as a firmware shows it
 * for a while: decode --frames writes one picture for each. */

#include "s1d13700.h"
#include "screen.h"
#include "screen_pair.h"

#include <stdio.h>
#include <stdlib.h>

/* The one panel this program drives, as the wires would show it: where the
 * reset stands and how long the firmware has waited since it last moved. */
enum reset_phase { NEVER_RESET, RESET_LOW, RESET_RELEASED, RUNNING };
static struct {
    enum reset_phase phase;
    unsigned long waited_ms;
} panel = {NEVER_RESET, 0};

/* The controller's minima (HFS Tbl 7-2 p.25), whatever the driver was
 * built to wait. */
#define RESET_LOW_NEEDED_MS 1u
#define START_WAIT_NEEDED_MS 3u

static void note(const char* what, unsigned long waited_ms, unsigned needed_ms)
{
    fprintf(stderr, "host: note: %s after %lu ms, the controller needs %u ms (HFS Tbl 7-2 p.25)\n", what,
            waited_ms, needed_ms);
}

/* A command or data byte ends the oscillator's wait. */
static void bus_write(char kind, uint8_t byte)
{
    if (panel.phase == RESET_LOW) {
        fprintf(stderr, "host: note: a bus write while RESET# is low\n");
    } else if (panel.phase == RESET_RELEASED) {
        if (panel.waited_ms < START_WAIT_NEEDED_MS)
            note("the first command", panel.waited_ms, START_WAIT_NEEDED_MS);
        panel.phase = RUNNING;
    }
    printf("%c %02X\n", kind, (unsigned)byte);
}

void s1d13700_bus_command(uint8_t byte)
{
    bus_write('C', byte);
}

void s1d13700_bus_data(uint8_t byte)
{
    bus_write('D', byte);
}

void s1d13700_bus_reset(uint8_t low)
{
    if (low) {
        panel.phase = RESET_LOW;
    } else {
        if (panel.phase == RESET_LOW && panel.waited_ms < RESET_LOW_NEEDED_MS)
            note("RESET# released", panel.waited_ms, RESET_LOW_NEEDED_MS);
        panel.phase = RESET_RELEASED;
    }
    panel.waited_ms = 0;
    printf("R %u\n", low ? 0u : 1u);
}

void s1d13700_delay_ms(uint16_t ms)
{
    panel.waited_ms += ms;
    printf("W %u\n", (unsigned)ms);
}

#ifdef SCREEN_VIEW_INIT
/* How long each position of the window is shown. */
#define HOLD_MS 100u

/* "X,Y" into two numbers of 0..65535; 0 when it is not that. */
static int position_of(const char* text, uint16_t* x, uint16_t* y)
{
    char* end;
    unsigned long first, second;
    if (*text < '0' || *text > '9') return 0;
    first = strtoul(text, &end, 10);
    if (*end != ',' || end[1] < '0' || end[1] > '9') return 0;
    second = strtoul(end + 1, &end, 10);
    if (*end != '\0' || first > 65535ul || second > 65535ul) return 0;
    *x = (uint16_t)first;
    *y = (uint16_t)second;
    return 1;
}

/* The window moved to each position of `positions` in turn. */
static int scroll_through(int count, char** positions)
{
    static s1d13700_view view = SCREEN_VIEW_INIT;
    int i;
    for (i = 0; i < count; ++i) {
        uint16_t x, y;
        if (!position_of(positions[i], &x, &y)) {
            fprintf(stderr, "host: not a position X,Y: %s\n", positions[i]);
            return 1;
        }
        if (s1d13700_scroll_to(&view, x, y) != S1D13700_OK) {
            fprintf(stderr, "host: the window cannot be at %s\n", positions[i]);
            return 1;
        }
        s1d13700_delay_ms(HOLD_MS);
    }
    return 0;
}
#else
/* A screen of the panel's size has no window to move. */
static int scroll_through(int count, char** positions)
{
    (void)positions;
    if (count == 0) return 0;
    fprintf(stderr, "host: the screen is no virtual screen (s1dpack screen --virtual): it does not scroll\n");
    return 1;
}
#endif

int main(int argc, char** argv)
{
    int status = s1d13700_start(&screen_of_pair);
    if (status != S1D13700_OK) {
        fprintf(stderr, "host: a layer did not decode (%d)\n", status);
        return 1;
    }
    return scroll_through(argc - 1, argv + 1);
}
