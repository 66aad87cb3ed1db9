#include "cli/s1dpack.h"

#include "c_text/c_source_text.h"
#include "cli/cli_io.h"
#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "cli/plan.h"
#include "image/picture_reader.h"
#include "system/output_file.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>
#include <ostream>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using convert_fn = bool (*)(const options&, const planned_output&, const cli_streams&);

// Memory that runs out in any step of one picture's conversion refuses that
// input, as a reader that finds none does, and a batch goes on with the
// next: uncaught, the exception would end the program without a word.
template <convert_fn convert>
bool refused_without_memory(const options& opts, const planned_output& plan, const cli_streams& streams)
{
    try {
        return convert(opts, plan, streams);
    } catch (const std::bad_alloc&) {
        report(streams.err, shown_name(plan.input), picture_error_text(picture_error::out_of_memory));
        return false;
    }
}

// Files one picture makes at most: a C source, its header and a preview.
constexpr std::size_t kMostFilesPerPicture = 3;

// Pictures converted at once, at most: each thread holds one picture at a
// time, so memory stays flat however many inputs a batch has; and the files
// pending on all threads together must fit the output files' slots. More
// threads gain nothing: a batch writes mostly into one directory, which takes
// one new file or rename at a time, and beyond about eight threads they
// spend more time waiting for it than they save (measured on 15 cores).
constexpr unsigned kMostSideBySide = 8;
static_assert(kMostSideBySide * kMostFilesPerPicture <= kMaxPendingOutputs);

// Pictures that share nothing but where they write may be converted side by
// side: none reads standard input or writes standard output.
bool side_by_side(const options& opts, const std::vector<planned_output>& plans)
{
    if (opts.command != cli_command::image || plans.size() < 2) return false;
    return std::none_of(plans.begin(), plans.end(), [](const planned_output& plan) {
        return is_stdio(plan.input) || is_stdio(plan.source) || is_stdio(plan.preview);
    });
}

// A batch converted side by side: the threads take the next input in turn;
// the main thread prints each input's messages once all before it are done,
// so standard error reads as if they were converted one after another.
struct batch {
    convert_fn convert;
    const options& opts;
    const std::vector<planned_output>& plans;
    const cli_streams& streams;
    std::atomic<std::size_t> next_input{0};
    std::mutex lock{};  // guards the six below
    std::condition_variable all_started{};
    bool started = false;
    std::condition_variable awaited_done{};
    std::size_t awaited = 0;  // the input whose messages come next
    std::vector<std::string> messages = std::vector<std::string>(plans.size());
    std::vector<char> done = std::vector<char>(plans.size(), 0);
    std::vector<char> written = std::vector<char>(plans.size(), 0);
};

void convert_taken_inputs(batch& work)
{
    // Only the main thread takes an interrupt, so none can stop this thread
    // between the files of a set; the output files make the handler wait
    // for a set that this thread is renaming.
    keep_interrupts_off_this_thread();
    // Every thread takes its first input at once, so as many pictures are
    // held at a time in a batch of a few inputs as in one of thousands: the
    // peak of memory does not depend on how quickly the threads got going.
    {
        std::unique_lock held(work.lock);
        work.all_started.wait(held, [&] { return work.started; });
    }
    for (std::size_t i; (i = work.next_input.fetch_add(1)) < work.plans.size();) {
        std::ostringstream messages;
        const bool written =
            work.convert(work.opts, work.plans[i], {work.streams.in, work.streams.out, messages});
        bool awaited = false;
        {
            const std::lock_guard held(work.lock);
            work.messages[i] = std::move(messages).str();
            work.done[i] = 1;
            work.written[i] = written ? 1 : 0;
            awaited = i == work.awaited;
        }
        // Waking the main thread for any other input would only cost a core
        // a switch.
        if (awaited) work.awaited_done.notify_one();
    }
}

// Prints the messages in the order of the inputs, as each input's turn comes.
bool report_in_order(batch& work)
{
    bool all_written = true;
    std::unique_lock held(work.lock);
    for (std::size_t i = 0; i < work.plans.size(); ++i) {
        work.awaited = i;
        work.awaited_done.wait(held, [&] { return work.done[i] != 0; });
        const std::string messages = std::move(work.messages[i]);
        all_written = work.written[i] != 0 && all_written;
        held.unlock();
        work.streams.err << messages;
        held.lock();
    }
    return all_written;
}

bool convert_side_by_side(convert_fn convert, const options& opts, const std::vector<planned_output>& plans,
                          const cli_streams& streams)
{
    batch work{convert, opts, plans, streams};
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto count = static_cast<unsigned>(std::min<std::size_t>({cores, kMostSideBySide, plans.size()}));
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (unsigned t = 0; t < count; ++t) {
        try {
            threads.emplace_back(convert_taken_inputs, std::ref(work));
        } catch (const std::system_error&) {
            break;  // the threads there are take every input
        }
    }
    {
        const std::lock_guard held(work.lock);
        work.started = true;
    }
    work.all_started.notify_all();
    if (threads.empty()) {
        bool all_written = true;
        for (const planned_output& plan : plans) all_written = convert(opts, plan, streams) && all_written;
        return all_written;
    }
    const bool all_written = report_in_order(work);
    for (std::thread& thread : threads) thread.join();
    return all_written;
}

bool convert_all(const options& opts, const std::vector<planned_output>& plans, const cli_streams& streams)
{
    const convert_fn convert = opts.command == cli_command::image  ? refused_without_memory<convert_image>
                               : opts.command == cli_command::font ? convert_font
                                                                   : refused_without_memory<decode_output>;
    if (side_by_side(opts, plans)) return convert_side_by_side(convert, opts, plans, streams);
    bool all_written = true;
    for (const planned_output& plan : plans) all_written = convert(opts, plan, streams) && all_written;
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
