#pragma once
// One cargo item. It has no state but its kind: position, parent and visibility belong to the
// container holding it, or to its pool while it is free (inactive).

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "framework/save/resource_type.h"

namespace Orvanta::Portivo {

class ResourceBehavior : public engine::Component {
public:
    ResourceType type = ResourceType::Box;  // set in the template; never changes

    ResourceType Type() const { return type; }

    static void Reflect(engine::TypeBuilder<ResourceBehavior>& t) { t.Field("type", &ResourceBehavior::type); }
};

}  // namespace Orvanta::Portivo
