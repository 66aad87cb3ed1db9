/* The S1D13700's bus on the ATmega328P's ports (avr_bus.h). Built with
 * the firmware's options (Makefile). */

#ifndef F_CPU
#define F_CPU 16000000UL
#endif

#include "avr_bus.h"

#include <util/delay.h>

#include "s1d13700.h"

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

void avr_bus_init(uint8_t other_outputs)
{
    PORTB = _BV(PIN_WR) | _BV(PIN_CS) | _BV(PIN_RD) | _BV(PIN_RES);
    DDRB = (uint8_t)(_BV(PIN_A0) | _BV(PIN_WR) | _BV(PIN_CS) | _BV(PIN_RD) | _BV(PIN_RES) | other_outputs);
    DDRD = 0xFFu;
}
