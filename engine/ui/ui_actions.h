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
#include "engine/core/named_methods.h"

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>

namespace engine {

struct UIActionsTag;

class UIActions {
public:
    template <typename T>
    static void Register(std::string name, void (T::*method)()) {
        NamedMethods<UIActionsTag>::Register<T>(std::move(name), method);
    }
    // Calls NAME on every active and enabled component of TARGET registered for it.
    // Returns how many were called.
    static int Invoke(GameObject& target, std::string_view name) { return NamedMethods<UIActionsTag>::Invoke(target, name, true); }
    static bool IsRegistered(std::string_view name) { return NamedMethods<UIActionsTag>::IsRegistered(name); }
};

// One scene-bound call: a method name on an object of the same file.
struct PersistentCall {
    Ref<GameObject> target;
    std::string method;
    static void Reflect(TypeBuilder<PersistentCall>& t);
};

}  // namespace engine
