#pragma once

// The texts of a capture's failures and findings (capture_texts.h).

#include "capture/capture_findings.h"
#include "capture/capture_pins.h"
#include "capture/capture_signals.h"

#include <cstdint>
#include <string>
#include <vector>

/// "Zeile 12: Zeit laeuft rueckwaerts", or the text alone without a line.
std::string capture_failure_text(const capture_failure& failure);

std::string pin_error_text(pin_error error, const std::string& name);

/// A duration: below 1 us in ns ("250 ns", "41.667 ns"), below 1 ms in us
/// to the ns ("999.900 us"), from 1 ms on in ms to the ns ("1.500000 ms").
std::string duration_text(std::uint64_t ps);

/// "bei 1.234567 ms": a moment of the capture, to the nanosecond.
std::string moment_text(std::uint64_t ps);

/// One finding: "bei 0.012345 ms, C 40: Strobe aktiv (>= 5 Ts): 200 ns,
/// verlangt 250 ns, 50 ns zu kurz (HFS Tbl 7-4 S.29)".
std::string finding_text(const rule_finding& finding, bus_mode bus);

/// Every note of the findings: the shown ones, then how many more, then
/// the rules the resolution could not decide.
std::vector<std::string> finding_notes(const capture_findings& findings, bus_mode bus,
                                       std::uint64_t resolution_ps);
