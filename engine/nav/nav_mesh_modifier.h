#pragma once
// Changes how the sources on this object and below it are built: another area, or left out.
// The nearest modifier up the hierarchy wins; a disabled one is ignored. Takes effect at the next
// rebuild.

#include "engine/core/component.h"

namespace engine {

template <typename Owner>
class TypeBuilder;

class NavMeshModifier : public Component {
public:
    bool overrideArea = false;
    int area = 0;
    bool ignoreFromBuild = false;

    static void Reflect(TypeBuilder<NavMeshModifier>& t);
};

}  // namespace engine
