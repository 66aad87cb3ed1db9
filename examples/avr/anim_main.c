/* A firmware for an ATmega328P at 16 MHz that plays one animation of
 * `s1dpack anim -n anim` (anim.c and anim.h, in program memory) once round
 * on the S1D13700 wired as in main.c (avr_bus.c), played from a timer: Timer1 ticks
 * every millisecond, and once a frame has stayed its delay
 * (anim_delays_ms, through s1d13700_anim_delay_ms) the tick's interrupt
 * shows the next with s1d13700_show_frame. Between ticks the CPU sleeps.
 * After frames 1 to the last and 0 again it stops the timer and sleeps
 * with interrupts off, which ends a run in simavr.
 *
 * PB5 is high while s1d13700_show_frame runs: `simulate --cycles` counts
 * the cycles of each frame from it. Built with the options of main.c
 * (Makefile, `make anim`). */

#ifndef F_CPU
#define F_CPU 16000000UL
#endif

#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <avr/sleep.h>

#include "anim.h"
#include "avr_bus.h"
#include "s1d13700.h"

#define PIN_MARK PB5

/* The animation and where the timer stands in it: the ticks frame
 * `shown` has left, and the frames still to show (once round). */
static s1d13700_anim anim = ANIM_ANIM_INIT;
static uint32_t ticks_left;
static uint16_t frames_left;
static volatile uint8_t done;

/* Every millisecond: the frame has stayed its delay, the next one comes.
 * A frame that takes longer than a tick to write delays the ticks after
 * it, not the frames' order. */
ISR(TIMER1_COMPA_vect)
{
    uint16_t next;
    int status;
    if (--ticks_left != 0u) return;
    next = anim.shown_frame + 1u == anim.frame_count ? 0u : (uint16_t)(anim.shown_frame + 1u);
    PORTB |= _BV(PIN_MARK);
    status = s1d13700_show_frame(&anim, next);
    PORTB &= (uint8_t)~_BV(PIN_MARK);
    ticks_left = s1d13700_anim_delay_ms(&anim, next);
    /* A damaged frame, or a delay of 0 (which the generator never writes),
     * ends the play too. */
    if (status != S1D13700_OK || --frames_left == 0u || ticks_left == 0u) {
        TCCR1B = 0; /* the timer stopped */
        done = 1u;
    }
}

/* Timer1 in CTC mode, 16 MHz / 64 / 250 = one compare match a millisecond. */
static void start_ticks(void)
{
    TCCR1A = 0;
    TCNT1 = 0;
    TCCR1B = _BV(WGM12) | _BV(CS11) | _BV(CS10);
    /* OCR1A once the mode is set (simavr takes it only then); the counter
     * has counted no tick of 4 us yet. */
    OCR1A = 249u;
    TIMSK1 = _BV(OCIE1A);
}

int main(void)
{
    avr_bus_init(_BV(PIN_MARK));
    if (s1d13700_anim_start(&anim) == S1D13700_OK) {
        ticks_left = s1d13700_anim_delay_ms(&anim, 0u);
        frames_left = anim.frame_count;
        if (ticks_left != 0u) {
            start_ticks();
            SMCR = 0; /* idle sleep: the timer runs on */
            /* Interrupts come on only with the sleep instruction that
             * follows sei: the last frame's tick cannot fall between the
             * look at `done` and the sleep, which then would never end. */
            while (!done) {
                sleep_enable();
                sei();
                sleep_cpu();
                sleep_disable();
                cli();
            }
        }
    }
    /* Done: asleep for good (in simavr the end of the run). */
    cli();
    SMCR = _BV(SM1) | _BV(SE); /* power-down, sleep enabled */
    sleep_cpu();
    for (;;) {
    }
}
