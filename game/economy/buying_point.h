#pragma once
// The payment logic of a purchase zone: what it costs, what has been paid (kept in a save
// record, so a partial payment survives a restart) and the purchase event. The player's buying
// update charges it every frame while it is activated.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "framework/core/simple_callback.h"
#include "framework/save/save_records.h"

#include <cstdint>

namespace Orvanta::Portivo {

class BuyingPoint : public engine::Component {
public:
    int32_t cost = 0;
    bool isBuyingPointActivated = false;
    // Raised once the paid amount reaches the cost; handlers run inside Spend, in order.
    SimpleCallback OnBought;

    int Cost() const { return cost; }
    bool IsBuyingPointActivated() const { return isBuyingPointActivated; }
    void ActivateBuyingPoint() { isBuyingPointActivated = true; }
    void DisableBuyingPoint() { isBuyingPointActivated = false; }

    int AmountSpent() const { return save ? save->Value() : 0; }
    void SetAmountSpent(int value);
    int AmountLeft() const { return cost - AmountSpent(); }
    bool IsBought() const { return save && save->IsBought(); }
    BuyingPointSave* GetSave() const { return save; }

    virtual bool IsSpending() const = 0;
    virtual void SetIsSpending(bool value) = 0;
    virtual void OnAmountSpentChanged() {}
    // Binds the record stored under hash.
    virtual void Init(int32_t hash);
    virtual void Show(bool instantly) = 0;
    virtual void Hide(bool instantly) = 0;

    // Adds amount to the paid sum; reaching the cost marks the record bought and raises OnBought.
    void Spend(int amount);

    static void Reflect(engine::TypeBuilder<BuyingPoint>& t) { t.Field("cost", &BuyingPoint::cost); }

protected:
    // Until Init binds the real record, payments land here (and are not saved).
    BuyingPointSave unboundSave;
    BuyingPointSave* save = &unboundSave;
};

}  // namespace Orvanta::Portivo
