#pragma once
// The catalogue of cargo kinds: for each kind its item template and its icon.

#include "engine/assets/assets.h"
#include "game/cargo/resource_behavior.h"
#include "framework/save/resource_type.h"

#include <string>
#include <vector>

namespace Orvanta::Portivo {

struct ResourceData {
    ResourceType type = ResourceType::Box;
    engine::TemplateWith<ResourceBehavior> template_;   // "template": root carries a ResourceBehavior of `type`
    const engine::Template* dummyTemplate = nullptr;   // authored, not used by the game
    std::string icon;                                  // sprite path under assets/; empty for none

    static void Reflect(engine::TypeBuilder<ResourceData>& t) {
        t.Field("type", &ResourceData::type)
            .Field("template", &ResourceData::template_)
            .Field("dummyTemplate", &ResourceData::dummyTemplate)
            .Field("icon", &ResourceData::icon);
    }
};

class ResourceDatabase : public engine::Asset {
public:
    std::vector<ResourceData> resources;  // no kind twice

    const std::vector<ResourceData>& Resources() const { return resources; }

    static void Reflect(engine::TypeBuilder<ResourceDatabase>& t) { t.Field("resources", &ResourceDatabase::resources); }
};

}  // namespace Orvanta::Portivo
