#include "engine/render/blob_shadow.h"

#include "engine/core/game_object.h"

#include <unordered_map>

namespace engine {
namespace {

// Objects holding an enabled BlobShadow, with how many: the ancestor walks are lookups here
// instead of component searches.
std::unordered_map<const GameObject*, int>& Owners() {
    static std::unordered_map<const GameObject*, int> owners;
    return owners;
}

bool Owns(const GameObject& g) { return Owners().count(&g) != 0; }

}  // namespace

BlobShadow::~BlobShadow() {
    if (renderListIndex >= 0) OnDisable();
}

void BlobShadow::Reflect(TypeBuilder<BlobShadow>& t) {
    t.Field("size", &BlobShadow::size)
        .Field("height", &BlobShadow::height)
        .Field("opacity", &BlobShadow::opacity)
        .Field("shape", &BlobShadow::shape);
}

void BlobShadow::OnEnable() {
    if (renderListIndex >= 0) return;
    RenderList<BlobShadow>::Add(this, renderListIndex);
    Owners()[&gameObject()]++;
    checkedVersion = 0;
}

void BlobShadow::OnDisable() {
    if (renderListIndex < 0) return;
    RenderList<BlobShadow>::Remove(renderListIndex);
    auto& owners = Owners();
    auto it = owners.find(&gameObject());
    if (it != owners.end() && --it->second <= 0) owners.erase(it);
}

bool BlobShadow::Covers(const Transform& t) {
    for (const Transform* p = &t; p; p = p->parent())
        if (Owns(p->gameObject())) return true;
    return false;
}

bool BlobShadow::Nested() {
    // The version moves with any change of the pose, reparenting included.
    const Transform& t = transform();
    if (t.version() != checkedVersion) {
        nested = t.parent() && Covers(*t.parent());
        checkedVersion = t.version();
    }
    return nested;
}

}  // namespace engine
