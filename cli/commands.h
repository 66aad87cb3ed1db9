#pragma once

// The three commands of s1dpack, each for one planned conversion; each
// reports its own failures and says whether everything was written.

#include "cli/options.h"
#include "cli/plan.h"
#include "cli/s1dpack.h"

bool convert_image(const image_options& opts, const planned_output& plan, const cli_streams& streams);
bool convert_font(const font_options& opts, const planned_output& plan, const cli_streams& streams);
bool decode_output(const decode_options& opts, const planned_output& plan, const cli_streams& streams);
