#include "compress/compression.h"

#include "compress/lz.h"
#include "compress/lzb.h"
#include "compress/rle.h"
#include "include/s1dpack/unpack.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

namespace {

constexpr std::array<std::pair<compression, std::string_view>, 5> kNames{{
    {compression::none, "none"},
    {compression::lz, "lz"},
    {compression::rle, "rle"},
    {compression::lzb, "lzb"},
    {compression::automatic, "auto"},
}};

// Larger than any picture's bytes at the size limit (134217728 pixels at 4
// bits are 64 MiB); a longer output grows as it is decoded.
constexpr std::size_t kMostReservedOutput = std::size_t{64} << 20;

void append_byte(void* context, std::uint8_t byte)
{
    static_cast<std::vector<std::uint8_t>*>(context)->push_back(byte);
}

// The "lz" and "lzb" decoders hand its window to the put function: what that needs
// besides lies behind the window, in one struct.
struct lz_sink {
    std::uint8_t window[256];
    std::vector<std::uint8_t>* out;
};
static_assert(std::is_standard_layout_v<lz_sink>);

void append_lz_byte(void* window, std::uint8_t byte)
{
    static_cast<lz_sink*>(window)->out->push_back(byte);
}

}  // namespace

std::string_view compression_name(compression scheme)
{
    for (const auto& [s, name] : kNames) {
        if (s == scheme) return name;
    }
    return {};
}

std::optional<compression> compression_from_name(std::string_view name)
{
    for (const auto& [s, n] : kNames) {
        if (n == name) return s;
    }
    return std::nullopt;
}

int compression_number(compression scheme)
{
    switch (scheme) {
        case compression::lz:
            return S1DPACK_COMPRESSION_LZ;
        case compression::rle:
            return S1DPACK_COMPRESSION_RLE;
        case compression::lzb:
            return S1DPACK_COMPRESSION_LZB;
        case compression::automatic:
            return -1;
        case compression::none:
            break;
    }
    return S1DPACK_COMPRESSION_NONE;
}

std::optional<compression> compression_of_number(int number)
{
    for (const auto& [s, name] : kNames) {
        if (s != compression::automatic && compression_number(s) == number) return s;
    }
    return std::nullopt;
}

std::vector<std::uint8_t> compress_bytes(compression scheme, std::span<const std::uint8_t> data)
{
    switch (scheme) {
        case compression::lz:
            return compress_lz(data);
        case compression::rle:
            return compress_rle(data);
        case compression::lzb:
            return compress_lzb(data);
        case compression::automatic:
            return pack_stream(scheme, data).bytes;
        case compression::none:
            break;
    }
    return {data.begin(), data.end()};
}

packed_stream pack_stream(compression scheme, std::span<const std::uint8_t> data)
{
    if (scheme != compression::automatic) return {scheme, compress_bytes(scheme, data)};
    packed_stream best{compression::none, {data.begin(), data.end()}};
    for (compression candidate : {compression::rle, compression::lz, compression::lzb}) {
        std::vector<std::uint8_t> stream = compress_bytes(candidate, data);
        if (stream.size() < best.bytes.size()) best = {candidate, std::move(stream)};
    }
    return best;
}

std::optional<std::vector<std::uint8_t>> decompress_bytes(compression scheme,
                                                          std::span<const std::uint8_t> stream,
                                                          std::size_t decoded_length)
{
    std::vector<std::uint8_t> out;
    // Room up front for a picture's bytes, but not for what a damaged or
    // hostile length claims: that would fail here (std::length_error past
    // a 32-bit address space) before the stream is found short.
    out.reserve(std::min(decoded_length, kMostReservedOutput));
    int status = S1DPACK_OK;
    switch (scheme) {
        case compression::lz: {
            lz_sink sink{{}, &out};
            status =
                s1dpack_unpack_lz(stream.data(), stream.size(), decoded_length, sink.window, append_lz_byte);
            break;
        }
        case compression::lzb: {
            lz_sink sink{{}, &out};
            status =
                s1dpack_unpack_lzb(stream.data(), stream.size(), decoded_length, sink.window, append_lz_byte);
            break;
        }
        case compression::rle:
            status = s1dpack_unpack_rle(stream.data(), stream.size(), decoded_length, append_byte, &out);
            break;
        case compression::automatic:
            return std::nullopt;
        case compression::none:
            if (stream.size() != decoded_length) return std::nullopt;
            out.assign(stream.begin(), stream.end());
            break;
    }
    if (status != S1DPACK_OK) return std::nullopt;
    return out;
}

std::uint16_t crc16_of(std::span<const std::uint8_t> data)
{
    std::uint16_t crc = S1DPACK_CRC16_INIT;
    for (std::uint8_t byte : data) crc = s1dpack_crc16_update(crc, byte);
    return crc;
}
