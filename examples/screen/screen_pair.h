/* The driver's screen for the pair `s1dpack screen -n screen` wrote
 * (screen.h): screen_of_pair, an s1d13700_screen for s1d13700_start, and
 * the table of its layers, filled in from the pair's names, plain or
 * compressed, with text or not. Include it after s1d13700.h and screen.h,
 * in the one file of the firmware that starts the panel. The two structs
 * lie in RAM (the driver reads them directly), the arrays they point to
 * where S1DPACK_STORAGE put them. */
#ifndef SCREEN_PAIR_H
#define SCREEN_PAIR_H

/* One scheme for every layer (SCREEN_COMPRESSION), or with --compress auto
 * each layer's own (SCREEN_LAYERn_COMPRESSION, S1DPACK_COMPRESSION_NONE
 * among them): either way each layer a stream. */
#if defined(SCREEN_COMPRESSION)
#define LAYER_DATA_BYTES(n) SCREEN_LAYER##n##_COMPRESSED_BYTES
#define LAYER_SCHEME(n) SCREEN_COMPRESSION
#define SCREEN_UNPACK s1d13700_write_packed
#elif defined(SCREEN_LAYER1_COMPRESSION)
#define LAYER_DATA_BYTES(n) SCREEN_LAYER##n##_COMPRESSED_BYTES
#define LAYER_SCHEME(n) SCREEN_LAYER##n##_COMPRESSION
#define SCREEN_UNPACK s1d13700_write_packed
#else
#define LAYER_DATA_BYTES(n) SCREEN_LAYER##n##_BYTES
#define LAYER_SCHEME(n) 0u
#define SCREEN_UNPACK NULL
#endif
#define LAYER(n)                                                                                      \
    {                                                                                                 \
        SCREEN_SAD##n, screen_layer##n, LAYER_DATA_BYTES(n), SCREEN_LAYER##n##_BYTES, LAYER_SCHEME(n) \
    }
/* A plain layer over 32767 bytes (avr-gcc's largest array) comes in parts
 * of SCREEN_LAYER_PART_BYTES, the last shorter; in 32 KiB of display
 * memory only a lone layer 1 can be that large, and in two parts. */
#define PART(p, bytes)                                                                                     \
    {                                                                                                      \
        (uint16_t)(SCREEN_SAD1 + (p - 1u) * SCREEN_LAYER_PART_BYTES), screen_layer1_part##p, bytes, bytes, \
            0u                                                                                             \
    }
#if defined(SCREEN_LAYER2_PARTS) || defined(SCREEN_LAYER3_PARTS) || \
    (defined(SCREEN_LAYER1_PARTS) && SCREEN_LAYER1_PARTS != 2)
#error "the parts of a layer: only layer 1, in two parts"
#endif

static const s1d13700_layer screen_layers[] = {
#ifdef SCREEN_LAYER1_PARTS
    PART(1, SCREEN_LAYER_PART_BYTES),
    PART(2, SCREEN_LAYER1_BYTES - SCREEN_LAYER_PART_BYTES),
#else
    LAYER(1),
#endif
#if SCREEN_LAYERS >= 2
    LAYER(2),
#endif
#if SCREEN_LAYERS >= 3
    LAYER(3),
#endif
};

static const s1d13700_screen screen_of_pair = {
    .init = screen_init,
    .display_on = screen_display_on,
    .layers = screen_layers,
    .layer_count = sizeof screen_layers / sizeof screen_layers[0],
    .unpack = SCREEN_UNPACK,
#ifdef SCREEN_CGRAM_BYTES
    .cgram = screen_cgram,
    .cgram_address = SCREEN_CGRAM_ADDRESS,
    .cgram_bytes = SCREEN_CGRAM_BYTES,
#endif
};

#endif
