#include "cli/s1dpack.h"

#include "c_text/c_names.h"
#include "cli/cli_io.h"
#include "cli/cli_texts.h"
#include "cli/commands/commands.h"
#include "cli/options/options.h"
#include "cli/plan.h"
#include "image/formats/picture_reader.h"
#include "system/ordered_work.h"
#include "system/output_file.h"
#include "system/thread_policy.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

// Memory that runs out in any step of one input's conversion refuses that
// input, as a reader that finds none does, and a batch goes on with the
// next: uncaught, the exception would end the program without a word.
template <auto convert, typename Options>
bool refused_without_memory(const Options& opts, const planned_output& plan, const cli_streams& streams)
{
    try {
        return convert(opts, plan, streams);
    } catch (const std::bad_alloc&) {
        report(streams.err, shown_name(plan.input), picture_error_text(picture_error::out_of_memory));
        return false;
    } catch (const std::length_error&) {
        // A size past what a vector can hold (a 32-bit address space) is
        // memory that cannot be had as well.
        report(streams.err, shown_name(plan.input), picture_error_text(picture_error::out_of_memory));
        return false;
    }
}

// Files one picture makes at most: a C source, its header and a preview.
constexpr std::size_t kMostFilesPerPicture = 3;

// Pictures converted at once, at most: each thread holds one picture at a
// time, so memory stays flat however many inputs a batch has; and the files
// pending on all threads together must fit the output files' slots. More
// threads gain nothing (kMostFileThreads): a batch writes mostly into one
// directory.
constexpr unsigned kMostSideBySide = kMostFileThreads;
static_assert(kMostSideBySide * kMostFilesPerPicture <= kMaxPendingOutputs);

// Pictures that share nothing but where they write may be converted side by
// side: none reads standard input or writes standard output.
bool side_by_side(const std::vector<planned_output>& plans)
{
    if (plans.size() < 2) return false;
    return std::none_of(plans.begin(), plans.end(), [](const planned_output& plan) {
        return is_stdio(plan.input) || is_stdio(plan.source) || is_stdio(plan.preview);
    });
}

// What converting one input of a batch gave: its messages, printed in their
// turn, and whether everything was written.
struct converted_input {
    std::string messages;
    bool written = false;
};

// A batch converted side by side: the threads take the next input in turn;
// the main thread prints each input's messages once all before it are done,
// so standard error reads as if they were converted one after another.
bool convert_side_by_side(const image_options& opts, const std::vector<planned_output>& plans,
                          const cli_streams& streams)
{
    ordered_work work;
    work.count = plans.size();
    work.makers = std::min<std::size_t>({machine_cores(), kMostSideBySide, plans.size()});
    // Messages are small: no input waits for the messages before it.
    work.slots = plans.size();
    // Every thread takes its first input at once, so as many pictures are
    // held at a time in a batch of a few inputs as in one of thousands: the
    // peak of memory does not depend on how quickly the threads got going.
    work.start_together = true;
    // Only the main thread takes an interrupt, so none can stop a thread
    // between the files of a set; the output files make the handler wait
    // for a set that a thread is renaming.
    work.on_maker_thread = keep_interrupts_off_this_thread;
    std::vector<converted_input> converted(plans.size());
    bool all_written = true;
    make_and_take_in_order(
        work,
        [&](std::size_t index, std::size_t slot) {
            std::ostringstream messages;
            converted[slot].written = refused_without_memory<convert_image>(
                opts, plans[index], {streams.in, streams.out, messages});
            converted[slot].messages = std::move(messages).str();
            return true;
        },
        [&](std::size_t, std::size_t slot) {
            streams.err << converted[slot].messages;
            converted[slot].messages = {};
            all_written = converted[slot].written && all_written;
            return true;
        });
    return all_written;
}

template <typename Options, typename Convert>
bool convert_in_turn(const Options& opts, const std::vector<planned_output>& plans,
                     const cli_streams& streams, Convert convert)
{
    bool all_written = true;
    for (const planned_output& plan : plans) all_written = convert(opts, plan, streams) && all_written;
    return all_written;
}

// Why `-n` cannot name the arrays, as the message says it.
std::string_view c_name_problem_text(c_name_problem problem)
{
    switch (problem) {
        case c_name_problem::reserved:
            return cli_texts::reserved_name;
        case c_name_problem::library:
            return cli_texts::library_name;
        case c_name_problem::ours:
            return cli_texts::own_name;
        case c_name_problem::not_identifier:
        case c_name_problem::keyword:
        case c_name_problem::none:
            break;
    }
    return cli_texts::bad_name;
}

bool convert_all(const image_options& opts, const std::vector<planned_output>& plans,
                 const cli_streams& streams)
{
    if (side_by_side(plans)) return convert_side_by_side(opts, plans, streams);
    return convert_in_turn(opts, plans, streams, refused_without_memory<convert_image, image_options>);
}

bool convert_all(const font_options& opts, const std::vector<planned_output>& plans,
                 const cli_streams& streams)
{
    return convert_in_turn(opts, plans, streams, convert_font);
}

bool convert_all(const decode_options& opts, const std::vector<planned_output>& plans,
                 const cli_streams& streams)
{
    return convert_in_turn(opts, plans, streams, refused_without_memory<decode_output, decode_options>);
}

bool convert_all(const screen_options& opts, const std::vector<planned_output>& plans,
                 const cli_streams& streams)
{
    return convert_in_turn(opts, plans, streams, refused_without_memory<convert_screen, screen_options>);
}

bool convert_all(const anim_options& opts, const std::vector<planned_output>& plans,
                 const cli_streams& streams)
{
    return convert_in_turn(opts, plans, streams, refused_without_memory<convert_anim, anim_options>);
}

// The C symbol the command line gives, if any.
const std::optional<std::string>& name_given(const image_options& opts)
{
    return opts.name;
}

const std::optional<std::string>& name_given(const font_options& opts)
{
    return opts.name;
}

const std::optional<std::string>& name_given(const screen_options& opts)
{
    return opts.name;
}

const std::optional<std::string>& name_given(const anim_options& opts)
{
    return opts.name;
}

const std::optional<std::string>& name_given(const decode_options&)
{
    static const std::optional<std::string> none;
    return none;
}

// What killed runs left in the directories this one writes to, each
// cleared once, before anything is written.
void remove_abandoned_where_written(const std::vector<planned_output>& plans)
{
    std::set<std::string> directories;
    for (const planned_output& plan : plans) {
        for (const std::string* path :
             {&plan.source, &plan.header, &plan.preview, &plan.init, &plan.display_on, &plan.manifest}) {
            if (!path->empty() && !is_stdio(*path))
                directories.insert(std::filesystem::path(*path).parent_path().string());
        }
    }
    for (const std::string& directory : directories) remove_abandoned_temporaries(directory);
}

// --names, where the command has it: whether the names are asked for,
// and whether the pair they belong to is the output (-f c).
bool names_asked(const image_options& opts)
{
    return opts.names;
}
bool names_asked(const font_options& opts)
{
    return opts.names;
}
bool names_asked(const screen_options& opts)
{
    return opts.names;
}
bool names_asked(const anim_options& opts)
{
    return opts.names;
}
bool names_asked(const decode_options&)
{
    return false;
}

bool writes_c_pair(const image_options& opts)
{
    return opts.format == data_format::c_source;
}
bool writes_c_pair(const font_options& opts)
{
    return opts.format == font_format::c;
}
bool writes_c_pair(const screen_options& opts)
{
    return opts.format == data_format::c_source;
}
bool writes_c_pair(const anim_options& opts)
{
    return opts.format == data_format::c_source;
}

// The names of every planned pair, or nothing and a usage error.
template <typename Options>
int print_all_names(const Options& opts, const std::vector<planned_output>& plans, const cli_streams& streams)
{
    if constexpr (std::is_same_v<Options, decode_options>) {
        return 2;
    } else {
        if (!writes_c_pair(opts)) {
            streams.err << usage_error_text(std::string(cli_texts::names_needs_c), command_name(opts));
            return 2;
        }
        for (const planned_output& plan : plans) print_c_names(opts, plan, streams);
        std::fflush(streams.out);
        return 0;
    }
}

template <typename Options>
int run_command(const Options& opts, const cli_streams& streams)
{
    const std::optional<std::string>& name = name_given(opts);
    if (name) {
        if (const c_name_problem problem = c_name_problem_of(*name); problem != c_name_problem::none) {
            streams.err << usage_error_text(std::string(c_name_problem_text(problem)) + *name,
                                            command_name(opts));
            return 2;
        }
    }
    std::vector<planned_output> plans;
    if (const std::optional<std::string> usage = plan_outputs(opts, plans)) {
        streams.err << usage_error_text(*usage, command_name(opts));
        return 2;
    }
    if (names_asked(opts)) return print_all_names(opts, plans, streams);
    remove_abandoned_where_written(plans);
    return convert_all(opts, plans, streams) ? 0 : 1;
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
    return std::visit([&](const auto& opts) { return run_command(opts, streams); }, *parsed.run);
}
