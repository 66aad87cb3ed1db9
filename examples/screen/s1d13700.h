/* A small driver for the Epson S1D13700 LCD controller: starts the
 * controller as Epson's documents do and writes a screen of `s1dpack
 * screen` into its display memory, as stored or decoded on the way from a
 * compressed stream. It allocates nothing and keeps no state: what it works
 * on lies in a struct the caller owns. The firmware provides the bus and a
 * delay as four functions.
 *
 * A list (NAME_init, NAME_display_on; s1dpack screen makes them): for each
 * command its byte, the number of its parameter bytes, the parameters; a 0
 * byte ends it.
 *
 * Two files: s1d13700.c starts the controller and writes bytes as they
 * are; s1d13700_packed.c adds s1d13700_write_packed, the one function that
 * calls the decoders of s1dpack/unpack.h (on the include path). A firmware
 * of plain screens builds the first alone and holds no decoder, whether it
 * links with --gc-sections or not; built into one static library, the
 * linker takes the second only where it is called. Animations of `s1dpack
 * anim` the same way: s1d13700_anim.c plays them, s1d13700_anim_packed.c
 * (s1d13700_unpack_anim) decodes compressed ones and needs both files
 * above.
 *
 * Plain C99, for any target. Where the firmware keeps the lists and the
 * layers in AVR program memory, S1D13700_READ_BYTE(p) must read them there:
 * define it as pgm_read_byte(p) for every file that includes this header,
 * e.g. as a compiler option, '-DS1D13700_READ_BYTE(p)=pgm_read_byte(p)'
 * (s1d13700.c includes <avr/pgmspace.h> itself on AVR); the decoders then
 * read through it as well. A firmware whose arrays stay in RAM says so with
 * (*(p)). */
#ifndef S1D13700_H
#define S1D13700_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef S1D13700_READ_BYTE
#ifdef __AVR__
/* *(p) on AVR reads RAM at the flash address of a PROGMEM array. */
#error \
    "S1D13700_READ_BYTE(p) is not defined: pgm_read_byte(p) for arrays in program memory, (*(p)) for arrays in RAM"
#endif
#define S1D13700_READ_BYTE(p) (*(p))
#endif

/* Command bytes the driver sends itself. */
#define S1D13700_CSRDIR_RIGHT 0x4Cu /* cursor +1 after each byte */
#define S1D13700_CSRW 0x46u         /* 2 parameters: cursor address low, high */
#define S1D13700_MWRITE 0x42u       /* the data bytes follow */
#define S1D13700_SCROLL 0x44u       /* 10 parameters: SAD1 L H, SL1, SAD2 L H, SL2, SAD3 L H, SAD4 L H */
#define S1D13700_HDOT_SCR 0x5Au     /* 1 parameter: dots 0..7 */

/* RESET# low at least 1 ms, then at least 3 ms for the oscillator before
 * the first command (HFS Tbl 7-2 p.25; TM03 p.71 asks 200 us low). A
 * firmware whose delay may fall short of what it is asked may raise them;
 * below these the controller may not start. */
#ifndef S1D13700_RESET_LOW_MS
#define S1D13700_RESET_LOW_MS 1u
#endif
#ifndef S1D13700_START_WAIT_MS
#define S1D13700_START_WAIT_MS 3u
#endif

/* What the driver returns: 0, or a negative code. */
#define S1D13700_OK 0
#define S1D13700_ERR_SCHEME (-16) /* a compressed layer, and no decoder (or an unknown scheme) */
#define S1D13700_ERR_VIEW (-17)   /* a window past the virtual screen, or not on a character at 2 or 4 bits */
#define S1D13700_ERR_FRAME (-18)  /* a frame past the animation's last, or a stream's frame out of turn */
#define S1D13700_ERR_RUNS                                                              \
    (-19) /* a change that leaves its page, ends inside a run, or a plain frame of the \
           * wrong size: the animation's data are damaged */

/* Provided by the firmware. The bus: a command byte (A0 = 1) and a
 * parameter or data byte (A0 = 0), each written once the controller is
 * ready for it; RESET# driven low (`low` 1) or released (0). The delay
 * waits at least `ms` milliseconds. */
void s1d13700_bus_command(uint8_t byte);
void s1d13700_bus_data(uint8_t byte);
void s1d13700_bus_reset(uint8_t low);
void s1d13700_delay_ms(uint16_t ms);

/* Writes a layer stored by `scheme` into the display memory from `address`
 * on: `stream_bytes` bytes at `stream`, decoded into `count` bytes. */
typedef int (*s1d13700_unpack_fn)(uint16_t address, const uint8_t* stream, size_t stream_bytes, size_t count,
                                  unsigned scheme);

/* A layer as the pair stores it. */
typedef struct s1d13700_layer {
    uint16_t address;    /* NAME_SADn: where it starts in the display memory */
    const uint8_t* data; /* NAME_layern */
    size_t data_bytes;   /* NAME_LAYERn_COMPRESSED_BYTES when compressed, else NAME_LAYERn_BYTES */
    size_t bytes;        /* NAME_LAYERn_BYTES: its bytes in the display memory */
    unsigned scheme;     /* NAME_COMPRESSION, or auto's NAME_LAYERn_COMPRESSION; 0 (S1DPACK_COMPRESSION_NONE)
                          * for a plain layer */
} s1d13700_layer;

/* A screen of `s1dpack screen`, filled in by the firmware from the pair's
 * names (NAME = the pair's -n). */
typedef struct s1d13700_screen {
    const uint8_t* init;          /* NAME_init: the start-up list, ending with the display off */
    const uint8_t* display_on;    /* NAME_display_on: the display on, once the memory is written */
    const s1d13700_layer* layers; /* every layer (a text layer too), written in this order */
    uint8_t layer_count;          /* NAME_LAYERS */
    s1d13700_unpack_fn unpack;    /* s1d13700_write_packed for a compressed pair; NULL for a plain one */
    const uint8_t* cgram;         /* NAME_cgram; NULL without a text layer */
    uint16_t cgram_address;       /* NAME_CGRAM_ADDRESS */
    size_t cgram_bytes;           /* NAME_CGRAM_BYTES */
} s1d13700_screen;

/* Starts the controller and shows `screen`, in the order of Epson's
 * examples (HFS Tbl 7-2 p.25, Tbl 15-2 p.104-107; TM03 p.71-74): RESET#
 * low, the oscillator's wait, the start-up list (SYSTEM SET first, the
 * display off last), the layers, the CGRAM, then the display on. Returns
 * S1D13700_OK, or a layer's error (S1D13700_ERR_SCHEME or the decoder's
 * code); the display then stays off. */
int s1d13700_start(const s1d13700_screen* screen);

/* Sends every command of `list` with its parameters. */
void s1d13700_send_list(const uint8_t* list);

/* Writes `count` bytes into the display memory from `address` on. */
void s1d13700_write(uint16_t address, const uint8_t* bytes, size_t count);

/* Writes a layer stored by `scheme` (NAME_COMPRESSION, or with auto each
 * layer's NAME_LAYERn_COMPRESSION: S1DPACK_COMPRESSION_NONE, _LZ, _RLE or
 * _LZB) into the display memory from `address` on: the `stream_bytes` bytes
 * at `stream` (NAME_layern, NAME_LAYERn_COMPRESSED_BYTES) decoded into
 * `count` bytes (NAME_LAYERn_BYTES), each handed straight to MWRITE.
 * Returns S1D13700_OK, or the decoder's negative code for a damaged stream
 * (the memory then holds part of the layer; a plain one of the wrong size
 * writes nothing); an unknown scheme writes nothing and gives
 * S1D13700_ERR_SCHEME. Only lz and lzb take a window: 256 bytes of stack
 * while they decode. In s1d13700_packed.c. */
int s1d13700_write_packed(uint16_t address, const uint8_t* stream, size_t stream_bytes, size_t count,
                          unsigned scheme);

/* A virtual screen: layers larger than the panel, `ap` bytes a row, of
 * which the panel shows the window whose top left is pixel (x, y). Set up
 * by NAME_VIEW_INIT of the pair, owned by the caller; the driver keeps
 * where the window is in it. */
typedef struct s1d13700_view {
    uint16_t layer_start[3]; /* each layer's address of its pixel (0, 0); unused ones 0 */
    uint8_t layer_count;     /* 1..3 */
    uint8_t bits_per_pixel;  /* 1, 2 or 4 */
    uint16_t ap;             /* bytes a row of the virtual screen */
    uint16_t width, height;  /* the virtual screen's pixels */
    uint16_t panel_width, panel_height;
    uint8_t sl1, sl2; /* SCROLL's SL1 and SL2 as the start-up list sends them */
    uint16_t x, y;    /* the window now */
} s1d13700_view;

/* Shows the window at (x, y): one SCROLL with every layer's start address,
 * start + y x ap + the bytes left of x, and at one bit one HDOT SCR of x mod
 * 8 dots, which shifts all layers together (HFS p.66; the pair's C/R
 * fetches the extra byte). At two and four bits x moves in whole characters
 * of 8 pixels (HFS p.8, p.93, HDOT SCR stays 0, p.69; TM03 allows no
 * horizontal scrolling there at all). Returns S1D13700_OK, or
 * S1D13700_ERR_VIEW, sending nothing, for a window past the virtual screen
 * or an x between characters. */
int s1d13700_scroll_to(s1d13700_view* view, uint16_t x, uint16_t y);

/* How an animation of `s1dpack anim` shows its frames (NAME_MODE). */
#ifndef S1DPACK_ANIM_FLIP
#define S1DPACK_ANIM_FLIP 0u   /* every frame its own page of the display memory: a frame is one SCROLL */
#define S1DPACK_ANIM_STREAM 1u /* the frames as changes, written to the page not shown, then shown */
#endif

/* Writes an animation's data stored by a compressed `scheme` into the page
 * that starts at address `page_start` (`page_bytes` long): the `stream_bytes` bytes at
 * `stream`, decoded into `raw_bytes`; a whole frame from the page's start
 * when `runs` is 0, else runs of changes (below). s1d13700_unpack_anim. */
typedef int (*s1d13700_anim_unpack_fn)(uint16_t page_start, uint16_t page_bytes, const uint8_t* stream,
                                       size_t stream_bytes, size_t raw_bytes, unsigned scheme, uint8_t runs);

/* An animation of `s1dpack anim` (NAME = the pair's -n), set up by the
 * pair's NAME_ANIM_INIT and owned by the caller, which may keep it in RAM
 * only: the driver writes where the animation stands into it. The arrays
 * it points to lie where S1DPACK_STORAGE put them and are read through
 * S1D13700_READ_BYTE, the uint32_t tables too, byte by byte, low byte first
 * (as AVR, Cortex-M and x86 keep them).
 *
 * A page is the bytes of one frame, NAME_PAGE_BYTES (the row's bytes x the
 * panel's lines); page p starts at p x NAME_PAGE_BYTES. A flip animation
 * holds frame k whole in page k. A stream holds frame 0 whole (the key)
 * and each frame k as the changes (delta_k) that turn the frame
 * NAME_PAGES frames before it into it: runs, each an offset from the
 * page's start (2 bytes, low first), a count (2 bytes, 1 to the page's
 * bytes) and that many bytes, written where they belong. With two pages
 * the prime (frame 0 into frame count - 1) prepares the second. */
typedef struct s1d13700_anim {
    const uint8_t* init;             /* NAME_init: the start-up list, ending with the display off */
    const uint8_t* display_on;       /* NAME_display_on */
    uint8_t mode;                    /* NAME_MODE: S1DPACK_ANIM_FLIP or S1DPACK_ANIM_STREAM */
    uint16_t frame_count;            /* NAME_FRAME_COUNT */
    uint16_t pages;                  /* NAME_PAGES: flip the frame count, stream 1 or 2 */
    uint16_t page_bytes;             /* NAME_PAGE_BYTES */
    uint8_t sl1, sl2;                /* NAME_SL1, NAME_SL2: SCROLL's line counts */
    unsigned compression;            /* NAME_COMPRESSION, S1DPACK_COMPRESSION_NONE for a plain pair */
    const uint32_t* delays_ms;       /* NAME_delays_ms: how long each frame stays */
    const uint8_t* frames;           /* NAME_frames: every frame's stream (flip) or change (stream) */
    const uint32_t* frame_starts;    /* NAME_frame_starts: where frame k's starts, and the end */
    const uint32_t* frame_raw_bytes; /* NAME_frame_raw_bytes: their bytes decoded */
    const uint8_t* key;              /* NAME_key (stream): frame 0 whole; else NULL */
    uint32_t key_bytes;              /* NAME_KEY_BYTES, decoded NAME_PAGE_BYTES */
    const uint8_t* prime;            /* NAME_prime (stream) */
    uint32_t prime_bytes;            /* NAME_PRIME_BYTES */
    uint32_t prime_raw_bytes;        /* NAME_PRIME_RAW_BYTES, 0 for none */
    s1d13700_anim_unpack_fn unpack;  /* s1d13700_unpack_anim for a compressed pair; NULL for a plain one */
    uint16_t shown_frame;            /* the frame on the panel: 0 after s1d13700_anim_start */
    uint16_t shown_page;             /* the page on the panel */
} s1d13700_anim;

/* Starts the controller and shows frame 0, in the order of s1d13700_start:
 * RESET#, the wait, NAME_init, the pages (flip: every frame into its page;
 * stream: the key into page 0 and, with two pages, into page 1 with the
 * prime applied), then NAME_display_on, page 0 on the panel. Returns
 * S1D13700_OK, S1D13700_ERR_RUNS or S1D13700_ERR_SCHEME for damaged or
 * compressed data without `unpack`, or a decoder's code; the display then
 * stays off. In s1d13700_anim.c. */
int s1d13700_anim_start(s1d13700_anim* anim);

/* Shows frame k. Flip: any frame, one SCROLL. Stream: only the frame after
 * the one shown (k = shown + 1, 0 after the last): its changes go to the
 * page not shown (with one page to the page shown, which may tear), then
 * one SCROLL shows that page. The SCROLL is sent in either case, and marks
 * the frame in a bus log. Returns S1D13700_OK, S1D13700_ERR_FRAME sending
 * nothing (k past the last frame, a stream's frame out of turn), or the
 * error of damaged data (the page then holds part of the frame, the panel
 * still the last one). Call it from the firmware's timer once the frame
 * before has stayed its delay. */
int s1d13700_show_frame(s1d13700_anim* anim, uint16_t k);

/* How long frame k stays, NAME_delays_ms[k] in milliseconds; 0 for a k past
 * the last frame. */
uint32_t s1d13700_anim_delay_ms(const s1d13700_anim* anim, uint16_t k);

/* The s1d13700_anim_unpack_fn of the compressed schemes, decoding through
 * s1dpack/unpack.h a byte at a time straight to MWRITE: no frame is held
 * in RAM, runs pass through a few bytes of state, and lz and lzb take 256
 * bytes of stack for their window while they decode. In
 * s1d13700_anim_packed.c, so that a plain animation links no decoder. */
int s1d13700_unpack_anim(uint16_t page_start, uint16_t page_bytes, const uint8_t* stream, size_t stream_bytes,
                         size_t raw_bytes, unsigned scheme, uint8_t runs);

#ifdef __cplusplus
}
#endif

#endif
