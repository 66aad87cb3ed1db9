#pragma once

// Value change dump (IEEE 1364 §18), as simulators, PulseView, sigrok-cli
// and most logic analysers write it:
//
//   $timescale 1 ns $end               1, 10 or 100 of s ms us ns ps fs
//   $scope module top $end
//   $var wire 1 ! WR# $end             a scalar: one channel "WR#"
//   $var wire 8 " D [7:0] $end         a vector: channels "D[7]" .. "D[0]"
//   $upscope $end
//   $enddefinitions $end
//   #0 1! b10100101 "                  a time, then the changes at it
//   #125 0!
//
// x and z leave a channel's level as it was (before its first value it is
// high, as an undriven active-low strobe is). A vector's value shorter
// than its width is widened with 0 (with x or z when it starts with one).
// Real values, strings and the $dump... keywords are read and ignored.
// Times are exact (the resolution is 0) unless a $comment says the capture
// was sampled, as sigrok's export does ("... at 24 MHz").
//
// The text is read twice, header then changes, and never copied: memory
// is the channels' names and one word of pin levels.

#include "capture/capture_signals.h"

#include <string_view>

struct vcd_header {
    capture_failure failure;
    capture_channels channels;
};

/// The channels the header declares.
vcd_header read_vcd_header(std::string_view text);

/// Every change of a channel in `pins` to `sink`, in time order.
capture_failure replay_vcd(std::string_view text, const channel_pins& pins, const pin_sink& sink);

/// At most this many channels (the bits of all $var together).
inline constexpr std::size_t kMaxCaptureChannels = 4096;
