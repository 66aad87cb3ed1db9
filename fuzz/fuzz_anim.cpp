// The readers of an animation, NAME.anim and the C pair, and the bus log
// that plays what they accept. The first byte chooses: even, the rest is
// NAME.anim; odd, the rest is a C source and its header, split at the first
// NUL byte. Besides memory errors, a finding is any result that breaks what
// the readers promise:
// - an accepted NAME.anim is written again byte for byte as it was read;
// - an accepted animation has 1 to 1000 frames and a delay for each, and
//   its log either plays whole or stops at damage; played, the controller
//   shows one frame for each of them (shown_frames), or says why not.
// NAME.anim holds its streams compressed: a few bytes may stand for a
// page each of 1000 frames, which the controller then plays; inputs of
// more than 8 frames of over 4 KiB pages are passed over, to keep each run
// short (the sizes are the unit tests' part).

#include "anim/anim_bus.h"
#include "anim/anim_file.h"
#include "anim/anim_pair_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_anim: %s\n", what);
    std::abort();
}

void check_played(const anim_data& data)
{
    if (data.frames.empty() || data.frames.size() > 1000 || data.delays_ms.size() != data.frames.size())
        fail("an accepted animation of no frames, too many, or delays not one a frame");
    if (data.frames.size() > 8 && data.page_bytes > 4096) return;
    const shown_animation shown = shown_frames(data);
    if (shown.failure.empty() && shown.frames.size() != data.frames.size())
        fail("a played animation shows another number of frames");
    if (!shown.failure.empty() && !shown.frames.empty()) fail("a failure with frames");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        const std::optional<anim_data> read = read_anim_file(rest);
        if (!read) return 0;
        const std::vector<std::uint8_t> again = anim_file_bytes(*read);
        if (!std::equal(again.begin(), again.end(), rest.begin(), rest.end()))
            fail("an accepted NAME.anim written again differs");
        check_played(*read);
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
    const std::size_t split = text.find('\0');
    const std::string_view source = text.substr(0, split);
    const std::string_view header =
        split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
    const anim_pair_result pair = read_anim_pair(source, header);
    if (pair.data.has_value() == !pair.failure.empty()) fail("a pair both read and refused, or neither");
    if (pair.data) check_played(*pair.data);
    return 0;
}
