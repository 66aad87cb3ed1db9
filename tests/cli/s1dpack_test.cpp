#include "tests/cli/cli_fixtures.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST_F(s1dpack, failed_inputs_are_named_and_the_others_written)
{
    write_file("good.bmp", make_bmp({.rows = worked_example}));
    write_file("cut.bmp", make_bmp({.rows = worked_example, .cut_to = 80}));
    write_file("rle.bmp", make_bmp({.rows = worked_example, .compression = 1}));
    write_file("pal.bmp", make_bmp({.rows = worked_example, .bit_count = 8}));
    write_file("huge.bmp", make_bmp({.rows = worked_example, .height = 70000}));
    write_file("text.bmp", "This is a line.\n");
    std::filesystem::create_directory("dir.bmp");
    std::filesystem::create_directory("blocked.c");  // the output of blocked.bmp
    write_file("blocked.bmp", make_bmp({.rows = worked_example}));
    const run_result result = run({"image", "missing.bmp", "dir.bmp", "cut.bmp", "good.bmp", "rle.bmp",
                                   "pal.bmp", "huge.bmp", "text.bmp", "blocked.bmp"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "s1dpack: missing.bmp: kann nicht geoeffnet werden: Datei nicht gefunden\n"
              "s1dpack: dir.bmp: kann nicht geoeffnet werden: ist ein Verzeichnis\n"
              "s1dpack: cut.bmp: Datei endet vor dem Ende der Palette oder der Bilddaten\n"
              "s1dpack: rle.bmp: Datei ist beschaedigt oder unvollstaendig\n"  // RLE8 on 24 bits
              "s1dpack: pal.bmp: Datei endet vor dem Ende der Palette oder der Bilddaten\n"
              "s1dpack: huge.bmp: Bild ist zu gross\n"
              "s1dpack: text.bmp: Dateiformat unbekannt (weder BMP noch PNG noch GIF)\n"
              "s1dpack: blocked.c: kann nicht angelegt werden: ist ein Verzeichnis\n");
    EXPECT_EQ(file_bytes("good.c"), menu_file_for("good.bmp", 2));
    for (const char* refused : {"cut.c", "rle.c", "pal.c", "huge.c", "text.c", "missing.c"})
        EXPECT_FALSE(std::filesystem::exists(refused)) << refused;

    const run_result piped = run({"image", "-"}, "BM");
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err,
              "s1dpack: (Standardeingabe): Datei endet vor dem Ende der Palette oder der Bilddaten\n");
}

TEST_F(s1dpack, a_batch_with_damaged_inputs_writes_the_good_ones_and_leaves_no_temporary_file)
{
    std::filesystem::create_directory("in");
    std::filesystem::create_directory("out");
    std::vector<std::string> args = {"image", "-o", "out"};
    std::string expected_err;
    for (int i = 0; i < 200; ++i) {
        const std::string name = "in/p" + std::to_string(i) + ".bmp";
        const bool damaged = i % 10 == 7;
        // A picture of its own for each input; the damaged ones end early.
        write_file(name, make_bmp({.rows = plain_rows(6, 3, {static_cast<std::uint8_t>(i), 80, 160}),
                                   .cut_to = damaged ? std::size_t{70} : SIZE_MAX}));
        if (damaged)
            expected_err +=
                "s1dpack: " + name + ": Datei endet vor dem Ende der Palette oder der Bilddaten\n";
        args.push_back(name);
    }
    const run_result result = run(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, expected_err);
    std::size_t written = 0;
    for (const auto& entry : std::filesystem::directory_iterator("out")) {
        EXPECT_EQ(entry.path().extension(), ".c") << entry.path();
        ++written;
    }
    EXPECT_EQ(written, 180u);
    EXPECT_EQ(file_bytes("out/p3.c"), menu_file_for("in/p3.bmp", 2));
}

// --- batches side by side ---

TEST_F(s1dpack, a_batch_side_by_side_reports_in_input_order_and_writes_what_one_at_a_time_writes)
{
    // Slow and quick inputs mixed, so that later inputs finish before earlier
    // ones; each kind of failure comes several times, spread over the batch.
    struct kind {
        const char* comment;
        const char* stem;
        std::string bytes;    // empty: no input file
        const char* failure;  // nullptr: written
    };
    const std::vector<kind> kinds = {
        {"large", "large", make_bmp({.rows = plain_rows(700, 500, {90, 140, 30})}), nullptr},
        {"missing", "missing", "", "kann nicht geoeffnet werden: Datei nicht gefunden"},
        {"small", "small", make_bmp({.rows = worked_example}), nullptr},
        {"cut short", "cut", make_bmp({.rows = worked_example, .cut_to = 80}),
         "Datei endet vor dem Ende der Palette oder der Bilddaten"},
        {"not a picture", "text", "This is a line.\n", "Dateiformat unbekannt (weder BMP noch PNG noch GIF)"},
        {"its header blocked by a directory: neither file written", "blocked",
         make_bmp({.rows = plain_rows(40, 30, {1, 2, 3})}),
         "kann nicht angelegt werden: ist ein Verzeichnis"},
    };
    constexpr int kRounds = 6;
    std::filesystem::create_directory("in");
    std::filesystem::create_directory("out");
    std::vector<std::string> args = {"image", "-f", "c", "-o", "out"};
    std::string expected_err;
    std::vector<std::string> written;
    for (int round = 0; round < kRounds; ++round) {
        for (const kind& k : kinds) {
            const std::string stem = k.stem + std::to_string(round);
            const std::string input = in_dir("in", stem + ".bmp");
            if (!k.bytes.empty()) write_file(input, k.bytes);
            args.push_back(input);
            if (k.failure == nullptr) {
                written.push_back(stem);
                continue;
            }
            const bool blocked = std::string(k.stem) == "blocked";
            if (blocked) std::filesystem::create_directory(in_dir("out", stem + ".h"));
            expected_err +=
                "s1dpack: " + (blocked ? in_dir("out", stem + ".h") : input) + ": " + k.failure + "\n";
        }
    }
    const run_result batch = run(args);
    EXPECT_EQ(batch.status, 1);
    EXPECT_EQ(batch.out, "");
    EXPECT_EQ(batch.err, expected_err);

    // The same inputs one by one, and so one after another.
    std::filesystem::create_directory("alone");
    for (const std::string& stem : written) {
        const std::string input = in_dir("in", stem + ".bmp");
        const std::string source = in_dir("alone", stem + ".c");
        ASSERT_EQ(run({"image", "-f", "c", "-o", source, input}).status, 0) << stem;
    }
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator("out")) {
        if (entry.is_regular_file()) made.push_back(entry.path().filename().string());
    }
    std::sort(made.begin(), made.end());
    std::vector<std::string> expected_made;
    for (const std::string& stem : written) {
        expected_made.push_back(stem + ".c");
        expected_made.push_back(stem + ".h");
    }
    std::sort(expected_made.begin(), expected_made.end());
    EXPECT_EQ(made, expected_made);
    for (const std::string& stem : written) {
        SCOPED_TRACE(stem);
        EXPECT_EQ(file_bytes(in_dir("out", stem + ".c")), file_bytes(in_dir("alone", stem + ".c")));
        EXPECT_EQ(file_bytes(in_dir("out", stem + ".h")), file_bytes(in_dir("alone", stem + ".h")));
    }
}
// A killed run's temporary file of another target, in each directory the
// run writes to, is gone after it; one where it writes nothing stays.
TEST_F(s1dpack, a_run_removes_what_killed_runs_left_where_it_writes)
{
    constexpr const char* kLeftover = ".s1d-0123456789abcdef-0.tmp";
    for (const char* folder : {"out", "shown", "elsewhere"}) {
        std::filesystem::create_directory(folder);
        write_file(in_dir(folder, kLeftover), "cut short");
    }
    write_file("pic.bmp", make_bmp({.rows = worked_example}));
    ASSERT_EQ(run({"image", "-f", "c", "-o", "out/pic.c", "--preview", "shown/pic.png", "pic.bmp"}).status,
              0);
    EXPECT_FALSE(std::filesystem::exists(in_dir("out", kLeftover)));
    EXPECT_FALSE(std::filesystem::exists(in_dir("shown", kLeftover)));
    EXPECT_TRUE(std::filesystem::exists(in_dir("elsewhere", kLeftover)));
}
// A manifest lists the files of a set of bare bytes; bytes on standard
// output are no file of it, and a manifest is a file no other output may be.
TEST_F(s1dpack, a_manifest_is_made_for_files_only_and_named_apart)
{
    write_file("pic.bmp", make_bmp({.rows = worked_example}));
    const run_result to_stdout = run({"image", "-f", "bin", "-o", "-", "--preview", "p.png", "pic.bmp"});
    EXPECT_EQ(to_stdout.status, 0);
    EXPECT_EQ(files_here(), (std::vector<std::string>{"p.png", "pic.bmp"}));
    const run_result clash = run({"image", "-f", "bin", "-o", "p.bin", "--preview", "p.bin.sum", "pic.bmp"});
    EXPECT_EQ(clash.status, 2);
    EXPECT_EQ(clash.err, "s1dpack: zwei Ausgaben waeren dieselbe Datei: p.bin.sum\n" + help_line("image"));
}
}  // namespace
