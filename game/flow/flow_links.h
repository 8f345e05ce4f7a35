#pragma once
// The real pier and player behind the flow's seams. A component implementing the seam itself
// wins (stand-ins in tools and tests); otherwise the real class found on the object is wrapped.

#include "game/flow/flow_seams.h"

#include <memory>

namespace Orvanta::Portivo {

class PierBehavior;
class PlayerBehavior;

class PierBehaviorLink final : public ISeaportPier {
public:
    explicit PierBehaviorLink(PierBehavior& pier) : pier(&pier) {}
    PierBehavior& Pier() const { return *pier; }

    void SetUpgrades(UpgradeType workers, UpgradeType car, UpgradeType ship) override;
    void SetMoneyData(MoneyStackData* data) override;
    void Init(const LevelProgressStage* stage, bool isAvailable, bool isTutorial) override;
    void Open(bool isTutor) override;
    void InitCoffePoint() override;
    void Clear() override;
    int GetResourceCost(ResourceType type) const override;
    int GetTheMostExpenciveUpgradePrice() const override;
    engine::Vector3 PurchaseZonePosition() const override;

private:
    PierBehavior* pier;
};

class PlayerBehaviorLink final : public ILevelPlayer {
public:
    explicit PlayerBehaviorLink(PlayerBehavior& player) : player(&player) {}
    void Initialise() override;
    void DisableAgent() override;
    void EnableAgent() override;
    void SetPosition(const engine::Vector3& position) override;

private:
    PlayerBehavior* player;
};

// The pier on object: a seam component, else its PierBehavior (wrapped into `link`). `owner`
// is the component found, for liveness checks.
ISeaportPier* ResolvePier(engine::GameObject& object, engine::Component*& owner, std::unique_ptr<ISeaportPier>& link);

// The player on object, resolved again whenever the object changes.
class LevelPlayerRef {
public:
    ILevelPlayer* Get(engine::GameObject* object);

private:
    engine::Ref<engine::Component> owner;
    ILevelPlayer* player = nullptr;
    std::unique_ptr<ILevelPlayer> link;
};

}  // namespace Orvanta::Portivo
