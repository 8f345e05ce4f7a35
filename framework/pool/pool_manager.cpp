/*
 * Keeps the pools of the live manager, with pools owning them and poolsDictionary finding them by
 * name. Static calls that may start the manager go through Live, so they also work before its
 * Awake. Initialize claims the instance slot, then builds the authored pools; AddPool adds more at
 * run time by the same Register step.
 */
#include "framework/pool/pool_manager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace Orvanta {

PoolManager* PoolManager::instance = nullptr;
int PoolManager::spawnedObjectAmount = 0;

PoolManager::~PoolManager() {
    // The test keeps an ignored second manager from clearing the slot of the live one.
    if (instance == this) instance = nullptr;
}

void PoolManager::Awake() { Initialize(); }

void PoolManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// Reached from Awake or from Live, whichever comes first; later calls do nothing. An ignored
// manager keeps isInited false and builds no pools.
void PoolManager::Initialize() {
    if (isInited) return;
    if (instance && instance != this) {
        engine::Log::Warning("[Pool manager] Another pool manager is already active; this one is ignored.");
        return;
    }
    instance = this;
    isInited = true;
    if (objectsContainer) container = &objectsContainer->gameObject();
    for (const PoolSettings& settings : poolsList) {
        // The first entry of a name wins; later ones are logged and skipped.
        if (poolsDictionary.contains(settings.name)) {
            engine::Log::ErrorF("[Pool manager] Adding a new pool failed. Name \"{}\" already exists.", settings.name);
            continue;
        }
        auto pool = std::make_unique<Pool>(settings);
        // The constructor set this to true, because the name was not registered yet.
        pool->isRuntimeCreated = false;  // authored with the scene
        // Registered before filling, so a pool without a template stays findable by name.
        Register(std::move(pool))->Initialize();
    }
}

// The name must be free: a second pool of the same name would take over the dictionary entry while
// the first stayed in pools, unreachable by name.
Pool* PoolManager::Register(std::unique_ptr<Pool> pool) {
    Pool* raw = pool.get();
    poolsDictionary[raw->Name()] = raw;
    pools.push_back(std::move(pool));
    return raw;
}

PoolManager* PoolManager::Live() {
    if (instance) return instance;
    engine::World* world = engine::World::CurrentOrNull();
    if (!world) return nullptr;
    PoolManager* found = world->FindObjectOfType<PoolManager>();
    if (found) found->Initialize();
    // Returns instance, not found: a manager that has been through OnDestroy still has isInited
    // set, so Initialize does nothing and the result is null.
    return instance;
}

bool PoolManager::IsRegistered(std::string_view name) {
    // Reads instance directly, so constructing a Pool never starts a manager.
    return instance && instance->poolsDictionary.contains(std::string(name));
}

Pool* PoolManager::GetPoolByName(std::string_view name) {
    PoolManager* m = Live();
    if (!m) return nullptr;
    auto it = m->poolsDictionary.find(std::string(name));
    return it == m->poolsDictionary.end() ? nullptr : it->second;
}

Pool* PoolManager::AddPool(const PoolSettings& settings) {
    PoolManager* m = Live();
    if (!m) {
        engine::Log::ErrorF("[Pool manager] Adding a new pool failed. There is no pool manager for \"{}\".", settings.name);
        return nullptr;
    }
    auto it = m->poolsDictionary.find(settings.name);
    if (it != m->poolsDictionary.end()) {
        engine::Log::ErrorF("[Pool manager] Adding a new pool failed. Name \"{}\" already exists.", settings.name);
        // The existing pool keeps its own settings; the ones passed in are ignored.
        return it->second;
    }
    Pool* pool = m->Register(std::make_unique<Pool>(settings));
    pool->Initialize();
    return pool;
}

bool PoolManager::PoolExists(std::string_view name) {
    PoolManager* m = Live();
    return m && m->poolsDictionary.contains(std::string(name));
}

engine::Transform* PoolManager::ObjectsContainerTransform() {
    PoolManager* m = Live();
    if (!m) return nullptr;
    engine::GameObject* g = m->container.Get();
    return g ? &g->transform() : nullptr;
}

}  // namespace Orvanta
