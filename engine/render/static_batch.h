#pragma once
// Static batching: scenery that never moves or changes colour (quays, pier planks, posts) is
// cheaper as one mesh than as hundreds of instances, and far cheaper in the shadow pass.

namespace engine {

class GameObject;

// Merges the enabled, untextured, opaque MeshRenderers under ROOT (itself included) into one
// mesh per shading and shadow flag, held by new child objects of ROOT named "Static Batch", and
// disables the merged renderers. Colours move into the vertices. The batch follows ROOT when it
// moves; changing a merged renderer later has no effect. Returns how many renderers were merged.
int CombineStatic(GameObject& root);

}  // namespace engine
