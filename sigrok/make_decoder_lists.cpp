// Writes the sigrok decoder's lists.py: the command table of
// controller/commands.h and controller/command_names.h as Python, so that
// the decoder never holds a retyped copy.
//
//   make_decoder_lists lists.py

#include "controller/command_names.h"
#include "controller/commands.h"

#include <cstdio>
#include <string_view>

namespace {

void print_constant(std::FILE* out, const char* name, unsigned value)
{
    std::fprintf(out, "%s = 0x%02X\n", name, value);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_decoder_lists lists.py\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "# The command set of the Epson S1D13700 (HFS Tbl 11-1 p.70), generated\n"
                 "# from s1dconv's controller/commands.h and controller/command_names.h\n"
                 "# when it is built: not to be edited.\n\n");
    std::fprintf(out, "ANY = %d  # MWRITE: any number of data bytes\n\n", s1d::kAnyParameters);
    std::fprintf(out, "# code: (name, parameter count or ANY, the fields of each parameter)\ncommands = {\n");
    for (const s1d::command_name& command : s1d::kCommandNames) {
        const int count = s1d::parameter_count(command.code);
        std::fprintf(out, "    0x%02X: ('%.*s', %d, (", command.code, static_cast<int>(command.name.size()),
                     command.name.data(), count);
        for (int i = 0; i < count; ++i) {
            const std::string_view field = command.fields[static_cast<std::size_t>(i)];
            std::fprintf(out, "'%.*s',%s", static_cast<int>(field.size()), field.data(),
                         i + 1 < count ? " " : "");
        }
        std::fprintf(out, ")),\n");
    }
    std::fprintf(out, "}\n\n");
    print_constant(out, "SYSTEM_SET", s1d::kSystemSet);
    print_constant(out, "MWRITE", s1d::kMemoryWrite);
    print_constant(out, "SCROLL", s1d::kScroll);
    print_constant(out, "CSRW", s1d::kCursorWrite);
    print_constant(out, "DISP_ON", s1d::kDisplayOn);
    std::fprintf(out, "\n# SYSTEM SET P1 (HFS p.45-48), P2 (p.49)\n");
    print_constant(out, "P1_IV", s1d::kP1NoTopLineCorrection);
    print_constant(out, "P1_WS", s1d::kP1DualPanel);
    print_constant(out, "P1_M2", s1d::kP1Char16Lines);
    print_constant(out, "P1_M0", s1d::kP1ExternalCg);
    print_constant(out, "P2_WF", s1d::kP2TwoFrameDrive);
    std::fprintf(out, "\n# OVLAY (HFS p.63-64)\n");
    print_constant(out, "OVLAY_MX", s1d::kOverlayMixMask);
    print_constant(out, "OVLAY_DM1", s1d::kOverlayBlock1Graphics);
    print_constant(out, "OVLAY_DM2", s1d::kOverlayBlock3Graphics);
    print_constant(out, "OVLAY_OV", s1d::kOverlayThreeLayers);
    std::fprintf(out, "OVLAY_MX_NAMES = (");
    for (const std::string_view mix : s1d::kOverlayMixNames)
        std::fprintf(out, "'%.*s', ", static_cast<int>(mix.size()), mix.data());
    std::fprintf(out, ")\n\n# DISP ON/OFF: two bits each, the cursor FC at bit 0 (HFS p.53-54)\n");
    std::fprintf(out, "DISP_SHIFTS = (('FC', 0), ('FP1', %u), ('FP2', %u), ('FP3', %u))\n", s1d::kBlock1Shift,
                 s1d::kBlock2Shift, s1d::kBlock3Shift);
    std::fprintf(out, "\n# CSRFORM P2 (HFS p.61)\n");
    print_constant(out, "CSRFORM_CM", s1d::kCursorBlock);
    return std::fclose(out) == 0 ? 0 : 1;
}
