// s1dpack decode --capture: a logic analyser's capture of the bus, read
// into the controller's writes, checked, and drawn as the panel shows it.
// The captures are built from a log worked out by hand (the same screen as
// decode --commands' tests), with chosen timings.

#include "tests/capture/capture_builder.h"
#include "tests/cli/cli_fixtures.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <stb/stb_image.h>

namespace {

constexpr std::uint64_t kNs = 1000;
constexpr std::uint64_t kMs = 1'000'000'000;

// A 16 x 2 panel at one bit a pixel, two layers by XOR (decode --commands'
// tests work it out): SYSTEM SET C/R 1, TC/R 5, L/F 1, AP 2; SCROLL SAD1 0,
// SAD2 4; OVLAY 05h; CSRW 0; MWRITE F0 0F 00 FF FF 00 0F 0F; DISP ON 14h,
// after the layers as the HFS's start-up does it: 9 + 11 + 2 + 3 + 9 + 2 =
// 36 writes.
// It shows (0 dark, 3 light): 3333000033330000 / 3333000000003333.
const std::vector<bus_write> kScreen = [] {
    std::vector<bus_write> w;
    for (const auto& part :
         {command(0x40, {0x30, 0x87, 0x07, 0x01, 0x05, 0x01, 0x02, 0x00}),
          command(0x44, {0x00, 0x00, 0x01, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}), command(0x5B, {0x05}),
          command(0x46, {0x00, 0x00}), command(0x42, {0xF0, 0x0F, 0x00, 0xFF, 0xFF, 0x00, 0x0F, 0x0F}),
          command(0x59, {0x14})})
        w.insert(w.end(), part.begin(), part.end());
    return w;
}();
const std::vector<std::uint8_t> kShownGrays = [] {
    std::vector<std::uint8_t> grays;
    for (const char* row : {"3333000033330000", "3333000000003333"})
        for (const char* c = row; *c != '\0'; ++c)
            grays.push_back(static_cast<std::uint8_t>((*c - '0') * 85));
    return grays;
}();

// The same log as decode --commands reads it, line by line.
std::string log_text()
{
    std::string log;
    char line[8];
    for (const auto& [a0, byte] : kScreen) {
        std::snprintf(line, sizeof line, "%c %02X\n", a0 ? 'C' : 'D', byte);
        log += line;
    }
    return log;
}

std::vector<std::uint8_t> grays_of_png(const std::string& png)
{
    int width = 0, height = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()),
                                          static_cast<int>(png.size()), &width, &height, &channels, 1);
    if (data == nullptr) return {};
    std::vector<std::uint8_t> gray(data, data + width * height);
    stbi_image_free(data);
    return gray;
}

std::string text_of(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

TEST_F(s1dpack, a_capture_shows_what_the_panel_shows_in_each_format)
{
    // The builder's timing (strobe 300 ns, cycle 700 ns) sampled at 100 MHz
    // (10 ns, so 300 ns is at least 290 ns >= 250 ns); the VCD with exact
    // times. RESET# low 1.5 ms, 3.5 ms before the first write: beyond a
    // sample's doubt.
    const std::vector<pin_step> steps = steps_with_reset(kScreen, {}, 3 * kMs / 2, 7 * kMs / 2);
    const std::vector<std::pair<std::string, std::string>> captures{
        {"bus.vcd", vcd_of(steps, 1000)},
        {"bus.sr", text_of(sr_of(steps, 100'000'000, true))},
        {"stored.sr", text_of(sr_of(steps, 100'000'000, false, 1000))},
    };
    // The reset at 1 us, released 1.5 ms later ("W 1"), the first write
    // 3.5 ms + 400 ns after that ("W 3").
    const std::string expected_log = "R 0\nW 1\nR 1\nW 3\n" + log_text();
    for (const auto& [name, bytes] : captures) {
        SCOPED_TRACE(name);
        write_file(name, bytes);
        const run_result result =
            run({"decode", "--capture", name, "--clock", "20", "-o", "panel.png", "--log-out", "found.log"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(grays_of_png(file_bytes("panel.png")), kShownGrays);
        EXPECT_EQ(file_bytes("found.log"), with_platform_eol(expected_log));
    }
}

// --frames as decode --commands writes them: the screen, then SAD1 moved
// to 2 (a run of scrolling ended by OVLAY), then the end state. The log
// the capture gives, run by decode --commands, gives the same frames.
TEST_F(s1dpack, a_capture_writes_the_frames_its_scrolling_shows)
{
    std::vector<bus_write> writes = kScreen;
    for (const auto& part :
         {command(0x44, {0x02, 0x00, 0x01, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}), command(0x5B, {0x05})})
        writes.insert(writes.end(), part.begin(), part.end());
    write_file("scroll.vcd",
               vcd_of(steps_of_writes(writes, {100 * kNs, 300 * kNs, 100 * kNs, 200 * kNs}), 1000));
    std::filesystem::create_directory("from_capture");
    std::filesystem::create_directory("from_log");
    const run_result captured = run({"decode", "--capture", "scroll.vcd", "-o", "a.png", "--log-out",
                                     "found.log", "--frames", "from_capture"});
    ASSERT_EQ(captured.status, 0) << captured.err;
    const run_result logged =
        run({"decode", "--commands", "found.log", "-o", "b.png", "--frames", "from_log"});
    ASSERT_EQ(logged.status, 0) << logged.err;
    for (const char* frame : {"frame-0001.png", "frame-0002.png"}) {
        SCOPED_TRACE(frame);
        const std::string shown = file_bytes((std::filesystem::path("from_capture") / frame).string());
        EXPECT_FALSE(shown.empty());
        EXPECT_EQ(shown, file_bytes((std::filesystem::path("from_log") / frame).string()));
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path("from_capture") / "frame-0003.png"));
    EXPECT_EQ(file_bytes("a.png"),
              file_bytes((std::filesystem::path("from_capture") / "frame-0002.png").string()));
    // SAD1 = 2 shows layer 1's second row on the first line: 00 FF, XOR
    // layer 2's FF 00 there, every pixel set.
    EXPECT_EQ(
        grays_of_png(file_bytes((std::filesystem::path("from_capture") / "frame-0001.png").string())).front(),
        0);
}

TEST_F(s1dpack, a_capture_too_fast_for_the_clock_is_reported_and_still_shown)
{
    // Strobe 240 ns < 5 Ts = 250 ns at 20 MHz, on each of the 36 writes.
    // The first write's strobe ends at 1 us + 100 ns + 240 ns = 1.340 us.
    write_file("fast.vcd",
               vcd_of(steps_of_writes(kScreen, {100 * kNs, 240 * kNs, 100 * kNs, 200 * kNs}), 1000));
    const run_result fast = run({"decode", "--capture", "fast.vcd", "--clock", "20", "-o", "fast.png"});
    ASSERT_EQ(fast.status, 0) << fast.err;
    const std::string first =
        "s1dpack: fast.vcd: Hinweis: bei 0.001340 ms, C 40: Strobe aktiv (>= 5 Ts): 240 ns, verlangt 250 ns, "
        "10 ns "
        "zu kurz (HFS Tbl 7-4 S.29)\n";
    EXPECT_EQ(fast.err.substr(0, first.size()), first);
    // 36 writes: 20 shown, then "16 weitere".
    EXPECT_NE(
        fast.err.find("s1dpack: fast.vcd: Hinweis: 16 weitere Verstoesse (nur die ersten 20 gezeigt)\n"),
        std::string::npos);
    EXPECT_EQ(std::count(fast.err.begin(), fast.err.end(), '\n'), 21);
    EXPECT_EQ(grays_of_png(file_bytes("fast.png")), kShownGrays);
    // Without --clock nothing in Ts is judged.
    const run_result unclocked = run({"decode", "--capture", "fast.vcd", "-o", "fast.png"});
    EXPECT_EQ(unclocked.status, 0);
    EXPECT_EQ(unclocked.err, "");
}

TEST_F(s1dpack, strict_fails_a_capture_with_notes_and_its_log_shows_the_same)
{
    write_file("fast.vcd",
               vcd_of(steps_of_writes(kScreen, {100 * kNs, 240 * kNs, 100 * kNs, 200 * kNs}), 1000));
    write_file("clean.vcd", vcd_of(steps_with_reset(kScreen, {}, 3 * kMs / 2, 7 * kMs / 2), 1000));
    const run_result strict =
        run({"decode", "--capture", "fast.vcd", "--clock", "20", "--strict", "-o", "fast.png"});
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(grays_of_png(file_bytes("fast.png")), kShownGrays);  // written all the same
    const run_result clean = run({"decode", "--capture", "clean.vcd", "--clock", "20", "--strict", "-o",
                                  "clean.png", "--log-out", "clean.log"});
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.err, "");
    // The log found, reset and waits included, run by decode --commands.
    const run_result replayed = run({"decode", "--commands", "clean.log", "--strict", "-o", "replayed.png"});
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(file_bytes("replayed.png"), file_bytes("clean.png"));
}

TEST_F(s1dpack, the_controllers_notes_name_the_lines_of_the_log_found)
{
    // SCROLL without its last parameter, RESET# low only 0.5 ms. The log
    // found: R 0 (line 1), R 1 (2, no W: 0.5 ms), W 3 (3), SYSTEM SET
    // (4..12), SCROLL from line 13. The capture's notes come first, with
    // their times: the reset released at 1 us + 0.5 ms; MWRITE, write 24
    // counted from 0 (9 + 10 + 2 + 3), latched at 1 us + 0.5 ms + 3.5 ms +
    // 24 x 700 ns + 400 ns = 4.0182 ms, before SCROLL was complete. Then
    // the controller's, by the log's line; its own reset check (in whole
    // milliseconds) gives way to the capture's.
    std::vector<bus_write> writes = kScreen;
    writes.erase(writes.begin() + 19);
    write_file("cut.vcd", vcd_of(steps_with_reset(writes, {}, kMs / 2, 7 * kMs / 2), 1000));
    const run_result cut = run({"decode", "--capture", "cut.vcd", "-o", "cut.png"});
    EXPECT_EQ(cut.status, 0) << cut.err;
    EXPECT_EQ(
        cut.err,
        "s1dpack: cut.vcd: Hinweis: bei 0.501000 ms, RESET#: RESET#-Puls (>= 1 ms): 500.000 us, verlangt "
        "1.000000 ms, 500.000 us zu kurz (HFS Tbl 7-2 S.25)\n"
        "s1dpack: cut.vcd: Hinweis: bei 4.018200 ms, C 42: MWRITE, bevor SYSTEM SET und SCROLL vollstaendig "
        "sind (HFS S.71, Tbl 15-2 S.104-107)\n"
        "s1dpack: cut.vcd: Hinweis: Zeile 13: zu wenige Parameter fuer Befehl 0x44 (erwartet 10, erhalten "
        "9); "
        "es gelten die vollstaendig gesendeten Felder\n");
}

TEST_F(s1dpack, a_sample_rate_too_slow_for_a_rule_says_so)
{
    // Sampled at 4 MHz (250 ns): the 300 ns strobe lies between 50 and
    // 550 ns, the 250 ns limit within; the hold of 100 ns shows as 0 or
    // 250 ns. The panel is still drawn.
    const std::vector<pin_step> steps =
        steps_of_writes(kScreen, {250 * kNs, 250 * kNs, 250 * kNs, 250 * kNs});
    write_file("slow.sr", text_of(sr_of(steps, 4'000'000, true)));
    const run_result slow = run({"decode", "--capture", "slow.sr", "--clock", "20", "-o", "slow.png"});
    ASSERT_EQ(slow.status, 0) << slow.err;
    EXPECT_NE(
        slow.err.find("s1dpack: slow.sr: Hinweis: Strobe aktiv (>= 5 Ts): 36 Messungen bei einer Aufloesung "
                      "von 250 ns nicht zu beurteilen (Abtastrate zu langsam)\n"),
        std::string::npos)
        << slow.err;
    EXPECT_EQ(grays_of_png(file_bytes("slow.png")), kShownGrays);
}

TEST_F(s1dpack, refuses_captures_it_cannot_read)
{
    const std::string good = vcd_of(steps_of_writes(kScreen, {}), 1000);
    std::string no_cs = good;
    no_cs.replace(no_cs.find(" CS# "), 5, " CE# ");
    // "?" is no identifier of the builder's 13 ("!" to "-"); its line is
    // the second after the capture's last.
    std::string extra = good;
    extra += "#999999999\n1?\n";
    const std::string undeclared_line = std::to_string(std::count(good.begin(), good.end(), '\n') + 2);
    // Cut in the fourth $var (D3, line 7: $date, $timescale, $scope first).
    const std::string cut = good.substr(0, good.find("$var wire 1 $ D3")) + "$var wire 1 $ D3";
    struct refused_case {
        const char* what;
        std::string bytes;
        std::vector<std::string> extra_args;
        std::string message;
    };
    const std::vector<refused_case> cases{
        {"cut in the header", cut, {}, "Zeile 7: VCD-Kopf ohne $enddefinitions oder Befehl ohne $end"},
        {"no CS#", no_cs, {}, "kein Kanal fuer Pin CS (--pins nennt ihn)"},
        {"a channel --pins names is missing", good, {"--pins", "RES=reset"}, "kein Kanal namens reset"},
        {"an undeclared signal",
         extra,
         {},
         "Zeile " + undeclared_line + ": Wertaenderung eines nicht deklarierten Signals"},
        {"a zip that is no session",
         text_of(zip_of({{"readme", bytes_of("hi"), false}})),
         {},
         "sigrok-Sitzung ohne metadata mit [device 1] und capturefile"},
        // Its 7th data byte, at address 6, is write 9 + 11 + 2 + 3 + 1 + 7 =
        // 33, latched at 1 us + 32 x 700 ns + 400 ns = 23.8 us.
        {"a write past the memory",
         good,
         {"--vram", "6"},
         "bei 0.023800 ms: Zeile 33: Schreiben ausserhalb des Anzeigespeichers (Adresse 6)"},
    };
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("bad.png");
        write_file("bad.vcd", c.bytes);
        std::vector<std::string> args{"decode", "--capture", "bad.vcd", "-o", "bad.png"};
        args.insert(args.end(), c.extra_args.begin(), c.extra_args.end());
        const run_result refused = run(args);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, "s1dpack: bad.vcd: " + c.message + "\n");
        EXPECT_FALSE(std::filesystem::exists("bad.png"));
    }
    const run_result missing = run({"decode", "--capture", "none.vcd", "-o", "x.png"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("s1dpack: none.vcd: ", 0), 0u);
}

TEST_F(s1dpack, capture_usage_errors)
{
    write_file("bus.vcd", vcd_of(steps_of_writes(kScreen, {}), 1000));
    struct usage_case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<usage_case> cases{
        {{"--pins", "WR=x", "--commands", "bus.log"},
         "--pins, --bus, --clock und --log-out gehen nur mit --capture"},
        {{"--capture", "bus.vcd", "other.c"}, "--capture nimmt keine weitere Eingabe: other.c"},
        {{"--capture", "bus.vcd", "--commands", "bus.log"}, "--capture und --commands schliessen sich aus"},
        {{"--capture", "bus.vcd", "--bpp", "2"}, "--capture geht nicht mit --bpp"},
        {{"--capture", "bus.vcd", "--bus", "z80"}, "ungueltiger Bus (erlaubt: 8080, 6800): z80"},
        {{"--capture", "bus.vcd", "--pins", "WR"},
         "ungueltige Pins (PIN=KANAL durch Kommas getrennt, jeder Pin einmal; D0..D7, A0, WR, CS, RD, RES, "
         "bei 6800 "
         "E und RW): WR"},
        {{"--capture", "bus.vcd", "--clock", "0"},
         "ungueltiger Takt (MHz, ueber 0 bis 60, bis 3 Nachkommastellen): 0"},
        // The chip's clock goes up to 60 MHz (HFS p.24), as screen takes it.
        {{"--capture", "bus.vcd", "--clock", "60.001"},
         "ungueltiger Takt (MHz, ueber 0 bis 60, bis 3 Nachkommastellen): 60.001"},
        {{"--capture", "bus.vcd", "--clock", "8.6000"},
         "ungueltiger Takt (MHz, ueber 0 bis 60, bis 3 Nachkommastellen): 8.6000"},
        {{"--capture", "bus.vcd", "--clock", "8."},
         "ungueltiger Takt (MHz, ueber 0 bis 60, bis 3 Nachkommastellen): 8."},
    };
    for (const usage_case& c : cases) {
        std::vector<std::string> args{"decode", "-o", "x.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const run_result refused = run(args);
        EXPECT_EQ(refused.status, 2) << c.message;
        EXPECT_EQ(refused.err, "s1dpack: " + c.message + "\n" + help_line("decode"));
    }
    // The clocks it takes: 0.001 and 60 MHz, and three places.
    for (const char* clock : {"0.001", "60", "8.6", "33.333"})
        EXPECT_EQ(run({"decode", "--capture", "bus.vcd", "--clock", clock, "-o", "x.png"}).status, 0)
            << clock;
}

}  // namespace
