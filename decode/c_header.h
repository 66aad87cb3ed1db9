#pragma once

// A C header's "#define NAME VALUE" lines: the macros that say a size of
// what its source holds (those ending in a field of c_text/c_fields.h),
// the first of each name, with their lines.

#include "decode/decoded_levels.h"
#include "decode/text_reader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct c_macro {
    std::string value;
    std::size_t line = 0;
};

struct c_macros {
    std::map<std::string, c_macro, std::less<>> by_name;
    std::vector<std::string> widths;  // names ending in _WIDTH, in the header's order

    const c_macro* find(const std::string& name) const
    {
        const auto found = by_name.find(name);
        return found == by_name.end() ? nullptr : &found->second;
    }
};

// The size macros of `header`; an error if a comment in it is left open.
std::optional<decoded_levels> macros_of(const text_reader& header, c_macros& macros);

// The value of macro `name`, a decimal up to `max`.
struct macro_number {
    std::optional<std::uint32_t> value;
    const c_macro* macro = nullptr;
};

macro_number number_of(const c_macros& macros, const std::string& name, std::uint32_t max = 0xFFFFFFFFu);
