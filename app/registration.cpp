#include "app/registration.h"

#include "engine/nav/nav_registration.h"
#include "engine/particles/register.h"
#include "engine/render/scene_renderer.h"
#include "framework/init/modules.h"
#include "game/upgrades/upgrades_controller.h"

namespace portivo {

void RegisterAllTypes() {
    engine::RegisterRenderComponents();
    engine::RegisterNavigationComponents();
    engine::RegisterParticleTypes();
    Orvanta::RegisterInitTypes();
    Orvanta::Portivo::RegisterUpgradeTypes();
}

}  // namespace portivo
