// The controller in software on any bus log: each line is executed or the
// log refused at a line it has seen; each note names a line it has seen,
// and no more are kept than promised; whatever it accepts, the memory keeps
// its size and the screen it shows has a level for every pixel, each within
// the depth's levels.

#include "controller/software_controller.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

[[noreturn]] void fail()
{
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A small memory, so that writes beyond it are within reach.
    constexpr std::uint32_t kMemory = 256;
    software_controller controller = make_controller(kMemory);
    std::string_view log(reinterpret_cast<const char*>(data), size);
    bus_failure failure;
    while (!log.empty() && failure.error == bus_error::none) {
        const std::size_t end = log.find('\n');
        failure = feed_bus_line(controller, log.substr(0, end));
        log.remove_prefix(end == std::string_view::npos ? log.size() : end + 1);
    }
    if (failure.error == bus_error::none) failure = finish_bus_log(controller);
    if (failure.error != bus_error::none && (failure.line == 0 || failure.line > controller.line)) fail();
    if (failure.error != bus_error::none && bus_error_text(failure).empty()) fail();
    if (controller.memory.size() != kMemory) fail();
    if (controller.notes.size() > kKeptNotes) fail();
    for (const controller_note& note : controller.notes) {
        if (note.line > controller.line || note.text.empty()) fail();
    }
    const screen_result shown = screen_of(controller);
    if (shown.error != screen_error::none) return 0;
    const screen_levels& screen = shown.screen;
    if (screen.levels.size() != std::size_t{screen.width} * screen.height) fail();
    for (const std::uint16_t level : screen.levels) {
        if (level >= screen.level_count) fail();
    }
    return 0;
}
