// What models cost: reading a .glb (once per file, at first use) and making one instance's
// objects and renderers from it (every time a template with a model is instantiated).
//   build/release/bench/engine/render/engine_model_bench
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/model.h"
#include "engine/render/model_renderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace engine {
namespace {

std::vector<std::filesystem::path> ModelFiles() {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path dir = std::filesystem::path(PORTIVO_ASSETS_DIR) / "models";
    if (std::filesystem::exists(dir))
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().extension() == ".glb") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> Read(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Every model of the game read from memory: the start-up cost of models, file reads aside.
void BM_ParseEveryModel(benchmark::State& state) {
    std::vector<std::vector<uint8_t>> files;
    size_t bytes = 0;
    for (const auto& p : ModelFiles()) {
        files.push_back(Read(p));
        bytes += files.back().size();
    }
    if (files.empty()) {
        state.SkipWithError("no models under assets/models");
        return;
    }
    for (auto _ : state)
        for (const auto& f : files) {
            Model m;
            std::string error;
            if (!ParseGlb(f.data(), f.size(), m, error)) state.SkipWithError(error.c_str());
            benchmark::DoNotOptimize(m);
        }
    state.counters["models"] = double(files.size());
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ParseEveryModel)->Unit(benchmark::kMillisecond);

// One instance of the largest model: its objects and renderers (the meshes are shared).
void BM_BuildLargestModel(benchmark::State& state) {
    std::shared_ptr<const Model> largest;
    for (const auto& p : ModelFiles()) {
        auto m = LoadModel(p.string());
        if (m && (!largest || m->nodes.size() > largest->nodes.size())) largest = m;
    }
    if (!largest) {
        state.SkipWithError("no models under assets/models");
        return;
    }
    World world;
    World::SetCurrent(&world);
    size_t renderers = 0;
    for (auto _ : state) {
        GameObject* root = GameObject::Create("Instance");
        renderers = BuildModel(*root, *largest, Color(1.0f), true).renderers.size();
        state.PauseTiming();
        DestroyImmediate(root);
        state.ResumeTiming();
    }
    state.counters["nodes"] = double(largest->nodes.size());
    state.counters["triangles"] = double(largest->triangles);
    state.counters["renderers"] = double(renderers);
    World::SetCurrent(nullptr);
}
BENCHMARK(BM_BuildLargestModel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
