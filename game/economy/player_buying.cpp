/*
 * Charges the player's money into the zones it stands in, a small step per frame. Entering and
 * leaving edit an ordered list of references; each update prunes dead ones, activates zones while
 * the player stands still, then walks the list, moving one amount from the wallet into each
 * activated zone and the ledger.
 */
#include "game/economy/player_buying.h"

#include "engine/audio/audio.h"
#include "engine/input/haptics.h"
#include "framework/currency/currencies_controller.h"
#include "framework/currency/money_ledger.h"

#include <algorithm>

namespace Orvanta::Portivo {

namespace {
int Money() { return CurrenciesController::Get(Currency::Type::Money); }
}  // namespace

int PlayerBuying::PaymentAmount(int cost, int held) {
    // Rounds up from quotient and remainder, so a cost near the int limit cannot overflow. A cost
    // of 450 gives 2 + 1 = 3; with 2 held, 2 is paid.
    int amount = cost > 0 ? cost / FRAMES_TO_FILL + (cost % FRAMES_TO_FILL != 0 ? 1 : 0) : 0;
    amount = std::max(amount, 1);
    return std::min(amount, held);
}

int PlayerBuying::IndexOf(const BuyingPoint* point) const {
    for (size_t i = 0; i < buyingPoints.size(); ++i)
        if (buyingPoints[i].Get() == point) return static_cast<int>(i);
    return -1;
}

void PlayerBuying::EnterBuyingPoint(BuyingPoint& point) { buyingPoints.emplace_back(&point); }

void PlayerBuying::ExitBuyingPoint(BuyingPoint& point) {
    int i = IndexOf(&point);
    if (i >= 0) buyingPoints.erase(buyingPoints.begin() + i);
    // Runs even for a point no longer listed.
    point.SetIsSpending(false);
}

void PlayerBuying::Update(bool isRunning, const engine::Delegate<BuyingPoint&>& onPaymentStep) {
    // Zones destroyed meanwhile drop out.
    std::erase_if(buyingPoints, [](const engine::Ref<BuyingPoint>& p) { return !p; });

    // Without a currency service (or without money) nothing is charged.
    if (!CurrenciesController::Instance() || Money() <= 0) {
        for (auto& p : buyingPoints)
            if (BuyingPoint* point = p.Get()) point->SetIsSpending(false);
        return;
    }
    if (!isRunning)
        for (auto& p : buyingPoints)
            if (BuyingPoint* point = p.Get()) point->ActivateBuyingPoint();

    // Walks by index because handlers run inside the loop may change the list, which would
    // invalidate iterators.
    for (size_t i = 0; i < buyingPoints.size();) {
        BuyingPoint* point = buyingPoints[i].Get();
        if (!point || !point->IsBuyingPointActivated()) {
            ++i;
            continue;
        }
        point->SetIsSpending(true);
        int amount = PaymentAmount(point->Cost(), Money());
        if (onPaymentStep) onPaymentStep(*point);
        point->Spend(amount);
        engine::Audio::Play(point->IsBought() ? "purchase" : "tick");
        if (point->IsBought()) engine::Haptics::Play(engine::Haptics::PURCHASE);
        CurrenciesController::Substract(Currency::Type::Money, amount, true);
        MoneyLedger::SpendOnZone(amount);

        // Purchase handlers may have taken the point out of the list already.
        int at = IndexOf(point);
        if (at < 0) {
            // The next zone has slid into this slot: if B leaves A, B, C at index 1, C is now at
            // 1, so the index stays.
            i = std::min(i, buyingPoints.size());
        } else if (point->IsBought()) {
            buyingPoints.erase(buyingPoints.begin() + at);
            point->SetIsSpending(false);
            i = static_cast<size_t>(at);
        } else {
            i = static_cast<size_t>(at) + 1;
        }
        // Zones not reached keep their spending state until the next update's no-money branch
        // clears it.
        if (Money() == 0) break;
    }
}

}  // namespace Orvanta::Portivo
