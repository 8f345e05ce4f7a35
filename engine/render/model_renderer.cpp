#include "engine/render/model_renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

void ModelRenderer::Reflect(TypeBuilder<ModelRenderer>& t) {
    t.Field("model", &ModelRenderer::model)
        .Field("color", &ModelRenderer::color)
        .Field("castShadows", &ModelRenderer::castShadows)
        .Field("size", &ModelRenderer::size);
}

void ModelRenderer::Awake() {
    if (model.empty()) {
        Log::ErrorF("[Renderer]: {}: ModelRenderer names no model", gameObject().name);
    } else {
        loaded = LoadModel(model);
    }
    if (loaded) {
        renderers = BuildModel(gameObject(), *loaded, color, castShadows);
    } else {
        placeholder = true;
        renderers = {BuildPlaceholder(gameObject(), size)};
    }
}

}  // namespace engine
