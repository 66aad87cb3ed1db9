#pragma once

// Text as it comes, a block at a time: where a decoder's text comes from,
// and the characters of it one by one with a look ahead.
//
// A decoder reads its text as it comes, keeping only the picture (a
// quarter of a byte a pixel) and a block of the text, so that an output of
// any size is read in the memory of its picture. The size a text announces is checked against the size limit
// before anything of that size is made.

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string_view>

/// Where a decoder's text comes from: puts up to `size` bytes at `into` and
/// returns how many; 0 at the end.
using text_reader = std::function<std::size_t(char* into, std::size_t size)>;

/// A reader of text held in memory, which must outlive it.
text_reader reader_of(std::string_view text);

// A block of the text at a time, with a look at the next two characters.
struct char_stream {
    const text_reader& read;
    std::array<char, 64 * 1024> block{};
    std::size_t at = 0;
    std::size_t end = 0;
    bool done = false;

    explicit char_stream(const text_reader& reader) : read(reader) {}

    // Characters at `at`, at least `count` of them unless the text ends first.
    bool fill(std::size_t count)
    {
        while (end - at < count && !done) {
            if (at > 0) {
                std::memmove(block.data(), block.data() + at, end - at);
                end -= at;
                at = 0;
            }
            const std::size_t got = read(block.data() + end, block.size() - end);
            if (got == 0) done = true;
            end += got;
        }
        return end - at >= count;
    }

    // The character `ahead` places on, or -1 past the end.
    int peek(std::size_t ahead = 0)
    {
        if (at + ahead < end || fill(ahead + 1)) return static_cast<unsigned char>(block[at + ahead]);
        return -1;
    }

    int get()
    {
        const int c = peek();
        if (c >= 0) ++at;
        return c;
    }
};
