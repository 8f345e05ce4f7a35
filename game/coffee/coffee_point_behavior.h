#pragma once
// A pier's coffee point: once the pier has working workers it pops up now and then; a player who
// walks in gets a button over it, and watching the rewarded video gives every worker of the pier
// a coffee break boost for a while, counted down over the point. Then it stays away for a time
// and the cycle starts over.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "framework/core/duo_types.h"
#include "framework/core/simple_callback.h"
#include "framework/tween/tween_case.h"
#include "game/ui/world_follow_button.h"
#include "game/pier/pier_services.h"

namespace engine {
class Collider;
class Image;
class Text;
}  // namespace engine

namespace Orvanta::Portivo {

class PierBehavior;

struct CoffePointSettings {
    float effectDuration = 30.0f;
    DuoFloat initialCoffePointSpawnDelay{5.0f, 10.0f};
    DuoFloat availableDuration{-1.0f, -1.0f};  // a minimum of -1: up until used
    DuoFloat hiddenDuration{20.0f, 30.0f};
    DuoFloat delayAfterUsage{30.0f, 45.0f};

    static void Reflect(engine::TypeBuilder<CoffePointSettings>& t) {
        t.Field("effectDuration", &CoffePointSettings::effectDuration)
            .Field("initialCoffePointSpawnDelay", &CoffePointSettings::initialCoffePointSpawnDelay)
            .Field("availableDuration", &CoffePointSettings::availableDuration)
            .Field("hiddenDuration", &CoffePointSettings::hiddenDuration)
            .Field("delayAfterUsage", &CoffePointSettings::delayAfterUsage);
    }
};

class CoffeePointBehavior : public engine::Component, public IPierCoffeePoint, public IWorldButtonOwner {
public:
    static constexpr const char* PLACEMENT = "rewarded_coffee";
    static constexpr float TUTORIAL_POLL = 3.0f;       // seconds between tutorial checks
    static constexpr float BUTTON_HIDE_DELAY = 0.5f;
    static constexpr int TIMER_FRAMES = 7;             // the countdown refreshes every seventh frame

    // Authored.
    CoffePointSettings settings;
    engine::Collider* colliderRef = nullptr;
    engine::GameObject* zoneParticle = nullptr;
    engine::GameObject* canvasObject = nullptr;
    engine::Image* fillImage = nullptr;
    engine::Text* timerText = nullptr;

    WorldFollowButtonBehaviour* worldButtonRef = nullptr;
    TweenHandle canvasHideDelayTween;
    SimpleCallback OnEffectStarted;
    SimpleCallback OnEffectCompleted;

    const CoffePointSettings& Settings() const { return settings; }
    bool IsActive() const { return isActive; }
    bool IsEffectActive() const override { return isEffectActive; }
    SimpleCallback& EffectStarted() override { return OnEffectStarted; }
    SimpleCallback& EffectCompleted() override { return OnEffectCompleted; }

    void Init(PierBehavior& pier) override;
    void StartIdleBehaviour();
    void AppearAnimation();
    void HideAnimation();
    void OnButtonClicked() override;
    void StartCoffeEffect();
    void StopTheEffect();

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<CoffeePointBehavior>& t);

    // Breaks started this run and when the first began (-1: none), for the run's report.
    static int StartedCount();
    static float FirstStartedTime();

private:
    engine::Routine ControlRoutine();
    engine::Routine EffectRoutine();
    bool PierHasWorkers() const;
    void SetTrigger(bool enabled);
    void ShowParticle(bool shown);

    bool isActive = false;
    bool isEffectActive = false;
    bool firstTimeAppear = true;
    engine::RoutineHandle controlRoutine;
    engine::RoutineHandle effectRoutine;
    TweenHandle scaleCase;
    engine::Ref<PierBehavior> pierRef;
};

}  // namespace Orvanta::Portivo
