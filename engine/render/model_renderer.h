#pragma once
// Draws a glTF model (a .glb under assets/): on Awake its node tree becomes child objects with
// MeshRenderers (see BuildModel and docs/models.md). A missing or broken file is logged once and
// shows a magenta box of `size` instead, so the object is still seen and still works.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/render/model.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class MeshRenderer;

// Makes ROOT's children from the model's nodes. A root node whose name matches a child ROOT
// already has (and so on down) reuses that object, moving it to the node's transform; others are
// new objects on ROOT's layer. Meshes go onto MeshRenderers: on the node's own object when it was
// made here and has one part, else on new children named "Mesh".
struct BuiltModel {
    std::vector<MeshRenderer*> renderers;   // every renderer added
    std::vector<GameObject*> made;          // the new objects whose parents are not new
};
BuiltModel BuildModel(GameObject& root, const Model& model, const Color& tint, bool castShadows);

// The stand-in for a model that could not be loaded: a magenta box of SIZE standing on ROOT.
MeshRenderer* BuildPlaceholder(GameObject& root, const Vector3& size);

class ModelRenderer : public Component {
public:
    // Authored fields.
    std::string model;              // e.g. "models/truck_1.glb"
    Color color{1.0f};              // tint over the model's own colours
    bool castShadows = true;
    Vector3 size{1.0f};             // metres; the placeholder's size when the model cannot be shown

    static void Reflect(TypeBuilder<ModelRenderer>& t);

    void Awake() override;

    // Shows another model; once awake, the objects made for the previous one are destroyed at once
    // (the template's own objects stay where the old model put them).
    void SetModel(const std::string& path);

    // The loaded model (null when it failed) and the renderers made for it.
    const Model* LoadedModel() const { return loaded.get(); }
    bool IsPlaceholder() const { return placeholder; }
    const std::vector<MeshRenderer*>& Renderers() const { return built.renderers; }

private:
    void Build();
    std::shared_ptr<const Model> loaded;
    BuiltModel built;
    bool placeholder = false;
};

}  // namespace engine
