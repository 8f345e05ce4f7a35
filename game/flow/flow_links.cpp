/*
 * Forwards the flow's pier and player calls to the concrete behaviours and decides, per object,
 * whether a component already speaks the interface or needs a wrapper. Both resolvers try the
 * interface first and build a link only when that fails. A link holds a bare pointer to the
 * behaviour it wraps, so the component behind the result, not the interface pointer, is what a
 * holder checks to learn whether the result is still usable.
 */
#include "game/flow/flow_links.h"

#include "engine/core/game_object.h"
#include "game/pier/pier_behavior.h"
#include "game/player/player_behavior.h"

namespace Orvanta::Portivo {

void PierBehaviorLink::SetUpgrades(UpgradeType workers, UpgradeType car, UpgradeType ship) {
    pier->SetUpgrades(workers, car, ship);
}
void PierBehaviorLink::SetMoneyData(MoneyStackData* data) { pier->SetMoneyData(data); }
void PierBehaviorLink::Init(const LevelProgressStage* stage, bool isAvailable, bool isTutorial) {
    pier->Init(stage, isAvailable, isTutorial);
}
void PierBehaviorLink::Open(bool isTutor) { pier->Open(isTutor); }
void PierBehaviorLink::InitCoffePoint() { pier->InitCoffePoint(); }
void PierBehaviorLink::Clear() { pier->Clear(); }
int PierBehaviorLink::GetResourceCost(ResourceType type) const { return pier->GetResourceCost(type); }
int PierBehaviorLink::GetTheMostExpenciveUpgradePrice() const { return pier->GetTheMostExpenciveUpgradePrice(); }
engine::Vector3 PierBehaviorLink::PurchaseZonePosition() const { return pier->PurchaseZonePosition(); }

void PlayerBehaviorLink::Initialise() { player->Initialise(); }
void PlayerBehaviorLink::DisableAgent() { player->DisableAgent(); }
void PlayerBehaviorLink::EnableAgent() { player->EnableAgent(); }
void PlayerBehaviorLink::SetPosition(const engine::Vector3& position) { player->transform().SetPosition(position); }

// The link is emptied on entry, so a wrapped pier handed out earlier through the same link is gone
// after this call. It stays empty when a component implements the interface itself; that pier
// belongs to its object.
ISeaportPier* ResolvePier(engine::GameObject& object, engine::Component*& owner, std::unique_ptr<ISeaportPier>& link) {
    link.reset();
    for (const auto& c : object.components()) {
        if (auto* seam = dynamic_cast<ISeaportPier*>(c.get())) {
            owner = c.get();
            return seam;
        }
    }
    if (auto* real = object.GetComponent<PierBehavior>()) {
        owner = real;
        link = std::make_unique<PierBehaviorLink>(*real);
        return link.get();
    }
    owner = nullptr;
    return nullptr;
}

ILevelPlayer* LevelPlayerRef::Get(engine::GameObject* object) {
    // The cached player is reused only while its component is alive and still sits on the object
    // asked for; otherwise the lookup below starts from nothing.
    engine::Component* current = owner.Get();
    if (current && object && &current->gameObject() == object) return player;
    owner = nullptr;
    player = nullptr;
    link.reset();
    if (!object) return nullptr;
    if (auto* seam = FindSeam<ILevelPlayer>(object)) {
        owner = dynamic_cast<engine::Component*>(seam);
        player = seam;
    } else if (auto* real = object->GetComponent<PlayerBehavior>()) {
        owner = real;
        link = std::make_unique<PlayerBehaviorLink>(*real);
        player = link.get();
    }
    return player;
}

}  // namespace Orvanta::Portivo
