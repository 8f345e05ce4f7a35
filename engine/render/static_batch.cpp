/*
 * Sorts the qualifying renderers into buckets by shading mode and shadow flag, appending each mesh
 * to its bucket with transform and colour baked in, then turns each bucket into a child object.
 */
#include "engine/render/static_batch.h"

#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"

#include <map>
#include <utility>
#include <vector>

namespace engine {

int CombineStatic(GameObject& root) {
    std::vector<MeshRenderer*> renderers;
    root.GetComponentsInChildren<MeshRenderer>(renderers);
    std::map<std::pair<ShadingMode, bool>, MeshData> groups;
    std::vector<MeshRenderer*> merged;
    // Vertices are baked in root's space, under which the batch objects are attached: with an
    // unrotated, unscaled root at x 10, a mesh at x 12 lands at x 2.
    Matrix4 toRoot = root.transform().worldToLocalMatrix();
    for (MeshRenderer* r : renderers) {
        if (!r->isActiveAndEnabled() || r->transparent || r->color.a < 0.999f || !r->texture.empty() ||
            r->ResolvedTexture() || (r->shading != ShadingMode::Lit && r->shading != ShadingMode::Unlit))
            continue;
        Mesh* mesh = r->ResolvedMesh();
        // Without a mesh the renderer is neither merged nor disabled.
        if (!mesh) continue;
        groups[{r->shading, r->castShadows}].Append(mesh->data(), toRoot * r->transform().localToWorldMatrix(),
                                                     PackColor(r->color));
        merged.push_back(r);
    }
    for (auto& [key, data] : groups) {
        GameObject* batch = GameObject::Create(root.world(), "Static Batch", &root.transform());
        batch->layer = root.layer;
        auto* r = batch->AddComponent<MeshRenderer>();
        r->SetMesh(std::make_shared<Mesh>(std::move(data)));
        r->shading = key.first;
        r->castShadows = key.second;
    }
    for (MeshRenderer* r : merged) r->SetEnabled(false);
    return int(merged.size());
}

}  // namespace engine
