#include "cli/s1dpack.h"

#include "cli/cli_io.h"
#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "cli/plan.h"
#include "console/c_source_text.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>
#include <ostream>
#include <vector>

namespace {

using convert_fn = bool (*)(const options&, const planned_output&, const cli_streams&);

// At most this many pictures are converted side by side; each holds its
// picture, so memory stays flat however many inputs a batch has.
constexpr unsigned kMostSideBySide = 8;

// Pictures that share nothing but where they write may be converted side by
// side: neither reads standard input nor writes standard output.
bool side_by_side(const options& opts, const std::vector<planned_output>& plans)
{
    if (opts.command != cli_command::image || plans.size() < 2) return false;
    return std::none_of(plans.begin(), plans.end(), [](const planned_output& plan) {
        return is_stdio(plan.input) || is_stdio(plan.source);
    });
}

// Converts the plans from `first` on, up to `count` of them, each on a
// thread of its own; the messages follow in the order of the inputs.
bool convert_wave(convert_fn convert, const options& opts, const std::vector<planned_output>& plans,
                  std::size_t first, std::size_t count, const cli_streams& streams, std::mutex& writing)
{
    std::vector<std::ostringstream> messages(count);
    std::vector<char> written(count, 0);
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto run = [&, i] {
            const cli_streams own{streams.in, streams.out, messages[i], &writing};
            written[i] = convert(opts, plans[first + i], own) ? 1 : 0;
        };
        try {
            threads.emplace_back(run);
        } catch (const std::system_error&) {
            run();  // no thread to be had: this one does it
        }
    }
    for (std::thread& thread : threads) thread.join();
    bool all_written = true;
    for (std::size_t i = 0; i < count; ++i) {
        streams.err << messages[i].str();
        all_written = written[i] != 0 && all_written;
    }
    return all_written;
}

bool convert_all(const options& opts, const std::vector<planned_output>& plans, const cli_streams& streams)
{
    const convert_fn convert = opts.command == cli_command::image  ? convert_image
                               : opts.command == cli_command::font ? convert_font
                                                                   : decode_output;
    bool all_written = true;
    if (!side_by_side(opts, plans)) {
        for (const planned_output& plan : plans) all_written = convert(opts, plan, streams) && all_written;
        return all_written;
    }
    std::mutex writing;
    const std::size_t wave = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostSideBySide);
    for (std::size_t first = 0; first < plans.size(); first += wave) {
        const std::size_t count = std::min(wave, plans.size() - first);
        all_written = convert_wave(convert, opts, plans, first, count, streams, writing) && all_written;
    }
    return all_written;
}

}  // namespace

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
    return convert_all(opts, plans, streams) ? 0 : 1;
}
