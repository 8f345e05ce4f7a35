/*
 * Lets scene data fill in a bound call's target and method.
 */
#include "engine/ui/ui_actions.h"

namespace engine {

void PersistentCall::Reflect(TypeBuilder<PersistentCall>& t) {
    t.Field("target", &PersistentCall::target).Field("method", &PersistentCall::method);
}

}  // namespace engine
