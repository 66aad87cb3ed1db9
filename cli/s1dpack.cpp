#include "cli/s1dpack.h"

#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "cli/plan.h"
#include "console/c_source_text.h"

#include <cstdio>
#include <ostream>
#include <vector>

int run_s1dpack(std::span<const std::string> args, const cli_streams& streams)
{
    const parsed_command_line parsed = parse_command_line(args);
    if (!parsed.run) {
        std::fputs(parsed.out_text.c_str(), streams.out);
        std::fflush(streams.out);
        streams.err << parsed.err_text;
        return parsed.exit_status;
    }
    const options& opts = *parsed.run;
    if (opts.name && !is_c_identifier(*opts.name)) {
        streams.err << usage_error_text(std::string(cli_texts::bad_name) + *opts.name);
        return 2;
    }
    std::vector<planned_output> plans;
    if (const std::optional<std::string> usage = plan_outputs(opts, plans)) {
        streams.err << usage_error_text(*usage);
        return 2;
    }
    const auto convert = opts.command == cli_command::image  ? convert_image
                         : opts.command == cli_command::font ? convert_font
                                                             : decode_output;
    bool all_written = true;
    for (const planned_output& plan : plans) all_written = convert(opts, plan, streams) && all_written;
    return all_written ? 0 : 1;
}
