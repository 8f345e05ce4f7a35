#pragma once
// Names that animation clips may call. A clip event names a function; when it fires, every
// component of the animated object whose type registered that name has its method called:
//
//   engine::AnimationEvents::Register<CarAnimationHelper>("ResetStorage", &CarAnimationHelper::ResetStorage);
//
// Registration happens once, from the game module's register function.

#include "engine/core/named_methods.h"

namespace engine {

struct AnimationEventsTag;

class AnimationEvents {
public:
    template <typename T>
    static void Register(std::string name, void (T::*method)()) {
        NamedMethods<AnimationEventsTag>::Register<T>(std::move(name), method);
    }
    // Calls name on every component of target registered for it, in component order.
    // Returns how many were called.
    static int Invoke(GameObject& target, std::string_view name) {
        return NamedMethods<AnimationEventsTag>::Invoke(target, name, false);
    }
    static bool IsRegistered(std::string_view name) { return NamedMethods<AnimationEventsTag>::IsRegistered(name); }
};

template <typename T>
void RegisterAnimationEvent(std::string name, void (T::*method)()) {
    AnimationEvents::Register<T>(std::move(name), method);
}

}  // namespace engine
