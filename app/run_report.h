#pragma once
// What a run did, for --report: the level played, the money held and earned, every registered
// upgrade's level and the purchases in the order they happened, and the store's skins (owned,
// worn, and those unlocked during the run). It watches once a frame from a
// world hook, so it sees purchases made by any hand (a player, the autoplay bot, a test).
//
// For soak runs it also keeps the books of the money (what was credited to and spent from the
// wallet, counted from the currency's change event, against what the wallet holds) and samples
// the process's resident memory once a minute of game time.
//
// Every SERIES_SECONDS of game time it samples the money: held, earned (by source: the player's
// cargo, the workers' cargo, bonuses), spent and waiting in the money stacks, and checks that it
// balances: what the run began with plus what it earned equals what is held, spent and waiting.

#include "framework/currency/currency.h"
#include "framework/currency/money_ledger.h"
#include "game/upgrades/upgrade_type.h"

#include <nlohmann/json.hpp>

#include <deque>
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
        int price = 0;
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
    struct MemorySample {
        double gameSeconds = 0.0;
        long rssKB = 0;
    };
    static constexpr double MEMORY_SAMPLE_SECONDS = 60.0;  // [Units: s] of game time
    static constexpr double SERIES_SECONDS = 5.0;          // [Units: s] of game time, at first
    // Samples kept at most: a longer run drops every other one and samples half as often.
    static constexpr size_t MAX_SERIES = 2048;

    struct MoneySample {
        double gameSeconds = 0.0;
        long long held = 0, spent = 0, waiting = 0;
        long long earned[Orvanta::MoneyLedger::SOURCES] = {};
        long long Earned() const { return earned[0] + earned[1] + earned[2]; }
    };
    struct Conservation {
        long long atStart = 0;   // held and waiting on the first frame
        long long worstGap = 0;  // largest |atStart + earned - held - spent - waiting| seen
        double worstGapAt = -1.0;
        bool Holds() const { return worstGap == 0; }
    };
    const std::deque<MoneySample>& Series() const { return series; }
    const Conservation& MoneyConservation() const { return conservation; }
    // A sample of now, checked against the conservation rule.
    MoneySample SampleMoney();

    const std::vector<Purchase>& Purchases() const { return purchases; }
    // When the last stage of the last harbour was bought in this run; negative before.
    double CompletedAt() const { return completedAt; }
    const std::vector<Unlock>& StoreUnlocks() const { return storeUnlocks; }
    long long MoneyEarned() const { return moneyEarned; }
    long long MoneyCredited() const { return moneyCredited; }
    long long MoneySpent() const { return moneySpent; }
    // Ends with a last money sample of now.
    nlohmann::ordered_json Build();

    // The process's resident size now and at its peak ("VmRSS", "VmHWM"), in KB; 0 when unknown.
    static long ResidentKB(const char* field = "VmRSS:");

private:
    void OnMoneyChanged(Orvanta::Currency::Type type, int amount, int difference);

    engine::World* world = nullptr;
    int hookId = -1;
    bool moneySeen = false;
    int lastMoney = 0;
    long long moneyEarned = 0;
    bool booksOpen = false;
    long long moneyAtStart = 0;
    long long moneyCredited = 0;  // every Add
    long long moneySpent = 0;     // every Substract
    long long booksAmount = 0;    // the wallet as the books last saw it
    int unbookedChanges = 0;      // changes whose difference did not explain the new amount
    long long purchasesValue = 0;  // prices of the stages bought
    bool subscribed = false;
    std::deque<MemorySample> memory;
    std::deque<MoneySample> series;
    double nextSeriesSample = 0.0;
    double seriesInterval = SERIES_SECONDS;
    Conservation conservation;
    Orvanta::MoneyLedger::Totals ledgerAtStart;
    double nextMemorySample = 0.0;
    std::map<Orvanta::Portivo::UpgradeType, int> levels;
    std::vector<Purchase> purchases;
    double completedAt = -1.0;
    int storeOwnedSeen = -1;  // owned products at the last look; -1 before the first
    std::vector<Unlock> storeUnlocks;
};

// Writes the report as JSON; false, with a logged message, when the file cannot be written.
bool WriteReport(const std::string& path, const nlohmann::ordered_json& report);

}  // namespace portivo
