/*
 * Calls the registration functions of the engine, the framework and the game one after another, so
 * that a caller reaches them through a single call. The engine modules go first, then the
 * framework ones in Orvanta, then the game's own in Orvanta::Portivo, with the store products as
 * the one game call placed among the framework ones. No state is kept here and no result is passed
 * back.
 */
#include "app/registration.h"

#include "engine/anim/register.h"
#include "engine/nav/nav_registration.h"
#include "engine/particles/register.h"
#include "engine/physics/register.h"
#include "engine/render/scene_renderer.h"
#include "engine/ui/register.h"
#include "framework/ads/rewarded_video_overlay.h"
#include "framework/currency/register.h"
#include "framework/init/modules.h"
#include "framework/init/tween_init_module.h"
#include "framework/pool/register.h"
#include "framework/prefs/prefs_init_module.h"
#include "framework/store/register.h"
#include "framework/tween/register.h"
#include "framework/ui/register.h"
#include "game/cargo/register.h"
#include "game/economy/register.h"
#include "game/flow/register.h"
#include "game/pier/register.h"
#include "game/workers/register.h"
#include "game/ui/register.h"
#include "game/store/store_products.h"
#include "game/bonus/register.h"
#include "game/bonus/treasure_chest_behaviour.h"
#include "game/coffee/register.h"
#include "game/effects/currency_particle_system.h"
#include "game/tutorial/level_tutorials_register.h"
#include "game/player/register.h"
#include "game/tutorial/register.h"
#include "game/upgrades/upgrades_controller.h"

namespace portivo {

// The list is written by hand: including a module's header does not run its function, so a module
// that gains a new registration function also needs a line here.
void RegisterAllTypes() {
    engine::RegisterPhysicsTypes();
    engine::RegisterAnimTypes();
    engine::RegisterRenderComponents();
    engine::RegisterNavigationComponents();
    engine::RegisterParticleTypes();
    engine::RegisterUITypes();
    Orvanta::RegisterInitTypes();
    Orvanta::RegisterTweenInitModule();
    Orvanta::RegisterPrefsTypes();
    Orvanta::RegisterTweenTypes();
    Orvanta::RegisterPoolTypes();
    // Not a repeat of the engine's call above: the two functions share a name, and only the
    // namespace in front selects the framework's one.
    Orvanta::RegisterUITypes();
    Orvanta::RegisterStoreTypes();
    Orvanta::Portivo::RegisterStoreProductTypes();
    Orvanta::RegisterCurrencyTypes();
    Orvanta::RegisterAdsTypes();
    Orvanta::Portivo::RegisterCargoTypes();
    Orvanta::Portivo::RegisterEconomyTypes();
    Orvanta::Portivo::RegisterPlayerTypes();
    Orvanta::Portivo::RegisterPlayerCharacterTypes();
    Orvanta::Portivo::RegisterPierTypes();
    Orvanta::Portivo::RegisterWorkersTypes();
    Orvanta::Portivo::RegisterHudTypes();
    Orvanta::Portivo::RegisterBonusTypes();
    Orvanta::Portivo::RegisterTreasureChestTypes();
    Orvanta::Portivo::RegisterCoffeeTypes();
    Orvanta::Portivo::RegisterEffectsTypes();
    Orvanta::Portivo::RegisterLevelTutorialTypes();
    Orvanta::Portivo::RegisterTutorialTypes();
    Orvanta::Portivo::RegisterFlowTypes();
    Orvanta::Portivo::RegisterUpgradeTypes();
}

}  // namespace portivo
