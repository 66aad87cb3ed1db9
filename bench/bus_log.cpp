// The controller in software on a large bus log, for scripts/bench.sh.
//
//   bus_log write FILLS   prints a log that sets up a 320 x 240 screen of
//                         three layers and writes all 32 KiB of the memory
//                         FILLS times, one "D XX" line a byte
//   bus_log run           executes the log on standard input, silent unless
//                         it is refused
//
// The log is read a line at a time, so the peak memory stays that of the
// program and its 32 KiB, however long the log is.

#include "controller/software_controller.h"
#include "screen/screen_layout.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <span>
#include <string>

namespace {

// A start-up list as log lines, up to its 0 byte.
void print_list(std::span<const startup_byte> list)
{
    const auto bytes = startup_values(list);
    std::size_t i = 0;
    while (bytes[i] != 0) {
        std::printf("C %02X\n", bytes[i]);
        const unsigned count = bytes[i + 1];
        for (unsigned p = 0; p < count; ++p) std::printf("D %02X\n", bytes[i + 2 + p]);
        i += 2 + count;
    }
}

int write_log(unsigned long fills)
{
    screen_request request;
    request.width = 320, request.height = 240, request.layer_count = 3;
    const layout_result plan = plan_screen(request);
    print_list(plan.layout.startup);
    for (unsigned long fill = 0; fill < fills; ++fill) {
        std::fputs("C 4C\nC 46\nD 00\nD 00\nC 42\n", stdout);
        for (std::uint32_t a = 0; a < 32768; ++a)
            std::printf("D %02X\n", static_cast<unsigned>((a * 7 + fill) & 0xFF));
    }
    print_list(plan.layout.display_on);
    return 0;
}

int run_log()
{
    std::ios::sync_with_stdio(false);
    software_controller controller = make_controller();
    const bus_failure failure = run_bus_log(controller, std::cin);
    if (failure.error != bus_error::none) {
        std::cerr << bus_error_text(failure) << "\n";
        return 1;
    }
    const screen_result shown = screen_of(controller);
    return shown.error == screen_error::none && shown.screen.width == 320 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "write" && argc == 3) return write_log(std::strtoul(argv[2], nullptr, 10));
    if (mode == "run" && argc == 2) return run_log();
    std::cerr << "usage: bus_log write FILLS | bus_log run < LOG\n";
    return 2;
}
