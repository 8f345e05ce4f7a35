// Navigation costs on a harbour of five piers (about 260 x 80 units): a full rebuild as the
// worker runs it, gathering the scene on the main thread, swapping a mesh under 50 agents, one
// crowd update of 50 agents, one jetpack-area sample, and the frames around a rebuild on one core.
//   build/release/bench/engine/nav/engine_nav_bench
// The one-core figures pin themselves to one CPU; `taskset -c 0` in front does the same.

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/core/time.h"
#include "engine/nav/nav_areas.h"
#include "engine/nav/nav_build.h"
#include "engine/nav/nav_build_worker.h"
#include "engine/nav/nav_crowd.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_modifier.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/nav/nav_mesh_source.h"
#include "engine/nav/nav_mesh_surface.h"

namespace {

using namespace engine;
using namespace engine::nav;

struct Box {
    glm::vec3 min, max;
    int area;
};

// Quay along z, five piers reaching out along +x every 50 units, each with three dock parts, a
// docked ship's deck and gangway, four cargo piles and a jetpack strip over the water.
void Harbour(std::vector<Box>& decks, std::vector<Box>& piles) {
    decks.push_back({{0, -1, -30}, {10, 0, 230}, 0});
    for (int i = 0; i < 5; ++i) {
        const float z = 50.0f * i;
        decks.push_back({{10, -1, z - 8}, {60, 0, z + 8}, 0});
        for (int p = 0; p < 3; ++p) decks.push_back({{60.0f + p * 6.0f, -1, z - 4}, {66.0f + p * 6.0f, 0, z + 4}, 0});
        decks.push_back({{20, 0, z + 12}, {70, 0.3f, z + 22}, 0});          // ship deck
        decks.push_back({{30, 0, z + 7}, {34, 0.15f, z + 13}, 0});          // gangway
        decks.push_back({{10, -1.2f, z + 8}, {20, -1.0f, z + 30}, 4});      // jetpack strip
        for (int k = 0; k < 4; ++k) piles.push_back({{25.0f + k * 11.0f, 1, z + 15}, {31.0f + k * 11.0f, 3, z + 19}, 0});
    }
}

NavBuildInput HarbourInput() {
    std::vector<Box> decks, piles;
    Harbour(decks, piles);
    NavBuildInput in;
    for (const Box& b : decks) in.boxes.push_back({glm::mat4(1.0f), (b.min + b.max) * 0.5f, b.max - b.min, b.area});
    for (const Box& b : piles) {
        NavObstacleVolume o;
        o.center = (b.min + b.max) * 0.5f;
        o.size = b.max - b.min;
        in.obstacles.push_back(o);
    }
    return in;
}

std::shared_ptr<NavMeshData> HarbourMesh() {
    static std::shared_ptr<NavMeshData> mesh = BuildNavMeshData(HarbourInput());
    return mesh;
}

void BM_HarbourRebuild(benchmark::State& state) {
    NavAreas::ResetToBuiltIn();
    const NavBuildInput in = HarbourInput();
    int polys = 0;
    for (auto _ : state) {
        auto mesh = BuildNavMeshData(in);
        polys = mesh ? mesh->stats().polygonCount : -1;
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["polygons"] = polys;
    // A walk from the quay's far end to the last pier's ship deck, to show the mesh is whole.
    state.counters["path"] = HarbourMesh()->PathLength({5, 0, -25}, {45, 0.3f, 217}, ALL_AREAS);
    state.counters["sources"] = static_cast<double>(in.boxes.size());
}
BENCHMARK(BM_HarbourRebuild)->Unit(benchmark::kMillisecond);

// The harbour as scene objects: a surface, the decks as sources, the piles as obstacles.
struct HarbourScene {
    World world;
    NavMeshSurface* surface = nullptr;
    std::vector<NavMeshObstacle*> piles;

    HarbourScene() {
        World::SetCurrent(&world);
        std::vector<Box> decks, boxes;
        Harbour(decks, boxes);
        GameObject* root = GameObject::Create("Seaport");
        surface = root->AddComponent<NavMeshSurface>();
        for (const Box& b : decks) {
            GameObject* part = GameObject::Create("Part", &root->transform());
            part->transform().SetPosition((b.min + b.max) * 0.5f);
            part->AddComponent<NavMeshModifier>();
            auto* s = part->AddComponent<NavMeshSource>();
            s->size = b.max - b.min;
            s->area = b.area;
        }
        for (const Box& b : boxes) {
            GameObject* pile = GameObject::Create("Pile", &root->transform());
            pile->transform().SetPosition((b.min + b.max) * 0.5f);
            piles.push_back(pile->AddComponent<NavMeshObstacle>());
            piles.back()->size = b.max - b.min;
        }
    }
    ~HarbourScene() {
        world.Clear();
        World::SetCurrent(nullptr);
    }
};

// The main thread's share of UpdateNavMesh: taking the scene's sources.
void BM_HarbourCollectSources(benchmark::State& state) {
    HarbourScene scene;
    size_t collected = 0;
    for (auto _ : state) {
        NavBuildInput in = scene.surface->CollectSources();
        collected = in.boxes.size() + in.obstacles.size();
        benchmark::DoNotOptimize(in);
    }
    state.counters["collected"] = static_cast<double>(collected);
}
BENCHMARK(BM_HarbourCollectSources)->Unit(benchmark::kMicrosecond);

struct Crowd50 {
    NavCrowd crowd;
    std::vector<NavAgentId> ids;
    std::vector<glm::vec3> goals;
    std::mt19937 rng{7};

    glm::vec3 RandomDeckPoint() {
        // On the quay or on one of the piers.
        std::uniform_int_distribution<int> pier(-1, 4);
        const int p = pier(rng);
        if (p < 0) return {std::uniform_real_distribution<float>(1, 9)(rng), 0, std::uniform_real_distribution<float>(-29, 229)(rng)};
        return {std::uniform_real_distribution<float>(11, 59)(rng), 0,
                50.0f * p + std::uniform_real_distribution<float>(-7, 7)(rng)};
    }

    explicit Crowd50(std::shared_ptr<NavMeshData> mesh = HarbourMesh()) {
        crowd.SetMesh(std::move(mesh));
        for (int i = 0; i < 50; ++i) {
            ids.push_back(crowd.AddAgent(RandomDeckPoint(), {}));
            crowd.SetDestination(ids.back(), RandomDeckPoint());
        }
        for (int i = 0; i < 120; ++i) crowd.Update(1.0f / 60.0f);   // paths found, everyone walking
    }

    void Retarget() {
        for (const NavAgentId& id : ids)
            if (crowd.RemainingDistance(id) < 0.5f) crowd.SetDestination(id, RandomDeckPoint());
    }
};

void BM_CrowdUpdate50(benchmark::State& state) {
    NavAreas::ResetToBuiltIn();
    Crowd50 c;
    int frame = 0;
    for (auto _ : state) {
        c.crowd.Update(1.0f / 60.0f);
        if (++frame % 60 == 0) c.Retarget();
    }
    state.counters["agents"] = c.crowd.AgentCount();
}
BENCHMARK(BM_CrowdUpdate50)->Unit(benchmark::kMicrosecond);

// The main thread's share of a finished rebuild: 50 agents moved onto the new mesh.
void BM_MeshSwap50(benchmark::State& state) {
    NavAreas::ResetToBuiltIn();
    Crowd50 c;
    auto other = std::shared_ptr<NavMeshData>(BuildNavMeshData(HarbourInput()));
    bool flip = false;
    for (auto _ : state) {
        c.crowd.SetMesh(flip ? HarbourMesh() : other);
        flip = !flip;
    }
}
BENCHMARK(BM_MeshSwap50)->Unit(benchmark::kMicrosecond);

// What taking in a rebuild costs the main thread now: a pile goes or comes back, the tiles under it
// are swapped in place, and the agents whose way crossed them look for it again.
void BM_TileSwap50(benchmark::State& state) {
    NavAreas::ResetToBuiltIn();
    NavTileCache cache;
    const NavBuildInput with = HarbourInput();
    NavBuildInput without = with;
    without.obstacles.erase(without.obstacles.begin() + 9);   // a pile on the middle pier's ship
    const auto a = BuildNavTiles(with, &cache);
    const auto b = BuildNavTiles(without, &cache);
    std::shared_ptr<NavMeshData> mesh = NavMeshData::Create(a->layout);
    mesh->TakeTiles(*a);
    Crowd50 c(mesh);
    bool flip = false;
    int changed = 0;
    for (auto _ : state) {
        changed = mesh->TakeTiles(flip ? *a : *b);
        c.crowd.TilesChanged();
        flip = !flip;
    }
    state.counters["tiles_changed"] = changed;
    state.counters["tiles"] = a->stats.tileCount;
    state.counters["tiles_rebuilt"] = b->stats.tilesBuilt;
    size_t bytes = 0;
    for (const auto& t : a->tiles) bytes += t->data.size();
    state.counters["tile_kb"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_TileSwap50)->Unit(benchmark::kMicrosecond);

// A rebuild after a pile goes, as the worker runs it: only the tiles under the pile are made again.
void BM_HarbourRebuildOnePileGone(benchmark::State& state) {
    NavAreas::ResetToBuiltIn();
    const NavBuildInput with = HarbourInput();
    NavBuildInput without = with;
    without.obstacles.erase(without.obstacles.begin() + 9);
    NavTileCache cache;
    BuildNavTiles(with, &cache);
    bool flip = false;
    int built = 0;
    for (auto _ : state) {
        auto set = BuildNavTiles(flip ? with : without, &cache);
        built = set ? set->stats.tilesBuilt : -1;
        flip = !flip;
    }
    state.counters["tiles_rebuilt"] = built;
}
BENCHMARK(BM_HarbourRebuildOnePileGone)->Unit(benchmark::kMillisecond);

void BM_SampleJetpackArea(benchmark::State& state) {
    NavAreas::ResetToBuiltIn();
    auto mesh = HarbourMesh();
    NavSampleHit hit;
    for (auto _ : state) benchmark::DoNotOptimize(mesh->SamplePosition({15, -1, 60}, 0.5f, 16, hit));
}
BENCHMARK(BM_SampleJetpackArea)->Unit(benchmark::kMicrosecond);

// Keeps this thread, and every thread it starts from now on, on one CPU.
bool PinToOneCpu() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return false;
    // The last allowed CPU: the first tends to take more of the system's own work.
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        return pthread_setaffinity_np(pthread_self(), sizeof(one), &one) == 0;
    }
    return false;
}

double ThreadCpuMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// Times this thread gave up its CPU to wait (a lock, a futex, a sleep), and times it was made to
// give it up to another thread or program, since it started.
struct Switches {
    long waited = 0, preempted = 0;
    static Switches Now() {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        return {u.ru_nvcsw, u.ru_nivcsw};
    }
    Switches operator-(const Switches& o) const { return {waited - o.waited, preempted - o.preempted}; }
    Switches& operator+=(const Switches& o) {
        waited += o.waited;
        preempted += o.preempted;
        return *this;
    }
};

// The rest of a game frame (logic and software drawing): this much CPU time of the main thread.
void BusyFor(double cpuMilliseconds) {
    const double until = ThreadCpuMilliseconds() + cpuMilliseconds;
    volatile double x = 1.0;
    while (ThreadCpuMilliseconds() < until)
        for (int i = 0; i < 200; ++i) x = x * 1.0000001 + 1e-9;
}

// Frames paced at 60 a second as in a window, on one core, with 50 agents walking the harbour and
// 4 ms of other main-thread work: a pile comes or goes and the surface is rebuilt. The time is
// what the frame that starts the rebuild takes beyond a plain frame (gathering the scene, handing
// it to the worker, and whatever the worker takes from the frame); "plain_ms" is a plain frame,
// "worst_extra_ms" the most any frame takes beyond it while the worker builds, "adopt_ms" what
// the frame that swaps the new mesh in costs beyond a plain one.
// "start_median_ms" is the median of the first figure, which shrugs off other programs on the CPU;
// "main_waits" counts the times the main thread stopped inside a frame to wait for something (the
// worker's lock, say) per rebuild, from the frame that starts it to the one that takes it in;
// "main_preempted" the times another thread or program took its CPU in those frames.
// "longest_step_ms" the worker's longest stretch of CPU time between two points where it pauses
// for a frame (at low priority, the most it can take from one).
// Argument: 0 the worker at normal priority, 1 at low priority, 2 no rebuild at all (the pile
// still comes or goes): what the machine's own noise adds.
void BM_OneCoreFramesAroundARebuild(benchmark::State& state) {
    const bool pinned = PinToOneCpu();
    NavBuildWorker::SetLowPriority(state.range(0) == 1);
    const bool rebuild = state.range(0) != 2;
    NavAreas::ResetToBuiltIn();
    Time::Reset();
    {
        HarbourScene scene;
        scene.surface->BuildNavMesh();
        std::mt19937 rng(7);
        auto deckPoint = [&rng] {
            std::uniform_int_distribution<int> pier(-1, 4);
            const int p = pier(rng);
            if (p < 0) return Vector3(std::uniform_real_distribution<float>(1, 9)(rng), 0, std::uniform_real_distribution<float>(-29, 229)(rng));
            return Vector3(std::uniform_real_distribution<float>(11, 59)(rng), 0, 50.0f * p + std::uniform_real_distribution<float>(-7, 7)(rng));
        };
        std::vector<NavMeshAgent*> agents;
        for (int i = 0; i < 50; ++i) {
            GameObject* g = GameObject::Create("Worker");
            g->transform().SetPosition(deckPoint());
            agents.push_back(g->AddComponent<NavMeshAgent>());
            agents.back()->SetDestination(deckPoint());
        }
        using Clock = std::chrono::steady_clock;
        constexpr auto FRAME = std::chrono::microseconds(16667);
        // Drawing runs inside the frame, as the game's renderer does.
        constexpr double OTHER_WORK_MS = 4.0;
        scene.world.AddPhaseHook(Phase::Render, [] { BusyFor(OTHER_WORK_MS); });
        auto deadline = Clock::now();
        Switches switches;
        // One paced frame; returns its main-thread milliseconds.
        auto frame = [&] {
            for (NavMeshAgent* a : agents)
                if (a->remainingDistance() < 0.5f) a->SetDestination(deckPoint());
            const auto t0 = Clock::now();
            const Switches before = Switches::Now();
            scene.world.Tick(1.0f / 60.0f);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            switches += Switches::Now() - before;
            deadline += FRAME;
            std::this_thread::sleep_until(deadline);
            return ms;
        };
        for (int i = 0; i < 60; ++i) frame();   // everyone walking, the worker's thread started
        auto warm = scene.surface->UpdateNavMesh();
        while (!warm->isDone()) frame();

        NavBuildWorker::ResetLongestStep();
        double plainSum = 0, worstSum = 0, adoptSum = 0, framesSum = 0, waitsSum = 0, preemptedSum = 0;
        std::vector<double> starts;
        int pile = 0;
        for (auto _ : state) {
            std::vector<double> plain;
            for (int i = 0; i < 5; ++i) plain.push_back(frame());
            std::sort(plain.begin(), plain.end());
            const double base = plain[2];

            NavMeshObstacle* o = scene.piles[static_cast<size_t>(pile++) % scene.piles.size()];
            o->carving = !o->carving;
            const Switches atStart = switches;
            const auto t0 = Clock::now();
            const Switches before = Switches::Now();
            auto op = rebuild ? scene.surface->UpdateNavMesh() : warm;
            scene.world.Tick(1.0f / 60.0f);
            const double start = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            switches += Switches::Now() - before;
            deadline += FRAME;
            std::this_thread::sleep_until(deadline);

            double worst = 0.0, adopt = 0.0;
            int frames = 1;
            while (!op->isDone() && frames < 600) {
                const double ms = frame();
                ++frames;
                if (op->isDone()) adopt = ms - base;
                else worst = std::max(worst, ms - base);
            }
            state.SetIterationTime(std::max(1e-9, (start - base) / 1000.0));
            const Switches these = switches - atStart;
            waitsSum += static_cast<double>(these.waited);
            preemptedSum += static_cast<double>(these.preempted);
            starts.push_back(start - base);
            plainSum += base;
            worstSum += worst;
            adoptSum += adopt;
            framesSum += frames;
        }
        const double n = static_cast<double>(state.iterations());
        std::sort(starts.begin(), starts.end());
        state.counters["start_median_ms"] = starts.empty() ? 0.0 : starts[starts.size() / 2];
        state.counters["plain_ms"] = plainSum / n;
        state.counters["worst_extra_ms"] = worstSum / n;
        state.counters["adopt_ms"] = adoptSum / n;
        state.counters["frames_to_adopt"] = framesSum / n;
        state.counters["one_cpu"] = pinned ? 1 : 0;
        state.counters["main_waits"] = waitsSum / n;
        state.counters["main_preempted"] = preemptedSum / n;
        state.counters["longest_step_ms"] = NavBuildWorker::BuildTotals().longestStepMilliseconds;
    }
    NavBuildWorker::SetLowPriority(false);
}
BENCHMARK(BM_OneCoreFramesAroundARebuild)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
