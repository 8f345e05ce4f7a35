// libFuzzer target for model files (built and run by scripts/fuzz.sh): whatever a .glb holds,
// reading it never crashes, and a model it accepts keeps its promises: parents before children,
// indices inside their mesh, triangles to draw.

#include "engine/core/log.h"
#include "engine/render/model.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)quiet;
    engine::Model model;
    std::string error;
    if (!engine::ParseGlb(data, size, model, error)) {
        if (error.empty()) std::abort();   // a refusal always says why
        return 0;
    }
    if (model.triangles <= 0) std::abort();
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const engine::ModelNode& n = model.nodes[i];
        if (n.parent >= int(i)) std::abort();
        for (const engine::ModelPart& p : n.parts) {
            const engine::MeshData& d = p.mesh->data();
            if (d.indices.size() % 3) std::abort();
            for (uint32_t x : d.indices)
                if (x >= d.vertices.size()) std::abort();
        }
    }
    return 0;
}
