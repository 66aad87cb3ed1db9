#pragma once

// The command set of the Epson S1D13700 LCD controller, shared with its
// predecessors SED1330 / SED1335 / S1D13305 (plus GRAYSCALE, which only the
// S1D13700 has). A command byte is written with A0 = 1, its parameters and
// the display data with A0 = 0. Every fact here is written once; the screen
// layout, the software controller and the firmware driver's tests read it.
//
// Sources (cited by letter beside each fact):
//   [M] MAME, src/devices/video/sed1330.cpp (the predecessor's emulation,
//       written from its manual): command bytes, the fields of SYSTEM SET,
//       SCROLL, CSRFORM, HDOT SCR, OVLAY, DISP ON/OFF, CSRW and the cursor
//       directions.
//   [V] CodeVisionAVR's glcd_s1d13700.h (HP InfoTech, a vendor library for
//       this controller): GRAYSCALE 0x60 and its values 0 / 1 / 2, the
//       SYSTEM SET P1 layout "0 0 IV 1 W/S M2 0 M0", the DISP ON flags.
//   [L] an AT91 Linux driver for the S1D13700 (lcd.c, "s1d13700_init", and
//       its S1D13700.h): GRAYSCALE sent at start-up, before DISP ON; C/R =
//       (320 / 8) x bits per pixel, and row y of the graphics at
//       y x 40 x bits per pixel: C/R and AP count bytes at every depth.
//   [S] an AT91 Linux driver for the SED1335 (at91_sed1335.c, "init_sed"):
//       "TC/R must be greater than or equal to C/R + 4" and the frame time
//       9 x [TC/R] x [L/F] / f_OSC.
//   [G] GHI Electronics' TinyCLR S1D13700 driver: DISP ON 0x16 / 0x14 and
//       the SCROLL parameter order.
//   [T] Epson, S1D13305 Series Technical Manual, 10.1 "CG Characteristics"
//       (page 54): a character generator outside the internal ROM holds up
//       to 256 characters of 8 x 8 (M2 = 0) or 8 x 16 (M2 = 1) pixels in
//       the ROM's format, "excess bits must be set to zero"; the internal
//       ROM's 160 characters mix with at most 64 of the CG RAM.
//   [D] a SED1335 driver for AVR (sed1335.c, "GLCD_LoadFont8x8_"): the
//       glyphs of codes 0x80 and 0xE0 written at SAG + 0x80 x 8 and SAG +
//       0xE0 x 8, one byte a row, with FX = FY = 7; and, for 8 x 16
//       characters, M0 = 1 with every code's glyph from SAG.

#include <cstdint>

namespace s1d {

// --- command bytes [M] ------------------------------------------------------------------
inline constexpr std::uint8_t kSystemSet = 0x40;     // 8 parameters
inline constexpr std::uint8_t kMemoryWrite = 0x42;   // MWRITE: any number of data bytes
inline constexpr std::uint8_t kMemoryRead = 0x43;    // MREAD: the host reads; none written
inline constexpr std::uint8_t kScroll = 0x44;        // 10 parameters
inline constexpr std::uint8_t kCursorWrite = 0x46;   // CSRW: 2 parameters
inline constexpr std::uint8_t kCursorRead = 0x47;    // CSRR: the host reads; none written
inline constexpr std::uint8_t kCursorRight = 0x4C;   // CSRDIR 010011dd: dd = 00 right (+1)
inline constexpr std::uint8_t kCursorLeft = 0x4D;    //                       01 left (-1)
inline constexpr std::uint8_t kCursorUp = 0x4E;      //                       10 up (-AP)
inline constexpr std::uint8_t kCursorDown = 0x4F;    //                       11 down (+AP)
inline constexpr std::uint8_t kSleepIn = 0x53;       // no parameters
inline constexpr std::uint8_t kDisplayOff = 0x58;    // DISP ON/OFF 0101100D: D = display on;
inline constexpr std::uint8_t kDisplayOn = 0x59;     //   1 parameter (the flags below)
inline constexpr std::uint8_t kHdotScroll = 0x5A;    // HDOT SCR: 1 parameter
inline constexpr std::uint8_t kOverlay = 0x5B;       // OVLAY: 1 parameter
inline constexpr std::uint8_t kCgramAddress = 0x5C;  // CGRAM ADR: 2 parameters (SAG low, high)
inline constexpr std::uint8_t kCursorForm = 0x5D;    // CSRFORM: 2 parameters
inline constexpr std::uint8_t kGrayscale = 0x60;     // GRAYSCALE: 1 parameter [V][L]

inline constexpr unsigned kSystemSetParameters = 8;
inline constexpr unsigned kScrollParameters = 10;

/// parameter_count of MWRITE, which takes any number of data bytes, and of a
/// byte that is no command of the controller.
inline constexpr int kAnyParameters = -1;
inline constexpr int kNoCommand = -2;

/// The parameter bytes a command takes, kAnyParameters or kNoCommand.
constexpr int parameter_count(std::uint8_t command)
{
    switch (command) {
        case kSystemSet:
            return kSystemSetParameters;
        case kScroll:
            return kScrollParameters;
        case kCursorWrite:
        case kCgramAddress:
        case kCursorForm:
            return 2;
        case kDisplayOff:
        case kDisplayOn:
        case kHdotScroll:
        case kOverlay:
        case kGrayscale:
            return 1;
        case kMemoryRead:
        case kCursorRead:
        case kCursorRight:
        case kCursorLeft:
        case kCursorUp:
        case kCursorDown:
        case kSleepIn:
            return 0;
        case kMemoryWrite:
            return -1;
        default:
            return -2;
    }
}

// --- SYSTEM SET, P1 [M][V] --------------------------------------------------------------
//   bit  7 6  5   4  3    2   1   0
//        0 0  IV  1  W/S  M2  M1  M0
// M0 external CG ROM, M1 D6 correction (CG RAM), M2 characters 16 lines
// high, W/S two-panel drive, IV 1 = no top-line correction. Bit 4 is always 1.
inline constexpr std::uint8_t kP1Always = 0x10;
inline constexpr std::uint8_t kP1NoTopLineCorrection = 0x20;  // IV
inline constexpr std::uint8_t kP1DualPanel = 0x08;            // W/S
inline constexpr std::uint8_t kP1Char16Lines = 0x04;          // M2
inline constexpr std::uint8_t kP1ExternalCg = 0x01;           // M0
// --- SYSTEM SET, P2: WF 0 0 0 0 FX (FX = character width - 1, bits 2..0) ---
//   WF 1 = AC drive inverted every two frames (else every 16 lines).
inline constexpr std::uint8_t kP2TwoFrameDrive = 0x80;
// --- P3: FY = character height - 1 (bits 3..0).
// --- P4: C/R = bytes a display line fetches - 1 (see screen_layout.h for
//         the gray depths), P5: TC/R = length of a line with its blanking, in
//         the same units, - 1; TC/R >= C/R + 4 [S].
inline constexpr unsigned kMinTcrAboveCr = 4;
// --- P6: L/F = lines of a frame - 1; P7, P8: AP low, high = bytes from one
//         line of a layer to the next in the display memory.
// The frame rate [S]: f_FR = f_OSC / (9 x (TC/R + 1) x (L/F + 1)), nine
// oscillator clocks a byte of a line.
inline constexpr unsigned kClocksPerByte = 9;

// --- SCROLL [M][G] ----------------------------------------------------------------------
// SAD1 low, high; SL1; SAD2 low, high; SL2; SAD3 low, high; SAD4 low, high.
// SAD = start address of a layer's (block's) first line, SL = its lines - 1.
// SAD4 is the lower half of a two-panel screen, unused here.

// --- CSRFORM [M] ------------------------------------------------------------------------
// P1: 0 0 0 0 CRX (cursor width - 1); P2: CM 0 0 0 CRY (CM 1 = block;
// CRY = the underscore's line, or the block's height - 1).
inline constexpr std::uint8_t kCursorBlock = 0x80;

// --- OVLAY [M] --------------------------------------------------------------------------
//   bit  7 6 5  4   3    2    1 0
//        0 0 0  OV  DM2  DM1  MX
// MX: 00 OR, 01 XOR, 10 AND, 11 priority-OR. DM1 / DM2 1 = block 1 / block 3
// is graphics (else text). OV 1 = three graphics layers, 0 = two layers.
inline constexpr std::uint8_t kOverlayMixMask = 0x03;
inline constexpr std::uint8_t kOverlayBlock1Graphics = 0x04;
inline constexpr std::uint8_t kOverlayBlock3Graphics = 0x08;
inline constexpr std::uint8_t kOverlayThreeLayers = 0x10;

// --- DISP ON / OFF parameter [M][V][G] --------------------------------------------------
//   bit  7 6   5 4   3 2   1 0
//        FP5-4 FP3-2 FP1-0 FC
// FC the cursor, FP1-0 block 1 (SAD1), FP3-2 block 2 (SAD2, and SAD4),
// FP5-4 block 3 (SAD3); each 00 off, 01 on, 10 flashing at f_FR / 32, 11
// flashing at f_FR / 64 (the cursor: 10 at f_FR / 32, 11 at f_FR / 64).
inline constexpr unsigned kBlock1Shift = 2;
inline constexpr unsigned kBlock2Shift = 4;
inline constexpr unsigned kBlock3Shift = 6;
inline constexpr std::uint8_t kAttributeOn = 0x01;

// --- GRAYSCALE [V][L] -------------------------------------------------------------------
// P1 bits 1..0: 00 one bit a pixel, 01 two bits, 10 four bits.
constexpr std::uint8_t grayscale_code(unsigned bits_per_pixel)
{
    return bits_per_pixel == 4 ? 2 : bits_per_pixel == 2 ? 1 : 0;
}

// --- character generator [T][D] ---------------------------------------------------------
// A text block (OVLAY's DM1 / DM2 = 0) holds one character code a byte, text
// row r at SAD + r x AP, C/R + 1 codes a line (C/R counts characters, which
// at 8 pixels a cell are the bytes of a one-bit line); each code is drawn as
// a cell of (FX + 1) x (FY + 1) pixels. With M0 = 1 every code comes from a
// generator in the display memory: row k of code c is the byte at
// SAG + c x G + k, G = 8 bytes a glyph (M2 = 0) or 16 (M2 = 1), bit 7 the
// leftmost pixel. A cell's rows beyond the glyph's G and columns beyond 8
// are blank (the characters are "spaced out", [T] 10.1.1).
// Where the sources leave it open, decided here: the S1D13700 has no bus to
// an external memory, so the generator of M0 = 1 is read from its built-in
// memory at SAG (the S1D13305 maps it at F000H, beyond these 32 KiB); the
// internal ROM (M0 = 0), whose glyphs no source gives, is not modelled.
constexpr std::uint32_t glyph_bytes_of(std::uint8_t p1)
{
    return (p1 & kP1Char16Lines) != 0 ? 16 : 8;
}
inline constexpr std::uint32_t kCharacterCodes = 256;

// --- display memory ---------------------------------------------------------------------
// 32 KiB built in; the cursor and the start addresses are 16 bits [M].
inline constexpr std::uint32_t kDisplayMemoryBytes = 32768;
inline constexpr std::uint32_t kAddressSpace = 65536;

}  // namespace s1d
