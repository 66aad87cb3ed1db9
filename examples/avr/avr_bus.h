/* The bus of the S1D13700 on an ATmega328P's ports, for the firmwares of
 * this folder: the generic 80-series bus in indirect mode (CNF4 = 1,
 * CNF[3:2] = 00, HFS p.20-21), writes only.
 *
 *     PD7..PD0  D7..D0   data
 *     PB0       A0       1: command, 0: parameter or data
 *     PB1       WR#      the controller latches a write on its rising edge
 *     PB2       CS#
 *     PB3       RD#      held high: the firmware never reads
 *     PB4       RES#     RESET#
 *
 * avr_bus.c provides the driver's s1d13700_bus_command, _bus_data,
 * _bus_reset and s1d13700_delay_ms on these pins. */

#ifndef AVR_BUS_H
#define AVR_BUS_H

#include <avr/io.h>
#include <stdint.h>

#define PIN_A0 PB0
#define PIN_WR PB1
#define PIN_CS PB2
#define PIN_RD PB3
#define PIN_RES PB4

/* The control lines idle high (RES# released) before they drive; PORTB's
 * pins in `other_outputs` drive too (low). */
void avr_bus_init(uint8_t other_outputs);

#endif
