#include "capture/command_order.h"

#include "controller/commands.h"

namespace {

void found(capture_findings& findings, std::uint64_t time, capture_rule rule, bool has_byte,
           std::uint8_t byte, std::uint64_t measured = 0, std::uint64_t limit = 0)
{
    add_finding(findings, {time, rule, has_byte, true, byte, measured, limit});
}

// The command under way ends: its parameters counted.
void close_command(command_order& order, capture_findings& findings)
{
    if (!order.have_command) return;
    order.have_command = false;
    const int count = s1d::parameter_count(order.command);
    if (count < 0 || order.parameters == static_cast<std::uint64_t>(count)) return;
    found(findings, order.command_time, capture_rule::parameter_count, true, order.command, order.parameters,
          static_cast<std::uint64_t>(count));
}

// Before a reset and at the end: the display was left dark.
void check_display_left_off(command_order& order, std::uint64_t time, capture_findings& findings)
{
    if (order.system_set_done && !order.display_on)
        found(findings, time, capture_rule::no_display_on, true, s1d::kSystemSet);
}

void command_written(command_order& order, const bus_event& event, capture_findings& findings)
{
    close_command(order, findings);
    const std::uint8_t command = event.byte;
    if (!order.any_command && command != s1d::kSystemSet && !order.warned_first) {
        order.warned_first = true;
        found(findings, event.time_ps, capture_rule::system_set_first, true, command);
    }
    order.any_command = true;
    order.have_command = true;
    order.command = command;
    order.command_time = event.time_ps;
    order.parameters = 0;
    if (command == s1d::kSystemSet) {
        order.system_set_done = false;
        order.memory_written = order.display_on = false;
    }
    if (command == s1d::kMemoryWrite) {
        if (!(order.system_set_done && order.scroll_done) && !order.warned_setup) {
            order.warned_setup = true;
            found(findings, event.time_ps, capture_rule::write_before_setup, true, command);
        }
        order.memory_written = true;
    }
    if (command == s1d::kDisplayOn) {
        if (order.system_set_done && !order.memory_written && !order.warned_display) {
            order.warned_display = true;
            found(findings, event.time_ps, capture_rule::display_on_before_layers, true, command);
        }
        order.display_on = true;
    }
}

void data_written(command_order& order)
{
    if (!order.have_command) return;
    ++order.parameters;
    if (order.command == s1d::kSystemSet && order.parameters == s1d::kSystemSetParameters)
        order.system_set_done = true;
    if (order.command == s1d::kScroll && order.parameters == s1d::kScrollParameters) order.scroll_done = true;
}

}  // namespace

void order_event(command_order& order, const bus_event& event, capture_findings& findings)
{
    switch (event.kind) {
        case bus_event_kind::reset_low:
            close_command(order, findings);
            check_display_left_off(order, event.time_ps, findings);
            order = command_order{};
            return;
        case bus_event_kind::reset_high:
            return;
        case bus_event_kind::write:
            if (event.command) {
                command_written(order, event, findings);
            } else {
                data_written(order);
            }
            return;
    }
}

void finish_order(command_order& order, std::uint64_t time_ps, capture_findings& findings)
{
    close_command(order, findings);
    check_display_left_off(order, time_ps, findings);
}
