/* The animation half of examples/screen's driver on a pair written by
 * hand: a 16 x 2 panel at one bit, so a page is 2 x 2 = 4 bytes, and three
 * frames of it,
 *
 *     frame 0   00 00 00 00
 *     frame 1   FF 00 00 00
 *     frame 2   FF 00 0F F0
 *
 * The bus goes into a model of the display memory that knows CSRW, MWRITE
 * and SCROLL's SAD1: after every frame shown, the page SAD1 points to must
 * hold that frame, for a flip, a stream of two pages and one of one page,
 * plain and compressed by every scheme; the bytes of one frame must be
 * those worked out below, and damaged data and frames out of turn give
 * their codes. Prints nothing and exits 0 when all hold. */

#include "s1d13700.h"
#include "s1dpack/unpack.h"

#include <stdio.h>
#include <string.h>

enum { PAGE = 4, FRAMES = 3 };
static const uint8_t frame_bytes[FRAMES][PAGE] = {
    {0x00, 0x00, 0x00, 0x00}, {0xFF, 0x00, 0x00, 0x00}, {0xFF, 0x00, 0x0F, 0xF0}};

/* The lists: a CSRDIR right as the whole start-up list (the driver's runs
 * count on it), DISP ON with layer 1 on. */
static const uint8_t init_list[] = {0x4C, 0, 0};
static const uint8_t on_list[] = {0x59, 1, 0x04, 0};

/* Runs, {offset low, high, count low, high, bytes}, turning one frame into
 * another.
 * Two pages, delta_k from frame (k - 2) mod 3:
 *   delta_0 (1 -> 0): byte 0 becomes 00;
 *   delta_1 (2 -> 1): bytes 2, 3 become 00 00;
 *   delta_2 (0 -> 2): byte 0 FF, and bytes 2, 3 0F F0 (two runs);
 *   prime (0 -> 2): as delta_2 (page 1 then holds frame 2).
 * One page, delta_k from frame k - 1:
 *   delta_0 (2 -> 0): bytes 0..3 00 00 00 00 (one run over the gap);
 *   delta_1 (0 -> 1): byte 0 FF;
 *   delta_2 (1 -> 2): bytes 2, 3 0F F0. */
static const uint8_t two_page_runs[] = {
    0x00, 0x00, 0x01, 0x00, 0x00,                                     /* delta_0: 5 bytes */
    0x02, 0x00, 0x02, 0x00, 0x00, 0x00,                               /* delta_1: 6 bytes */
    0x00, 0x00, 0x01, 0x00, 0xFF, 0x02, 0x00, 0x02, 0x00, 0x0F, 0xF0, /* delta_2: 11 bytes */
};
static const uint32_t two_page_starts[FRAMES + 1] = {0, 5, 11, 22};
static const uint8_t prime_runs[] = {0x00, 0x00, 0x01, 0x00, 0xFF, 0x02, 0x00, 0x02, 0x00, 0x0F, 0xF0};
static const uint8_t one_page_runs[] = {
    0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, /* delta_0: 8 bytes */
    0x00, 0x00, 0x01, 0x00, 0xFF,                   /* delta_1: 5 bytes */
    0x02, 0x00, 0x02, 0x00, 0x0F, 0xF0,             /* delta_2: 6 bytes */
};
static const uint32_t one_page_starts[FRAMES + 1] = {0, 8, 13, 19};
static const uint32_t flip_starts[FRAMES + 1] = {0, 4, 8, 12};
static const uint32_t delays[FRAMES] = {100, 70000, 20};

/* --- the bus, into a model of the memory --- */
static struct {
    uint8_t memory[64];
    uint8_t command;
    unsigned parameter; /* parameters of the command so far */
    unsigned cursor, sad1;
    int faults;
    /* the bus bytes as 0x100 | command or the data byte, while `record` */
    int record;
    unsigned log[64];
    unsigned logged;
} bus;

static void fault(const char* what)
{
    fprintf(stderr, "anim_driver: %s\n", what);
    ++bus.faults;
}

static void log_byte(unsigned value)
{
    if (bus.record && bus.logged < sizeof bus.log / sizeof bus.log[0]) bus.log[bus.logged++] = value;
}

void s1d13700_bus_command(uint8_t byte)
{
    bus.command = byte;
    bus.parameter = 0;
    log_byte(0x100u | byte);
}

void s1d13700_bus_data(uint8_t byte)
{
    log_byte(byte);
    switch (bus.command) {
        case S1D13700_CSRW:
            bus.cursor = bus.parameter == 0 ? byte : (bus.cursor & 0xFFu) | (unsigned)byte << 8;
            break;
        case S1D13700_MWRITE:
            if (bus.cursor >= sizeof bus.memory) {
                fault("a write past the model's memory");
                return;
            }
            bus.memory[bus.cursor++] = byte;
            break;
        case S1D13700_SCROLL:
            if (bus.parameter == 0) bus.sad1 = byte;
            if (bus.parameter == 1) bus.sad1 |= (unsigned)byte << 8;
            break;
        default:
            break;
    }
    ++bus.parameter;
}

void s1d13700_bus_reset(uint8_t low)
{
    (void)low;
}

void s1d13700_delay_ms(uint16_t ms)
{
    (void)ms;
}

/* --- streams of every scheme, literals only --- */

/* `raw` as a stream of `scheme` that copies it out: rle one literal run
 * (header n - 1, n <= 128), lz one token of literal 7 (F0h: r = 1, no
 * match), the count in the extension byte; lzb the bit 0 (literals) and
 * the Elias-gamma code of n (1 <= n <= 15), in one bit byte, the literals
 * after it: for n = 1abc 0 1a 1b 1c 0, e.g. 11 = 1011b -> 0 10 11 11 0 =
 * 5Eh; for n = 1ab 0 1a 1b 0 and two unread 0 bits, e.g. 4 -> 0 10 10 0 00
 * = 50h. */
static size_t literal_stream(unsigned scheme, const uint8_t* raw, size_t n, uint8_t* out)
{
    size_t head = 0;
    if (n == 0u) return 0; /* no bytes: no stream */
    switch (scheme) {
        case S1DPACK_COMPRESSION_RLE:
            out[head++] = (uint8_t)(n - 1u);
            break;
        case S1DPACK_COMPRESSION_LZ:
            out[head++] = 0xF0;
            out[head++] = (uint8_t)n;
            break;
        case S1DPACK_COMPRESSION_LZB: {
            unsigned bits = 0, count = 1; /* the 0 of literals, then gamma(n) */
            int b = 3;
            while (!(n >> b & 1u)) --b;
            while (b-- > 0) {
                bits = bits << 2 | 2u | ((unsigned)n >> b & 1u);
                count += 2;
            }
            bits <<= 1; /* gamma's closing 0 */
            ++count;
            out[head++] = (uint8_t)(bits << (8u - count));
            break;
        }
        default:
            break;
    }
    if (n > 0u) memcpy(out + head, raw, n);
    return head + n;
}

/* --- the animations --- */

struct packed {
    uint8_t key[16], prime[16], frames[64];
    uint32_t key_bytes, prime_bytes, starts[FRAMES + 1], raw[FRAMES];
};

static s1d13700_anim animation(unsigned mode, unsigned pages)
{
    static uint8_t key[PAGE], flip[FRAMES * PAGE];
    static uint32_t raw_two[FRAMES], raw_one[FRAMES], raw_flip[FRAMES] = {PAGE, PAGE, PAGE};
    s1d13700_anim anim;
    unsigned k;
    memset(&anim, 0, sizeof anim);
    for (k = 0; k < FRAMES; ++k) {
        memcpy(flip + k * PAGE, frame_bytes[k], PAGE);
        raw_two[k] = two_page_starts[k + 1] - two_page_starts[k];
        raw_one[k] = one_page_starts[k + 1] - one_page_starts[k];
    }
    anim.init = init_list;
    anim.display_on = on_list;
    anim.mode = (uint8_t)mode;
    anim.frame_count = FRAMES;
    anim.pages = (uint16_t)pages;
    anim.page_bytes = PAGE;
    anim.sl1 = anim.sl2 = 2;
    anim.delays_ms = delays;
    if (mode == S1DPACK_ANIM_FLIP) {
        anim.frames = flip;
        anim.frame_starts = flip_starts;
        anim.frame_raw_bytes = raw_flip;
        return anim;
    }
    anim.key = key;
    anim.key_bytes = PAGE;
    anim.frames = pages == 2u ? two_page_runs : one_page_runs;
    anim.frame_starts = pages == 2u ? two_page_starts : one_page_starts;
    anim.frame_raw_bytes = pages == 2u ? raw_two : raw_one;
    if (pages == 2u) {
        anim.prime = prime_runs;
        anim.prime_bytes = anim.prime_raw_bytes = sizeof prime_runs;
    }
    return anim;
}

/* `anim` with every stream in `scheme`, in `packed`. */
static s1d13700_anim compressed(s1d13700_anim anim, unsigned scheme, struct packed* packed)
{
    uint16_t k;
    packed->key_bytes = 0;
    if (anim.key != NULL) packed->key_bytes = (uint32_t)literal_stream(scheme, anim.key, PAGE, packed->key);
    packed->prime_bytes = (uint32_t)literal_stream(scheme, anim.prime, anim.prime_raw_bytes, packed->prime);
    packed->starts[0] = 0;
    for (k = 0; k < FRAMES; ++k) {
        const uint32_t start = anim.frame_starts[k], raw = anim.frame_starts[k + 1] - start;
        packed->raw[k] = raw;
        packed->starts[k + 1] =
            packed->starts[k] +
            (uint32_t)literal_stream(scheme, anim.frames + start, raw, packed->frames + packed->starts[k]);
    }
    anim.compression = scheme;
    anim.unpack = s1d13700_unpack_anim;
    if (anim.key != NULL) {
        anim.key = packed->key;
        anim.key_bytes = packed->key_bytes;
    }
    if (anim.prime != NULL) {
        anim.prime = packed->prime;
        anim.prime_bytes = packed->prime_bytes;
    }
    anim.frames = packed->frames;
    anim.frame_starts = packed->starts;
    anim.frame_raw_bytes = packed->raw;
    return anim;
}

static int shows(unsigned k)
{
    return bus.sad1 + PAGE <= sizeof bus.memory && memcmp(bus.memory + bus.sad1, frame_bytes[k], PAGE) == 0;
}

/* Starts `anim`, then shows frames 1, 2, 0 twice over (a flip also
 * backwards): each time the page on the panel must hold the frame. */
static void plays(s1d13700_anim anim, const char* name)
{
    static const uint16_t order[] = {1, 2, 0, 1, 2, 0, 2, 1};
    const unsigned steps = anim.mode == S1DPACK_ANIM_FLIP ? 8u : 6u;
    unsigned i;
    int status;
    memset(&bus, 0, sizeof bus);
    memset(bus.memory, 0xAA, sizeof bus.memory); /* what no write set */
    status = s1d13700_anim_start(&anim);
    if (status != S1D13700_OK || !shows(0)) {
        fprintf(stderr, "anim_driver: %s: start gave %d, frame 0 %s\n", name, status,
                shows(0) ? "shown" : "not shown");
        ++bus.faults;
    }
    for (i = 0; i < steps; ++i) {
        status = s1d13700_show_frame(&anim, order[i]);
        if (status != S1D13700_OK || !shows(order[i]) || anim.shown_frame != order[i]) {
            fprintf(stderr, "anim_driver: %s: frame %u (step %u) gave %d, %s\n", name, order[i], i, status,
                    shows(order[i]) ? "shown" : "not shown");
            ++bus.faults;
        }
    }
}

/* Frames 1 and 2 of the two-page stream after the start: frame 1 into the
 * hidden page 1 (bytes 4..7), its run at 4 + 2, then SCROLL with SAD1 = 4,
 * SL1 2, SAD2 0, SL2 2, SAD3 0, SAD4 0; frame 2 back into page 0, its two
 * runs at 0 and 2, then SCROLL with SAD1 = 0. */
static void sends_the_runs_then_one_scroll(void)
{
    static const unsigned expected[] = {0x146, 0x06, 0x00, 0x142, 0x00, 0x00, /* frame 1: the run */
                                        0x144, 0x04, 0x00, 2,     0x00, 0x00, 2, 0, 0, 0, 0, /* SCROLL */
                                        0x146, 0x00, 0x00, 0x142, 0xFF,       /* frame 2: run 1 */
                                        0x146, 0x02, 0x00, 0x142, 0x0F, 0xF0, /* run 2 */
                                        0x144, 0x00, 0x00, 2,     0x00, 0x00, 2, 0, 0, 0, 0}; /* SCROLL */
    s1d13700_anim anim = animation(S1DPACK_ANIM_STREAM, 2);
    (void)s1d13700_anim_start(&anim);
    bus.record = 1;
    bus.logged = 0;
    if (s1d13700_show_frame(&anim, 1) != S1D13700_OK || s1d13700_show_frame(&anim, 2) != S1D13700_OK ||
        bus.logged != sizeof expected / sizeof expected[0] || memcmp(bus.log, expected, sizeof expected) != 0)
        fault("frames 1 and 2: not the runs' CSRW and MWRITE and one SCROLL each worked out");
}

/* Out of turn or past the end: S1D13700_ERR_FRAME and no byte sent. */
static void refuses_frames(void)
{
    static const struct {
        unsigned mode, k;
    } cases[] = {{S1DPACK_ANIM_STREAM, 2},
                 {S1DPACK_ANIM_STREAM, 0},
                 {S1DPACK_ANIM_STREAM, 3},
                 {S1DPACK_ANIM_FLIP, 3},
                 {S1DPACK_ANIM_FLIP, 0xFFFF}};
    unsigned i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        s1d13700_anim anim = animation(cases[i].mode, cases[i].mode == S1DPACK_ANIM_FLIP ? 3u : 2u);
        (void)s1d13700_anim_start(&anim);
        bus.record = 1;
        bus.logged = 0;
        if (s1d13700_show_frame(&anim, (uint16_t)cases[i].k) != S1D13700_ERR_FRAME || bus.logged != 0 ||
            anim.shown_frame != 0) {
            fprintf(stderr, "anim_driver: mode %u, frame %u after 0: not refused quietly\n", cases[i].mode,
                    cases[i].k);
            ++bus.faults;
        }
    }
}

/* Damaged changes as frame 1 of a one-page stream: S1D13700_ERR_RUNS
 * plain and through each decoder, and the panel not moved on. */
static void refuses_damaged_runs(void)
{
    static const struct {
        const char* what;
        uint8_t bytes[8];
        uint32_t count;
    } cases[] = {
        {"a count of 0", {0x00, 0x00, 0x00, 0x00}, 4},
        {"a run past the page", {0x03, 0x00, 0x02, 0x00, 0x11, 0x22}, 6},
        {"a count past the page", {0x00, 0x00, 0x05, 0x00, 1, 2, 3, 4}, 8},
        {"an offset past the page", {0xFF, 0xFF, 0x01, 0x00, 0x11}, 5},
        {"a header cut short", {0x00, 0x00, 0x01, 0x00, 0xFF, 0x02, 0x00}, 7},
        {"bytes cut short", {0x00, 0x00, 0x03, 0x00, 0xFF, 0xFF}, 6},
    };
    static const unsigned schemes[] = {S1DPACK_COMPRESSION_NONE, S1DPACK_COMPRESSION_RLE,
                                       S1DPACK_COMPRESSION_LZ, S1DPACK_COMPRESSION_LZB};
    unsigned i, s;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        for (s = 0; s < sizeof schemes / sizeof schemes[0]; ++s) {
            uint32_t starts[FRAMES + 1] = {0, 0, cases[i].count, cases[i].count};
            uint32_t raw[FRAMES] = {0, cases[i].count, 0};
            struct packed packed;
            s1d13700_anim anim = animation(S1DPACK_ANIM_STREAM, 1);
            int status;
            anim.frames = cases[i].bytes;
            anim.frame_starts = starts;
            anim.frame_raw_bytes = raw;
            if (schemes[s] != S1DPACK_COMPRESSION_NONE) anim = compressed(anim, schemes[s], &packed);
            (void)s1d13700_anim_start(&anim);
            status = s1d13700_show_frame(&anim, 1);
            if (status != S1D13700_ERR_RUNS || anim.shown_frame != 0) {
                fprintf(stderr, "anim_driver: %s, scheme %u: gave %d\n", cases[i].what, schemes[s], status);
                ++bus.faults;
            }
        }
    }
}

/* A compressed pair without `unpack` (a plain firmware) and a stored frame
 * of the wrong size do not start. */
static void refuses_to_start(void)
{
    struct packed packed;
    s1d13700_anim anim = compressed(animation(S1DPACK_ANIM_FLIP, 3), S1DPACK_COMPRESSION_RLE, &packed);
    anim.unpack = NULL;
    if (s1d13700_anim_start(&anim) != S1D13700_ERR_SCHEME) fault("a compressed pair without unpack started");
    anim = animation(S1DPACK_ANIM_STREAM, 2);
    anim.key_bytes = PAGE - 1;
    if (s1d13700_anim_start(&anim) != S1D13700_ERR_RUNS) fault("a key a byte short started");
}

int main(void)
{
    static const unsigned schemes[] = {S1DPACK_COMPRESSION_RLE, S1DPACK_COMPRESSION_LZ,
                                       S1DPACK_COMPRESSION_LZB};
    static const char* const names[] = {"rle", "lz", "lzb"};
    int faults = 0;
    unsigned s;
    struct packed packed;
    plays(animation(S1DPACK_ANIM_FLIP, 3), "flip");
    faults += bus.faults;
    plays(animation(S1DPACK_ANIM_STREAM, 2), "stream, two pages");
    faults += bus.faults;
    plays(animation(S1DPACK_ANIM_STREAM, 1), "stream, one page");
    faults += bus.faults;
    for (s = 0; s < 3; ++s) {
        char name[40];
        snprintf(name, sizeof name, "stream, two pages, %s", names[s]);
        plays(compressed(animation(S1DPACK_ANIM_STREAM, 2), schemes[s], &packed), name);
        faults += bus.faults;
        snprintf(name, sizeof name, "flip, %s", names[s]);
        plays(compressed(animation(S1DPACK_ANIM_FLIP, 3), schemes[s], &packed), name);
        faults += bus.faults;
    }
    bus.faults = 0;
    sends_the_runs_then_one_scroll();
    refuses_frames();
    refuses_damaged_runs();
    refuses_to_start();
    faults += bus.faults;
    /* 70000 ms, past 16 bits, read a byte at a time. */
    {
        s1d13700_anim anim = animation(S1DPACK_ANIM_FLIP, 3);
        if (s1d13700_anim_delay_ms(&anim, 1) != 70000u || s1d13700_anim_delay_ms(&anim, 3) != 0u) {
            fprintf(stderr, "anim_driver: the delays read back wrong\n");
            ++faults;
        }
    }
    return faults == 0 ? 0 : 1;
}
