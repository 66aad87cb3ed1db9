// Not a test: the time and the peak of heap memory of each encoder of
// compress/ on inputs of a given size, for scripts/bench.sh to hold to its
// targets. The heap is counted by this program's own operator new and
// delete: every byte the encoder holds, its output included, and nothing
// of the input it is given.
//
//     encoder_bench BYTES   prints: SCHEME INPUT seconds peak_bytes stream_bytes

#include "compress/compression.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

std::size_t live = 0;
std::size_t peak = 0;

// Each block carries its size before it, so that delete can count it off.
constexpr std::size_t kHead = alignof(std::max_align_t);

void* counted_new(std::size_t size)
{
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHead));
    if (block == nullptr) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    live += size;
    if (live > peak) peak = live;
    return block + kHead;
}

void counted_delete(void* p) noexcept
{
    if (p == nullptr) return;
    unsigned char* block = static_cast<unsigned char*>(p) - kHead;
    live -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

/// Rows of 80 bytes (320 pixels at 2 bits), each the one above with a few
/// bytes changed: the repeats that a picture's rows have.
std::vector<std::uint8_t> picture_like(std::size_t bytes)
{
    std::mt19937 random(5);
    std::vector<std::uint8_t> data(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        data[i] = i < 80 ? static_cast<std::uint8_t>(random()) : data[i - 80];
        if (random() % 16 == 0) data[i] = static_cast<std::uint8_t>(random());
    }
    return data;
}

}  // namespace

void* operator new(std::size_t size)
{
    return counted_new(size);
}
void* operator new[](std::size_t size)
{
    return counted_new(size);
}
void operator delete(void* p) noexcept
{
    counted_delete(p);
}
void operator delete[](void* p) noexcept
{
    counted_delete(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    counted_delete(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    counted_delete(p);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: encoder_bench BYTES\n", stderr);
        return 2;
    }
    const std::size_t bytes = std::stoul(argv[1]);
    std::vector<std::uint8_t> random_data(bytes);
    std::mt19937 random(1);
    for (auto& b : random_data) b = static_cast<std::uint8_t>(random());
    const struct {
        const char* name;
        std::vector<std::uint8_t> data;
    } inputs[] = {{"zeros", std::vector<std::uint8_t>(bytes, 0)},
                  {"random", random_data},
                  {"picture", picture_like(bytes)}};
    for (compression scheme : {compression::lz, compression::rle, compression::lzb}) {
        for (const auto& input : inputs) {
            const std::size_t before = live;
            peak = live;
            const auto start = std::chrono::steady_clock::now();
            const std::size_t stream = compress_bytes(scheme, input.data).size();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            std::printf("%s %s %.4f %zu %zu\n", std::string(compression_name(scheme)).c_str(), input.name,
                        took.count(), peak - before, stream);
        }
    }
    return 0;
}
