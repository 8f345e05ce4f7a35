#pragma once
// Running totals of the money a run moves, counted at the places it moves: what cargo earns
// into the money stacks (split by who carried it) and the bonuses paid into the wallet, against
// what is spent on purchase zones (every partial payment) and in the store (less what the store
// gives back). The run report reads them to split income by source and to check that no money
// appears or vanishes on the way. Main thread only.

namespace Orvanta {

class MoneyLedger {
public:
    enum class Source { Player, Workers, Bonus };
    static constexpr int SOURCES = 3;

    struct Totals {
        long long earned[SOURCES] = {};
        long long spentOnZones = 0;
        long long spentInStore = 0;  // net of refunds

        long long Earned() const { return earned[0] + earned[1] + earned[2]; }
        long long Spent() const { return spentOnZones + spentInStore; }
    };

    static void Earn(Source source, int amount) { Store().earned[static_cast<int>(source)] += amount; }
    static void SpendOnZone(int amount) { Store().spentOnZones += amount; }
    // A refund is a negative amount.
    static void SpendInStore(int amount) { Store().spentInStore += amount; }

    static const Totals& Get() { return Store(); }
    static void Reset() { Store() = Totals{}; }

private:
    static Totals& Store() {
        static Totals totals;
        return totals;
    }
};

}  // namespace Orvanta
