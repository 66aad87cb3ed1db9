#include "console/console_input.h"

#include <algorithm>
#include <utility>

namespace {

// The blanks that scanf's "%d" skips before a number.
bool is_scanf_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Any magnitude at or above this is out of range for every caller; stopping
// here keeps the value exact in 64 bits however many digits are typed.
constexpr std::int64_t saturated_magnitude = std::int64_t{1} << 32;

}  // namespace

console_input::console_input(std::istream& source, std::ostream& prompts,
                             drop_typed_ahead_fn drop_typed_ahead, input_ended_fn input_ended)
    : source_(source), prompts_(prompts), drop_typed_ahead_(drop_typed_ahead), input_ended_(input_ended)
{
}

bool console_input::fetch_line()
{
    prompts_.flush();
    line_.clear();
    position_ = 0;
    if (!std::getline(source_, line_)) {
        // getline fails only when it took nothing; a last line without a
        // line end still arrives as a line.
        if (input_ended_ != nullptr) std::exchange(input_ended_, nullptr)();
        return false;
    }
    if (!source_.eof()) line_.push_back('\n');
    return !line_.empty();
}

std::optional<char> console_input::peek()
{
    if (!have_pending() && !fetch_line()) return std::nullopt;
    return line_[position_];
}

std::optional<char> console_input::read_char()
{
    const std::optional<char> c = peek();
    if (c) ++position_;
    return c;
}

bool console_input::read_line(std::span<char> buffer)
{
    if (buffer.empty() || !peek()) return false;
    // fgets stops after the line end, which ends the current line, so the
    // rest of that line is all that can be taken.
    const std::size_t taken = std::min(buffer.size() - 1, line_.size() - position_);
    std::copy_n(line_.data() + position_, taken, buffer.data());
    buffer[taken] = '\0';
    position_ += taken;
    return true;
}

std::optional<std::int64_t> console_input::read_decimal()
{
    std::optional<char> c = peek();
    while (c && is_scanf_space(*c)) {
        ++position_;
        c = peek();
    }
    if (!c) return std::nullopt;

    bool negative = false;
    if (*c == '+' || *c == '-') {
        negative = *c == '-';
        ++position_;
        c = peek();
    }
    if (!c || !is_digit(*c)) return std::nullopt;

    std::int64_t magnitude = 0;
    while (c && is_digit(*c)) {
        magnitude = std::min(magnitude * 10 + (*c - '0'), saturated_magnitude);
        ++position_;
        c = peek();
    }
    return negative ? -magnitude : magnitude;
}

void console_input::discard_pending()
{
    position_ = line_.size();
    if (drop_typed_ahead_ != nullptr) drop_typed_ahead_();
}
