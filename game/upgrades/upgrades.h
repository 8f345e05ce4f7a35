/*
 * Defines what one stage of each upgrade kind holds, and the assets that carry ordered lists of
 * such stages. A stage class adds its own payload to the shared price, preview and currency, and
 * an upgrade class hands that stage type to the Upgrade template, which does the level lookup and
 * stepping. Reflection follows the same split: stages inherit the base stage fields, while
 * upgrades go through ReflectStages for the base upgrade fields and the list. UpgradesDatabase
 * gathers the different kinds behind base pointers for the controller to register.
 */
#pragma once
// The upgrade classes and their stages.

#include "game/upgrades/base_upgrade.h"
#include "game/workers/worker_type.h"

#include "framework/save/resource_type.h"

namespace Orvanta::Portivo {

// A cargo kind a pier handles and what a car pays for one item of it.
class LevelResourceData {
public:
    ResourceType type = ResourceType::Box;
    int32_t cost = 0;
    ResourceType Type() const { return type; }
    int32_t Cost() const { return cost; }
    static void Reflect(engine::TypeBuilder<LevelResourceData>& t) {
        t.Field("type", &LevelResourceData::type).Field("cost", &LevelResourceData::cost);
    }
};

// The chance (0..1) that a ship carries a treasure chest each time it is loaded.
class TreasureSettings {
public:
    float treasureSpawnChance = 0.0f;
    float TreasureSpawnChance() const { return treasureSpawnChance; }
    static void Reflect(engine::TypeBuilder<TreasureSettings>& t) {
        t.Field("treasureSpawnChance", &TreasureSettings::treasureSpawnChance);
    }
};

// Adds no payload, for upgrades where the level, price and preview are enough.
class SimpleUpgradeStage : public BaseUpgradeStage {
public:
    static void Reflect(engine::TypeBuilder<SimpleUpgradeStage>& t) { t.Inherit<BaseUpgradeStage>(); }
};

class LevelProgressStage : public BaseUpgradeStage {
public:
    std::vector<LevelResourceData> pierResources;
    TreasureSettings treasureSettings;
    static void Reflect(engine::TypeBuilder<LevelProgressStage>& t) {
        // Inherit brings in price, previewSprite and currencyType; a stage that left it out would
        // reflect its own fields alone.
        t.Inherit<BaseUpgradeStage>()
            .Field("pierResources", &LevelProgressStage::pierResources)
            .Field("treasureSettings", &LevelProgressStage::treasureSettings);
    }
};

class PierWorkersCase : public BaseUpgradeStage {
public:
    std::vector<WorkerType> workers;  // one per spawn point, in spawn-point order
    static void Reflect(engine::TypeBuilder<PierWorkersCase>& t) {
        t.Inherit<BaseUpgradeStage>().Field("workers", &PierWorkersCase::workers);
    }
};

class CarStage : public BaseUpgradeStage {
public:
    // Borrowed pointer that this class never frees; it stays null until a template is assigned, so
    // check it before spawning.
    const engine::Template* carTemplate = nullptr;
    static void Reflect(engine::TypeBuilder<CarStage>& t) { t.Inherit<BaseUpgradeStage>().Field("carTemplate", &CarStage::carTemplate); }
};

class ShipStage : public BaseUpgradeStage {
public:
    const engine::Template* shipTemplate = nullptr;
    static void Reflect(engine::TypeBuilder<ShipStage>& t) { t.Inherit<BaseUpgradeStage>().Field("shipTemplate", &ShipStage::shipTemplate); }
};

class MovementSpeedStage : public BaseUpgradeStage {
public:
    // Both values start at 0, so a stage that leaves them unset carries zero speed and
    // acceleration, not a fallback.
    float playerMovementSpeed = 0.0f;
    float playerAcceleration = 0.0f;
    static void Reflect(engine::TypeBuilder<MovementSpeedStage>& t) {
        t.Inherit<BaseUpgradeStage>()
            .Field("playerMovementSpeed", &MovementSpeedStage::playerMovementSpeed)
            .Field("playerAcceleration", &MovementSpeedStage::playerAcceleration);
    }
};

class SimpleUpgrade : public Upgrade<SimpleUpgradeStage> {
public:
    // ReflectStages deduces Self from the builder, so the inherited stage list is registered on
    // this class rather than on the template base.
    static void Reflect(engine::TypeBuilder<SimpleUpgrade>& t) { ReflectStages(t); }
};

class LevelProgressUpgrade : public Upgrade<LevelProgressStage> {
public:
    // Stage stageId, or null when out of range.
    const LevelProgressStage* GetStage(int stageId) const {
        // Same bounds as StageAt, but typed, so pierResources and treasureSettings are reachable
        // without a cast. The pointer leads into the vector and does not survive a change to the
        // list.
        return stageId >= 0 && stageId < StagesCount() ? &upgrades[static_cast<size_t>(stageId)] : nullptr;
    }
    static void Reflect(engine::TypeBuilder<LevelProgressUpgrade>& t) { ReflectStages(t); }
};

class PierWorkersUpdate : public Upgrade<PierWorkersCase> {
public:
    static void Reflect(engine::TypeBuilder<PierWorkersUpdate>& t) { ReflectStages(t); }
};

// Differs from its siblings in the stage type alone, yet being a distinct class lets it be
// registered by name and told apart by the dynamic_cast in UpgradesController::GetUpgrade.
class CarUpgrade : public Upgrade<CarStage> {
public:
    static void Reflect(engine::TypeBuilder<CarUpgrade>& t) { ReflectStages(t); }
};

class ShipUpgrade : public Upgrade<ShipStage> {
public:
    static void Reflect(engine::TypeBuilder<ShipUpgrade>& t) { ReflectStages(t); }
};

class MovementSpeedUpgrade : public Upgrade<MovementSpeedStage> {
public:
    static void Reflect(engine::TypeBuilder<MovementSpeedUpgrade>& t) { ReflectStages(t); }
};

class UpgradesDatabase : public engine::Asset {
public:
    // Order matters when two entries share an upgradeType: UpgradesController::Initialise
    // registers the first. Entries may be null and are reported there.
    std::vector<BaseUpgrade*> upgrades;
    const std::vector<BaseUpgrade*>& Upgrades() const { return upgrades; }
    static void Reflect(engine::TypeBuilder<UpgradesDatabase>& t) { t.Field("upgrades", &UpgradesDatabase::upgrades); }
};

}  // namespace Orvanta::Portivo
