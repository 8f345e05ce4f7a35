#pragma once
// A pool of copies of one template (Single) or of several weighted templates (Multi).
// A copy is free while inactive: taking one activates it, and its holder gives it back by
// deactivating it (usually re-parenting it to PoolManager::ObjectsContainerTransform()).
// Copies are held as Refs, so a copy destroyed by someone else is skipped, never touched.

#include "engine/assets/assets.h"
#include "engine/assets/reflection.h"
#include "engine/core/game_object.h"
#include "framework/pool/pooled_object_settings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvanta {

struct PoolSettings;

class Pool {
public:
    enum class PoolType : int32_t { Single = 0, Multi = 1 };

    // One template of a multi pool; weight in percent (the weights should sum to 100).
    struct MultiPoolTemplate {
        const engine::Template* templateObject = nullptr;
        int weight = 0;
        bool isWeightLocked = false;  // authoring aid

        static void Reflect(engine::TypeBuilder<MultiPoolTemplate>& t) {
            t.Field("templateObject", &MultiPoolTemplate::templateObject)
                .Field("weight", &MultiPoolTemplate::weight)
                .Field("isWeightLocked", &MultiPoolTemplate::isWeightLocked);
        }
    };

    // Not registered with the pool manager; makes its copies on first use.
    explicit Pool(const PoolSettings& settings);
    virtual ~Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Makes the initial copies (size per template). Logs and stays uninitialised without a template.
    void Initialize();

    // The first free copy (busy = active itself), activated or not; none when exhausted.
    engine::GameObject* GetPooledObject(bool activateObject = true);
    engine::GameObject* GetPooledObject(const PooledObjectSettings& settings);
    // Multi pools: from the given template's copies instead of a weighted draw.
    engine::GameObject* GetPooledObject(const PooledObjectSettings& settings, int multiPoolIndex);

    // Deactivates every copy; with resetParrent also moves each back under the pool's container
    // (or to the top level when it has none).
    void ReturnToPoolEverything(bool resetParrent = false);
    // Destroys every copy; the pool makes new ones on next use.
    void Clear();

    const std::string& Name() const { return name; }
    PoolType Type() const { return type; }
    int Size() const { return size; }
    bool AutoSizeIncrement() const { return autoSizeIncrement; }
    engine::Transform* ObjectsContainer() const;
    bool IsRuntimeCreated() const { return isRuntimeCreated; }
    bool Inited() const { return inited; }

    const std::vector<engine::Ref<engine::GameObject>>& PooledObjects() const { return pooledObjects; }
    const std::vector<std::vector<engine::Ref<engine::GameObject>>>& MultiPooledObjects() const {
        return multiPooledObjects;
    }

protected:
    // Called for every new copy, after it is made and deactivated.
    virtual void InitGenericSingleObject(engine::GameObject* /*copy*/) {}
    virtual void InitGenericMultiObject(int /*poolIndex*/, engine::GameObject* /*copy*/) {}
    virtual void OnPoolCleared() {}

    // Where the copy handed out by the last successful take sits: its template index (0 for a
    // single pool) and its index in that list. For PoolGeneric's parallel lists.
    int lastTakenList = -1;
    int lastTakenIndex = -1;

    std::string name;
    PoolType type = PoolType::Single;
    const engine::Template* singlePoolTemplate = nullptr;
    std::vector<MultiPoolTemplate> multiPoolTemplates;
    int size = 10;
    bool autoSizeIncrement = true;
    engine::Ref<engine::GameObject> objectsContainer;
    bool isRuntimeCreated = false;
    bool inited = false;
    std::vector<engine::Ref<engine::GameObject>> pooledObjects;
    std::vector<std::vector<engine::Ref<engine::GameObject>>> multiPooledObjects;

private:
    friend class PoolManager;
    engine::GameObject* AddObjectToPool(int templateIndex, const char* suffix);
    engine::GameObject* Take(const PooledObjectSettings& settings, int templateIndex);
    int PickTemplateIndex();
};

// The record a pool is made from; pools listed on the pool manager are authored as these.
struct PoolSettings {
    std::string name;
    Pool::PoolType type = Pool::PoolType::Single;
    const engine::Template* singlePoolTemplate = nullptr;
    std::vector<Pool::MultiPoolTemplate> multiPoolTemplates;
    int size = 10;
    bool autoSizeIncrement = true;
    engine::Transform* objectsContainer = nullptr;  // may be absent

    PoolSettings() = default;
    PoolSettings(std::string poolName, const engine::Template* templateObject, int poolSize, bool autoSize,
                 engine::Transform* container = nullptr)
        : name(std::move(poolName)), type(Pool::PoolType::Single), singlePoolTemplate(templateObject), size(poolSize),
          autoSizeIncrement(autoSize), objectsContainer(container) {}
    PoolSettings(std::string poolName, std::vector<Pool::MultiPoolTemplate> templates, int poolSize, bool autoSize,
                 engine::Transform* container = nullptr)
        : name(std::move(poolName)), type(Pool::PoolType::Multi), multiPoolTemplates(std::move(templates)),
          size(poolSize), autoSizeIncrement(autoSize), objectsContainer(container) {}

    static void Reflect(engine::TypeBuilder<PoolSettings>& t) {
        t.Field("name", &PoolSettings::name)
            .Field("type", &PoolSettings::type)
            .Field("singlePoolTemplate", &PoolSettings::singlePoolTemplate)
            .Field("multiPoolTemplates", &PoolSettings::multiPoolTemplates)
            .Field("size", &PoolSettings::size)
            .Field("autoSizeIncrement", &PoolSettings::autoSizeIncrement)
            .Field("objectsContainer", &PoolSettings::objectsContainer);
    }
};

}  // namespace Orvanta

template <>
struct engine::EnumTraits<Orvanta::Pool::PoolType> {
    static constexpr std::string_view names[] = {"Single", "Multi"};
};
