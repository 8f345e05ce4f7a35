#pragma once
// Names that animation clips may call. A clip event names a function; when it fires, every
// component of the animated object whose type registered that name has its method called:
//
//   engine::AnimationEvents::Register<CarAnimationHelper>("ResetStorage", &CarAnimationHelper::ResetStorage);
//
// Registration happens once, from the game module's register function. Registering the same
// type and name again replaces the method.

#include "engine/core/component.h"
#include "engine/core/game_object.h"

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>

namespace engine {

class AnimationEvents {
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
    // Calls name on every component of target registered for it, in component order; a handler
    // that destroys the object ends the round. Returns how many were called.
    static int Invoke(GameObject& target, std::string_view name);
    static bool IsRegistered(std::string_view name);

private:
    static void Add(std::type_index type, std::string name, std::function<bool(Component&)> call);
};

template <typename T>
void RegisterAnimationEvent(std::string name, void (T::*method)()) {
    AnimationEvents::Register<T>(std::move(name), method);
}

}  // namespace engine
