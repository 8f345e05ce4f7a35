// What a save point costs the frame: the container of a late level (200 records) flushed,
// encoded and handed to the writer thread, against the same save written while the caller
// waits for the disk.
//
//   build/release/bench/framework/save/save_point_bench --benchmark_time_unit=us

#include "framework/save/save_controller.h"
#include "framework/save/save_writer.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace Orvanta;

struct Game200 {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("portivo-save-point-bench-" + std::to_string(::getpid()));
    Game200() {
        std::filesystem::create_directories(dir);
        engine::Application::SetPersistentDataPathOverride(dir.string());
        engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
        SaveController::Reset();
        SaveController::Initialise(true);
        for (int i = 0; i < 200; ++i) {
            const std::string key = "record " + std::to_string(i);
            if (i % 2 == 0) {
                auto* p = SaveController::GetSaveObject<ResourcePileSave>(key);
                for (int k = 0; k < 12; ++k) p->storedResourcesList.push_back(static_cast<Portivo::ResourceType>((i + k) % 17));
            } else {
                SaveController::GetSaveObject<BuyingPointSave>(key)->SetValue(i * 10);
            }
        }
    }
    ~Game200() {
        SaveController::Reset();
        engine::Application::SetPersistentDataPathOverride("");
        std::filesystem::remove_all(dir);
    }
};

// The main thread's share of a save point; the writer keeps only the newest bytes when the
// disk falls behind.
void BM_SavePointInBackground(benchmark::State& state) {
    Game200 game;
    for (auto _ : state) SaveController::ForceSaveAsync();
    SaveWriter::Instance().Drain();
    SaveController::CollectWrites();
}
BENCHMARK(BM_SavePointInBackground)->Unit(benchmark::kMicrosecond);

void BM_SavePointWaitingForTheDisk(benchmark::State& state) {
    Game200 game;
    for (auto _ : state) SaveController::ForceSave();
}
BENCHMARK(BM_SavePointWaitingForTheDisk)->Unit(benchmark::kMicrosecond);

}  // namespace
