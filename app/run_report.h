#pragma once
// What a run did, for --report: the level played, the money held and earned, every registered
// upgrade's level and the purchases in the order they happened, and the store's skins (owned,
// worn, and those unlocked during the run). It watches once a frame from a
// world hook, so it sees purchases made by any hand (a player, the autoplay bot, a test).

#include "game/upgrades/upgrade_type.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace portivo {

class RunRecorder {
public:
    struct Purchase {
        std::string upgrade;
        int level = 0;
        double gameSeconds = 0.0;
    };

    RunRecorder() = default;
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;
    ~RunRecorder();

    void Install(engine::World& world);
    void Uninstall();
    // Compares the upgrade levels and the money with the last frame's.
    void Observe();

    struct Unlock {
        int id = 0;
        double gameSeconds = 0.0;
    };

    const std::vector<Purchase>& Purchases() const { return purchases; }
    const std::vector<Unlock>& StoreUnlocks() const { return storeUnlocks; }
    long long MoneyEarned() const { return moneyEarned; }
    nlohmann::ordered_json Build() const;

private:
    engine::World* world = nullptr;
    int hookId = -1;
    bool moneySeen = false;
    int lastMoney = 0;
    long long moneyEarned = 0;
    std::map<Orvanta::Portivo::UpgradeType, int> levels;
    std::vector<Purchase> purchases;
    int storeOwnedSeen = -1;  // owned products at the last look; -1 before the first
    std::vector<Unlock> storeUnlocks;
};

// Writes the report as JSON; false, with a logged message, when the file cannot be written.
bool WriteReport(const std::string& path, const nlohmann::ordered_json& report);

}  // namespace portivo
