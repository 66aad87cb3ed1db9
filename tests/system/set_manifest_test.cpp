#include "system/set_manifest.h"
#include "tests/test_support.h"

#include <optional>
#include <string>
#include <vector>

namespace {

const std::vector<std::uint8_t> kAbc = {'a', 'b', 'c'};  // CRC-32 0x352441c2 (Python's zlib.crc32)

TEST(set_manifest, is_named_for_the_first_file_and_names_the_others_from_its_folder)
{
    EXPECT_EQ(manifest_path_for("out/scr.vram"), "out/scr.vram.sum");
    struct entry_case {
        const char* file;
        const char* named;
    };
    const entry_case cases[] = {
        {"out/scr.vram", "scr.vram"},
        {"out/deeper/scr.png", "deeper/scr.png"},
        {"shown/scr.png", "../shown/scr.png"},
        {"out/./x/../scr.init", "scr.init"},
    };
    for (const entry_case& c : cases) {
        const manifest_entry entry = manifest_entry_of("out/scr.vram.sum", c.file, kAbc);
        EXPECT_EQ(entry, (manifest_entry{c.named, 3, 0x352441c2u})) << c.file;
        EXPECT_EQ(std::filesystem::path(manifest_file_path("out/scr.vram.sum", entry)).lexically_normal(),
                  std::filesystem::path(c.file).lexically_normal())
            << c.file;
    }
}

TEST(set_manifest, text_is_a_versioned_line_then_one_line_a_file)
{
    const std::vector<manifest_entry> entries = {{"scr.vram", 3, 0x352441c2u}, {"../a b.png", 0, 0}};
    const std::string text = manifest_text(entries);
    EXPECT_EQ(text,
              "s1dpack set 1\n"
              "crc32=0x352441c2 size=3 scr.vram\n"
              "crc32=0x00000000 size=0 ../a b.png\n");
    EXPECT_EQ(read_manifest(text), entries);
}

TEST(set_manifest, reader_takes_what_later_versions_may_add_and_refuses_the_rest)
{
    const std::vector<manifest_entry> one = {{"p.bin", 3, 0x352441c2u}};
    struct read_case {
        const char* what;
        std::string text;
        std::optional<std::vector<manifest_entry>> entries;
    };
    const read_case cases[] = {
        {"CR LF", "s1dpack set 1\r\ncrc32=0x352441c2 size=3 p.bin\r\n", one},
        {"fields in another order, one unknown",
         "s1dpack set 1\nsize=3 crc16=0xbeef crc32=0x352441c2 p.bin\n", one},
        {"no line end at the end", "s1dpack set 1\ncrc32=0x352441c2 size=3 p.bin", one},
        {"no files", "s1dpack set 1\n", std::vector<manifest_entry>{}},
        {"empty", "", std::nullopt},
        {"another version", "s1dpack set 2\ncrc32=0x352441c2 size=3 p.bin\n", std::nullopt},
        {"no crc", "s1dpack set 1\nsize=3 p.bin\n", std::nullopt},
        {"no size", "s1dpack set 1\ncrc32=0x352441c2 p.bin\n", std::nullopt},
        {"no path", "s1dpack set 1\ncrc32=0x352441c2 size=3 \n", std::nullopt},
        {"crc without 0x", "s1dpack set 1\ncrc32=352441c2 size=3 p.bin\n", std::nullopt},
        {"size not a number", "s1dpack set 1\ncrc32=0x352441c2 size=3k p.bin\n", std::nullopt},
        {"crc past 32 bits", "s1dpack set 1\ncrc32=0x1352441c2 size=3 p.bin\n", std::nullopt},
    };
    for (const read_case& c : cases) EXPECT_EQ(read_manifest(c.text), c.entries) << c.what;
}

}  // namespace
