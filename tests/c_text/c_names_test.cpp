#include "c_text/c_names.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

TEST(c_names, tells_why_a_name_cannot_be_an_array)
{
    struct name_case {
        std::string_view name;
        c_name_problem problem;
    };
    const name_case cases[] = {
        {"logo", c_name_problem::none},
        {"logo_2", c_name_problem::none},
        {"Time", c_name_problem::none},   // names are case-sensitive
        {"timer", c_name_problem::none},  // not a prefix match
        {"s1dpack_storage", c_name_problem::none},
        {"INT_LOGO", c_name_problem::none},  // no stdint.h stem
        {"", c_name_problem::not_identifier},
        {"2logo", c_name_problem::not_identifier},
        {"lo-go", c_name_problem::not_identifier},
        {"int", c_name_problem::keyword},
        {"_Bool", c_name_problem::keyword},
        {"class", c_name_problem::keyword},  // the header is C++ too
        {"_logo", c_name_problem::reserved},
        {"_Logo", c_name_problem::reserved},
        {"lo__go", c_name_problem::reserved},
        {"main", c_name_problem::library},
        {"stdin", c_name_problem::library},
        {"printf", c_name_problem::library},
        {"time", c_name_problem::library},
        {"uint8_t", c_name_problem::library},
        {"pixel_t", c_name_problem::library},  // POSIX keeps "_t" for its types
        {"size_t", c_name_problem::library},
        {"NULL", c_name_problem::library},
        {"EOF", c_name_problem::library},
        {"memcpy", c_name_problem::library},
        {"malloc", c_name_problem::library},
        {"sqrt", c_name_problem::library},
        {"sqrtf", c_name_problem::library},
        {"sinl", c_name_problem::library},
        {"INT8_MAX", c_name_problem::library},
        {"UINT_LEAST16_MAX", c_name_problem::library},
        {"INTMAX_C", c_name_problem::library},
        {"SIZE_MAX", c_name_problem::library},
        {"S1DPACK_STORAGE", c_name_problem::ours},
        {"S1DPACK_LOGO_H", c_name_problem::ours},
    };
    for (const name_case& c : cases) {
        EXPECT_EQ(c_name_problem_of(c.name), c.problem) << c.name;
    }
}

TEST(c_names, makes_every_file_name_a_usable_symbol)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"logo", "logo"},
        {"user-trash full", "user_trash_full"},
        {"int", "int_"},
        {"time", "time_"},
        {"stdin", "stdin_"},
        {"main", "main_"},
        {"uint8_t", "uint8_t_"},
        {"sqrtf", "sqrtf_"},
        {"01_user-trash-full", "s1d_01_user_trash_full"},
        {"_logo", "s1d_logo"},
        {"__init__", "s1d_init_"},
        {"a--b", "s1d_a_b"},  // "a__b" is reserved in C++
        {"", "s1d_"},
        {"S1DPACK_STORAGE", "s1d_S1DPACK_STORAGE_"},
    };
    for (const auto& [stem, name] : cases) {
        EXPECT_EQ(c_identifier_from(stem), name) << stem;
        EXPECT_EQ(c_name_problem_of(c_identifier_from(stem)), c_name_problem::none) << stem;
    }
}

TEST(c_names, keeps_quotes_and_line_ends_out_of_include_lines)
{
    EXPECT_TRUE(is_includable("logo.h"));
    EXPECT_TRUE(is_includable("b\xC3\xA4r 2.h"));  // UTF-8 and blanks are fine
    for (const std::string_view name : {"q\"uote.h", "line\nend.h", "cr\r.h", "back\\slash.h", "tab\t.h"}) {
        EXPECT_FALSE(is_includable(name)) << name;
    }
}

}  // namespace
