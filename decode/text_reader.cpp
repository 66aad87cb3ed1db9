// A text held in memory, read as a decoder reads any text.

#include "decode/text_reader.h"

#include <algorithm>

text_reader reader_of(std::string_view text)
{
    return [text](char* into, std::size_t size) mutable {
        const std::size_t got = std::min(size, text.size());
        std::copy_n(text.data(), got, into);
        text.remove_prefix(got);
        return got;
    };
}
