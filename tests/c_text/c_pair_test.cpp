/*
 * Checks how a generated C header and its source are tied together by a CRC-32. The header carries
 * a line with its hash, the source ends with preprocessor lines that compare against it, and a
 * scan reads either mark back from text fed to it in pieces. One small header with a known CRC
 * runs through the tests, so making, checking and scanning are held to the same number.
 */
#include "c_text/c_pair.h"
#include "tests/test_support.h"

#include <optional>
#include <string>
#include <string_view>

namespace {

// A header of the shape put_header_start gives, cut down to its guard and
// one macro. Its CRC-32, 0x8f36747c, is Python's zlib.crc32 of these bytes.
constexpr std::string_view kSmallHeader =
    "#ifndef S1DPACK_A_H\n#define S1DPACK_A_H\n#define A_WIDTH 6\n#endif\n";
// The hash line is not part of what is hashed: take it out and kSmallHeader is left, so both texts
// scan to 0x8f36747c.
constexpr std::string_view kSmallHeaderHashed =
    "#ifndef S1DPACK_A_H\n#define S1DPACK_A_H\n#define A_HEADER_HASH 0x8f36747cu\n#define A_WIDTH "
    "6\n#endif\n";

TEST(c_pair, header_gets_the_hash_of_its_text_after_its_guard)
{
    const c_header header = made_header("a", [](text_writer& out) { out.put(kSmallHeader); });
    EXPECT_EQ(header.hash, 0x8f36747cu);
    EXPECT_EQ(header.text, kSmallHeaderHashed);
}

TEST(c_pair, source_ends_with_the_check_of_its_header)
{
    // 0xabcd is padded to eight digits. The width matters: in the scan's cases a header line with
    // a shorter hash is not taken as a mark.
    EXPECT_EQ(header_check("logo", "logo.h", 0x0000abcdu),
              "\n/* The header this source was made with: another one stops the build. */\n"
              "#if !defined(LOGO_HEADER_HASH) || LOGO_HEADER_HASH != 0x0000abcdu\n"
              "#error \"logo.h is not the header this source was made with: make both again\"\n"
              "#endif\n");
}

struct scan_result {
    std::optional<std::uint32_t> stated;
    std::optional<std::uint32_t> checked;
    std::uint32_t hash;
};

// `piece` must not be 0, or a text that is not empty would loop without end. The last piece may be
// shorter, since substr stops at the end of the text.
scan_result scanned(std::string_view text, std::size_t piece)
{
    c_pair_scan scan;
    for (std::size_t at = 0; at < text.size(); at += piece) scan.add(text.substr(at, piece));
    // The end of the text is told before the results are read: one case ends in a line without its
    // newline, which no later piece completes.
    scan.finish();
    return {scan.stated, scan.checked, scan.text_hash()};
}

TEST(c_pair, scan_reads_the_marks_and_the_hash_in_any_pieces)
{
    const std::string long_line = std::string(300, 'x') + "\n";
    const std::string source = "const int a;\n" + header_check("a", "a.h", 0x8f36747cu);
    struct scan_case {
        const char* what;
        std::string text;
        std::optional<std::uint32_t> stated;
        std::optional<std::uint32_t> checked;
        std::optional<std::uint32_t> hash;  // Python's zlib.crc32 of the text without mark, CRs
    };
    const scan_case cases[] = {
        {"header", std::string(kSmallHeaderHashed), 0x8f36747cu, std::nullopt, 0x8f36747cu},
        {"header with CR LF",
         "#ifndef S1DPACK_A_H\r\n#define S1DPACK_A_H\r\n#define A_HEADER_HASH 0x8f36747cu\r\n"
         "#define A_WIDTH 6\r\n#endif\r\n",
         0x8f36747cu, std::nullopt, 0x8f36747cu},
        {"header without its line", std::string(kSmallHeader), std::nullopt, std::nullopt, 0x8f36747cu},
        {"last line without its end", "#define A_WIDTH 6", std::nullopt, std::nullopt, 0x3cba41b2u},
        {"a hash of seven digits is no mark", "#define A_HEADER_HASH 0x123u\n", std::nullopt, std::nullopt,
         0x77a47126u},
        {"a line longer than a mark", long_line, std::nullopt, std::nullopt, 0xb6720460u},
        {"source", source, std::nullopt, 0x8f36747cu, std::nullopt},
    };
    for (const scan_case& c : cases) {
        // Single bytes split each mark and CR LF pair, sevens cut the lines at shifting places,
        // and the full size gives the text at once. No case is empty, so the step is never 0.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, c.text.size()}) {
            const scan_result got = scanned(c.text, piece);
            EXPECT_EQ(got.stated, c.stated) << c.what << ", pieces of " << piece;
            EXPECT_EQ(got.checked, c.checked) << c.what << ", pieces of " << piece;
            // The source case gives no expected hash, so only its marks are compared.
            if (c.hash) {
                EXPECT_EQ(got.hash, *c.hash) << c.what << ", pieces of " << piece;
            }
        }
    }
}

// The pair's outputs: the source first (its check at its end), then the
// header as made_header makes it, whatever the header's folder.
TEST(c_pair, outputs_are_the_source_with_its_check_and_the_hashed_header)
{
    const std::vector<output_job> jobs = c_pair_outputs(
        "gen/a.c", "gen/a.h", "a", [](text_writer& out) { out.put("const int a;\n"); },
        [](text_writer& out) { out.put(kSmallHeader); });
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].path, "gen/a.c");
    EXPECT_EQ(jobs[1].path, "gen/a.h");
    // The source is the first job, yet its check holds the hash of the header in the second, so
    // the header's hash must be known by the time the source is written.
    EXPECT_EQ(bytes_written_by(jobs[0].write), "const int a;\n" + header_check("a", "a.h", 0x8f36747cu));
    EXPECT_EQ(bytes_written_by(jobs[1].write), kSmallHeaderHashed);
}

}  // namespace
