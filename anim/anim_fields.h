#pragma once

// The names an animation's C pair gives the firmware (anim_source.h),
// written there and read back by decode: each macro is the name in upper
// case, '_' and the field (c_text/c_fields.h has those it shares with the
// screens: WIDTH, AP, INIT_BYTES, COMPRESSION ...).

#include <string_view>

namespace anim_fields {

inline constexpr std::string_view frame_count = "FRAME_COUNT";
inline constexpr std::string_view mode = "MODE";
inline constexpr std::string_view pages = "PAGES";
inline constexpr std::string_view page_bytes = "PAGE_BYTES";
inline constexpr std::string_view sl1 = "SL1";
inline constexpr std::string_view sl2 = "SL2";
inline constexpr std::string_view frames_bytes = "FRAMES_BYTES";
inline constexpr std::string_view key_bytes = "KEY_BYTES";
inline constexpr std::string_view key_raw_bytes = "KEY_RAW_BYTES";
inline constexpr std::string_view key_array_bytes = "KEY_ARRAY_BYTES";
inline constexpr std::string_view prime_bytes = "PRIME_BYTES";
inline constexpr std::string_view prime_raw_bytes = "PRIME_RAW_BYTES";
inline constexpr std::string_view prime_array_bytes = "PRIME_ARRAY_BYTES";
inline constexpr std::string_view anim_init = "ANIM_INIT";

inline constexpr std::string_view delays_array = "_delays_ms";
inline constexpr std::string_view frames_array = "_frames";
inline constexpr std::string_view frame_starts_array = "_frame_starts";
inline constexpr std::string_view frame_raw_bytes_array = "_frame_raw_bytes";
inline constexpr std::string_view key_array = "_key";
inline constexpr std::string_view prime_array = "_prime";

}  // namespace anim_fields
