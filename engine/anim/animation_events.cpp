/*
 * Keeps a table of callbacks, each tied to a component type and a name, and runs those that match
 * a name on the components of one object. The table is shared by the whole program and may grow
 * while a callback runs, so the calling loop holds no references into it.
 */
#include "engine/anim/animation_events.h"

#include <vector>

namespace engine {

namespace {
struct Entry {
    std::type_index type;
    std::string name;
    std::function<bool(Component&)> call;
};
std::vector<Entry>& Table() {
    // A local static is built on first use, so registering does not depend on initialisation order
    // between source files.
    static std::vector<Entry> table;
    return table;
}
}  // namespace

// Type and name together are the key: adding the same pair again replaces the callback and creates
// no second entry.
void AnimationEvents::Add(std::type_index type, std::string name, std::function<bool(Component&)> call) {
    for (auto& e : Table())
        if (e.type == type && e.name == name) {
            e.call = std::move(call);
            return;
        }
    Table().push_back({type, std::move(name), std::move(call)});
}

bool AnimationEvents::IsRegistered(std::string_view name) {
    for (const auto& e : Table())
        if (e.name == name) return true;
    return false;
}

int AnimationEvents::Invoke(GameObject& target, std::string_view name) {
    const Ref<GameObject> alive(&target);
    int called = 0;
    // The target is checked before its component list is read, since a callback may have destroyed
    // it; the size is read afresh because callbacks may also add or remove components.
    for (size_t i = 0; alive && i < target.components().size(); ++i) {
        Component* c = target.components()[i].get();
        // Entries are looked up by index: a handler may register more.
        for (size_t k = 0; k < Table().size(); ++k) {
            if (Table()[k].name != name) continue;
            // Copied because the callback may register more entries, which could move the table
            // and destroy the function while it runs.
            auto call = Table()[k].call;
            if (call(*c)) {
                ++called;
                // At most one entry runs per component. An entry that returns false does not
                // count, and the search goes on.
                break;
            }
        }
    }
    return called;
}

}  // namespace engine
