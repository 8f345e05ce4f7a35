/*
 * Hands out components instead of objects. Each copy the base class makes reaches an Init hook,
 * which stores the copy's T at the same position in a parallel list. A GetPooledComponent call
 * first runs the base take, which records the list and index it used, and Component then reads
 * that slot. This works only while each copy has exactly one entry, so a missing T is stored as
 * null and clearing the pool clears both sides.
 */
#pragma once
// A pool that also keeps each copy's component of type T, so takers get the component without
// a lookup. Lists run parallel to the copy lists; a copy without a T logs an error and keeps an
// empty entry (taking it then yields null).

#include "engine/core/log.h"
#include "framework/pool/pool.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace Orvanta {

namespace pool_detail {
// The class name without its namespaces, for messages.
template <typename T>
std::string ShortTypeName() {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. If it fails, the
    // raw type name is used.
    std::unique_ptr<char, void (*)(void*)> full(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                                std::free);
    std::string n = (status == 0 && full) ? full.get() : typeid(T).name();
    auto cut = n.rfind("::");
    // "Game::Ui::Button" becomes "Button"; a name without "::" stays whole.
    return cut == std::string::npos ? n : n.substr(cut + 2);
}
}  // namespace pool_detail

template <typename T>
class PoolGeneric : public Pool {
public:
    explicit PoolGeneric(const PoolSettings& settings) : Pool(settings) {}

    T* GetPooledComponent(bool activateObject = true) { return Component(GetPooledObject(activateObject)); }
    // position is in world space, set before the copy is activated.
    T* GetPooledComponent(const engine::Vector3& position, bool activateObject = true) {
        return Component(GetPooledObject(PooledObjectSettings(activateObject).SetPosition(position)));
    }
    T* GetPooledComponent(const PooledObjectSettings& settings) { return Component(GetPooledObject(settings)); }
    T* GetPooledComponent(const PooledObjectSettings& settings, int multiPoolIndex) {
        return Component(GetPooledObject(settings, multiPoolIndex));
    }

    const std::vector<engine::Ref<T>>& PooledComponents() const { return pooledComponents; }
    const std::vector<std::vector<engine::Ref<T>>>& MultiPooledComponents() const { return multiPooledComponents; }

protected:
    void InitGenericSingleObject(engine::GameObject* copy) override { pooledComponents.emplace_back(Find(copy)); }
    void InitGenericMultiObject(int poolIndex, engine::GameObject* copy) override {
        // Grows only as far as the index needs. If template 2 is the first to make a copy, the
        // size becomes 3 and lists 0 and 1 stay empty.
        if (multiPooledComponents.size() <= static_cast<size_t>(poolIndex))
            multiPooledComponents.resize(static_cast<size_t>(poolIndex) + 1);
        multiPooledComponents[static_cast<size_t>(poolIndex)].emplace_back(Find(copy));
    }
    // Without this, old entries would stay in front and the indexes of new copies would point at
    // them.
    void OnPoolCleared() override {
        pooledComponents.clear();
        multiPooledComponents.clear();
    }

    std::vector<engine::Ref<T>> pooledComponents;
    std::vector<std::vector<engine::Ref<T>>> multiPooledComponents;

private:
    // Logs once per copy without a T, so filling a pool of 10 such copies logs ten errors.
    T* Find(engine::GameObject* copy) {
        T* c = copy->GetComponent<T>();
        if (!c)
            engine::Log::ErrorF("[Pool Manager] There's no attached component of type: {} on a copy in the pool: \"{}\"",
                                pool_detail::ShortTypeName<T>(), name);
        return c;
    }
    // Must run right after the take that produced taken, because it reads lastTakenList and
    // lastTakenIndex rather than searching for the copy. A null result does not undo the take: the
    // copy may already be active.
    T* Component(engine::GameObject* taken) {
        if (!taken || lastTakenList < 0 || lastTakenIndex < 0) return nullptr;
        const std::vector<engine::Ref<T>>* list = &pooledComponents;
        if (type == PoolType::Multi) {
            // Templates that never made a copy may have no list here, as the outer list grows on
            // demand.
            if (static_cast<size_t>(lastTakenList) >= multiPooledComponents.size()) return nullptr;
            list = &multiPooledComponents[static_cast<size_t>(lastTakenList)];
        }
        if (static_cast<size_t>(lastTakenIndex) >= list->size()) return nullptr;
        return (*list)[static_cast<size_t>(lastTakenIndex)].Get();
    }
};

}  // namespace Orvanta
