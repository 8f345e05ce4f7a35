/*
 * Adds payments to a save record and raises the purchase event once they reach the cost; Init
 * replaces the in-memory record with the stored one.
 */
#include "game/economy/buying_point.h"

#include "framework/save/save_controller.h"

namespace Orvanta::Portivo {

void BuyingPoint::Init(int32_t hash) {
    BuyingPointSave* record = SaveController::GetSaveObject<BuyingPointSave>(hash);
    save = record ? record : &unboundSave;  // without a save system the zone still works
}

void BuyingPoint::SetAmountSpent(int value) {
    save->SetValue(value);
    OnAmountSpentChanged();
}

void BuyingPoint::Spend(int amount) {
    SetAmountSpent(AmountSpent() + amount);
    if (AmountSpent() >= cost) {
        // Set before the event, so handlers already read IsBought as true.
        save->SetIsBought(true);
        OnBought.Invoke();
    }
}

}  // namespace Orvanta::Portivo
