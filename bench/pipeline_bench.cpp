// Each step of the image export on its own, on pictures of 1, 16 and 64
// megapixels, so a slow step shows up by name and a step whose time grows
// faster than the picture (cache misses, reallocation) shows up by size.

#include "bench/bench_picture.h"
#include "image/formats/load_bmp.h"
#include "image/layout/pack.h"
#include "image/layout/write_image_array.h"
#include "image/picture/luminance.h"
#include "image/steps/dither.h"
#include "image/steps/quantise_levels.h"
#include "image/steps/transform.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr unsigned kGrayChoice = 2;  // every level in use, as the bench script asks

// Each picture is made once per size and shared by every benchmark and
// every repetition; making one takes longer than most of the steps.
struct prepared_picture {
    std::vector<std::uint8_t> file_image;
    bmp_picture loaded;                 // luminance
    std::vector<std::uint16_t> levels;  // after quantise_levels
    std::vector<std::uint16_t> packed;  // after pack_rows_in_place
};

const prepared_picture& picture_of_side(std::uint32_t side)
{
    static std::map<std::uint32_t, prepared_picture> made;
    auto [entry, is_new] = made.try_emplace(side);
    prepared_picture& picture = entry->second;
    if (is_new) {
        picture.file_image = bench_picture_bmp(side, side);
        picture.loaded = load_bmp(picture.file_image);
        picture.levels.assign(picture.loaded.pixel_array.begin(), picture.loaded.pixel_array.end());
        quantise_levels(picture.levels, kGrayChoice);
        picture.packed = picture.levels;
        pack_rows_in_place(picture.packed, side, side, kLevelBits, kFillLevel);
    }
    return picture;
}

const std::filesystem::path& scratch_dir()
{
    static const std::filesystem::path dir = [] {
        std::random_device random;
        auto path = std::filesystem::temp_directory_path() / ("s1dconv-bench-" + std::to_string(random()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return dir;
}

std::uint32_t side_of(const benchmark::State& state)
{
    return static_cast<std::uint32_t>(state.range(0));
}

std::int64_t pixels_of(std::uint32_t side)
{
    return std::int64_t{side} * side;
}

void load_bmp_step(benchmark::State& state)
{
    const prepared_picture& picture = picture_of_side(side_of(state));
    for (auto _ : state) {
        bmp_picture loaded = load_bmp(picture.file_image);
        benchmark::DoNotOptimize(loaded.pixel_array.data());
    }
    state.SetItemsProcessed(state.iterations() * pixels_of(side_of(state)));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(picture.file_image.size()));
}

// The in-place steps get fresh input each round; the copy is not timed.
void quantise_levels_step(benchmark::State& state)
{
    const prepared_picture& picture = picture_of_side(side_of(state));
    std::vector<std::uint16_t> cells;
    for (auto _ : state) {
        state.PauseTiming();
        cells.assign(picture.loaded.pixel_array.begin(), picture.loaded.pixel_array.end());
        state.ResumeTiming();
        quantise_levels(cells, kGrayChoice);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels_of(side_of(state)));
}

// Times `dither(cells, side)` on a fresh copy of the picture's luminance
// each time.
template <typename Dither>
void time_dithering(benchmark::State& state, const Dither& dither)
{
    const std::uint32_t side = side_of(state);
    const prepared_picture& picture = picture_of_side(side);
    std::vector<std::uint16_t> cells;
    for (auto _ : state) {
        state.PauseTiming();
        cells.assign(picture.loaded.pixel_array.begin(), picture.loaded.pixel_array.end());
        state.ResumeTiming();
        dither(cells, side);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels_of(side));
}

// Dithering in place of the thresholds, on the same luminance; 4 levels as
// above. Error diffusion runs on as many threads as dither_levels chooses.
void dither_step(benchmark::State& state, dither_mode mode)
{
    time_dithering(state, [mode](std::vector<std::uint16_t>& cells, std::uint32_t side) {
        dither_levels(cells, side, side, kGrayChoice + 2, mode);
    });
}

// Error diffusion on a given number of threads (the second argument), to see
// what each added thread gains; 1 is the pass in row order.
void diffusion_threads_step(benchmark::State& state, dither_mode mode)
{
    const auto threads = static_cast<unsigned>(state.range(1));
    time_dithering(state, [mode, threads](std::vector<std::uint16_t>& cells, std::uint32_t side) {
        dither_levels_on_threads(cells, side, side, kGrayChoice + 2, mode, threads);
    });
}

void pack_2bpp_step(benchmark::State& state)
{
    const std::uint32_t side = side_of(state);
    const prepared_picture& picture = picture_of_side(side);
    std::vector<std::uint16_t> cells;
    for (auto _ : state) {
        state.PauseTiming();
        cells = picture.levels;
        state.ResumeTiming();
        pack_rows_in_place(cells, side, side, kLevelBits, kFillLevel);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels_of(side));
}

// Into a real file, through stdio, as the tool writes it; the page cache
// absorbs it, so this is the formatting and copying, not the disk. The
// previous round's file goes first: truncating a file and writing it anew
// makes ext4 flush it on close, which would time the disk after all.
void write_image_array_step(benchmark::State& state)
{
    const std::uint32_t side = side_of(state);
    const prepared_picture& picture = picture_of_side(side);
    const std::string file_name = (scratch_dir() / ("picture-" + std::to_string(side) + ".c")).string();
    std::ostringstream console;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(file_name);
        console.str({});
        state.ResumeTiming();
        write_image_array(console, picture.packed, static_cast<std::uint16_t>(side),
                          static_cast<std::uint16_t>(side), file_name);
    }
    if (console.str().find("abgeschlossen") == std::string::npos)
        state.SkipWithError("the file was not written");
    state.SetItemsProcessed(state.iterations() * pixels_of(side));
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(file_name)));
}

// Shrinking a decoded picture to a panel's size; at 4096 it should take no
// longer than load_bmp_step decoding the same picture.
void resize_to_320x240_step(benchmark::State& state)
{
    const std::uint32_t side = side_of(state);
    const rgb_picture picture = bench_picture_rgb(side, side);
    for (auto _ : state) {
        rgb_picture resized = resize_picture(picture, 320, 240);
        benchmark::DoNotOptimize(resized.rgb.data());
    }
    state.SetItemsProcessed(state.iterations() * pixels_of(side));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(picture.rgb.size()));
}

// The luminance of a 4096 x 4096 picture (16 Mi pixels) by each path, on
// one core, as one long row; the tables are what the others must beat.
void luminance_step(benchmark::State& state, luminance_path path)
{
    if (!has_luminance_path(path)) {
        state.SkipWithError("this processor lacks the path");
        return;
    }
    static const rgb_picture picture = bench_picture_rgb(4096, 4096);
    const std::size_t pixels = std::size_t{picture.width} * picture.height;
    std::vector<std::uint16_t> cells(pixels);
    for (auto _ : state) {
        luminance_of_rgb(path, picture.rgb.data(), cells.data(), pixels);
        benchmark::DoNotOptimize(cells.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pixels));
}

void picture_sides(benchmark::internal::Benchmark* bench)
{
    bench->Arg(1024)->Arg(4096)->Arg(8192)->Unit(benchmark::kMillisecond);
}

BENCHMARK(load_bmp_step)->Apply(picture_sides);
BENCHMARK(quantise_levels_step)->Apply(picture_sides);
BENCHMARK_CAPTURE(dither_step, bayer, dither_mode::bayer)->Apply(picture_sides);
BENCHMARK_CAPTURE(dither_step, floyd_steinberg, dither_mode::floyd_steinberg)->Apply(picture_sides);
BENCHMARK_CAPTURE(dither_step, atkinson, dither_mode::atkinson)->Apply(picture_sides);
BENCHMARK_CAPTURE(diffusion_threads_step, floyd_steinberg, dither_mode::floyd_steinberg)
    ->ArgsProduct({{4096}, {1, 2, 4, 8, 12, 16}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(diffusion_threads_step, atkinson, dither_mode::atkinson)
    ->ArgsProduct({{4096}, {1, 2, 4, 8, 12, 16}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(pack_2bpp_step)->Apply(picture_sides);
BENCHMARK(write_image_array_step)->Apply(picture_sides);
BENCHMARK_CAPTURE(luminance_step, tables, luminance_path::tables)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(luminance_step, avx2, luminance_path::avx2)->Unit(benchmark::kMillisecond);
BENCHMARK(resize_to_320x240_step)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(scratch_dir(), ignored);
    return 0;
}
