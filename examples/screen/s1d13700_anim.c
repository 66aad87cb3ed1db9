/* Animations of `s1dpack anim`: the pages written at start and a frame
 * shown at a time. Plain data are written from where they lie; compressed
 * ones only through the animation's `unpack`, so that this file refers to
 * no decoder (s1d13700_anim_packed.c holds them). */
#ifdef __AVR__
#include <avr/pgmspace.h> /* pgm_read_byte, where S1D13700_READ_BYTE names it */
#endif

#include "s1d13700.h"

/* Two bytes, low first: the runs' offsets and counts. */
static uint16_t read_u16(const uint8_t* at)
{
    return (uint16_t)(S1D13700_READ_BYTE(at) | (uint16_t)S1D13700_READ_BYTE(at + 1) << 8);
}

/* Entry k of a uint32_t table of the pair, a byte at a time from wherever
 * it lies, low byte first. */
static uint32_t read_u32(const uint32_t* table, uint16_t k)
{
    const uint8_t* at = (const uint8_t*)table + 4u * (size_t)k;
    return (uint32_t)S1D13700_READ_BYTE(at) | (uint32_t)S1D13700_READ_BYTE(at + 1) << 8 |
           (uint32_t)S1D13700_READ_BYTE(at + 2) << 16 | (uint32_t)S1D13700_READ_BYTE(at + 3) << 24;
}

uint32_t s1d13700_anim_delay_ms(const s1d13700_anim* anim, uint16_t k)
{
    return k < anim->frame_count ? read_u32(anim->delays_ms, k) : 0u;
}

static uint16_t page_start(const s1d13700_anim* anim, uint16_t page)
{
    return (uint16_t)((uint32_t)page * anim->page_bytes);
}

/* A run's bytes go where its offset says: CSRW, MWRITE, the bytes (the
 * start-up list left the cursor moving right). */
static void write_run(uint16_t address, const uint8_t* bytes, uint16_t count)
{
    uint16_t i;
    s1d13700_bus_command(S1D13700_CSRW);
    s1d13700_bus_data((uint8_t)(address & 0xFFu));
    s1d13700_bus_data((uint8_t)(address >> 8));
    s1d13700_bus_command(S1D13700_MWRITE);
    for (i = 0; i < count; ++i) s1d13700_bus_data(S1D13700_READ_BYTE(bytes + i));
}

/* Plain runs, each checked before it is written: inside the page, and
 * whole within the `bytes` given. */
static int apply_plain_runs(uint16_t start, uint16_t page_bytes, const uint8_t* runs, size_t bytes)
{
    size_t at = 0;
    while (at < bytes) {
        uint16_t offset, count;
        if (bytes - at < 4u) return S1D13700_ERR_RUNS;
        offset = read_u16(runs + at);
        count = read_u16(runs + at + 2);
        at += 4u;
        if (count == 0u || count > page_bytes || offset > page_bytes - count || count > bytes - at)
            return S1D13700_ERR_RUNS;
        write_run((uint16_t)(start + offset), runs + at, count);
        at += count;
    }
    return S1D13700_OK;
}

/* Data of the pair into a page: `runs` 0 a whole frame, else changes.
 * Sizes a size_t cannot hold (16 bits on AVR) are damage too. */
static int write_data(const s1d13700_anim* anim, uint16_t page, const uint8_t* stream, uint32_t stream_bytes,
                      uint32_t raw_bytes, uint8_t runs)
{
    const uint16_t start = page_start(anim, page);
    if ((uint32_t)(size_t)stream_bytes != stream_bytes || (uint32_t)(size_t)raw_bytes != raw_bytes)
        return S1D13700_ERR_RUNS;
    if (!runs && raw_bytes != anim->page_bytes) return S1D13700_ERR_RUNS;
    if (anim->compression != 0u) {
        if (anim->unpack == NULL) return S1D13700_ERR_SCHEME;
        return anim->unpack(start, anim->page_bytes, stream, (size_t)stream_bytes, (size_t)raw_bytes,
                            anim->compression, runs);
    }
    if (stream_bytes != raw_bytes) return S1D13700_ERR_RUNS;
    if (runs) return apply_plain_runs(start, anim->page_bytes, stream, (size_t)stream_bytes);
    s1d13700_write(start, stream, (size_t)stream_bytes);
    return S1D13700_OK;
}

/* Frame k's stream: a whole frame (flip) or delta_k (stream). */
static int write_frame(const s1d13700_anim* anim, uint16_t page, uint16_t k)
{
    const uint32_t start = read_u32(anim->frame_starts, k);
    const uint32_t end = read_u32(anim->frame_starts, (uint16_t)(k + 1u));
    if (end < start) return S1D13700_ERR_RUNS;
    return write_data(anim, page, anim->frames + start, end - start, read_u32(anim->frame_raw_bytes, k),
                      anim->mode == S1DPACK_ANIM_STREAM);
}

static void send_address(uint16_t address)
{
    s1d13700_bus_data((uint8_t)(address & 0xFFu));
    s1d13700_bus_data((uint8_t)(address >> 8));
}

/* The panel shows `page`: SAD1 its start, the other start addresses 0 as
 * the start-up list of one graphics layer sends them. */
static void show_page(s1d13700_anim* anim, uint16_t page)
{
    s1d13700_bus_command(S1D13700_SCROLL);
    send_address(page_start(anim, page));
    s1d13700_bus_data(anim->sl1);
    send_address(0u);
    s1d13700_bus_data(anim->sl2);
    send_address(0u);
    send_address(0u); /* SAD4: two-panel drive only */
    anim->shown_page = page;
}

/* Every page before the display comes on: flip each frame into its own,
 * stream the key into page 0 and, with two, the frame count - 1 into page
 * 1 (the key, then the prime). */
static int write_pages(const s1d13700_anim* anim)
{
    uint16_t k;
    int status;
    if (anim->mode != S1DPACK_ANIM_STREAM) {
        if (anim->frame_count > anim->pages) return S1D13700_ERR_RUNS;
        for (k = 0; k < anim->frame_count; ++k) {
            status = write_frame(anim, k, k);
            if (status != S1D13700_OK) return status;
        }
        return S1D13700_OK;
    }
    status = write_data(anim, 0u, anim->key, anim->key_bytes, anim->page_bytes, 0u);
    if (status != S1D13700_OK || anim->pages < 2u) return status;
    status = write_data(anim, 1u, anim->key, anim->key_bytes, anim->page_bytes, 0u);
    if (status != S1D13700_OK) return status;
    return write_data(anim, 1u, anim->prime, anim->prime_bytes, anim->prime_raw_bytes, 1u);
}

int s1d13700_anim_start(s1d13700_anim* anim)
{
    int status;
    /* As s1d13700_start: RESET# low, the oscillator's wait (HFS Tbl 7-2
     * p.25), the list ending with the display off, the memory filled, the
     * display on (HFS Tbl 15-2 p.104-107). The list's SCROLL shows page 0. */
    s1d13700_bus_reset(1u);
    s1d13700_delay_ms(S1D13700_RESET_LOW_MS);
    s1d13700_bus_reset(0u);
    s1d13700_delay_ms(S1D13700_START_WAIT_MS);
    s1d13700_send_list(anim->init);
    status = write_pages(anim);
    if (status != S1D13700_OK) return status;
    s1d13700_send_list(anim->display_on);
    anim->shown_frame = 0u;
    anim->shown_page = 0u;
    return S1D13700_OK;
}

int s1d13700_show_frame(s1d13700_anim* anim, uint16_t k)
{
    uint16_t target;
    int status;
    if (k >= anim->frame_count) return S1D13700_ERR_FRAME;
    if (anim->mode != S1DPACK_ANIM_STREAM) {
        show_page(anim, k);
    } else {
        if (k != (anim->shown_frame + 1u == anim->frame_count ? 0u : anim->shown_frame + 1u))
            return S1D13700_ERR_FRAME;
        target = anim->pages >= 2u ? (uint16_t)(anim->shown_page ^ 1u) : 0u;
        status = write_frame(anim, target, k);
        if (status != S1D13700_OK) return status;
        show_page(anim, target);
    }
    anim->shown_frame = k;
    return S1D13700_OK;
}
