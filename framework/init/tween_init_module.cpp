/*
 * Puts a Tween component on the initialiser's object during the first start-up phase and passes it
 * the counts and log switch set in the asset.
 */
#include "framework/init/tween_init_module.h"

#include "framework/init/initialiser.h"
#include "framework/tween/tween.h"

#include "engine/core/game_object.h"

namespace Orvanta {

void TweenInitModule::Reflect(engine::TypeBuilder<TweenInitModule>& t) {
    t.Inherit<InitModule>()
        .Field("tweensUpdateCount", &TweenInitModule::tweensUpdateCount)
        .Field("tweensFixedUpdateCount", &TweenInitModule::tweensFixedUpdateCount)
        .Field("tweensLateUpdateCount", &TweenInitModule::tweensLateUpdateCount)
        .Field("enableSystemLogs", &TweenInitModule::enableSystemLogs);
}

void TweenInitModule::CreateComponent(Initialiser& initialiser) {
    auto* tween = initialiser.gameObject().AddComponent<Tween>();
    tween->Init(tweensUpdateCount, tweensFixedUpdateCount, tweensLateUpdateCount, enableSystemLogs);
}

// Separate from RegisterInitTypes, so start-up has to call both before loading settings that list
// this module.
void RegisterTweenInitModule() { engine::AssetRegistry::Register<TweenInitModule>("TweenInitModule"); }

}  // namespace Orvanta
