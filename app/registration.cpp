#include "app/registration.h"

#include "engine/nav/nav_registration.h"
#include "engine/render/scene_renderer.h"
#include "framework/init/modules.h"

namespace portivo {

void RegisterAllTypes() {
    engine::RegisterRenderComponents();
    engine::RegisterNavigationComponents();
    Orvanta::RegisterInitTypes();
}

}  // namespace portivo
