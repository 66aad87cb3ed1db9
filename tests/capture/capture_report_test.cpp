/*
 * Checks the German text made of rule findings. finding_text turns one finding into a sentence
 * with its time, the byte on the bus, the rule and, for a timing rule, the measured and the
 * required duration with their difference. finding_notes lists the collected findings, cuts them
 * off after twenty and adds a line for a rule that could not be judged at the capture's
 * resolution.
 */
#include "capture/capture_report.h"

#include <gtest/gtest.h>

namespace {

// Picoseconds in a nanosecond. Being 64 bits wide, it keeps products such as 5'000'000 * kNs = 5 *
// 10^9 from overflowing a 32-bit int.
constexpr std::uint64_t kNs = 1000;

TEST(capture_report, findings_as_the_user_reads_them)
{
    struct text_case {
        rule_finding finding;
        bus_mode bus;
        const char* text;
    };
    // The first flag tells a write from a read, which prints "Lesen" and no byte; the second tells
    // a command, C, from data, D. The last two values are the measured and the required time in
    // picoseconds, both 0 for the order rules, whose text names no duration.
    const std::vector<text_case> cases{
        // 1.000400 ms = 1000400 ns; 250 - 240 = 10 ns short.
        {{1'000'400 * kNs, capture_rule::strobe_low, true, true, 0x40, 240 * kNs, 250 * kNs},
         bus_mode::i8080,
         "bei 1.000400 ms, C 40: Strobe aktiv (>= 5 Ts): 240 ns, verlangt 250 ns, 10 ns zu kurz (HFS Tbl 7-4 "
         "S.29)"},
        // 581.396 - 581 = 0.396 ns, on the 6800 bus.
        {{2 * kNs, capture_rule::strobe_low, true, false, 0x0A, 581 * kNs, 581'396},
         bus_mode::m6800,
         "bei 0.000002 ms, D 0A: Strobe aktiv (>= 5 Ts): 581 ns, verlangt 581.396 ns, 0.396 ns zu kurz (HFS "
         "Tbl 7-7)"},
        {{0, capture_rule::strobe_high_write_read, false, false, 0, 200 * kNs, 252 * kNs},
         bus_mode::i8080,
         "bei 0.000000 ms, Lesen: Pause Schreiben->Lesen (>= 5 Ts + 2 ns): 200 ns, verlangt 252 ns, 52 ns zu "
         "kurz "
         "(HFS Tbl 7-4 S.29)"},
        // 3 ms - 2.0001 ms = 0.9999 ms = 999.9 us.
        {{5'000'000 * kNs, capture_rule::oscillator_wait, true, true, 0x40, 2'000'100 * kNs, 3'000'000 * kNs},
         bus_mode::i8080,
         "bei 5.000000 ms, C 40: Wartezeit nach RESET# fuer den Oszillator (>= 3 ms): 2.000100 ms, verlangt "
         "3.000000 ms, 999.900 us zu kurz (HFS Tbl 7-2 S.25)"},
        {{7 * kNs, capture_rule::system_set_first, true, true, 0x46, 0, 0},
         bus_mode::i8080,
         "bei 0.000007 ms, C 46: erster Befehl nach Reset ist nicht SYSTEM SET (HFS S.71, S.125)"},
        {{7 * kNs, capture_rule::display_on_before_layers, true, true, 0x59, 0, 0},
         bus_mode::i8080,
         "bei 0.000007 ms, C 59: DISP ON, bevor die Ebenen geschrieben sind (HFS Tbl 15-2 S.104-107)"},
    };
    for (const text_case& c : cases) EXPECT_EQ(finding_text(c.finding, c.bus), c.text);
}

TEST(capture_report, more_than_twenty_and_undecided_rules)
{
    capture_findings findings;
    // Three more than the twenty that are shown, so the notes must count the rest.
    for (int i = 0; i < 23; ++i)
        add_finding(findings, {0, capture_rule::data_hold, true, false, 0, 4 * kNs, 5 * kNs});
    findings.unjudged[static_cast<std::size_t>(capture_rule::strobe_low)] = 12;
    const std::vector<std::string> notes = finding_notes(findings, bus_mode::i8080, 41'667);
    // 20 findings, 1 line for the 3 left over and 1 for the undecided rule, in this order, make
    // 22. The resolution of 41667 ps is printed as 41.667 ns.
    ASSERT_EQ(notes.size(), 22u);
    EXPECT_EQ(notes[20], "3 weitere Verstoesse (nur die ersten 20 gezeigt)");
    EXPECT_EQ(notes[21],
              "Strobe aktiv (>= 5 Ts): 12 Messungen bei einer Aufloesung von 41.667 ns nicht zu "
              "beurteilen (Abtastrate zu langsam)");
}

}  // namespace
