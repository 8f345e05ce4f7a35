#pragma once
// Hands out pooled cargo items by kind: one pool per kind of the database, 200 copies each,
// made when a kind is first asked for. One live instance per game scene.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "framework/pool/pool_generic.h"
#include "game/cargo/resource_behavior.h"
#include "game/cargo/resource_database.h"

#include <map>
#include <memory>
#include <string>

namespace Orvanta::Portivo {


class ResourceManager : public engine::Component {
public:
    static constexpr int POOL_SIZE = 200;

    static ResourceManager* instance;
    ResourceDatabase* database = nullptr;
    static std::map<ResourceType, std::unique_ptr<PoolGeneric<ResourceBehavior>>> resources;

    void Awake() override;
    void OnDestroy() override;

    // A free item of that kind, active, still under the pool container at its last pose; the caller
    // stores it into a container at once. Null (logged) for a kind without a database entry.
    static ResourceBehavior* GetResource(ResourceType type);
    // The icon of the first entry of that kind, or null.
    static const std::string* GetIcon(ResourceType type);
    // Every item of every kind back to its pool.
    static void Clear();

    static void Reflect(engine::TypeBuilder<ResourceManager>& t) { t.Field("database", &ResourceManager::database); }
};

}  // namespace Orvanta::Portivo
