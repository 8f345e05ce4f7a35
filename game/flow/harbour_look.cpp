/*
 * Dresses the scene for a level. Apply takes the level's settings from LookOf, copies the colours
 * and the sun's angles onto the linked camera, light and sea, then swaps the scenery and traffic
 * objects where their templates differ from those last built. Each template is remembered beside
 * the object made from it, and the two must change together. Links left unset are skipped.
 */
#include "game/flow/harbour_look.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/water_surface.h"

#include <algorithm>

namespace Orvanta::Portivo {

void HarbourLookSettings::Reflect(engine::TypeBuilder<HarbourLookSettings>& t) {
    t.Field("skyColor", &HarbourLookSettings::skyColor)
        .Field("sunColor", &HarbourLookSettings::sunColor)
        .Field("sunIntensity", &HarbourLookSettings::sunIntensity)
        .Field("sunRotation", &HarbourLookSettings::sunRotation)
        .Field("ambientSkyColor", &HarbourLookSettings::ambientSkyColor)
        .Field("ambientGroundColor", &HarbourLookSettings::ambientGroundColor)
        .Field("shallowColor", &HarbourLookSettings::shallowColor)
        .Field("deepColor", &HarbourLookSettings::deepColor)
        .Field("foamColor", &HarbourLookSettings::foamColor)
        .Field("scenery", &HarbourLookSettings::scenery)
        .Field("traffic", &HarbourLookSettings::traffic);
}

void HarbourLookBehavior::Reflect(engine::TypeBuilder<HarbourLookBehavior>& t) {
    t.Field("looks", &HarbourLookBehavior::looks)
        .Field("mainCamera", &HarbourLookBehavior::mainCamera)
        .Field("sun", &HarbourLookBehavior::sun)
        .Field("sea", &HarbourLookBehavior::sea);
}

const HarbourLookSettings* HarbourLookBehavior::LookOf(int levelId) const {
    // Has to come before the clamp: with no looks the upper bound would be -1, below the lower
    // bound 0, which std::clamp does not allow.
    if (looks.empty()) return nullptr;
    // With 3 looks, level 7 gives index 2 and level -1 gives index 0.
    const int index = std::clamp(levelId, 0, static_cast<int>(looks.size()) - 1);
    return looks[static_cast<size_t>(index)];
}

void HarbourLookBehavior::Apply(int levelId) {
    const HarbourLookSettings* look = LookOf(levelId);
    if (!look) return;
    // Keeps the level asked for, not the clamped index: level 7 of 3 looks is stored as 7.
    applied = levelId;
    if (mainCamera) mainCamera->backgroundColor = look->skyColor;
    if (sun) {
        sun->color = look->sunColor;
        sun->intensity = look->sunIntensity;
        sun->ambientSkyColor = look->ambientSkyColor;
        sun->ambientGroundColor = look->ambientGroundColor;
        sun->transform().SetEulerAngles(look->sunRotation);
    }
    if (sea) {
        sea->shallowColor = look->shallowColor;
        sea->deepColor = look->deepColor;
        sea->foamColor = look->foamColor;
    }
    // Rebuilt only when the scenery changes: a level restarted in the same harbour keeps it.
    if (look->scenery != sceneryShown) {
        if (sceneryObject) engine::Destroy(sceneryObject);
        // A look without scenery sets the pointer to null, so Scenery() does not hand out the
        // destroyed object.
        sceneryObject = look->scenery ? engine::Instantiate(look->scenery, &transform()) : nullptr;
        sceneryShown = look->scenery;
    }
    if (look->traffic != trafficShown) {
        if (trafficObject) engine::Destroy(trafficObject);
        trafficObject = look->traffic ? engine::Instantiate(look->traffic, &transform()) : nullptr;
        trafficShown = look->traffic;
    }
}

}  // namespace Orvanta::Portivo
