#pragma once

// An animation's C pair (anim_source.h) read back into its data, for
// decode: the header's numbers (NAME_FRAME_COUNT, NAME_MODE ...; the
// pair's NAME is the first array of its NAME_ANIM_INIT) and the source's
// arrays. The texts are read whole; comments are passed over.

#include "anim/anim_data.h"

#include <optional>
#include <string>
#include <string_view>

/// True when `header` is an animation's: it defines a NAME_ANIM_INIT.
bool is_anim_header(std::string_view header);

struct anim_pair_result {
    std::optional<anim_data> data;
    std::string failure;  // German, when there is no data
};

/// The animation of the pair; the display memory is the larger of the
/// controller's 32 KiB and what the pair says it uses.
anim_pair_result read_anim_pair(std::string_view source, std::string_view header);
