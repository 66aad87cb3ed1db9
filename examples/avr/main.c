/* A firmware for an ATmega328P at 16 MHz that shows one screen of
 * `s1dpack screen -n screen` (screen.c and screen.h, in program memory) on
 * an S1D13700 wired to its ports for the generic 80-series bus in indirect
 * mode (CNF4 = 1, CNF[3:2] = 00, HFS p.20-21):
 *
 *     PD7..PD0  D7..D0   data
 *     PB0       A0       1: command, 0: parameter or data
 *     PB1       WR#      the controller latches a write on its rising edge
 *     PB2       CS#
 *     PB3       RD#      held high: the firmware never reads
 *     PB4       RES#     RESET#
 *
 * It starts the controller through the driver (../screen/s1d13700.c), then
 * sleeps with interrupts off, which ends a run in simavr. Built with
 * '-DS1DPACK_STORAGE=__attribute__((__progmem__))' and
 * '-DS1D13700_READ_BYTE(p)=pgm_read_byte(p)' for every file (Makefile). */

#ifndef F_CPU
#define F_CPU 16000000UL
#endif

#include <avr/io.h>
#include <avr/pgmspace.h>
#include <avr/sleep.h>
#include <util/delay.h>

#include "s1d13700.h"
#include "screen.h"
#include "screen_pair.h"

#define PIN_A0 PB0
#define PIN_WR PB1
#define PIN_CS PB2
#define PIN_RD PB3
#define PIN_RES PB4

/* The write cycle (HFS Tbl 7-4 p.29, Ts the controller's clock period):
 * WR# low at least 5 Ts, write to write at least 7 Ts + 2 ns, data set up
 * 2 Ts + 5 ns before WR# rises. Held low for BUS_STROBE_CYCLES cycles of
 * the AVR, 5 Ts rounded up for a controller clock of BUS_LCD_CLOCK_HZ (8 at
 * 10 MHz: 500 ns); the code around the strobe gives the rest of the cycle
 * many times over. */
#ifndef BUS_LCD_CLOCK_HZ
#define BUS_LCD_CLOCK_HZ 10000000UL
#endif
#ifndef BUS_STROBE_CYCLES
#define BUS_STROBE_CYCLES ((5UL * F_CPU + BUS_LCD_CLOCK_HZ - 1UL) / BUS_LCD_CLOCK_HZ)
#endif

/* One byte over the bus: A0 and the data settle while WR# is high, CS# and
 * WR# fall, the strobe is held, WR# rises (the controller latches), then
 * CS# rises, each edge its own instruction. */
static void bus_write(uint8_t a0, uint8_t byte)
{
    if (a0) {
        PORTB |= _BV(PIN_A0);
    } else {
        PORTB &= (uint8_t)~_BV(PIN_A0);
    }
    PORTD = byte;
    PORTB &= (uint8_t)~_BV(PIN_CS);
    PORTB &= (uint8_t)~_BV(PIN_WR);
    __builtin_avr_delay_cycles(BUS_STROBE_CYCLES);
    PORTB |= _BV(PIN_WR);
    PORTB |= _BV(PIN_CS);
}

void s1d13700_bus_command(uint8_t byte)
{
    bus_write(1u, byte);
}

void s1d13700_bus_data(uint8_t byte)
{
    bus_write(0u, byte);
}

void s1d13700_bus_reset(uint8_t low)
{
    if (low) {
        PORTB &= (uint8_t)~_BV(PIN_RES);
    } else {
        PORTB |= _BV(PIN_RES);
    }
}

void s1d13700_delay_ms(uint16_t ms)
{
    for (; ms > 0u; --ms) _delay_ms(1);
}

int main(void)
{
    /* The control lines idle high (RES# released) before they drive. */
    PORTB = _BV(PIN_WR) | _BV(PIN_CS) | _BV(PIN_RD) | _BV(PIN_RES);
    DDRB = _BV(PIN_A0) | _BV(PIN_WR) | _BV(PIN_CS) | _BV(PIN_RD) | _BV(PIN_RES);
    DDRD = 0xFFu;
    /* A damaged layer leaves the display off; nothing else to do here. */
    (void)s1d13700_start(&screen_of_pair);
    /* Done: asleep for good (in simavr the end of the run). */
    __asm__ __volatile__("cli");
    SMCR = _BV(SM1) | _BV(SE); /* power-down, sleep enabled */
    sleep_cpu();
    for (;;) {
    }
}
