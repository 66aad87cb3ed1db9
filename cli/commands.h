#pragma once

// The four commands of s1dpack, each for one planned conversion; each
// reports its own failures and says whether everything was written.

#include "cli/options.h"
#include "cli/plan.h"
#include "cli/s1dpack.h"
#include "image/convert_job.h"

#include <string>

bool convert_image(const image_options& opts, const planned_output& plan, const cli_streams& streams);
bool convert_font(const font_options& opts, const planned_output& plan, const cli_streams& streams);
bool decode_output(const decode_options& opts, const planned_output& plan, const cli_streams& streams);
bool convert_screen(const screen_options& opts, const planned_output& plan, const cli_streams& streams);

/// What failed of a picture's conversion, for "s1dpack: FILE: text", when
/// the picture itself failed (not its files, preview or canvas).
std::string picture_fault_text(const job_report& report);
