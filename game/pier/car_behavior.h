#pragma once
// The truck at a pier's land end: where cargo turns into money. The pier's loading zone puts
// visitors' items into its load bed and every item is paid at once, at the seaport's price,
// into the pier's money stack. A full truck drives off (an animation), unloads out of sight
// (the animation's ResetStorage event) and comes back empty (its HasReturned event).

#include "engine/anim/animator.h"
#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "framework/core/simple_callback.h"
#include "framework/save/resource_type.h"
#include "framework/tween/tween_case.h"
#include "game/cargo/resource_pile_behavior.h"
#include "game/economy/money_stack_behaviour.h"

#include <string>
#include <vector>

namespace engine {
class ParticleSystem;
}  // namespace engine

namespace Orvanta::Portivo {

class PierBehavior;
class ResourcePileBehavior;
class ResourceExtractorBehavior;
class ResourceBehavior;
class MoneyStackBehaviour;
class CarUIIndicator;

class CarBehavior : public engine::Component {
public:
    static constexpr const char* ARRIVE_TRIGGER = "Arrive";
    static constexpr const char* DEPART_TRIGGER = "Depart";
    static constexpr const char* SPAWN_TRIGGER = "Spawn";
    static constexpr float ARRIVE_OFFSET = 100.0f;  // units along world x while the arrival starts
    static constexpr int ARRIVE_FRAMES = 2;

    // Authored.
    engine::Transform* visuals = nullptr;  // not read
    ResourcePileBehavior* pile = nullptr;
    engine::Animator* truckAnimator = nullptr;
    engine::ParticleSystem* upgradeParticle = nullptr;
    CarUIIndicator* uiIndicator = nullptr;

    // Set by the pier.
    engine::Ref<PierBehavior> pier;
    engine::Ref<ResourceExtractorBehavior> extractor;
    engine::Ref<MoneyStackBehaviour> moneyStack;

    SimpleCallback OnDeparted;
    SimpleCallback OnArrived;
    SimpleCallback OnGone;

    bool departed = false;
    bool shouldReturn = true;
    bool shouldDepart = false;
    TweenHandle arriveCase;

    bool IsAvailable() const { return isAvailable; }
    void SetIsAvailable(bool value) { isAvailable = value; }

    // The zone must be a PlayerStorageExtractorBehavior; its items then land in this car.
    void SetExtractor(ResourceExtractorBehavior* zone);
    void Initialize(PierBehavior& owner, const std::vector<ResourceType>* resources, bool shouldStore);
    void SetMoneyStack(MoneyStackBehaviour* stack) { moneyStack = stack; }
    // Drives in from off screen.
    void Arrive();
    // Shows an upgraded car: effect and badge pop.
    void Spawn();
    // Empties the bed and returns the kinds it held; the car stops listening to the bed and the
    // zone, so a replacement alone is paid from now on.
    std::vector<ResourceType> Disable();
    void Clear();
    // Leaves for good (now, or as soon as it is back).
    void Depart();

    // Animation events.
    void ResetStorage();
    void HasReturned();

    engine::Vector3 GetRandomExtractorPosition() const;
    engine::Vector3 GetExtractorPosition() const;

    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<CarBehavior>& t);

private:
    void OnFilled();
    void OnResourceExtracted(ResourceBehavior* item);
    void Unsubscribe();
    void SetTrigger(const char* name);
    void RestoreArrivePosition();

    bool isAvailable = false;
    bool subscribed = false;
    engine::Ref<ResourcePileBehavior> subscribedPile;  // the bed may go first when the truck is torn down
    engine::Vector3 arrivePosition{0.0f};
};

// On the animated part of the car: forwards the animation events to the car.
class CarAnimationHelper : public engine::Component {
public:
    CarBehavior* car = nullptr;
    void ResetStorage();
    void HasReturned();
    static void Reflect(engine::TypeBuilder<CarAnimationHelper>& t) { t.Field("car", &CarAnimationHelper::car); }
};

// A customer figure in the scenery that plays its "Angry {id}" animation.
class AngryCustomer : public engine::Component {
public:
    int id = 0;
    engine::Animator* animator = nullptr;  // the object's own when not set
    void Awake() override;
    static void Reflect(engine::TypeBuilder<AngryCustomer>& t) {
        t.Field("id", &AngryCustomer::id).Field("animator", &AngryCustomer::animator);
    }
};

}  // namespace Orvanta::Portivo
