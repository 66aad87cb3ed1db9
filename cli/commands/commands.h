#pragma once

// The four commands of s1dpack, each for one planned conversion; each
// reports its own failures and says whether everything was written.

#include "cli/options/options.h"
#include "cli/plan.h"
#include "cli/s1dpack.h"
#include "font/font_glyphs.h"
#include "image/convert_job.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

/// A job that reads `input` ("-" for standard input) as every command of
/// s1dpack reads pictures: every format, through stb where ours do not
/// read it. The caller adds the steps, the levels and the outputs.
convert_job picture_job(const std::string& input, const cli_streams& streams);

bool convert_image(const image_options& opts, const planned_output& plan, const cli_streams& streams);
bool convert_font(const font_options& opts, const planned_output& plan, const cli_streams& streams);
bool decode_output(const decode_options& opts, const planned_output& plan, const cli_streams& streams);
/// decode of an animation (NAME.anim, or an anim C pair): nullopt when
/// `plan.input` is none, else whether its frames were written.
std::optional<bool> decode_animation(const decode_options& opts, const planned_output& plan,
                                     const cli_streams& streams);
/// decode --capture: the capture `plan.input` shown as the panel shows it.
bool decode_capture(const decode_options& opts, const planned_output& plan, const cli_streams& streams);
bool convert_screen(const screen_options& opts, const planned_output& plan, const cli_streams& streams);
bool convert_anim(const anim_options& opts, const planned_output& plan, const cli_streams& streams);

/// --names: the include guard, macros, arrays and struct tags the C pair
/// of `plan` would define, one a line on standard output.
void print_c_names(const image_options& opts, const planned_output& plan, const cli_streams& streams);
void print_c_names(const font_options& opts, const planned_output& plan, const cli_streams& streams);
void print_c_names(const screen_options& opts, const planned_output& plan, const cli_streams& streams);
void print_c_names(const anim_options& opts, const planned_output& plan, const cli_streams& streams);

/// What failed of a picture's conversion, for "s1dpack: FILE: text", when
/// the picture itself failed (not its files, preview or canvas).
std::string picture_fault_text(const job_report& report);

/// The note of a picture the menu's thresholds put on one level: "76800 von
/// 76800 Pixeln auf einer Stufe ...".
std::string collapse_note(const one_level_collapse& collapse);
