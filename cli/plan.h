#pragma once

// Where each conversion of s1dpack writes, decided for the whole command line
// before anything is read or written, so that two inputs can never write the
// same file and no output can replace an input.

#include "cli/options/options.h"
#include "controller/screen_layout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// The files of one conversion: `source` (the array text, the C source or
/// the bytes; "-" for standard output), `header` for the C format, `preview`
/// when asked for, and the C symbol.
struct planned_output {
    std::string input;
    std::string source;
    std::string header;
    std::string preview;
    std::string init;        // screen -f bin: the start-up list beside the display memory
    std::string display_on;  // screen -f bin: NAME.on, the display-on list
    std::string manifest;    // a set of bare bytes in files: their manifest (system/set_manifest.h)
    std::string name;
};

/// The outputs of every input of `opts`, or the usage error they make.
std::optional<std::string> plan_outputs(const image_options& opts, std::vector<planned_output>& plans);
std::optional<std::string> plan_outputs(const font_options& opts, std::vector<planned_output>& plans);
std::optional<std::string> plan_outputs(const decode_options& opts, std::vector<planned_output>& plans);
/// A screen: one plan, its input the first layer's picture.
std::optional<std::string> plan_outputs(const screen_options& opts, std::vector<planned_output>& plans);

/// An animation: one plan, its input the first picture; NAME.c and NAME.h
/// or NAME.anim, beside that picture unless -o says where.
std::optional<std::string> plan_outputs(const anim_options& opts, std::vector<planned_output>& plans);

/// The screen `opts` asks for, as the controller's layout takes it.
screen_request screen_request_of(const screen_options& opts);

/// A picture's size as its header states it (a BMP's, with any header, or a
/// PNG's IHDR), without decoding it; nullopt when the file is no regular
/// file or the header says nothing usable, and the reader then decides.
std::optional<std::pair<std::uint32_t, std::uint32_t>> stated_size(const std::string& path);

/// "bild.c" -> "bild.h": the header beside its source.
std::string header_name_for(const std::string& source);
