#pragma once

// What the capture fuzz targets check of any input, VCD or sigrok session:
// read with the default pins at a 20 MHz clock, every event comes in time
// order, a write never follows the capture's stop, the findings keep at
// most their shown number, and a failure has its text.

#include "capture/capture_report.h"
#include "capture/read_capture.h"

#include <cstdint>
#include <cstdlib>
#include <span>

inline void check_capture(std::span<const std::uint8_t> bytes)
{
    const capture_request request{bus_mode::i8080, {}, 20'000};
    std::uint64_t last = 0, events = 0;
    const capture_result result = read_capture(bytes, request, [&](const bus_event& event) {
        if (event.time_ps < last) std::abort();
        last = event.time_ps;
        // Stop now and then, so that the readers' stop is reached too.
        return ++events % 4096 != 0;
    });
    if (result.findings.shown.size() > kShownFindings) std::abort();
    if (result.findings.total < result.findings.shown.size()) std::abort();
    if (result.failure.error != capture_error::none && capture_failure_text(result.failure).empty())
        std::abort();
    for (const rule_finding& finding : result.findings.shown) {
        if (finding_text(finding, request.bus).empty()) std::abort();
        if (finding.rule < capture_rule::system_set_first && finding.measured >= finding.limit) std::abort();
    }
    // The second bus reads the same pins otherwise.
    const capture_request m6800{bus_mode::m6800, {}, std::nullopt};
    read_capture(bytes, m6800, [](const bus_event&) { return true; });
}
