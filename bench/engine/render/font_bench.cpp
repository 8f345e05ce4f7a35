// What fonts cost at start-up: baking the Latin-1 atlas of a face at load (and reading that bake
// back from the cache at later starts), and baking the letters of another script the first time a
// text shows them (a Russian table's alphabet).

#include "engine/render/font.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> FaceBytes() {
    std::ifstream f(std::string(PORTIVO_ASSETS_DIR) + "/fonts/DejaVuSans-Bold.ttf", std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void BM_LoadLatin1Face(benchmark::State& state) {
    const auto bytes = FaceBytes();
    for (auto _ : state) {
        std::string error;
        auto font = engine::Font::FromMemory(bytes, error);
        benchmark::DoNotOptimize(font);
    }
}
BENCHMARK(BM_LoadLatin1Face)->Unit(benchmark::kMillisecond);

void BM_LoadLatin1FaceFromCache(benchmark::State& state) {
    const auto bytes = FaceBytes();
    const std::string folder = (std::filesystem::temp_directory_path() / "portivo_font_bench_cache").string();
    std::string error;
    engine::Font::FromMemory(bytes, error, folder);   // the first start's bake writes the file
    for (auto _ : state) {
        auto font = engine::Font::FromMemory(bytes, error, folder);
        if (!font || !font->fromCache()) state.SkipWithError("the cache file was not read");
        benchmark::DoNotOptimize(font);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadLatin1FaceFromCache)->Unit(benchmark::kMillisecond);

// The 66 letters of the Russian alphabet, upper and lower case, baked on first use.
void BM_BakeCyrillicOnFirstUse(benchmark::State& state) {
    const auto bytes = FaceBytes();
    for (auto _ : state) {
        state.PauseTiming();
        std::string error;
        auto font = engine::Font::FromMemory(bytes, error);
        state.ResumeTiming();
        for (uint32_t cp = 0x410; cp < 0x450; ++cp) benchmark::DoNotOptimize(font->HasGlyph(cp));
        benchmark::DoNotOptimize(font->HasGlyph(0x401));
        benchmark::DoNotOptimize(font->HasGlyph(0x451));
    }
}
BENCHMARK(BM_BakeCyrillicOnFirstUse)->Unit(benchmark::kMillisecond);

}  // namespace
