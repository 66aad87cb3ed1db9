#pragma once

// The command set of the Epson S1D13700 LCD controller. A command byte is
// written with A0 = 1, its parameters and the display data with A0 = 0
// (HFS Tbl 14-1 p.100; TM03 p.95). Every fact here is written once; the
// screen layout, the software controller and the firmware driver's tests
// read it.
//
// Sources, cited by document and printed page beside each fact:
//   HFS   Epson's hardware manual of the S1D13700F01, document X42A-A-002-04,
//         rev 4.03 (2005): the part sold today, and the primary source.
//   TM03  Epson, S1D13700 Technical Manual MF1542-01 (2003), for the older
//         F00A part.
// Where the two disagree, what is written is what works under both
// readings, and the choice is said where the fact is (the README's
// controller section lists them all). Secondary sources (emulators of the
// predecessor SED1330/SED1335, vendors' drivers) are not relied on where
// they contradict the HFS.
//
// Two points the documents leave open, decided here:
//   - TC/R's encoding. HFS p.50 gives P5 = [TC/R] + 1, its examples write
//     34h for a line of 52 and HFS p.36 and TM03's examples (2Dh for 46)
//     imply [TC/R] - 1. Taken: P5 = [TC/R] - 1, the encoding of C/R (P4 =
//     [C/R] - 1); with TC/R >= C/R + 4 in register values the line is long
//     enough under every reading.
//   - The byte time. HFS p.36 divides the system clock by 2, 4 or 8 a
//     byte, p.101-102 by 2 x ClockDiv with ClockDiv 4, 8 or 16: a factor of
//     2 apart. Taken: p.101-102 (frame_rate.h), the formula that reproduces
//     the HFS's own sizing table (Tbl 15-1, 512 x 128 -> 8.6 MHz).

#include <cstdint>

namespace s1d {

// --- command bytes (HFS Tbl 11-1 p.70; TM03 p.14-16) -----------------------------------
inline constexpr std::uint8_t kSystemSet = 0x40;     // 8 parameters; leaves power save (HFS p.71)
inline constexpr std::uint8_t kMemoryWrite = 0x42;   // MWRITE: any number of data bytes
inline constexpr std::uint8_t kMemoryRead = 0x43;    // MREAD: the host reads; none written
inline constexpr std::uint8_t kScroll = 0x44;        // 10 parameters
inline constexpr std::uint8_t kCursorWrite = 0x46;   // CSRW: 2 parameters
inline constexpr std::uint8_t kCursorRead = 0x47;    // CSRR: the host reads; none written
inline constexpr std::uint8_t kCursorRight = 0x4C;   // CSRDIR 010011dd: dd = 00 right (+1)
inline constexpr std::uint8_t kCursorLeft = 0x4D;    //                       01 left (-1)
inline constexpr std::uint8_t kCursorUp = 0x4E;      //                       10 up (-AP)
inline constexpr std::uint8_t kCursorDown = 0x4F;    //   (HFS p.62)          11 down (+AP)
inline constexpr std::uint8_t kSleepIn = 0x53;       // POWER SAVE: no parameters (HFS p.52)
inline constexpr std::uint8_t kDisplayOff = 0x58;    // DISP ON/OFF 0101100D: D = display on;
inline constexpr std::uint8_t kDisplayOn = 0x59;     //   1 parameter (the flags below)
inline constexpr std::uint8_t kHdotScroll = 0x5A;    // HDOT SCR: 1 parameter
inline constexpr std::uint8_t kOverlay = 0x5B;       // OVLAY: 1 parameter
inline constexpr std::uint8_t kCgramAddress = 0x5C;  // CGRAM ADR: 2 parameters (SAG low, high)
inline constexpr std::uint8_t kCursorForm = 0x5D;    // CSRFORM: 2 parameters
inline constexpr std::uint8_t kGrayscale = 0x60;     // GRAYSCALE: 1 parameter (HFS p.70; TM03 p.42)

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

// --- SYSTEM SET, P1 (HFS p.45-48; TM03 p.17-20) -----------------------------------------
//   bit  7 6  5   4  3    2   1   0
//        0 0  IV  1  W/S  M2  M1  M0
// IV 1 = no top-line correction; W/S two-panel drive; M2 characters 16
// lines high; M0 1 = every code from the CGRAM, 0 = the internal ROM with
// 64 CGRAM codes (character generator below). Bit 4: TM03 p.17 fixes it at
// 1, HFS p.46 calls it reserved with default 1 and its examples write
// 30h / 38h (Tbl 11-5 p.71 shows 0): 1 is written. Bit 1: reserved on the
// F01 part (HFS p.48), M1 on the F00A (TM03 p.18): 0 under both.
inline constexpr std::uint8_t kP1Always = 0x10;
inline constexpr std::uint8_t kP1NoTopLineCorrection = 0x20;  // IV
inline constexpr std::uint8_t kP1DualPanel = 0x08;            // W/S
inline constexpr std::uint8_t kP1Char16Lines = 0x04;          // M2
inline constexpr std::uint8_t kP1ExternalCg = 0x01;           // M0: all 256 codes from the CGRAM
// --- P2: WF 0 0 0 FX (HFS p.49; TM03 p.21). FX = cell width - 1: bits 3..0
//   on the F01 part, 2..0 on the F00A (TM03 p.17, p.21); cells 8 wide fit
//   both. WF 1 = AC drive inverted every two frames (else every 16 lines).
inline constexpr std::uint8_t kP2TwoFrameDrive = 0x80;
// --- P3: FY = character height - 1 (bits 3..0).
// --- P4: C/R = bytes a display line fetches - 1, [C/R] = RNDUP([FX] / 8) x
//   characters (HFS p.50, p.101; TM03 p.22, p.64); at 2 and 4 bits a pixel
//   width / 8 x bits (TM03 p.22). At most 240 bytes a line (TM03 p.22; the
//   HFS text says 239): P4 at most EFh.
inline constexpr unsigned kMaxLineBytes = 240;
// --- P5: TC/R = a line with its blanking, in the same units; the encoding
//   P5 = [TC/R] - 1 (above). At least C/R + 4: the HFS asks C/R + 2 (p.50),
//   TM03 C/R + 4 (p.23); the larger holds under both. At most 255.
inline constexpr unsigned kMinTcrAboveCr = 4;
// --- P6: L/F = lines of a frame - 1, at most 256 lines (HFS p.51; TM03 p.23).
// --- P7, P8: AP low, high = bytes from one line of a layer to the next, no
//   - 1. At most 7FFFh on the F01 part (HFS p.51; TM03 p.24 allows FFFFh).
inline constexpr std::uint32_t kMaxAp = 0x7FFF;

// The largest panels either document states for each depth (HFS p.8; TM03
// p.1); larger ones may work but are not promised.
struct stated_panel {
    unsigned bits_per_pixel;
    std::uint32_t width;
    std::uint32_t height;
};
inline constexpr stated_panel kStatedPanels[] = {{1, 640, 240}, {2, 320, 240}, {4, 240, 160}};

// --- SCROLL (HFS p.55-58; TM03 p.27-31) ------------------------------------------------
// SAD1 low, high; SL1; SAD2 low, high; SL2; SAD3 low, high; SAD4 low, high.
// SAD = start address of a block's first line. SL: the rule says lines - 1,
// but for a screen that is not split both documents' examples write the
// line count (L/F + 1: F0h for 240 lines, HFS p.104-107, TM03 p.71-74), so
// that under either reading the block covers every line: the line count
// is written. A 256-line panel's count does not fit the byte: FFh, which
// leaves its last line to the second block under the rule's reading.
// SAD4 is the lower half of a two-panel screen, unused here.
inline constexpr std::uint32_t kMaxScrollLines = 0xFF;

// --- CSRFORM (HFS p.61; TM03 p.35) -----------------------------------------------------
// P1: 0 0 0 0 CRX (cursor width - 1); P2: CM 0 0 0 CRY (CM 1 = block, which
// the HFS requires in graphics mode, TM03 allows either; CRY = the
// underscore's line, or the block's height - 1).
inline constexpr std::uint8_t kCursorBlock = 0x80;

// --- OVLAY (HFS p.63-64; TM03 p.34-40) -------------------------------------------------
//   bit  7 6 5  4   3    2    1 0
//        0 0 0  OV  DM2  DM1  MX
// MX: 00 OR, 01 (L1 XOR L2) OR L3, 10 (L1 AND L2) OR L3, 11 reserved on the
// F01 part (HFS p.64; TM03 p.37: prioritized OR). DM1 / DM2 1 = block 1 /
// block 3 is graphics (else text). OV 1 = three graphics layers, 0 = two
// layers. A text block allows OV = 0 and no third layer (both documents):
// text with one graphics layer at most.
inline constexpr std::uint8_t kOverlayMixMask = 0x03;
inline constexpr std::uint8_t kOverlayBlock1Graphics = 0x04;
inline constexpr std::uint8_t kOverlayBlock3Graphics = 0x08;
inline constexpr std::uint8_t kOverlayThreeLayers = 0x10;

// --- DISP ON / OFF parameter (HFS p.53-54; TM03 p.25-26) --------------------------------
//   bit  7 6   5 4   3 2   1 0
//        FP5-4 FP3-2 FP1-0 FC
// FC the cursor, FP1-0 block 1 (SAD1), FP3-2 block 2 (SAD2, and SAD4),
// FP5-4 block 3 (SAD3); each 00 off, 01 on, 10 flashing at f_FR / 32
// (about 2 Hz), 11 flashing at f_FR / 4 (about 16 Hz, HFS p.53; TM03 p.26
// says about 15 Hz). The cursor: 10 at f_FR / 32, 11 at f_FR / 64 (about
// 1 Hz). DISP OFF (58h) blanks the panel whatever its parameter says;
// writing SYSTEM SET's P1 blanks it too, so DISP ON must follow (HFS p.45).
// Both documents' full examples fill the memory between DISP OFF and DISP
// ON (HFS p.104-107; TM03 p.71-74): the start-up list ends with DISP OFF
// and a second list turns the display on once the memory is written.
inline constexpr unsigned kBlock1Shift = 2;
inline constexpr unsigned kBlock2Shift = 4;
inline constexpr unsigned kBlock3Shift = 6;
inline constexpr std::uint8_t kAttributeOn = 0x01;

// --- GRAYSCALE (HFS p.69-70; TM03 p.42) -------------------------------------------------
// P1 bits 1..0: 00 one bit a pixel, 01 two bits, 10 four bits, 11 reserved.
// At 2 and 4 bits FX = 7 (cells 8 wide) and HDOT SCR = 0 (HFS p.69).
constexpr std::uint8_t grayscale_code(unsigned bits_per_pixel)
{
    return bits_per_pixel == 4 ? 2 : bits_per_pixel == 2 ? 1 : 0;
}

// --- character generator (HFS p.95-99; TM03 p.47-48, p.81-82) ---------------------------
// A text block (OVLAY's DM1 / DM2 = 0) holds one character code a byte, text
// row r at SAD + r x AP, C/R + 1 codes a line; each code is drawn as a cell
// of (FX + 1) x (FY + 1) pixels. Row k of code c's glyph is the byte at
// SAG + c x G + k, G = 8 bytes a glyph (M2 = 0) or 16 (M2 = 1), bit 7 the
// leftmost pixel, padding 0 (HFS Tbl 13-1/2 p.96, p.77-78; TM03 p.45-48).
// SAG is set by CGRAM ADR.
// - M0 = 0: the internal ROM's 160 glyphs at 20h-7Fh and A0h-DFh, codes
//   00h-0Fh blank (HFS p.99, p.124; TM03 p.81), and 64 codes from the
//   CGRAM: 80h-9Fh and E0h-FFh, SAG anywhere (HFS p.95, p.98; TM03 p.47,
//   p.82). Code 80h's glyph is at SAG + 400h. The HFS gives these 64 as
//   8 x 8 only (p.7; TM03 p.1 says 8 x 16): used for cells 8 x 8.
// - M0 = 1: all 256 codes from the CGRAM, and the HFS asks SAG = 0 (p.99;
//   TM03 p.47 fixes the F00A's at F000h, outside these 32 KiB): used with
//   SAG = 0 for more than 64 characters or cells 8 x 16.
// The ROM's glyphs no source gives; the software controller draws its
// blank codes 00h-0Fh as blank and no other ROM code.
constexpr std::uint32_t glyph_bytes_of(std::uint8_t p1)
{
    return (p1 & kP1Char16Lines) != 0 ? 16 : 8;
}
inline constexpr std::uint32_t kCharacterCodes = 256;
inline constexpr unsigned kMixedCgramCodes = 64;  // M0 = 0: 80h-9Fh and E0h-FFh
inline constexpr std::uint8_t kBlankRomCode = 0x00;
inline constexpr std::uint8_t kLastBlankRomCode = 0x0F;

/// The code of the `index`th of the 64 CGRAM characters beside the ROM
/// (M0 = 0): 80h..9Fh, then E0h..FFh.
constexpr std::uint8_t mixed_cgram_code(unsigned index)
{
    return static_cast<std::uint8_t>(index < 32 ? 0x80 + index : 0xE0 + (index - 32));
}

/// True when code `code` comes from the CGRAM with M0 = 0.
constexpr bool is_mixed_cgram_code(std::uint8_t code)
{
    return (code >= 0x80 && code <= 0x9F) || code >= 0xE0;
}

// --- display memory (HFS p.41; TM03 p.16) -----------------------------------------------
// 32 KiB at 0000h-7FFFh, the registers from 8000h; the cursor and the start
// addresses are 16 bits.
inline constexpr std::uint32_t kDisplayMemoryBytes = 32768;
inline constexpr std::uint32_t kAddressSpace = 65536;

// --- the clock (HFS p.20, p.24, p.43) ---------------------------------------------------
// The system clock (CLKI) runs up to 60 MHz (HFS p.24; TM03 p.87 gives a bus
// clock of 64 MHz); CNF[1:0] = 00 / 01 / 10 divide it by 4, 8 or 16 for the
// panel (11 reserved), FPSHIFT at most 15 MHz.
inline constexpr std::uint32_t kMaxClockKhz = 60000;
inline constexpr unsigned kClockDivisors[] = {4, 8, 16};

}  // namespace s1d
