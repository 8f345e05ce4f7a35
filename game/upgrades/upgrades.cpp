/*
 * Connects upgrade assets to their save records and serves them by type.
 * UpgradesController::Initialise walks the database, gives each upgrade the record found under its
 * SaveKey, and fills the static list and map that GetUpgradeByType reads. Level changes go through
 * SetUpgradeLevel, which needs that record, so Initialise has to run before anything is bought or
 * reset.
 */
#include "game/upgrades/upgrades_controller.h"

#include "framework/save/save_controller.h"
#include "framework/save/string_hash.h"

#include "engine/assets/assets.h"

namespace Orvanta::Portivo {

std::string_view UpgradeTypeName(UpgradeType type) { return engine::EnumName(type); }

std::optional<UpgradeType> UpgradeTypeFromName(std::string_view name) {
    UpgradeType t{};
    if (engine::EnumFromName(name, t)) return t;
    return std::nullopt;
}

// Stores the level as given, without a range check, and raises no callback; UpgradeStage and
// ResetUpgrade invoke OnUpgraded themselves afterwards.
void BaseUpgrade::SetUpgradeLevel(int level) {
    if (!save) {
        engine::Log::ErrorF("[Perks]: Upgrade {} has no save record!", UpgradeTypeName(upgradeType));
        return;
    }
    save->upgradeLevel = level;
    SaveController::MarkAsSaveIsRequired();
}

// With three stages, levels 0 to 2 return their price and level 3 returns -1, so test for a
// negative result before charging.
int BaseUpgrade::GetUpgradeCost(int level) const {
    const BaseUpgradeStage* s = StageAt(level);
    return s ? s->price : -1;
}

std::string BaseUpgrade::GetPreviewImage(int level) const {
    const BaseUpgradeStage* s = StageAt(level);
    return s ? s->previewSprite : std::string();
}

void BaseUpgrade::TestInfo() const { engine::Log::InfoF("{}: {}", UpgradeTypeName(upgradeType), UpgradeLevel()); }

void BaseUpgrade::ResetUpgrade() {
    SetUpgradeLevel(0);
    InvokeOnUpgraded();
}

std::vector<BaseUpgrade*> UpgradesController::activeUpgrades;
std::map<UpgradeType, BaseUpgrade*> UpgradesController::activeUpgradesLink;

std::string UpgradesController::SaveKey(UpgradeType type) {
    // The key hashes the name, not the number: renumbering a value keeps its saved level, while
    // renaming it points to a different record.
    return std::string(SAVE_UNIQUE_IDENTIFIER) + std::to_string(StringHash(UpgradeTypeName(type)));
}

void UpgradesController::Initialise() {
    // Cleared before the database check, so a failed start leaves an empty registry rather than
    // entries from an earlier run.
    activeUpgrades.clear();
    activeUpgradesLink.clear();
    if (!upgradesDatabase) {
        engine::Log::Error("[Perks]: Upgrades database is missing!");
        return;
    }
    // The copied list keeps null entries; the loop below skips them for the map alone, so users of
    // ActiveUpgrades must check for null.
    activeUpgrades = upgradesDatabase->upgrades;
    for (BaseUpgrade* upgrade : activeUpgrades) {
        if (!upgrade) {
            engine::Log::Error("[Perks]: Upgrade is missing in the database!");
            continue;
        }
        // Bound before Initialise is called, so an override can already read the saved level.
        upgrade->SetSave(SaveController::GetSaveObject<UpgradeSavableObject>(SaveKey(upgrade->upgradeType)));
        // On a duplicate type the first entry wins: a later one gets a record under the same key
        // but is neither initialised nor found by lookup.
        if (!activeUpgradesLink.count(upgrade->upgradeType)) {
            upgrade->Initialise();
            activeUpgradesLink[upgrade->upgradeType] = upgrade;
        }
    }
}

BaseUpgrade* UpgradesController::GetUpgradeByType(UpgradeType type) {
    auto it = activeUpgradesLink.find(type);
    if (it == activeUpgradesLink.end()) {
        std::string_view name = UpgradeTypeName(type);
        engine::Log::ErrorF("[Perks]: Upgrade with type {} isn't registered!",
                            name.empty() ? std::to_string(static_cast<int>(type)) : std::string(name));
        return nullptr;
    }
    return it->second;
}

void UpgradesController::OnDestroy() {
    // The registry belongs to the scene's controller; a later scene starts empty.
    activeUpgrades.clear();
    activeUpgradesLink.clear();
}

void RegisterUpgradeTypes() {
    engine::ComponentRegistry::Register<UpgradesController>("UpgradesController");
    engine::AssetRegistry::Register<UpgradesDatabase>("UpgradesDatabase");
    engine::AssetRegistry::Register<SimpleUpgrade>("SimpleUpgrade");
    engine::AssetRegistry::Register<LevelProgressUpgrade>("LevelProgressUpgrade");
    engine::AssetRegistry::Register<PierWorkersUpdate>("PierWorkersUpdate");
    engine::AssetRegistry::Register<CarUpgrade>("CarUpgrade");
    engine::AssetRegistry::Register<ShipUpgrade>("ShipUpgrade");
    engine::AssetRegistry::Register<MovementSpeedUpgrade>("MovementSpeedUpgrade");
}

}  // namespace Orvanta::Portivo
