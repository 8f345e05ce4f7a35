#pragma once
// Parameterless methods that scene data may bind to buttons by name:
//
//   engine::UIActions::Register<UIGame>("OpenTreasureChest", &UIGame::OpenTreasureChest);
//
//   {"type": "Button", "fields": {"onClick": [{"target": "Pages/Game", "method": "OpenTreasureChest"}]}}
//
// A click calls the method on every component of the target object whose type registered it.
// Registering the same type and name again replaces the method.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>

namespace engine {

class UIActions {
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
    // Calls NAME on every active and enabled component of TARGET registered for it; a handler
    // that destroys the object ends the round. Returns how many were called.
    static int Invoke(GameObject& target, std::string_view name);
    static bool IsRegistered(std::string_view name);

private:
    static void Add(std::type_index type, std::string name, std::function<bool(Component&)> call);
};

// One scene-bound call: a method name on an object of the same file.
struct PersistentCall {
    Ref<GameObject> target;
    std::string method;
    static void Reflect(TypeBuilder<PersistentCall>& t);
};

}  // namespace engine
