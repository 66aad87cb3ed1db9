/* The decoders on an ATmega328P (run in simavr by avr_unpack_test.sh): each
 * stream of streams.h, in program memory, is decoded twice, once into a
 * CRC-32 that goes out over the serial port for the host to compare, once
 * into an I/O port as a display's data bus would take it, timed by timer 1
 * in clock cycles. */

#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <avr/sleep.h>
#include <stdio.h>

#define S1DPACK_READ_BYTE(p) pgm_read_byte(p)
#include "s1dpack/unpack.h"

#include "streams.h"

static uint32_t crc;
static volatile uint16_t overflows;

ISR(TIMER1_OVF_vect)
{
    ++overflows;
}

static uint32_t cycles_now(void)
{
    uint8_t sreg = SREG;
    uint16_t low;
    uint16_t high;
    cli();
    low = TCNT1;
    high = overflows;
    if ((TIFR1 & (1 << TOV1)) && low < 0x8000) ++high;
    SREG = sreg;
    return (uint32_t)high << 16 | low;
}

static void into_crc(void* context, uint8_t byte)
{
    uint8_t bit;
    (void)context;
    crc ^= byte;
    for (bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320UL & (0UL - (crc & 1)));
}

static void into_port(void* context, uint8_t byte)
{
    (void)context;
    PORTB = byte;
}

static int serial_put(char c, FILE* stream)
{
    (void)stream;
    while (!(UCSR0A & (1 << UDRE0))) {
    }
    UDR0 = (uint8_t)c;
    return 0;
}

static FILE serial = FDEV_SETUP_STREAM(serial_put, NULL, _FDEV_SETUP_WRITE);

static int unpack(const uint8_t* stream, size_t length, size_t decoded, s1dpack_put_fn put)
{
#if UNPACK_SCHEME == S1DPACK_COMPRESSION_LZ
    static uint8_t window[256];
    return s1dpack_unpack_lz(stream, length, decoded, window, put);
#elif UNPACK_SCHEME == S1DPACK_COMPRESSION_LZB
    static uint8_t window[256];
    return s1dpack_unpack_lzb(stream, length, decoded, window, put);
#else
    return s1dpack_unpack_rle(stream, length, decoded, put, NULL);
#endif
}

int main(void)
{
    uint8_t i;
    UBRR0 = 8; /* 115200 baud at 16 MHz */
    UCSR0B = 1 << TXEN0;
    DDRB = 0xFF;
    TCCR1B = 1 << CS10; /* timer 1 counts clock cycles */
    TIMSK1 = 1 << TOIE1;
    sei();
    for (i = 0; i < STREAM_COUNT; ++i) {
        int status;
        uint32_t start;
        uint32_t elapsed;
        crc = 0xFFFFFFFFUL;
        status = unpack(streams[i].data, streams[i].length, streams[i].decoded, into_crc);
        start = cycles_now();
        unpack(streams[i].data, streams[i].length, streams[i].decoded, into_port);
        elapsed = cycles_now() - start;
        fprintf(&serial, "stream %u status %d crc %08lx cycles %lu\n", i, status, (unsigned long)~crc,
                (unsigned long)elapsed);
    }
    /* simavr ends the run on sleep with interrupts off. */
    cli();
    sleep_enable();
    sleep_cpu();
    return 0;
}
