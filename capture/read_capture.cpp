/*
 * Turns the raw bytes of a capture into bus events in two passes over the same input. The first
 * reads the header, so that the channel names can be mapped to pins. The second replays the levels
 * through a chain: levels calls feed_pins, which is given checked for its events, and checked runs
 * the order check before the caller's sink. A failure in the header or the mapping returns before
 * any event is delivered.
 */
#include "capture/read_capture.h"

#include "capture/command_order.h"
#include "capture/sr_reader.h"
#include "capture/vcd_reader.h"

#include <string_view>

namespace {

bool is_zip(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == 'K';
}

}  // namespace

capture_result read_capture(std::span<const std::uint8_t> bytes, const capture_request& request,
                            const bus_event_sink& sink)
{
    capture_result result;
    const bool zip = is_zip(bytes);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    capture_channels channels;
    if (zip) {
        sr_header header = read_sr_header(bytes);
        result.failure = header.failure;
        channels = std::move(header.channels);
    } else {
        vcd_header header = read_vcd_header(text);
        result.failure = header.failure;
        channels = std::move(header.channels);
    }
    if (result.failure.error != capture_error::none) return result;
    const pin_mapping mapping = map_pins(channels, request.pins, request.bus);
    if (mapping.error != pin_error::none) {
        result.pins = mapping.error;
        result.pin_name = mapping.name;
        return result;
    }
    result.resolution_ps = channels.resolution_ps;
    bus_timing timing = make_bus_timing(request.bus, limits_at_clock(request.clock_khz),
                                        channels.resolution_ps, mapping.captured);
    command_order order;
    // The order check runs first, so the event at which the sink says stop is still judged. A stop
    // is no failure, which is why it is recorded separately here.
    const bus_event_sink checked = [&](const bus_event& event) {
        order_event(order, event, result.findings);
        if (sink(event)) return true;
        result.stopped = true;
        return false;
    };
    const pin_sink levels = [&](std::uint64_t time_ps, std::uint32_t pins) {
        return feed_pins(timing, time_ps, pins, result.findings, checked);
    };
    result.failure = zip ? replay_sr(bytes, mapping.pins, levels) : replay_vcd(text, mapping.pins, levels);
    return result;
}
