/* The compressed data of an animation, decoded straight to the bus: a
 * whole frame as s1d13700_write_packed writes a layer, and runs of changes
 * through a small machine that takes the decoded bytes one at a time
 * (offset, count, then the bytes), so that no frame is ever held in RAM.
 * Only an animation whose `unpack` names s1d13700_unpack_anim links this
 * file, and with it the decoders. */
#ifdef __AVR__
#include <avr/pgmspace.h> /* pgm_read_byte, where S1D13700_READ_BYTE names it */
#endif

#include "s1d13700.h"

#ifndef S1DPACK_READ_BYTE
#define S1DPACK_READ_BYTE(p) S1D13700_READ_BYTE(p)
#endif
#include "s1dpack/unpack.h"

/* As in s1d13700_packed.c: the window of lz or lzb on the stack only while
 * that scheme decodes. */
#if defined(__GNUC__)
#define S1D13700_OUT_OF_LINE __attribute__((__noinline__))
#else
#define S1D13700_OUT_OF_LINE
#endif

/* Where the runs stand: `header` bytes of the next run's offset and count
 * read (0..3), or `left` bytes of a run still to go to MWRITE. A damaged
 * run stops the writes; the rest of the stream is decoded and dropped. */
struct runs {
    uint16_t page_start, page_bytes;
    uint16_t offset, count, left;
    uint8_t header;
    int8_t status;
};

/* lz and lzb hand their window to the sink: it comes first, the runs'
 * state after it. */
struct windowed_runs {
    uint8_t window[256];
    struct runs runs;
};

static void start_runs(struct runs* runs, uint16_t page_start, uint16_t page_bytes)
{
    runs->page_start = page_start;
    runs->page_bytes = page_bytes;
    runs->offset = runs->count = runs->left = 0u;
    runs->header = 0u;
    runs->status = S1D13700_OK;
}

/* A run's offset and count complete: inside the page, the cursor there. */
static void begin_run(struct runs* runs)
{
    const uint16_t address = (uint16_t)(runs->page_start + runs->offset);
    if (runs->count == 0u || runs->count > runs->page_bytes ||
        runs->offset > runs->page_bytes - runs->count) {
        runs->status = S1D13700_ERR_RUNS;
        return;
    }
    s1d13700_bus_command(S1D13700_CSRW);
    s1d13700_bus_data((uint8_t)(address & 0xFFu));
    s1d13700_bus_data((uint8_t)(address >> 8));
    s1d13700_bus_command(S1D13700_MWRITE);
    runs->left = runs->count;
}

static void run_byte(struct runs* runs, uint8_t byte)
{
    if (runs->status != S1D13700_OK) return;
    if (runs->left > 0u) {
        s1d13700_bus_data(byte);
        --runs->left;
        return;
    }
    switch (runs->header++) {
        case 0:
            runs->offset = byte;
            return;
        case 1:
            runs->offset = (uint16_t)(runs->offset | (uint16_t)byte << 8);
            return;
        case 2:
            runs->count = byte;
            return;
        default:
            runs->count = (uint16_t)(runs->count | (uint16_t)byte << 8);
            runs->header = 0u;
            begin_run(runs);
    }
}

static void to_runs(void* context, uint8_t byte)
{
    run_byte((struct runs*)context, byte);
}

static void to_windowed_runs(void* window, uint8_t byte)
{
    run_byte(&((struct windowed_runs*)window)->runs, byte);
}

/* The decoder's code first; then the runs': one cut short or off the page. */
static int runs_status(int decoded, const struct runs* runs)
{
    if (decoded != S1DPACK_OK) return decoded;
    if (runs->status != S1D13700_OK || runs->header != 0u || runs->left != 0u) return S1D13700_ERR_RUNS;
    return S1D13700_OK;
}

static S1D13700_OUT_OF_LINE int runs_lz(uint16_t page_start, uint16_t page_bytes, const uint8_t* stream,
                                        size_t stream_bytes, size_t raw_bytes)
{
    struct windowed_runs state;
    start_runs(&state.runs, page_start, page_bytes);
    return runs_status(s1dpack_unpack_lz(stream, stream_bytes, raw_bytes, state.window, to_windowed_runs),
                       &state.runs);
}

static S1D13700_OUT_OF_LINE int runs_lzb(uint16_t page_start, uint16_t page_bytes, const uint8_t* stream,
                                         size_t stream_bytes, size_t raw_bytes)
{
    struct windowed_runs state;
    start_runs(&state.runs, page_start, page_bytes);
    return runs_status(s1dpack_unpack_lzb(stream, stream_bytes, raw_bytes, state.window, to_windowed_runs),
                       &state.runs);
}

static int runs_rle(uint16_t page_start, uint16_t page_bytes, const uint8_t* stream, size_t stream_bytes,
                    size_t raw_bytes)
{
    struct runs state;
    start_runs(&state, page_start, page_bytes);
    return runs_status(s1dpack_unpack_rle(stream, stream_bytes, raw_bytes, to_runs, &state), &state);
}

int s1d13700_unpack_anim(uint16_t page_start, uint16_t page_bytes, const uint8_t* stream, size_t stream_bytes,
                         size_t raw_bytes, unsigned scheme, uint8_t runs)
{
    if (!runs) return s1d13700_write_packed(page_start, stream, stream_bytes, raw_bytes, scheme);
    switch (scheme) {
        case S1DPACK_COMPRESSION_LZ:
            return runs_lz(page_start, page_bytes, stream, stream_bytes, raw_bytes);
        case S1DPACK_COMPRESSION_RLE:
            return runs_rle(page_start, page_bytes, stream, stream_bytes, raw_bytes);
        case S1DPACK_COMPRESSION_LZB:
            return runs_lzb(page_start, page_bytes, stream, stream_bytes, raw_bytes);
        default:
            return S1D13700_ERR_SCHEME;
    }
}
