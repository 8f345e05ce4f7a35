#pragma once
// The character's side of paying into purchase zones: the zones it stands in, in order of
// entry, and the per-frame payment. The player character owns one and runs Update every frame
// after its running update:
//
//   buying.Update(IsRunning(), engine::Bind(this, &PlayerBehavior::SpawnMoneyIcon));

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/economy/buying_point.h"

#include <vector>

namespace Orvanta::Portivo {

class PlayerBuying {
public:
    // Frames a zone takes to fill when money suffices.
    static constexpr int FRAMES_TO_FILL = 200;

    PlayerBuying() { buyingPoints.reserve(8); }

    void EnterBuyingPoint(BuyingPoint& point);
    // Forgets the point and stops its spending.
    void ExitBuyingPoint(BuyingPoint& point);

    // One frame: without money every zone stops spending; standing still activates them all;
    // then every activated zone, in order of entry, is charged PaymentAmount until money runs
    // out. onPaymentStep(point) runs before each charge (the money icon flying into the zone).
    void Update(bool isRunning, const engine::Delegate<BuyingPoint&>& onPaymentStep = {});

    // ceil(cost / 200), at least 1, at most what is held.
    static int PaymentAmount(int cost, int held);

    const std::vector<engine::Ref<BuyingPoint>>& BuyingPoints() const { return buyingPoints; }

private:
    int IndexOf(const BuyingPoint* point) const;
    std::vector<engine::Ref<BuyingPoint>> buyingPoints;
};

}  // namespace Orvanta::Portivo
