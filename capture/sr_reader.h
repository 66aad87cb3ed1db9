#pragma once

// sigrok's session file (.sr, libsigrok's "srzip" format, version 2): a zip
// archive holding
//   version      "2"
//   metadata     an INI text: in [device 1] "capturefile=logic-1",
//                "total probes=N", "samplerate=24 MHz", "unitsize=U" and
//                "probeK=name" for each channel K (1..N)
//   logic-1-1, logic-1-2, ...   the samples, U bytes each, little-endian,
//                channel K in bit K - 1 (version 1 files: one "logic-1")
//
// The chunks are inflated one at a time, so memory is the archive, one
// chunk (at most kMaxZipEntryBytes) and the channels' names; all chunks
// together may inflate to at most kMaxSampleBytes.

#include "capture/capture_signals.h"

#include <cstdint>
#include <span>

struct sr_header {
    capture_failure failure;
    capture_channels channels;
};

/// The channels the metadata names (a channel without a name is called "").
sr_header read_sr_header(std::span<const std::uint8_t> archive);

/// Every change of a channel in `pins` to `sink`, in time order.
capture_failure replay_sr(std::span<const std::uint8_t> archive, const channel_pins& pins,
                          const pin_sink& sink);

inline constexpr std::uint64_t kMaxSampleBytes = std::uint64_t{4} << 30;
/// Channels a sample may hold: its unit of at most 8 bytes.
inline constexpr unsigned kMaxSrChannels = 64;
