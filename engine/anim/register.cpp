/*
 * Makes the animation component and asset types creatable by the names that JSON files give them.
 */
#include "engine/anim/register.h"

#include "engine/anim/animator.h"

namespace engine {

void RegisterAnimTypes() {
    ComponentRegistry::Register<Animator>("Animator");
    AssetRegistry::Register<AnimatorController>("AnimatorController");
    AssetRegistry::Register<AnimationClip>("AnimationClip");
}

}  // namespace engine
