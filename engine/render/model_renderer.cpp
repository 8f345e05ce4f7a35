/*
 * Turns a loaded model into a tree of game objects with mesh renderers under a root, or a magenta
 * box when loading fails. Build runs from Awake and again on a path change: it destroys what the
 * previous run made, loads the model, then hands its nodes to BuildModel. The lists in the built
 * result link one run to the next, since they name the objects to destroy first.
 */
#include "engine/render/model_renderer.h"

#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"

#include <algorithm>

namespace engine {

BuiltModel BuildModel(GameObject& root, const Model& model, const Color& tint, bool castShadows) {
    BuiltModel built;
    std::vector<MeshRenderer*>& added = built.renderers;
    std::vector<GameObject*> objects(model.nodes.size(), nullptr);
    std::vector<bool> made(model.nodes.size(), false);
    std::vector<const GameObject*> claimed;   // template objects already taken by a node
    auto addRenderer = [&](GameObject& o, const ModelPart& part, bool casts) {
        MeshRenderer* r = o.AddComponent<MeshRenderer>();
        r->SetMesh(part.mesh);
        r->SetColor(tint);
        if (part.texture) r->SetTexture(part.texture);
        r->transparent = part.transparent;
        r->shading = part.shading;
        r->castShadows = castShadows && casts;
        added.push_back(r);
    };
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const ModelNode& n = model.nodes[i];
        // Parents come before their children in the node list, so the parent's entry is already
        // filled here.
        GameObject& parent = n.parent < 0 ? root : *objects[size_t(n.parent)];
        GameObject* o = nullptr;
        // Only objects that were there before the model count as the template's: two nodes of one
        // name make two objects.
        for (Transform* c : parent.transform().Children()) {
            GameObject& candidate = c->gameObject();
            if (candidate.name != n.name || std::find(claimed.begin(), claimed.end(), &candidate) != claimed.end()) continue;
            // Skips objects created in this run, so a second sibling node of the same name gets
            // its own object.
            if (std::find(objects.begin(), objects.end(), &candidate) != objects.end()) continue;
            o = &candidate;
            break;
        }
        if (o) {
            claimed.push_back(o);
        } else {
            o = GameObject::Create(root.world(), n.name, &parent.transform());
            o->layer = root.layer;
            made[i] = true;
            // Records only the topmost created objects: for a new chain A > B under the root, A is
            // listed and B goes with it.
            if (n.parent < 0 || !made[size_t(n.parent)]) built.made.push_back(o);
        }
        // A matched template object also takes the node's transform, replacing its own.
        o->transform().SetLocalPosition(n.position);
        o->transform().SetLocalRotation(n.rotation);
        o->transform().SetLocalScale(n.scale);
        objects[i] = o;
        // A template object never gets the renderer itself; its parts go on holder children, which
        // a rebuild can destroy while the template's object stays.
        if (made[i] && n.parts.size() == 1 && !o->GetComponent<MeshRenderer>()) {
            addRenderer(*o, n.parts[0], n.castShadows);
        } else {
            for (const ModelPart& part : n.parts) {
                GameObject* holder = GameObject::Create(root.world(), "Mesh", &o->transform());
                holder->layer = root.layer;
                // Keeps a child node that happens to be named "Mesh" from matching this holder.
                claimed.push_back(holder);
                if (!made[i]) built.made.push_back(holder);
                addRenderer(*holder, part, n.castShadows);
            }
        }
    }
    return built;
}

MeshRenderer* BuildPlaceholder(GameObject& root, const Vector3& size) {
    GameObject* o = GameObject::Create(root.world(), "Missing Model", &root.transform());
    o->layer = root.layer;
    // Raises the box by half its height: a size.y of 2 puts it at y = 1.
    o->transform().SetLocalPosition({0.0f, size.y * 0.5f, 0.0f});
    o->transform().SetLocalScale(size);
    MeshRenderer* r = o->AddComponent<MeshRenderer>();
    r->SetPrimitive(PrimitiveType::Box);
    r->SetColor({1.0f, 0.0f, 1.0f, 1.0f});
    r->shading = ShadingMode::Unlit;   // reads as "missing" in any light
    return r;
}

void ModelRenderer::Reflect(TypeBuilder<ModelRenderer>& t) {
    t.Field("model", &ModelRenderer::model)
        .Field("color", &ModelRenderer::color)
        .Field("castShadows", &ModelRenderer::castShadows)
        .Field("size", &ModelRenderer::size);
}

void ModelRenderer::Awake() { Build(); }

void ModelRenderer::SetModel(const std::string& path) {
    model = path;
    // Before Awake only the path is stored, and Awake then builds from it.
    if (awoken()) Build();
}

void ModelRenderer::Build() {
    for (GameObject* g : built.made) DestroyImmediate(g);
    built = {};
    loaded = nullptr;
    placeholder = false;
    if (model.empty()) return;   // nothing to show yet (the asset checks catch a template without one)
    loaded = LoadModel(model);
    if (loaded) {
        built = BuildModel(gameObject(), *loaded, color, castShadows);
    } else {
        placeholder = true;
        MeshRenderer* box = BuildPlaceholder(gameObject(), size);
        built.renderers = {box};
        built.made = {&box->gameObject()};
    }
}

}  // namespace engine
