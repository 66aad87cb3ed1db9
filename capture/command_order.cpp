/*
 * Checks the command order as a small state machine fed one bus event at a time. A command write
 * is judged against what came before and then starts a new parameter count; a data write advances
 * that count until a layout command is complete. All state lives in the caller's command_order, so
 * one object must see the events of a capture in time order.
 */
#include "capture/command_order.h"

#include "controller/commands.h"

namespace {

void found(capture_findings& findings, std::uint64_t time, capture_rule rule, std::uint8_t byte)
{
    add_finding(findings, {time, rule, true, true, byte, 0, 0});
}

void command_written(command_order& order, const bus_event& event, capture_findings& findings)
{
    const std::uint8_t command = event.byte;
    if (!order.any_command && command != s1d::kSystemSet && !order.warned_first) {
        order.warned_first = true;
        found(findings, event.time_ps, capture_rule::system_set_first, command);
    }
    order.any_command = true;
    order.have_command = true;
    order.command = command;
    order.parameters = 0;
    // A new SYSTEM SET is incomplete until its parameters have come, and writes made under the
    // previous one no longer count for DISP ON.
    if (command == s1d::kSystemSet) {
        order.system_set_done = false;
        order.memory_written = false;
    }
    if (command == s1d::kMemoryWrite) {
        if (!(order.system_set_done && order.scroll_done) && !order.warned_setup) {
            order.warned_setup = true;
            found(findings, event.time_ps, capture_rule::write_before_setup, command);
        }
        order.memory_written = true;
    }
    if (command == s1d::kDisplayOn && order.system_set_done && !order.memory_written &&
        !order.warned_display) {
        order.warned_display = true;
        found(findings, event.time_ps, capture_rule::display_on_before_layers, command);
    }
}

void data_written(command_order& order)
{
    if (!order.have_command) return;
    ++order.parameters;
    // Equality marks the moment of completion. A command cut short by the next one never gets
    // there, since the count restarts at 0.
    if (order.command == s1d::kSystemSet && order.parameters == s1d::kSystemSetParameters)
        order.system_set_done = true;
    if (order.command == s1d::kScroll && order.parameters == s1d::kScrollParameters) order.scroll_done = true;
}

}  // namespace

void order_event(command_order& order, const bus_event& event, capture_findings& findings)
{
    switch (event.kind) {
        case bus_event_kind::reset_low:
            // Replacing the whole state also clears the warned flags, so each rule can be reported
            // again after this reset.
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
