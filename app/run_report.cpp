/*
 * Watches a run from an end-of-frame hook and turns what it saw into a JSON report. Money is
 * followed in two separate ways: the currency event feeds the wallet's books, while the ledger and
 * the money lying in stacks feed a sampled series and a conservation check. Upgrades and store
 * products are found by comparing each frame with the one before. Install starts the watching and
 * Build gathers the results; Build should run before Uninstall, because without a world the money
 * in stacks counts as 0.
 */
#include "app/run_report.h"

#include "game/bonus/treasure_chest_behaviour.h"
#include "game/coffee/coffee_point_behavior.h"
#include "game/economy/money_stack_behaviour.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "framework/currency/currencies_controller.h"
#include "framework/store/store_controller.h"
#include "game/flow/game_controller.h"
#include "game/flow/harbour_notices.h"
#include "game/flow/seaport_behavior.h"
#include "game/upgrades/base_upgrade.h"
#include "game/upgrades/upgrades.h"
#include "game/upgrades/upgrades_controller.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace portivo {

using Orvanta::Portivo::UpgradesController;

RunRecorder::~RunRecorder() { Uninstall(); }

// Detaches first, so a second call does not observe or count twice. Totals gathered so far are not
// reset.
void RunRecorder::Install(engine::World& w) {
    Uninstall();
    world = &w;
    hookId = w.AddPhaseHook(engine::Phase::EndOfFrame, [this] { Observe(); });
    // Written once now, so a long run's resident memory stays flat while the series fills.
    series.assign(MAX_SERIES, MoneySample{});
    // clear() keeps the capacity, so the samples Observe adds later need no new allocation.
    series.clear();
    Orvanta::CurrenciesController::OnCurrencyAmountChanged += engine::Bind(this, &RunRecorder::OnMoneyChanged);
    subscribed = true;
}

// May be called repeatedly, as each part is undone only if it was done. The world is used here, so
// it must still exist unless Uninstall has already run.
void RunRecorder::Uninstall() {
    if (subscribed) Orvanta::CurrenciesController::OnCurrencyAmountChanged -= engine::Bind(this, &RunRecorder::OnMoneyChanged);
    subscribed = false;
    if (world && hookId >= 0) world->RemovePhaseHook(hookId);
    world = nullptr;
    hookId = -1;
}

// Finds the line of the process status that begins with field and reads its number: "VmHWM:
// 51200 kB" gives 51200, as strtol skips the blanks and stops at the unit. Gives 0 when the file
// cannot be opened or has no such line.
long RunRecorder::ResidentKB(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0) {
            kb = std::strtol(line + n, nullptr, 10);
            break;
        }
    std::fclose(f);
    return kb;
}

void RunRecorder::OnMoneyChanged(Orvanta::Currency::Type type, int amount, int difference) {
    // Changes before the books open are left out; the opening balance already contains them.
    if (type != Orvanta::Currency::Type::Money || !booksOpen) return;
    // A negative difference is spending: -50 raises moneySpent by 50.
    if (difference > 0) moneyCredited += difference;
    else moneySpent -= difference;
    // A Set, or a change made without the event before this one.
    if (amount != booksAmount + difference) ++unbookedChanges;
    // Takes over the reported amount even after a mismatch, so one unexplained jump is counted
    // once. With 100 on the books, a difference of 20 and an amount of 150, unbookedChanges rises
    // by one and the next change is measured from 150.
    booksAmount = amount;
}

namespace {

// Gives 0 without a world; a stack with a negative amount counts as empty.
long long MoneyInStacks(const engine::World* world) {
    long long sum = 0;
    if (world)
        for (const Orvanta::Portivo::MoneyStackBehaviour* m : world->FindObjectsOfType<Orvanta::Portivo::MoneyStackBehaviour>(true))
            sum += std::max(0, m->Amount());
    return sum;
}

}  // namespace

// More than a read: each call may also raise the worst gap. The books must be open, since
// ledgerAtStart is only filled then.
RunRecorder::MoneySample RunRecorder::SampleMoney() {
    MoneySample s;
    s.gameSeconds = engine::Time::time;
    s.held = Orvanta::CurrenciesController::Instance() ? Orvanta::CurrenciesController::Get(Orvanta::Currency::Type::Money) : 0;
    s.waiting = MoneyInStacks(world);
    const Orvanta::MoneyLedger::Totals& now = Orvanta::MoneyLedger::Get();
    // The ledger's totals may hold amounts from before the books opened, so the report works with
    // the difference.
    for (int i = 0; i < Orvanta::MoneyLedger::SOURCES; ++i) s.earned[i] = now.earned[i] - ledgerAtStart.earned[i];
    s.spent = now.Spent() - ledgerAtStart.Spent();
    // What was there at the start plus what was earned must be held, spent or still waiting.
    // Starting with 100 and earning 50, with 90 held, 30 spent and 30 waiting, the gap is 0.
    const long long gap = std::llabs(conservation.atStart + s.Earned() - s.held - s.spent - s.waiting);
    // The strict comparison keeps the time at which the worst gap first appeared.
    if (gap > conservation.worstGap) {
        conservation.worstGap = gap;
        conservation.worstGapAt = s.gameSeconds;
    }
    return s;
}

// Runs once at the end of each frame. The memory, wallet, upgrade and store parts are independent,
// so a wallet that does not exist yet does not hold up the others.
void RunRecorder::Observe() {
    if (engine::Time::time >= nextMemorySample) {
        memory.push_back({engine::Time::time, ResidentKB()});
        nextMemorySample = engine::Time::time + MEMORY_SAMPLE_SECONDS;
    }
    if (Orvanta::CurrenciesController::Instance()) {
        int money = Orvanta::CurrenciesController::Get(Orvanta::Currency::Type::Money);
        // The books open on the first frame with a wallet: what it holds then came from the save.
        if (!booksOpen) {
            booksOpen = true;
            moneyAtStart = money;
            booksAmount = money;
            // Taken in the same frame as the wallet and the stacks; a snapshot from another moment
            // would show up as a constant gap in every sample.
            ledgerAtStart = Orvanta::MoneyLedger::Get();
            // Money already lying in stacks belongs to the starting sum, otherwise collecting it
            // would look like money from nowhere.
            conservation.atStart = money + MoneyInStacks(world);
        }
        if (engine::Time::time >= nextSeriesSample) {
            if (series.size() >= MAX_SERIES) {
                // When the series is full every second sample is dropped and the interval doubles,
                // so a run of any length fits with even spacing. Of five samples, 0, 2 and 4 move
                // to the front and the size becomes (5 + 1) / 2 = 3. The first sample always
                // stays.
                for (size_t i = 0; 2 * i < series.size(); ++i) series[i] = series[2 * i];
                series.resize((series.size() + 1) / 2);
                seriesInterval *= 2.0;
            }
            series.push_back(SampleMoney());
            nextSeriesSample = engine::Time::time + seriesInterval;
        }
        // Money saved from an earlier run is not earned in this one.
        if (moneySeen && money > lastMoney) moneyEarned += money - lastMoney;
        // moneyEarned sees only the net rise between two frames: gaining 50 and spending 30 within
        // one frame adds 20, so it can be lower than moneyCredited.
        lastMoney = money;
        moneySeen = true;
    }
    // Lets the harbour check below search the world only on frames that added a purchase.
    const size_t purchasesBefore = purchases.size();
    for (Orvanta::Portivo::BaseUpgrade* u : UpgradesController::ActiveUpgrades()) {
        if (!u) continue;
        const int level = u->UpgradeLevel();
        // The first sight of an upgrade type only notes its level, so levels loaded from a save
        // are not listed as purchases.
        auto [it, first] = levels.try_emplace(u->GetUpgradeType(), level);
        if (first) continue;
        // A jump over several levels gives one entry per level, each with its own price: from 2 to
        // 4 adds levels 3 and 4.
        for (int l = it->second + 1; l <= level; ++l) {
            const int price = std::max(0, u->GetUpgradeCost(l));
            purchases.push_back({std::string(Orvanta::Portivo::UpgradeTypeName(u->GetUpgradeType())), l, engine::Time::time, price});
            purchasesValue += price;
        }
        // Follows the level down as well, so levels regained after a drop are listed again.
        it->second = level;
    }
    // Only a purchase completes the harbour.
    if (completedAt < 0.0 && purchases.size() > purchasesBefore && world)
        if (const auto* seaport = world->FindObjectOfType<Orvanta::Portivo::SeaportBehavior>();
            seaport && Orvanta::Portivo::HarbourCompleteBehavior::IsHarbourComplete(*seaport))
            completedAt = engine::Time::time;
    if (Orvanta::StoreController::IsInitialized()) {
        // The defaults a first launch owns are there before the first look.
        const auto& owned = Orvanta::StoreController::SavedData().unlockedProductsIds;
        const int count = static_cast<int>(owned.size());
        // A negative storeOwnedSeen means no look has been taken yet. After that, entries past the
        // old count are new: with 3 seen and 5 owned, indexes 3 and 4 are reported. This relies on
        // new ids being appended at the end.
        if (storeOwnedSeen >= 0)
            for (int i = storeOwnedSeen; i < count; ++i) storeUnlocks.push_back({owned[static_cast<size_t>(i)], engine::Time::time});
        storeOwnedSeen = count;
    }
}

// Collects everything into one ordered object. It is not const: it adds a closing sample to the
// series and may raise the worst gap.
nlohmann::ordered_json RunRecorder::Build() {
    nlohmann::ordered_json r;
    int levelIndex = 0;
    if (auto* gc = Orvanta::Portivo::GameController::Instance())
        if (auto* progress = gc->GameProgressUpgrade()) levelIndex = progress->UpgradeLevel();
    r["levelIndex"] = levelIndex;
    r["money"] = Orvanta::CurrenciesController::Instance()
                     ? Orvanta::CurrenciesController::Get(Orvanta::Currency::Type::Money)
                     : 0;
    r["moneyEarned"] = moneyEarned;
    // held = atStart + credited - spent, unless something changed the wallet behind the books.
    const long long held = r["money"].get<long long>();
    r["moneyBooks"] = {{"atStart", moneyAtStart},
                       {"credited", moneyCredited},
                       {"spent", moneySpent},
                       {"held", held},
                       {"balanced", moneyAtStart + moneyCredited - moneySpent == held},
                       {"unbookedChanges", unbookedChanges},
                       {"purchasesValue", purchasesValue}};
    // Without a wallet during the run there are no samples, and both moneySeries and
    // moneyConservation are absent from the report.
    if (booksOpen) {
        // Taken before Holds() is asked, so a gap that opens at the very end still counts.
        const MoneySample end = SampleMoney();
        // Adds the closing sample only if time has moved on, so a regular sample from the same
        // moment is not repeated.
        if (series.empty() || series.back().gameSeconds < end.gameSeconds) series.push_back(end);
        // Columns, so a long run stays small.
        nlohmann::ordered_json cols = {{"gameSeconds", nlohmann::ordered_json::array()}, {"held", nlohmann::ordered_json::array()},
                                       {"earned", nlohmann::ordered_json::array()},      {"spent", nlohmann::ordered_json::array()},
                                       {"waiting", nlohmann::ordered_json::array()},     {"player", nlohmann::ordered_json::array()},
                                       {"workers", nlohmann::ordered_json::array()},     {"bonus", nlohmann::ordered_json::array()}};
        // Every column gets one entry per sample, so the same index in each column means the same
        // moment.
        for (const MoneySample& s : series) {
            cols["gameSeconds"].push_back(std::round(s.gameSeconds * 10.0) / 10.0);
            cols["held"].push_back(s.held);
            cols["earned"].push_back(s.Earned());
            cols["spent"].push_back(s.spent);
            cols["waiting"].push_back(s.waiting);
            // These three columns rely on the order of the ledger's sources; a change of order
            // there has to be followed here.
            cols["player"].push_back(s.earned[0]);
            cols["workers"].push_back(s.earned[1]);
            cols["bonus"].push_back(s.earned[2]);
        }
        r["moneySeries"] = cols;
        r["moneySeriesSeconds"] = seriesInterval;
        nlohmann::ordered_json c = {{"atStart", conservation.atStart},
                                    {"earned", end.Earned()},
                                    {"held", end.held},
                                    {"spent", end.spent},
                                    {"waiting", end.waiting},
                                    {"holds", conservation.Holds()},
                                    {"worstGap", conservation.worstGap}};
        // The time of the worst gap is written only when the check fails.
        if (!conservation.Holds()) c["worstGapGameSeconds"] = std::round(conservation.worstGapAt * 10.0) / 10.0;
        r["moneyConservation"] = c;
    }
    nlohmann::ordered_json samples = nlohmann::ordered_json::array();
    // Each sample becomes a pair of whole seconds and kilobytes.
    for (const MemorySample& m : memory) samples.push_back({std::round(m.gameSeconds), m.rssKB});
    // VmHWM is the peak the kernel keeps itself, so it includes peaks that fell between two
    // samples.
    r["memory"] = {{"rssKB", ResidentKB()}, {"hwmKB", ResidentKB("VmHWM:")}, {"samples", samples}};
    r["gameSeconds"] = std::round(static_cast<double>(engine::Time::time) * 1000.0) / 1000.0;
    // Made an object explicitly, so a run without upgrades writes {} instead of null.
    nlohmann::ordered_json upgrades = nlohmann::ordered_json::object();
    for (Orvanta::Portivo::BaseUpgrade* u : UpgradesController::ActiveUpgrades())
        if (u) upgrades[std::string(Orvanta::Portivo::UpgradeTypeName(u->GetUpgradeType()))] = u->UpgradeLevel();
    r["upgrades"] = upgrades;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Purchase& p : purchases)
        list.push_back({{"upgrade", p.upgrade},
                        {"level", p.level},
                        {"gameSeconds", std::round(p.gameSeconds * 10.0) / 10.0},
                        {"price", p.price}});
    r["purchases"] = list;
    // completedAt stays negative until the harbour is complete; the key is then left out.
    if (completedAt >= 0.0) r["completedGameSeconds"] = std::round(completedAt * 10.0) / 10.0;
    // The time of the first chest is added only when it is not negative; coffee breaks below
    // follow the same rule.
    nlohmann::ordered_json chests = {{"opened", Orvanta::Portivo::TreasureChestBehaviour::OpenedCount()}};
    if (const float first = Orvanta::Portivo::TreasureChestBehaviour::FirstOpenedTime(); first >= 0.0f)
        chests["firstGameSeconds"] = std::round(static_cast<double>(first) * 10.0) / 10.0;
    r["chests"] = chests;
    nlohmann::ordered_json coffee = {{"started", Orvanta::Portivo::CoffeePointBehavior::StartedCount()}};
    if (const float first = Orvanta::Portivo::CoffeePointBehavior::FirstStartedTime(); first >= 0.0f)
        coffee["firstGameSeconds"] = std::round(static_cast<double>(first) * 10.0) / 10.0;
    r["coffeeBreaks"] = coffee;
    nlohmann::ordered_json store = nlohmann::ordered_json::object();
    store["owned"] = Orvanta::StoreController::SavedData().unlockedProductsIds;
    store["selectedHat"] = Orvanta::StoreController::SelectedCharacterSkinId();
    nlohmann::ordered_json unlocks = nlohmann::ordered_json::array();
    for (const Unlock& u : storeUnlocks)
        unlocks.push_back({{"id", u.id}, {"gameSeconds", std::round(u.gameSeconds * 10.0) / 10.0}});
    store["unlocked"] = unlocks;
    r["store"] = store;
    return r;
}

// Replaces any report already at the path, indented by two spaces. The second check catches both a
// file that did not open and a write the stream reported as failed.
bool WriteReport(const std::string& path, const nlohmann::ordered_json& report) {
    std::ofstream out(path);
    if (out) out << report.dump(2) << "\n";
    if (!out) {
        engine::Log::ErrorF("portivo: cannot write the report {}", path);
        return false;
    }
    return true;
}

}  // namespace portivo
