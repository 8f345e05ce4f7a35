#pragma once
// Coin bursts on the interface: a cloud of 2D coin images bursts out of one element, is drawn
// into another and pulses it on arrival, optionally with a floating text. Each named cloud has
// its own private pool of coins; a new burst of a cloud takes back the coins of the last one.
// Everything runs in unscaled time, so a burst plays on while the game is paused.
//
//   int coins = CurrencyCloudController::StringToHash("Coins");
//   CurrencyCloudController::SpawnCurrency(coins, *rewardRect, *coinLabelRect, 10, "", onFirstCoin);

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "framework/tween/tween_case.h"

namespace engine {
class Canvas;
class RectTransform;
class Text;
}  // namespace engine
namespace Orvanta {
class Pool;
}

namespace Orvanta::Portivo {

// One named cloud: its coin template and the pool made from it.
class FloatingCloudCase {
public:
    static constexpr int POOL_SIZE = 10;
    static constexpr const char* POOL_PREFIX = "FloatingCloud_";

    std::string name;
    const engine::Template* prefab = nullptr;  // one coin image

    const std::string& Name() const { return name; }
    const engine::Template* Prefab() const { return prefab; }
    // Null until Init.
    Pool* GetPool() const { return pool.get(); }
    // Makes the private pool "FloatingCloud_<name>" (10 copies, may grow; not in the registry).
    void Init();

    static void Reflect(engine::TypeBuilder<FloatingCloudCase>& t);

private:
    friend class CurrencyCloudController;
    std::shared_ptr<Pool> pool;  // shared: the case is copied when the component is read
    // The running burst: its number, whether a coin has arrived, and every tween it started.
    int burst = 0;
    bool targetHit = false;
    std::vector<TweenHandle> tweens;
    TweenHandle targetPulse;
};

class CurrencyCloudController : public engine::Component {
public:
    static constexpr float FADE_IN_TIME = 0.2f;
    static constexpr float BURST_MIN_TIME = 0.2f, BURST_MAX_TIME = 0.4f;
    static constexpr float GATHER_DELAY = 0.1f;
    static constexpr float FLIGHT_TIME = 0.5f, FLIGHT_SCALE = 0.3f;
    static constexpr float PULSE_SCALE = 1.2f, PULSE_UP_TIME = 0.15f, PULSE_DOWN_TIME = 0.1f;
    static constexpr float TEXT_POP_TIME = 0.3f, TEXT_FADE_TIME = 0.5f, TEXT_RISE = 0.1f;

    // Authored.
    engine::Canvas* mainCanvas = nullptr;
    std::vector<FloatingCloudCase> floatingCloudCases;
    engine::Text* floatingText = nullptr;
    float cloudRadius = 200.0f;  // anchored units

    // The live controller, or null.
    static CurrencyCloudController* currencyCloud() { return live.Get(); }

    // Bursts ELEMENTSAMOUNT coins of the cloud HASH out of RECTTRANSFORM into TARGETTRANSFORM;
    // the first coin to arrive runs ONCURRENCYHITTEDTARGET (once per burst). A non-empty TEXT
    // floats up from the source meanwhile. An unknown hash is logged and does nothing.
    static void SpawnCurrency(int32_t hash, engine::RectTransform& rectTransform,
                              engine::RectTransform& targetTransform, int elementsAmount, const std::string& text,
                              engine::Delegate<> onCurrencyHittedTarget = {});
    // The hash the clouds are registered by (the save keys' string hash).
    static int32_t StringToHash(std::string_view cloudName);
    // TEXT pops up at world POSITION under TARGETRECTTRANSFORM, floats up a little and fades.
    static void FloatingText(const std::string& text, engine::RectTransform& targetRectTransform,
                             const engine::Vector3& position, int fontSize);

    static const std::map<int32_t, FloatingCloudCase*>& FloatingCloudCasesLink() { return floatingCloudCasesLink; }

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<CurrencyCloudController>& t);

private:
    void Burst(FloatingCloudCase& cloud, engine::RectTransform& source, engine::RectTransform& target, int count,
               engine::Delegate<> onHit);
    void ShowText(const std::string& text, engine::RectTransform& target, const engine::Vector3& position);

    TweenHandle textCase;
    TweenHandle textFadeCase;
    TweenHandle textRiseCase;

    static engine::Ref<CurrencyCloudController> live;
    static std::map<int32_t, FloatingCloudCase*> floatingCloudCasesLink;
};

void RegisterCurrencyCloudTypes();

}  // namespace Orvanta::Portivo
