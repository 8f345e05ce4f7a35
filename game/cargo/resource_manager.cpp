/*
 * Builds one item pool per cargo kind from the database in Awake and serves items from it. The
 * pools and the instance pointer are static, so GetResource works without a manager at hand, but
 * only between Awake and OnDestroy of the current instance; outside that span the map is empty and
 * it logs and returns null.
 */
#include "game/cargo/resource_manager.h"

#include "engine/core/log.h"
#include "game/cargo/cargo_pool.h"

namespace Orvanta::Portivo {

ResourceManager* ResourceManager::instance = nullptr;
std::map<ResourceType, std::unique_ptr<PoolGeneric<ResourceBehavior>>> ResourceManager::resources;

void ResourceManager::Awake() {
    instance = this;
    // The map is static and may still hold pools of an earlier manager.
    resources.clear();
    if (!database) {
        engine::Log::Error("[Resource Manager]: No resource database is set; no cargo can be spawned.");
        return;
    }
    for (const ResourceData& entry : database->Resources()) {
        if (resources.count(entry.type)) {
            // The database must not repeat kinds; the first entry stays in charge.
            engine::Log::ErrorF("[Resource Manager]: Cargo kind {} is listed twice in the database; the second entry is ignored.",
                                ToString(entry.type));
            continue;
        }
        std::string poolName = "Resource " + std::string(ToString(entry.type));
        // Pools of their own (not registered by name), no container: copies sit at the top level.
        resources.emplace(entry.type, std::make_unique<PoolGeneric<ResourceBehavior>>(
                                          PoolSettings(std::move(poolName), entry.template_, POOL_SIZE, true)));
    }
}

void ResourceManager::OnDestroy() {
    // A newer manager may have taken over already; its pools must survive the end of the old one.
    if (instance != this) return;
    instance = nullptr;
    resources.clear();
}

ResourceBehavior* ResourceManager::GetResource(ResourceType type) {
    auto it = resources.find(type);
    if (it == resources.end()) {
        engine::Log::ErrorF("[Resource Manager]: No pool for cargo kind {} ({}).", ToString(type), static_cast<int>(type));
        return nullptr;
    }
    return it->second->GetPooledComponent(true);
}

const std::string* ResourceManager::GetIcon(ResourceType type) {
    if (!instance || !instance->database) return nullptr;
    // The result points into the database's own list, so it is valid only as long as that list is
    // unchanged.
    for (const ResourceData& entry : instance->database->Resources())
        if (entry.type == type) return &entry.icon;
    return nullptr;
}

void ResourceManager::Clear() {
    for (auto& [type, pool] : resources) {
        // Back under the shared container, as containers give items back.
        for (const auto& copy : pool->PooledObjects())
            if (engine::GameObject* g = copy.Get()) {
                // Items in use are collected too; the slots holding them are not touched here.
                g->transform().SetParent(PoolObjectsContainer(), true);
                g->SetActive(false);
            }
    }
}

}  // namespace Orvanta::Portivo
