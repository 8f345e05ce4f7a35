#pragma once

#include "game/bonus/treasure_seams.h"

namespace Orvanta::Portivo {

// The chest's hats from the store: the locked hat skins of the catalogue; unlocking one makes
// it owned, worn and saved. Before the store is up no hat counts as locked.
class TreasureStoreHats : public ITreasureStore {
public:
    int GetAmountOfLockedHats() override;
    TreasureSkin GetRandomLockedHat() override;
    void UnlockHat(int id) override;
};

}  // namespace Orvanta::Portivo
