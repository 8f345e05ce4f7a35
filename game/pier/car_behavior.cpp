/*
 * Runs a truck through parking, loading, leaving and returning, driven by callbacks rather than a
 * per-frame update. A full bed calls OnFilled, which starts the departure animation; animation
 * events, passed on by the helper component, then reach ResetStorage and HasReturned. The
 * availability, departed, shouldReturn and shouldDepart flags decide between them whether the
 * truck comes back, shows its badge or leaves for good. Set-up needs SetExtractor before
 * Initialize, because Initialize subscribes to the zone stored at that moment. The small
 * components at the end forward the events and start a scenery figure's animation.
 */
#include "game/pier/car_behavior.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/particles/particle_system.h"
#include "framework/tween/tween.h"
#include "framework/currency/money_ledger.h"
#include "game/cargo/cargo_visitor.h"
#include "game/cargo/resource_extractor_behavior.h"
#include "game/cargo/resource_manager.h"
#include "game/cargo/resource_pile_behavior.h"
#include "game/economy/money_stack_behaviour.h"
#include "game/pier/car_ui_indicator.h"
#include "game/pier/pier_behavior.h"
#include "game/pier/pier_services.h"

namespace Orvanta::Portivo {

void CarBehavior::Reflect(engine::TypeBuilder<CarBehavior>& t) {
    t.Field("visuals", &CarBehavior::visuals)
        .Field("pile", &CarBehavior::pile)
        .Field("truckAnimator", &CarBehavior::truckAnimator)
        .Field("upgradeParticle", &CarBehavior::upgradeParticle)
        .Field("uiIndicator", &CarBehavior::uiIndicator);
}

void CarBehavior::SetExtractor(ResourceExtractorBehavior* zone) {
    extractor = zone;
    auto* playerZone = dynamic_cast<PlayerStorageExtractorBehavior*>(zone);
    if (!playerZone) {
        engine::Log::ErrorF("{}: the car's loading zone must be a PlayerStorageExtractorBehavior.", gameObject().name);
        return;
    }
    playerZone->SetDestinationStorage(pile);
}

void CarBehavior::Initialize(PierBehavior& owner, const std::vector<ResourceType>* resources, bool shouldStore) {
    pier = &owner;
    // The flag keeps a repeated Initialize from binding the handlers twice, which would pay for
    // each item twice. The bed bound here is remembered, so that Unsubscribe detaches from that
    // one.
    if (!subscribed) {
        subscribed = true;
        subscribedPile = pile;
        if (pile) pile->OnFilled += engine::Bind(this, &CarBehavior::OnFilled);
        if (ResourceExtractorBehavior* zone = extractor.Get())
            zone->OnResourceExtracted += engine::Bind(this, &CarBehavior::OnResourceExtracted);
    }
    if (engine::Transform* park = owner.carParkPositon) transform().SetPositionAndRotation(park->position(), park->rotation());
    // Set before StoreAll, so that a departure set off by filling the bed would not be
    // overwritten.
    isAvailable = true;
    if (resources && shouldStore && pile) pile->StoreAll(*resources);
    if (uiIndicator) {
        const std::string* iconPath = (resources && !resources->empty()) ? ResourceManager::GetIcon(resources->front()) : nullptr;
        uiIndicator->Init(pile ? pile->Capacity() : 0, iconPath ? *iconPath : std::string());
    }
}

void CarBehavior::OnResourceExtracted(ResourceBehavior* item) {
    if (!item) return;
    const int price = PierLevel::GetResourceCost(item->Type());
    if (MoneyStackBehaviour* stack = moneyStack.Get()) {
        stack->AddMoney(price);
        const ResourceExtractorBehavior* zone = extractor.Get();
        // Both sides may be null, and two nulls compare equal; without the ExtractedFrom check an
        // item of unknown origin could be booked as the player's.
        const bool byPlayer = zone && zone->ExtractedFrom() && zone->ExtractedFrom() == PlayerCargo::Storage();
        MoneyLedger::Earn(byPlayer ? MoneyLedger::Source::Player : MoneyLedger::Source::Workers, price);
    }
    if (uiIndicator && pile) uiIndicator->UpdateAmount(pile->CountAll());
}

void CarBehavior::OnFilled() {
    isAvailable = false;
    engine::Audio::Play("truck");
    OnDeparted.Invoke();
    SetTrigger(DEPART_TRIGGER);
    if (uiIndicator) uiIndicator->Hide(false);
    departed = true;
}

// Clearing departed here is what lets HasReturned show the badge again. After Depart shouldReturn
// is false, so no arrival is triggered and the truck stays away.
void CarBehavior::ResetStorage() {
    if (pile) pile->Clear();
    if (uiIndicator) uiIndicator->UpdateAmount(pile ? pile->CountAll() : 0);
    OnGone.Invoke();
    departed = false;
    if (shouldReturn) SetTrigger(ARRIVE_TRIGGER);
}

// isAvailable has to be true before the Depart call, which otherwise would just set its flags
// again. A truck due to leave turns round without reopening the zone or reporting an arrival.
void CarBehavior::HasReturned() {
    isAvailable = true;
    if (!departed && uiIndicator) uiIndicator->Show(false);
    if (shouldDepart) {
        Depart();
        return;
    }
    if (ResourceExtractorBehavior* zone = extractor.Get()) zone->SetIsActive(true);
    engine::Audio::Play("truck_back");
    OnArrived.Invoke();
}

void CarBehavior::Depart() {
    if (isAvailable) {
        shouldReturn = false;
        isAvailable = false;
        engine::Audio::Play("truck");
        OnDeparted.Invoke();
        if (ResourceExtractorBehavior* zone = extractor.Get()) zone->SetIsActive(false);
        SetTrigger(DEPART_TRIGGER);
        return;
    }
    // The truck is away. If its bed has not been reset yet, shouldReturn keeps it from coming
    // back; if it is already driving in, shouldDepart makes HasReturned send it off again.
    shouldReturn = false;
    shouldDepart = true;
}

// Call it with the car at its parking place, as the current position is the one restored: a car at
// x = 5 stands at x = 105 for two frames, then at 5 again.
void CarBehavior::Arrive() {
    arrivePosition = transform().position();
    transform().SetPosition(arrivePosition + engine::math::Right * ARRIVE_OFFSET);
    arriveCase.Kill();
    arriveCase = Tween::NextFrame(engine::Bind(this, &CarBehavior::RestoreArrivePosition), ARRIVE_FRAMES);
    // An empty handle means nothing was scheduled, so the car is put back at once instead of
    // staying 100 units away.
    if (!arriveCase) RestoreArrivePosition();
    isAvailable = false;
    SetTrigger(ARRIVE_TRIGGER);
}

void CarBehavior::RestoreArrivePosition() { transform().SetPosition(arrivePosition); }

void CarBehavior::Spawn() {
    if (upgradeParticle) upgradeParticle->Play();
    SetTrigger(SPAWN_TRIGGER);
    if (uiIndicator) {
        // Hidden at once first, so that the animated Show starts from the hidden state.
        uiIndicator->Hide(true);
        uiIndicator->Show(false);
    }
}

std::vector<ResourceType> CarBehavior::Disable() {
    std::vector<ResourceType> kinds;
    if (pile) {
        kinds = pile->GetSnapShot();
        pile->Clear();
    }
    Unsubscribe();
    return kinds;
}

void CarBehavior::Clear() {
    if (pile) pile->Clear();
    arriveCase.Kill();
}

// Runs from Disable and again from OnDestroy; the flag makes the second call do nothing.
void CarBehavior::Unsubscribe() {
    if (!subscribed) return;
    subscribed = false;
    if (ResourcePileBehavior* bed = subscribedPile.Get()) bed->OnFilled -= engine::Bind(this, &CarBehavior::OnFilled);
    if (ResourceExtractorBehavior* zone = extractor.Get())
        zone->OnResourceExtracted -= engine::Bind(this, &CarBehavior::OnResourceExtracted);
}

void CarBehavior::OnDestroy() {
    arriveCase.Kill();
    Unsubscribe();
}

void CarBehavior::SetTrigger(const char* name) {
    if (truckAnimator) truckAnimator->SetTrigger(name);
}

engine::Vector3 CarBehavior::GetRandomExtractorPosition() const {
    ResourceExtractorBehavior* zone = extractor.Get();
    return zone ? zone->GetRandomPosition() : transform().position();
}

engine::Vector3 CarBehavior::GetExtractorPosition() const {
    ResourceExtractorBehavior* zone = extractor.Get();
    return zone ? zone->transform().position() : transform().position();
}

void CarAnimationHelper::ResetStorage() {
    if (car) car->ResetStorage();
}

void CarAnimationHelper::HasReturned() {
    if (car) car->HasReturned();
}

void AngryCustomer::Awake() {
    if (!animator) animator = gameObject().GetComponent<engine::Animator>();
    if (animator) animator->SetTrigger("Angry " + std::to_string(id));
}

}  // namespace Orvanta::Portivo
