#pragma once
// What the treasure panel of the game page needs from the modules around it,
// reached without including them: the chest's reward steps (the chest lives
// above the page) and the store's hat skins (the store may be absent: then no
// hat is locked and every chest pays money).

#include <string>

namespace Orvanta::Portivo {

// The chest side of the panel: registered by the chest module.
class ITreasureRewards {
public:
    virtual ~ITreasureRewards() = default;
    // The video was watched: open the active chest and draw its reward.
    virtual void OnChestOpened() = 0;
    virtual void ApplyMoneyReward() = 0;
    virtual void ApplySkinReward() = 0;

    static void SetLive(ITreasureRewards* rewards);
    static ITreasureRewards* Live();
};

// A hat skin the chest may give, as the panel shows it.
struct TreasureSkin {
    int id = -1;               // the product's id; -1: none
    std::string description;   // the reveal's text
    std::string unlockedIcon;  // sprite path under assets/
    bool IsValid() const { return id >= 0; }
};

// The store's hat skins: registered by the store when it is up.
class ITreasureStore {
public:
    virtual ~ITreasureStore() = default;
    virtual int GetAmountOfLockedHats() = 0;
    // A uniformly drawn locked hat; invalid when none is left.
    virtual TreasureSkin GetRandomLockedHat() = 0;
    // Owned, selected (the character puts it on) and saved.
    virtual void UnlockHat(int id) = 0;

    static void SetLive(ITreasureStore* store);
    static ITreasureStore* Live();
};

}  // namespace Orvanta::Portivo
