#pragma once
// A table of parameterless component methods callable by name from data: animation clip events,
// button clicks. Each use keeps its own table (the Tag):
//
//   NamedMethods<AnimationEventsTag>::Register<CarAnimationHelper>("ResetStorage", &CarAnimationHelper::ResetStorage);
//
// Registering the same type and name again replaces the method.

#include "engine/core/component.h"
#include "engine/core/game_object.h"

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace engine {

template <typename Tag>
class NamedMethods {
public:
    template <typename T>
    static void Register(std::string name, void (T::*method)()) {
        static_assert(std::is_base_of_v<Component, T>);
        Add(std::type_index(typeid(T)), std::move(name), [method](Component& c) {
            T* t = dynamic_cast<T*>(&c);
            if (!t) return false;
            (t->*method)();
            return true;
        });
    }

    static bool IsRegistered(std::string_view name) {
        for (const Entry& e : Table())
            if (e.name == name) return true;
        return false;
    }

    // Calls name on every component of target registered for it (a registration of a base class
    // serves its subclasses), in component order; with onlyLive, disabled components are skipped.
    // A handler that destroys the object ends the round. Returns how many were called.
    static int Invoke(GameObject& target, std::string_view name, bool onlyLive) {
        const Ref<GameObject> alive(&target);
        int called = 0;
        for (size_t i = 0; alive && i < target.components().size(); ++i) {
            Component* c = target.components()[i].get();
            if (onlyLive && !c->isActiveAndEnabled()) continue;
            // By index and by copy: a handler may register more.
            for (size_t k = 0; k < Table().size(); ++k) {
                if (Table()[k].name != name) continue;
                auto call = Table()[k].call;
                if (call(*c)) {
                    ++called;
                    break;
                }
            }
        }
        return called;
    }

private:
    struct Entry {
        std::type_index type;
        std::string name;
        std::function<bool(Component&)> call;
    };
    static std::vector<Entry>& Table() {
        static std::vector<Entry> table;
        return table;
    }
    static void Add(std::type_index type, std::string name, std::function<bool(Component&)> call) {
        for (Entry& e : Table())
            if (e.type == type && e.name == name) {
                e.call = std::move(call);
                return;
            }
        Table().push_back(Entry{type, std::move(name), std::move(call)});
    }
};

}  // namespace engine
