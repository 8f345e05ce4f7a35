#pragma once
// A visible purchase zone: a square on the ground showing the money still missing. The player
// who stands in it pays into it (see PlayerBuying); its animator pops it in and out ("Spawn",
// "Hide") and shows the flow of money ("Spend", "Stop Spend"). The hide animation ends with
// the clip event OnHideAnimEnded; a zone without an animation ends its hide at once.

#include "engine/assets/reflection.h"
#include "engine/core/object.h"
#include "framework/tween/tween_case.h"
#include "game/economy/buying_point.h"

namespace engine {
class TextMesh;
class Collider;
class Animator;
class SpriteRenderer;
}  // namespace engine

namespace Orvanta::Portivo {

class IEconomyPlayer;

class PurchaseZoneBehavior : public BuyingPoint {
public:
    static constexpr float NOT_ENOUGH_FADE = 0.3f;  // seconds in and out
    static constexpr float NOT_ENOUGH_HOLD = 1.0f;  // seconds fully shown

    engine::TextMesh* amountText = nullptr;
    // The price shrinks below its authored size to stay this wide (metres) inside the tag's
    // frame; 0 leaves it as authored.
    float amountMaxWidth = 0.0f;
    engine::Collider* trigger = nullptr;
    engine::Animator* animator = nullptr;
    engine::TextMesh* notEnoughText = nullptr;
    engine::SpriteRenderer* fadeImage = nullptr;
    bool shouldDisableOnHide = true;

    bool IsSpending() const override { return isSpending; }
    void SetIsSpending(bool value) override;
    void OnAmountSpentChanged() override { RedrawAmount(); }
    // Binds the record and redraws the amount.
    void Init(int32_t hash) override;
    // Binds the record, forgets what was paid, sets the cost unless it is -1, and redraws.
    void InitEmpty(int32_t hash, int newCost);
    void Show(bool instantly) override;
    void Hide(bool instantly) override;
    virtual void OnHideAnimEnded();

    // The amount text: the money format of what is left to pay.
    void RedrawAmount();
    // The last character that entered or left, or null.
    IEconomyPlayer* Player() const;
    // Alpha of the not-enough label (0 when hidden).
    float NotEnoughAlpha() const;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnDisable() override;
    void Awake() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<PurchaseZoneBehavior>& t);

protected:
    // True when Hide plays an animation that will end with OnHideAnimEnded.
    bool HasHideAnimation() const;
    void SetTriggerEnabled(bool value);
    // A switched-off trigger reports no exit: the player is let go here instead, so a zone that
    // is hidden or cleared away under the character takes no more money.
    void ReleasePlayer();

    bool isSpending = false;
    engine::Ref<engine::Component> player;

private:
    void ShowNotEnough();
    void SetNotEnoughAlpha(float a);
    void OnNotEnoughShown();
    void OnNotEnoughHeld();
    TweenHandle notEnoughCase;
    float amountBaseSize = -1.0f;   // the authored size, read at the first redraw
};

// On the zone's animated child: forwards the hide animation's end event to the zone.
class PurchaseZoneAnimHelper : public engine::Component {
public:
    PurchaseZoneBehavior* purchaseZone = nullptr;
    void OnHideAnimEnded() {
        if (purchaseZone) purchaseZone->OnHideAnimEnded();
    }
    static void Reflect(engine::TypeBuilder<PurchaseZoneAnimHelper>& t) {
        t.Field("purchaseZone", &PurchaseZoneAnimHelper::purchaseZone);
    }
};

}  // namespace Orvanta::Portivo
