/* Runs the firmware of this folder on a simulated ATmega328P at 16 MHz
 * (libsimavr) and prints what it did on the controller's pins as the bus
 * log that `s1dpack decode --commands` reads:
 *
 *     R 0    RES# (PB4) fell
 *     W N    RES# was low N ms (printed as it rises), or N ms passed from
 *            its rise to the first write
 *     R 1    RES# rose
 *     C XX   a write with A0 (PB0) = 1: PD7..PD0 as WR# (PB1) rose, CS#
 *     D XX   (PB2) low; with A0 = 0
 *     W N    also before a write that came N >= 1 ms after the last one: an
 *            animation's frame shown for its delay
 *
 * N is the simulated cycles between the edges in whole milliseconds,
 * rounded down, so a wait is never shown longer than it was. A RES# driven
 * high from the start is no reset; driven low, it is. With a second
 * argument it records every pin as a 1-bit wire of a VCD file, named D0..D7,
 * A0, WR, CS, RD and RES, as logic analysers export them. With --cycles it
 * writes, for every time PB5 was high (a firmware marks a piece of its work
 * so), the simulated cycles from its rise to its fall, a line each.
 *
 *     simulate firmware.elf [pins.vcd] [--cycles cycles.txt] > bus.log
 *
 * Exit status 0 once the firmware sleeps with interrupts off (its end), 1
 * when it crashes, runs 10 simulated seconds, or the ELF does not load.
 * simavr's own messages go to stderr. */

#include "avr_ioport.h"
#include "sim_avr.h"
#include "sim_elf.h"
#include "sim_vcd_file.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#define MCU "atmega328p"
#define CLOCK_HZ 16000000u
#define LONGEST_RUN_CYCLES (10ull * CLOCK_HZ)

/* The pins, as examples/avr/main.c wires them. */
enum pin { PIN_D0, PIN_A0 = 8, PIN_WR, PIN_CS, PIN_RD, PIN_RES, PIN_COUNT };
static const char* const pin_names[PIN_COUNT] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6",
                                                 "D7", "A0", "WR", "CS", "RD", "RES"};
static const char pin_ports[PIN_COUNT] = {'D', 'D', 'D', 'D', 'D', 'D', 'D', 'D', 'B', 'B', 'B', 'B', 'B'};
static const uint8_t pin_bits[PIN_COUNT] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4};

/* What the wires show, and since when the reset stands. */
struct bus {
    avr_t* avr;
    FILE* log;
    uint8_t level[PIN_COUNT];
    uint8_t driven[PIN_COUNT];  /* the pin has been seen at a level */
    uint8_t first_write_due;    /* RES# rose, no write since */
    avr_cycle_count_t res_edge; /* the cycle of RES#'s last edge */
    uint8_t written;            /* a write came since RES# rose */
    avr_cycle_count_t write;    /* the cycle of the last write */
    FILE* cycles;               /* --cycles: PB5's high times; NULL without */
    avr_cycle_count_t marked;   /* the cycle PB5 rose */
};

struct pin_watch {
    struct bus* bus;
    enum pin pin;
};

static unsigned long long ms_since(const struct bus* bus, avr_cycle_count_t edge)
{
    return (unsigned long long)(bus->avr->cycle - edge) * 1000u / bus->avr->frequency;
}

static void on_res(struct bus* bus, uint8_t level, uint8_t was_driven, uint8_t was)
{
    if (level == 0 && (!was_driven || was == 1)) {
        fprintf(bus->log, "R 0\n");
        bus->first_write_due = 0;
    } else if (level == 1 && was_driven && was == 0) {
        fprintf(bus->log, "W %llu\nR 1\n", ms_since(bus, bus->res_edge));
        bus->first_write_due = 1;
    } else {
        return;
    }
    bus->res_edge = bus->avr->cycle;
}

/* WR# rising with CS# low: the controller latches A0 and the data. */
static void on_write(struct bus* bus)
{
    unsigned byte = 0;
    int bit;
    if (!bus->driven[PIN_CS] || bus->level[PIN_CS] != 0) return;
    if (bus->first_write_due) {
        fprintf(bus->log, "W %llu\n", ms_since(bus, bus->res_edge));
        bus->first_write_due = 0;
    } else if (bus->written && ms_since(bus, bus->write) >= 1u) {
        fprintf(bus->log, "W %llu\n", ms_since(bus, bus->write));
    }
    bus->written = 1;
    bus->write = bus->avr->cycle;
    for (bit = 7; bit >= 0; --bit) byte = byte << 1 | bus->level[PIN_D0 + bit];
    fprintf(bus->log, "%c %02X\n", bus->level[PIN_A0] ? 'C' : 'D', byte);
}

static void on_pin(struct avr_irq_t* irq, uint32_t value, void* param)
{
    const struct pin_watch* watch = param;
    struct bus* bus = watch->bus;
    const uint8_t level = value != 0;
    const uint8_t was = bus->level[watch->pin], was_driven = bus->driven[watch->pin];
    (void)irq;
    bus->level[watch->pin] = level;
    bus->driven[watch->pin] = 1;
    if (watch->pin == PIN_RES) on_res(bus, level, was_driven, was);
    if (watch->pin == PIN_WR && level == 1 && was_driven && was == 0) on_write(bus);
}

/* PB5, the firmware's mark: not a pin of the controller, so not in the VCD. */
static void on_mark(struct avr_irq_t* irq, uint32_t value, void* param)
{
    struct bus* bus = param;
    (void)irq;
    if (value != 0) {
        bus->marked = bus->avr->cycle;
    } else if (bus->marked != 0) {
        fprintf(bus->cycles, "%llu\n", (unsigned long long)(bus->avr->cycle - bus->marked));
        bus->marked = 0;
    }
}

static void to_stderr(avr_t* avr, const int level, const char* format, va_list ap)
{
    (void)avr;
    if (level <= LOG_WARNING) vfprintf(stderr, format, ap);
}

int main(int argc, char** argv)
{
    static elf_firmware_t firmware;
    static struct bus bus;
    static struct pin_watch watches[PIN_COUNT];
    static avr_vcd_t vcd;
    avr_irq_t* irqs[PIN_COUNT];
    const char* vcd_path = NULL;
    const char* cycles_path = NULL;
    int state = cpu_Running, p, usage = argc < 2;

    for (p = 2; p < argc && !usage; ++p) {
        if (strcmp(argv[p], "--cycles") == 0 && p + 1 < argc && cycles_path == NULL) {
            cycles_path = argv[++p];
        } else if (vcd_path == NULL && cycles_path == NULL && argv[p][0] != '-') {
            vcd_path = argv[p];
        } else {
            usage = 1;
        }
    }
    if (usage) {
        fprintf(stderr, "usage: simulate firmware.elf [pins.vcd] [--cycles cycles.txt] > bus.log\n");
        return 2;
    }
    avr_global_logger_set(to_stderr);
    if (elf_read_firmware(argv[1], &firmware) != 0) {
        fprintf(stderr, "simulate: %s: not an AVR ELF file\n", argv[1]);
        return 1;
    }
    strcpy(firmware.mmcu, MCU);
    firmware.frequency = CLOCK_HZ;
    bus.avr = avr_make_mcu_by_name(firmware.mmcu);
    if (bus.avr == NULL || avr_init(bus.avr) != 0) {
        fprintf(stderr, "simulate: simavr has no %s\n", MCU);
        return 1;
    }
    avr_load_firmware(bus.avr, &firmware);
    bus.log = stdout;

    for (p = 0; p < PIN_COUNT; ++p) {
        irqs[p] = avr_io_getirq(bus.avr, AVR_IOCTL_IOPORT_GETIRQ(pin_ports[p]), pin_bits[p]);
        watches[p].bus = &bus;
        watches[p].pin = (enum pin)p;
        avr_irq_register_notify(irqs[p], on_pin, &watches[p]);
    }
    if (cycles_path != NULL) {
        bus.cycles = fopen(cycles_path, "w");
        if (bus.cycles == NULL) {
            fprintf(stderr, "simulate: %s: cannot write\n", cycles_path);
            return 1;
        }
        avr_irq_register_notify(avr_io_getirq(bus.avr, AVR_IOCTL_IOPORT_GETIRQ('B'), 5), on_mark, &bus);
    }
    if (vcd_path != NULL) {
        if (avr_vcd_init(bus.avr, vcd_path, &vcd, 10) != 0) {
            fprintf(stderr, "simulate: %s: cannot write\n", vcd_path);
            return 1;
        }
        for (p = 0; p < PIN_COUNT; ++p) avr_vcd_add_signal(&vcd, irqs[p], 1, pin_names[p]);
        avr_vcd_start(&vcd);
    }

    while (state != cpu_Done && state != cpu_Crashed && bus.avr->cycle < LONGEST_RUN_CYCLES)
        state = avr_run(bus.avr);
    if (vcd_path != NULL) avr_vcd_stop(&vcd);
    if (bus.cycles != NULL && fclose(bus.cycles) != 0) {
        fprintf(stderr, "simulate: %s: cannot write\n", cycles_path);
        return 1;
    }
    if (state != cpu_Done) {
        fprintf(stderr, "simulate: %s %s after %llu cycles\n", argv[1],
                state == cpu_Crashed ? "crashed" : "did not end", (unsigned long long)bus.avr->cycle);
        return 1;
    }
    return fflush(stdout) == 0 ? 0 : 1;
}
