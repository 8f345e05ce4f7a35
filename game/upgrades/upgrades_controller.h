#pragma once
// The upgrade registry of the game scene: binds every upgrade of the database to its save
// record and finds upgrades by type.

#include "game/upgrades/upgrades.h"

#include "engine/core/component.h"

#include <map>

namespace Orvanta::Portivo {

class UpgradesController : public engine::Component {
public:
    static constexpr const char* SAVE_UNIQUE_IDENTIFIER = "upgrades:";
    static const char* UniqueSaveName() { return SAVE_UNIQUE_IDENTIFIER; }

    UpgradesDatabase* upgradesDatabase = nullptr;

    // Called by the game start-up after currencies.
    void Initialise();

    static const std::vector<BaseUpgrade*>& ActiveUpgrades() { return activeUpgrades; }
    // The registered upgrade, or null with "[Perks]: Upgrade with type X isn't registered!".
    static BaseUpgrade* GetUpgradeByType(UpgradeType type);
    // The same, typed: null (without a message) when the registered upgrade is not a T.
    template <typename T>
    static T* GetUpgrade(UpgradeType type) {
        return dynamic_cast<T*>(GetUpgradeByType(type));
    }
    // The save key text of an upgrade type: "upgrades:" + the string hash of its name.
    static std::string SaveKey(UpgradeType type);

    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<UpgradesController>& t) {
        t.Field("upgradesDatabase", &UpgradesController::upgradesDatabase);
    }

private:
    static std::vector<BaseUpgrade*> activeUpgrades;
    static std::map<UpgradeType, BaseUpgrade*> activeUpgradesLink;
};

void RegisterUpgradeTypes();

}  // namespace Orvanta::Portivo
