/*
 * Ties a component to its owning object and, through it, to the world: a change of the enabled
 * flag becomes activation or deactivation by the object, and routines run in the world's scheduler
 * with the component as host. Members that test `owner` first also work before attachment;
 * transform() and world() need it set.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return owner->transform(); }
World& Component::world() const { return owner->world(); }

bool Component::isActiveAndEnabled() const { return isEnabled && owner && owner->activeInHierarchy(); }

void Component::SetEnabled(bool value) {
    if (isEnabled == value) return;
    isEnabled = value;
    // The flag is kept even when nothing runs now: the object's next activation reads it and skips
    // OnEnable for a disabled component.
    if (!owner || !owner->activeInHierarchy() || isDestroying) return;
    if (value)
        owner->ActivateComponent(*this);
    else
        owner->DeactivateComponent(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!owner || !owner->activeInHierarchy() || isDestroying) {
        Log::ErrorF("Routine couldn't be started because the game object '{}' is inactive!", owner ? owner->name : std::string());
        return {};
    }
    return owner->world().routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) {
    if (owner) owner->world().routines().Stop(handle);
    handle = {};
}

void Component::StopAllRoutines() {
    if (owner) owner->world().routines().StopAll(this);
}

bool Component::IsRoutineRunning(RoutineHandle handle) const {
    return owner && owner->world().routines().IsRunning(handle);
}

}  // namespace engine
