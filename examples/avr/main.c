/* A firmware for an ATmega328P at 16 MHz that shows one screen of
 * `s1dpack screen -n screen` (screen.c and screen.h, in program memory) on
 * an S1D13700 wired to its ports for the generic 80-series bus in indirect
 * mode, as avr_bus.h shows. It starts the controller through the driver (../screen/s1d13700.c), then
 * sleeps with interrupts off, which ends a run in simavr. Built with
 * '-DS1DPACK_STORAGE=__attribute__((__progmem__))' and
 * '-DS1D13700_READ_BYTE(p)=pgm_read_byte(p)' for every file (Makefile). */

#ifndef F_CPU
#define F_CPU 16000000UL
#endif

#include <avr/io.h>
#include <avr/pgmspace.h>
#include <avr/sleep.h>

#include "avr_bus.h"
#include "s1d13700.h"
#include "screen.h"
#include "screen_pair.h"

int main(void)
{
    avr_bus_init(0u);
    /* A damaged layer leaves the display off; nothing else to do here. */
    (void)s1d13700_start(&screen_of_pair);
    /* Done: asleep for good (in simavr the end of the run). */
    __asm__ __volatile__("cli");
    SMCR = _BV(SM1) | _BV(SE); /* power-down, sleep enabled */
    sleep_cpu();
    for (;;) {
    }
}
