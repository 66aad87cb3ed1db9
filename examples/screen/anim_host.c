/* An animation through the controller's driver on the host: the pair
 * `s1dpack anim -n anim` wrote (anim.c and anim.h) played once round, on
 * the bus of host.c, which prints every write, the reset and the waits as
 * `s1dpack decode --commands` reads them. It starts the animation (frame
 * 0 on the panel), waits frame 0's delay, then shows frames 1 to the last
 * and 0 again, each shown for its delay but the last:
 *
 *     anim_host > bus.log
 *     s1dpack decode --commands bus.log --frames frames/ -o end.png
 *
 * writes frames/frame-0001.png onward, frame 1, 2, ... and frame 0 last:
 * each frame's SCROLL ends at the wait after it, the last one at the log's
 * end. */

#include "anim.h"
#include "s1d13700.h"

#include <stdio.h>

void s1d13700_bus_command(uint8_t byte)
{
    printf("C %02X\n", (unsigned)byte);
}

void s1d13700_bus_data(uint8_t byte)
{
    printf("D %02X\n", (unsigned)byte);
}

void s1d13700_bus_reset(uint8_t low)
{
    printf("R %u\n", low ? 0u : 1u);
}

void s1d13700_delay_ms(uint16_t ms)
{
    printf("W %u\n", (unsigned)ms);
}

/* A delay of up to 655350 ms, in waits of at most 65535 ms each. */
static void wait_frame(const s1d13700_anim* anim, uint16_t k)
{
    uint32_t left = s1d13700_anim_delay_ms(anim, k);
    for (; left > 65535u; left -= 65535u) s1d13700_delay_ms(65535u);
    s1d13700_delay_ms((uint16_t)left);
}

int main(void)
{
    s1d13700_anim anim = ANIM_ANIM_INIT;
    uint16_t k;
    int status = s1d13700_anim_start(&anim);
    if (status == S1D13700_OK) wait_frame(&anim, 0u);
    for (k = 1u; status == S1D13700_OK && k <= anim.frame_count; ++k) {
        const uint16_t frame = k == anim.frame_count ? 0u : k;
        status = s1d13700_show_frame(&anim, frame);
        if (status == S1D13700_OK && frame != 0u) wait_frame(&anim, frame);
    }
    if (status != S1D13700_OK) fprintf(stderr, "anim_host: the animation stopped (%d)\n", status);
    return status == S1D13700_OK ? 0 : 1;
}
