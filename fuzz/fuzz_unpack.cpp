// The firmware's decoders (include/s1dpack/unpack.h) on damaged streams: they
// must stop at their buffers' ends, hand over at most the decoded length, and
// succeed only with exactly that many bytes. Bytes to compress instead must
// come back as they were, and survive a damaged byte in their stream.
// The input's layout is in fuzz/make_corpus.py (unpack_seeds).

#include "compress/compression.h"
#include "include/s1dpack/unpack.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Every token and distance fits in this; the encoder's parse of more would
// only slow the runs down.
constexpr std::size_t kMostToCompress = 1024;

struct sink {
    std::vector<std::uint8_t> bytes;
    std::size_t limit = 0;
};

void put(void* context, std::uint8_t byte)
{
    auto* s = static_cast<sink*>(context);
    if (s->bytes.size() >= s->limit) std::abort();  // more than the decoded length
    s->bytes.push_back(byte);
}

/// The "lz" and "lzb" decoders' put function gets the window; the sink's address lies
/// just before it.
void put_lz(void* window, std::uint8_t byte)
{
    sink* s = nullptr;
    std::memcpy(&s, static_cast<std::uint8_t*>(window) - sizeof s, sizeof s);
    put(s, byte);
}

/// Decodes through buffers of exactly the stream's size and ending with the
/// window, so that the sanitizer sees any read beyond them.
int decode(compression scheme, const std::vector<std::uint8_t>& stream, std::size_t out_len, sink& s)
{
    const std::vector<std::uint8_t> exact(stream);
    // No stream is a null pointer, as a firmware may pass it.
    const std::uint8_t* const in = exact.empty() ? nullptr : exact.data();
    sink* const address = &s;
    std::vector<std::uint8_t> block(sizeof address + 256);
    std::memcpy(block.data(), &address, sizeof address);
    std::uint8_t* const window = block.data() + sizeof address;
    s.limit = out_len;
    int status = S1DPACK_OK;
    switch (scheme) {
        case compression::lz:
            status = s1dpack_unpack_lz(in, exact.size(), out_len, window, put_lz);
            break;
        case compression::lzb:
            status = s1dpack_unpack_lzb(in, exact.size(), out_len, window, put_lz);
            break;
        default:
            status = s1dpack_unpack_rle(in, exact.size(), out_len, put, &s);
            break;
    }
    if (status == S1DPACK_OK && s.bytes.size() != out_len) std::abort();
    if (status != S1DPACK_OK && status != S1DPACK_ERR_OVERRUN && status != S1DPACK_ERR_TRUNCATED)
        std::abort();
    return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) return 0;
    const compression scheme = (data[0] & 1) != 0   ? compression::rle
                               : (data[0] & 4) != 0 ? compression::lzb
                                                    : compression::lz;
    const std::size_t number = data[1] | static_cast<std::size_t>(data[2]) << 8;
    const std::vector<std::uint8_t> rest(data + 3, data + size);
    if ((data[0] & 2) == 0) {
        sink s;
        // What a stream decodes to, the encoder must take back (when short:
        // the parse takes far longer than the decoder).
        if (decode(scheme, rest, number, s) == S1DPACK_OK && s.bytes.size() <= kMostToCompress) {
            sink again;
            if (decode(scheme, compress_bytes(scheme, s.bytes), s.bytes.size(), again) != S1DPACK_OK ||
                again.bytes != s.bytes) {
                std::abort();
            }
        }
        return 0;
    }
    const std::vector<std::uint8_t> original(
        rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(std::min(rest.size(), kMostToCompress)));
    std::vector<std::uint8_t> stream = compress_bytes(scheme, original);
    sink s;
    if (decode(scheme, stream, original.size(), s) != S1DPACK_OK || s.bytes != original) std::abort();
    if (stream.empty()) return 0;
    // One damaged byte, and the stream cut after it.
    const std::size_t at = number % stream.size();
    stream[at] = static_cast<std::uint8_t>(stream[at] ^ (number >> 8 | 1));
    sink damaged;
    decode(scheme, stream, original.size(), damaged);
    stream.resize(at + 1);
    sink cut;
    decode(scheme, stream, original.size(), cut);
    return 0;
}
