#pragma once
// The scene's pool registry: pools listed in poolsList are made when the manager starts and are
// looked up by name. One live instance; static operations find it (and start it) on first use.
// Pools are owned by the manager and live as long as it does.

#include "engine/core/component.h"
#include "framework/pool/pool.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Orvanta {

class PoolManager : public engine::Component {
public:
    PoolManager() = default;
    ~PoolManager() override;

    static PoolManager* instance;
    // Copies ever made by any pool; part of every copy's name.
    static int spawnedObjectAmount;

    engine::Transform* objectsContainer = nullptr;  // the shared parent of pooled copies
    std::vector<PoolSettings> poolsList;            // pools configured in the scene

    static void Reflect(engine::TypeBuilder<PoolManager>& t) {
        t.Field("objectsContainer", &PoolManager::objectsContainer).Field("poolsList", &PoolManager::poolsList);
    }

    // The pool registered under name, or none (nothing logged).
    static Pool* GetPoolByName(std::string_view name);
    // Registers and initialises a new pool; a taken name logs an error and returns the existing pool.
    // None (logged) when there is no pool manager.
    static Pool* AddPool(const PoolSettings& settings);
    static bool PoolExists(std::string_view name);
    // The shared container, or null when the scene sets none.
    static engine::Transform* ObjectsContainerTransform();

    bool IsInited() const { return isInited; }

    void Awake() override;
    void OnDestroy() override;

private:
    friend class Pool;
    // The live manager, started if it was not; may be null.
    static PoolManager* Live();
    // True when the live manager already has a pool of that name (does not start a manager).
    static bool IsRegistered(std::string_view name);
    void Initialize();
    Pool* Register(std::unique_ptr<Pool> pool);

    std::unordered_map<std::string, Pool*> poolsDictionary;
    std::vector<std::unique_ptr<Pool>> pools;
    engine::Ref<engine::GameObject> container;
    bool isInited = false;
};

}  // namespace Orvanta
