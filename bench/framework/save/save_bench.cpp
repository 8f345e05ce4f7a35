// Writing and reading the save container with 200 records, in memory and through the file
// service (temporary file, flush to disk, rename, backup).
//
//   build-<you>/bench/framework/save/save_bench --benchmark_time_unit=us

#include "framework/save/save_codec.h"
#include "framework/save/serializer.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace Orvanta;

// A mix like a late level's: piles with cargo, zones, upgrades, stacks, a currency, tutorials.
GlobalSave Container200() {
    GlobalSave g;
    for (int i = 0; i < 200; ++i) {
        // The temporary string lives until the end of this statement, which is long enough for the
        // view that StringHash reads.
        const int32_t key = StringHash(std::string_view("record " + std::to_string(i)));
        // Five kinds in turn give 40 records for each of the first four cases.
        switch (i % 5) {
            case 0: {
                auto* p = g.GetSaveObject<ResourcePileSave>(key);
                // The modulo keeps the type within 0 to 16: record 10 stores 10 to 16 and then 0
                // to 4.
                for (int k = 0; k < 12; ++k) p->storedResourcesList.push_back(static_cast<Portivo::ResourceType>((i + k) % 17));
                break;
            }
            case 1: g.GetSaveObject<BuyingPointSave>(key)->SetValue(i * 10); break;
            case 2: g.GetSaveObject<UpgradeSavableObject>(key)->upgradeLevel = i % 4; break;
            case 3: g.GetSaveObject<SimpleIntSave>(key)->SetValue(i * 7); break;
            default:
                // Only record 4 becomes the currency. The other 39 that reach this case, such as 9
                // and 14, are tutorials.
                if (i == 4) g.GetSaveObject<CurrencySave>(key)->amount = 123456;
                else g.GetSaveObject<TutorialLevelSave>(key)->progress = i;
        }
    }
    // Flushed while the container is being built, outside the timed loops. The encode and write
    // benchmarks then hold it as const.
    g.Flush();
    return g;
}

void BM_Encode200(benchmark::State& state) {
    const GlobalSave g = Container200();
    size_t bytes = 0;
    for (auto _ : state) {
        auto out = EncodeGlobalSave(g);
        // The container does not change, so the size from the last iteration stands for all of
        // them.
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Encode200)->Unit(benchmark::kMicrosecond);

void BM_Decode200(benchmark::State& state) {
    const auto bytes = EncodeGlobalSave(Container200());
    for (auto _ : state) {
        // A fresh container for each decode, so no records are left from the one before. Creating
        // and destroying it is part of the measured time.
        GlobalSave g;
        std::string error;
        if (!DecodeGlobalSave(bytes, g, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(g.saveObjects);
    }
}
BENCHMARK(BM_Decode200)->Unit(benchmark::kMicrosecond);

struct TempFolder {
    // The process id keeps two runs at the same time out of each other's folder.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("portivo-save-bench-" + std::to_string(::getpid()));
    TempFolder() {
        std::filesystem::create_directories(dir);
        // Has to happen before the first save, so the file service works in this folder and not in
        // the user's data.
        engine::Application::SetPersistentDataPathOverride(dir.string());
        engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    }
    ~TempFolder() {
        engine::Application::SetPersistentDataPathOverride("");
        std::filesystem::remove_all(dir);
    }
};

// Includes the two flushes to disk, which dominate on most file systems.
void BM_WriteFile200(benchmark::State& state) {
    // Declared first, so the folder is there before the first write and is removed last.
    TempFolder folder;
    const GlobalSave g = Container200();
    for (auto _ : state) {
        if (!Serializer::Serialize(g, "save")) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_WriteFile200)->Unit(benchmark::kMicrosecond);

void BM_ReadFile200(benchmark::State& state) {
    TempFolder folder;
    // Written once outside the loop, so only reading is timed.
    Serializer::Serialize(Container200(), "save");
    for (auto _ : state) {
        GlobalSave g = Serializer::Deserialize<GlobalSave>("save");
        benchmark::DoNotOptimize(g.saveObjects);
    }
}
BENCHMARK(BM_ReadFile200)->Unit(benchmark::kMicrosecond);

}  // namespace
