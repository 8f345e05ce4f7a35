/*
 * Makes copies of templates, hands out inactive ones and takes them back. Requests go through
 * Take, which fills the pool on first use, picks a copy list, scans it for a free copy, grows it
 * if allowed and then applies the caller's settings. AddObjectToPool is the single place where
 * copies are made, and its hooks let a subclass keep lists in step with the copy lists. Clear
 * returns the pool to its unfilled state, so the next take fills it again.
 */
#include "framework/pool/pool.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "framework/pool/pool_manager.h"

#include <string>

namespace Orvanta {

using engine::GameObject;
using engine::Ref;

// No copies are made here: the Init hooks are virtual and would not reach a subclass from this
// constructor.
Pool::Pool(const PoolSettings& settings)
    : name(settings.name), type(settings.type), singlePoolTemplate(settings.singlePoolTemplate),
      multiPoolTemplates(settings.multiPoolTemplates), size(settings.size),
      autoSizeIncrement(settings.autoSizeIncrement) {
    if (settings.objectsContainer) objectsContainer = &settings.objectsContainer->gameObject();
    // True when the live manager has no pool of this name yet. The manager sets it back to false
    // for pools from its own list.
    isRuntimeCreated = !PoolManager::IsRegistered(name);
}

engine::Transform* Pool::ObjectsContainer() const {
    GameObject* g = objectsContainer.Get();
    return g ? &g->transform() : nullptr;
}

// inited is set only at the end, so a pool without templates tries again, and logs again, on each
// take.
void Pool::Initialize() {
    if (inited) return;
    if (type == PoolType::Single) {
        if (!singlePoolTemplate) {
            engine::Log::ErrorF("[Pool Manager] There's no template assigned to the pool: \"{}\"", name);
            return;
        }
        for (int i = 0; i < size; ++i) AddObjectToPool(0, " ");
    } else {
        if (multiPoolTemplates.empty()) {
            engine::Log::ErrorF("[Pool Manager] There are no templates assigned to the multi pool: \"{}\"", name);
            return;
        }
        // One list per template, even a missing one, so a list's index equals its template's
        // index. AddObjectToPool needs the lists to exist.
        multiPooledObjects.resize(multiPoolTemplates.size());
        for (size_t t = 0; t < multiPoolTemplates.size(); ++t) {
            if (!multiPoolTemplates[t].templateObject) {
                engine::Log::ErrorF("[Pool Manager] Template {} of the multi pool \"{}\" is missing", t, name);
                continue;
            }
            // size counts per template: three templates with size 10 give 30 copies.
            for (int i = 0; i < size; ++i) AddObjectToPool(static_cast<int>(t), " ");
        }
    }
    inited = true;
}

// Returns the new copy inactive, or null when the template is missing or cannot be instantiated.
GameObject* Pool::AddObjectToPool(int templateIndex, const char* suffix) {
    const engine::Template* source =
        type == PoolType::Single ? singlePoolTemplate : multiPoolTemplates[static_cast<size_t>(templateIndex)].templateObject;
    if (!source) return nullptr;
    GameObject* copy = engine::Instantiate(source, ObjectsContainer());
    if (!copy) return nullptr;
    PoolManager::spawnedObjectAmount += 1;
    // The counter is shared by all pools. A copy named "Crate" that is the 12th made becomes
    // "Crate 12" at filling time, or "Crate e12" when made by growth.
    copy->name = copy->name + suffix + std::to_string(PoolManager::spawnedObjectAmount);
    copy->SetActive(false);
    if (type == PoolType::Single) {
        // Listed before the hook runs, so a subclass that appends one entry per call gets the same
        // index.
        pooledObjects.emplace_back(copy);
        InitGenericSingleObject(copy);
    } else {
        multiPooledObjects[static_cast<size_t>(templateIndex)].emplace_back(copy);
        InitGenericMultiObject(templateIndex, copy);
    }
    return copy;
}

// Walks the running sum of weights until it reaches the draw. With weights 20, 30, 50 the sums are
// 20, 50, 100: a draw of 20 gives index 0, 21 gives 1 and 51 gives 2. If the sums end below the
// draw, it logs and falls back to index 0.
int Pool::PickTemplateIndex() {
    int r = engine::Random::Range(1, 101);
    int sum = 0;
    for (size_t i = 0; i < multiPoolTemplates.size(); ++i) {
        sum += multiPoolTemplates[i].weight;
        if (sum >= r) return static_cast<int>(i);
    }
    engine::Log::ErrorF("[Pool Manager] Random value({}) is out of weights sum range at pool: \"{}\"", r, name);
    return 0;
}

GameObject* Pool::GetPooledObject(bool activateObject) { return Take(PooledObjectSettings(activateObject, false), -1); }

GameObject* Pool::GetPooledObject(const PooledObjectSettings& settings) { return Take(settings, -1); }

GameObject* Pool::GetPooledObject(const PooledObjectSettings& settings, int multiPoolIndex) {
    // Checked here because Take reads a negative index as a request for a weighted draw and uses
    // others unchecked. Single pools ignore the index.
    if (type == PoolType::Multi && (multiPoolIndex < 0 || multiPoolIndex >= static_cast<int>(multiPoolTemplates.size()))) {
        engine::Log::ErrorF("[Pool Manager] Template index {} is out of range at pool: \"{}\"", multiPoolIndex, name);
        return nullptr;
    }
    return Take(settings, multiPoolIndex);
}

GameObject* Pool::Take(const PooledObjectSettings& settings, int templateIndex) {
    lastTakenList = lastTakenIndex = -1;
    if (!inited) Initialize();
    if (!inited) return nullptr;

    int list = 0;
    std::vector<Ref<GameObject>>* copies = &pooledObjects;
    if (type == PoolType::Multi) {
        list = templateIndex >= 0 ? templateIndex : PickTemplateIndex();
        copies = &multiPooledObjects[static_cast<size_t>(list)];
    }

    GameObject* taken = nullptr;
    int index = -1;
    for (size_t i = 0; i < copies->size(); ++i) {
        GameObject* g = (*copies)[i].Get();
        // The dead entry stays in the list, since removing it would shift the indexes a subclass
        // relies on.
        if (!g) continue;  // destroyed elsewhere
        // Under an inactive parent, a copy that is active itself is busy by activeSelf but free by
        // activeInHierarchy.
        bool busy = settings.useActiveOnHierarchy ? g->activeInHierarchy() : g->activeSelf();
        if (!busy) {
            taken = g;
            index = static_cast<int>(i);
            break;
        }
    }
    if (!taken) {
        if (!autoSizeIncrement) return nullptr;
        // Growth appends to the list copies points at, so that pointer stays valid and the new
        // copy is the last entry.
        taken = AddObjectToPool(list, " e");
        if (!taken) return nullptr;
        index = static_cast<int>(copies->size()) - 1;
    }

    engine::Transform& t = taken->transform();
    // The parent comes first so that the local values below apply under the new parent. Local
    // position follows position and wins if both are set.
    if (settings.applyParrent) t.SetParent(settings.parrent);
    if (settings.applyPosition) t.SetPosition(settings.position);
    if (settings.applyLocalPosition) t.SetLocalPosition(settings.localPosition);
    if (settings.applyEulerRotation) t.SetEulerAngles(settings.eulerRotation);
    if (settings.applyLocalScale) t.SetLocalScale(settings.localScale);
    // Activated last, once it is in place. With activate false the copy still counts as free, so
    // the next take may return it again.
    taken->SetActive(settings.activate);

    lastTakenList = list;
    lastTakenIndex = index;
    return taken;
}

void Pool::ReturnToPoolEverything(bool resetParrent) {
    auto giveBack = [&](std::vector<Ref<GameObject>>& copies) {
        for (auto& ref : copies) {
            GameObject* g = ref.Get();
            if (!g) continue;
            if (resetParrent) g->transform().SetParent(ObjectsContainer());
            g->SetActive(false);
        }
    };
    giveBack(pooledObjects);
    for (auto& copies : multiPooledObjects) giveBack(copies);
}

void Pool::Clear() {
    auto destroyAll = [](std::vector<Ref<GameObject>>& copies) {
        for (auto& ref : copies)
            if (GameObject* g = ref.Get()) engine::Destroy(g);
        copies.clear();
    };
    destroyAll(pooledObjects);
    for (auto& copies : multiPooledObjects) destroyAll(copies);
    multiPooledObjects.clear();
    // Makes the next take call Initialize, which builds the lists again.
    inited = false;
    OnPoolCleared();
}

}  // namespace Orvanta
