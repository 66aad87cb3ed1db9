#pragma once

// What the compression tests share: the decoders as C (unpack_c.c) with a
// guard on what they hand over, and inputs of a known shape.

#include "compress/compression.h"
#include "tests/compress/unpack_c.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <vector>

struct decoded {
    int status = 0;
    std::vector<std::uint8_t> bytes;
    bool overflowed = false;  // more bytes handed over than asked for
};

struct sink {
    std::vector<std::uint8_t>* bytes;
    std::size_t limit;
    bool overflowed;
};

inline void put_into_sink(void* context, std::uint8_t byte)
{
    auto* s = static_cast<sink*>(context);
    if (s->bytes->size() >= s->limit) {
        s->overflowed = true;
        return;
    }
    s->bytes->push_back(byte);
}

/// The "lz" decoder hands its window to the put function: here the sink's
/// address lies just before the window, in one block whose end is the
/// window's, so that a read past the window is caught by the sanitizers.
struct lz_window {
    std::vector<std::uint8_t> block;
    explicit lz_window(sink* s) : block(sizeof s + 256) { std::memcpy(block.data(), &s, sizeof s); }
    std::uint8_t* data() { return block.data() + sizeof(sink*); }
};

inline void put_into_lz_sink(void* window, std::uint8_t byte)
{
    sink* s = nullptr;
    std::memcpy(&s, static_cast<std::uint8_t*>(window) - sizeof s, sizeof s);
    put_into_sink(s, byte);
}

/// `stream` decoded by the C build of the decoder of `scheme` (lz, lzb or rle);
/// the stream is copied into a buffer of exactly its size, and the window
/// ends where its block does, so that a read outside them is caught by the
/// sanitizers.
inline decoded decode_in_c(compression scheme, const std::vector<std::uint8_t>& stream, std::size_t out_len)
{
    decoded result;
    const std::vector<std::uint8_t> exact(stream);
    sink s{&result.bytes, out_len, false};
    lz_window window(&s);
    // No stream at all is a null pointer, as a firmware may pass it.
    const std::uint8_t* const in = exact.empty() ? nullptr : exact.data();
    switch (scheme) {
        case compression::lz:
            result.status = c_unpack_lz(in, exact.size(), out_len, window.data(), put_into_lz_sink);
            break;
        case compression::lzb:
            result.status = c_unpack_lzb(in, exact.size(), out_len, window.data(), put_into_lz_sink);
            break;
        default:
            result.status = c_unpack_rle(in, exact.size(), out_len, put_into_sink, &s);
            break;
    }
    result.overflowed = s.overflowed;
    return result;
}

inline std::vector<std::uint8_t> random_bytes(std::size_t count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random() & 0xFF);
    return bytes;
}

inline std::vector<std::uint8_t> repeated(std::size_t count, std::uint8_t value)
{
    return std::vector<std::uint8_t>(count, value);
}

/// `count` (at most 256) different bytes: 0, 7, 14, ... modulo 256.
inline std::vector<std::uint8_t> distinct_bytes(std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 % 256);
    return bytes;
}

inline std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}
