/*
 * Checks how captured channels are assigned to the pins of an 8080 or 6800 bus: first by a list of
 * choices, which parse_pin_list reads from text, then by default names for the pins the list
 * leaves open. map_pins answers with one pin number per channel, in channel order, and a mask of
 * the pins found, or with an error and the name it concerns. The bus mode decides which pin names
 * exist.
 */
#include "capture/capture_pins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

capture_channels named(std::vector<std::string> names)
{
    return {std::move(names), 0};
}

TEST(capture_pins, default_names_of_each_bus)
{
    // PulseView's D0..D7 with the strobes' datasheet names, in another order.
    const capture_channels channels =
        named({"RESET#", "CS#", "WR#", "A0", "D7", "D6", "D5", "D4", "D3", "D2", "D1", "D0", "RD#", "clock"});
    const pin_mapping mapping = map_pins(channels, {}, bus_mode::i8080);
    ASSERT_EQ(mapping.error, pin_error::none);
    // Pin numbers: D0..D7 0..7, A0 8, WR 9, CS 10, RD 11, RES 12.
    EXPECT_EQ(mapping.pins, (channel_pins{12, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11, kNoPin}));
    // Bits 0 to 12 are set, 1FFFh. The channel "clock" matches no pin name, so it gets kNoPin and
    // adds no bit.
    EXPECT_EQ(mapping.captured, (1u << 13) - 1);
    // A vector's bits, the 6800 bus's E and R/W#, no RD or RES.
    const capture_channels vector =
        named({"D[0]", "D[1]", "D[2]", "D[3]", "D[4]", "D[5]", "D[6]", "D[7]", "a0", "R/W#", "cs", "E"});
    const pin_mapping m6800 = map_pins(vector, {}, bus_mode::m6800);
    ASSERT_EQ(m6800.error, pin_error::none);
    // R/W# takes number 9, which is WR on the 8080 bus, and E takes 11, which is RD there, so what
    // these two numbers mean depends on the bus mode.
    EXPECT_EQ(m6800.pins, (channel_pins{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(m6800.captured, (1u << 12) - 1);  // RES not captured
}

TEST(capture_pins, chosen_pins_win_over_the_default_names)
{
    const capture_channels channels =
        named({"ch0", "ch1", "ch2", "ch3", "ch4", "ch5", "ch6", "ch7", "ch8", "ch9", "ch10", "WR"});
    const std::optional<std::vector<pin_choice>> chosen = parse_pin_list(
        "D0=ch0,D1=ch1,D2=ch2,D3=ch3,D4=ch4,D5=ch5,D6=ch6,D7=ch7,A0=ch8,WR=ch9,CS=ch10", bus_mode::i8080);
    ASSERT_TRUE(chosen.has_value());
    const pin_mapping mapping = map_pins(channels, *chosen, bus_mode::i8080);
    // Neither RD nor RES has a channel here, yet the mapping succeeds; a missing CS, in the table
    // further down, is an error.
    ASSERT_EQ(mapping.error, pin_error::none);
    // "WR" is a default name, but WR was chosen as ch9.
    EXPECT_EQ(mapping.pins, (channel_pins{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, kNoPin}));
}

TEST(capture_pins, malformed_pin_lists)
{
    // One bad item voids the whole list: no "=", an empty side, a pin the bus lacks, a pin given
    // twice, or nothing between two commas.
    for (const char* text : {"", "D0", "D0=", "=ch0", "D8=x", "E=x", "D0=a,D0=b", "WR=a,,CS=b"})
        EXPECT_EQ(parse_pin_list(text, bus_mode::i8080), std::nullopt) << text;
    // E and RW are pins of the 6800 bus, RD and WR are not.
    EXPECT_TRUE(parse_pin_list("E=a,RW=b", bus_mode::m6800).has_value());
    EXPECT_EQ(parse_pin_list("RD=a", bus_mode::m6800), std::nullopt);
}

// pins is written as parse_pin_list reads it, and empty means that nothing was chosen. about is
// the name the error reports: a pin for pin_missing, a channel for the other errors, empty on
// success.
struct mapping_case {
    const char* name;
    std::vector<std::string> channels;
    std::string pins;
    pin_error error;
    std::string about;
};

TEST(capture_pins, channels_that_do_not_map)
{
    const std::vector<std::string> bus{"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "A0", "WR", "CS"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> all = bus;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const std::vector<mapping_case> cases{
        {"CS missing",
         {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "A0", "WR"},
         "",
         pin_error::pin_missing,
         "CS"},
        {"chosen channel missing", bus, "RES=reset", pin_error::channel_missing, "reset"},
        {"two channels called WR#", with({"wr#"}), "", pin_error::none, ""},  // WR is found first
        {"two channels called RD", with({"RD", "rd"}), "", pin_error::channel_ambiguous, "RD"},
        {"one channel for two pins", bus, "RES=A0", pin_error::channel_twice, "A0"},
    };
    for (const mapping_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<pin_choice> chosen;
        // An empty text parses to nullopt, which must not be dereferenced, so without a choice the
        // vector just stays empty.
        if (!c.pins.empty()) chosen = *parse_pin_list(c.pins, bus_mode::i8080);
        const pin_mapping mapping = map_pins(named(c.channels), chosen, bus_mode::i8080);
        EXPECT_EQ(mapping.error, c.error);
        EXPECT_EQ(mapping.name, c.about);
    }
}

}  // namespace
