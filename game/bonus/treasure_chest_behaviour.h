#pragma once
// The treasure chest a ship may carry (the pooled "Treasure Chest" template).
// Placed on a pile it shines but cannot be reached; once the pile under it is
// unloaded it drops onto the deck with a ring around it, and walking into it
// opens the game page's treasure panel, which offers the chest for a rewarded
// video. Watched, the chest opens and gives money scaled to the level's prices
// or, by chance, a hat the player does not own yet.

#include "engine/assets/reflection.h"
#include "engine/core/object.h"
#include "framework/tween/tween_case.h"
#include "game/bonus/treasure_seams.h"
#include "game/pier/pier_services.h"

#include <cstdint>

namespace engine {
class Animator;
class Collider;
}  // namespace engine

namespace Orvanta::Portivo {

class UIGame;

class TreasureChestBehaviour : public engine::Component, public ITreasureChest {
public:
    static constexpr const char* OPEN_TRIGGER = "Open";
    static constexpr const char* ACTIVATE_TRIGGER = "Activate";

    // Authored.
    float moneyRewardChance = 0.7f;      // [Limit: 0..1] money rather than a hat
    float moneyRewardMultiplier = 2.0f;  // times the level's dearest price
    engine::Collider* colliderRef = nullptr;
    engine::Animator* animatorRef = nullptr;
    engine::GameObject* particleRing = nullptr;
    engine::GameObject* shineParticle = nullptr;

    TweenHandle canvasHideDelayTween;  // never started; see KillHideAnimation
    TweenHandle canvasHideTween;
    const int OPEN_HASH;
    const int ACTIVATE_HASH;
    UIGame* gameUI = nullptr;

    // The chest whose panel is open, and the reward on offer.
    static TreasureChestBehaviour* activeChest();
    static int32_t currentMoneyReward;
    static TreasureSkin currentSkinReward;

    TreasureChestBehaviour();

    // ITreasureChest (the ship).
    void Init() override;
    void Activate() override;
    void Disable() override;
    void Deactivate();

    // The video was watched: opens the active chest and draws its reward.
    static void OnChestOpened();
    // The dearest price times the multiplier, in steps of 50 (halves to even).
    int CalculateMoneyReward() const;
    static int CalculateMoneyReward(float multiplier, int mostExpensivePrice);
    static void ApplyMoneyReward();
    static void ApplySkinReward();
    // Chests opened since start, and the game time of the first (negative: none yet); for
    // reports.
    static int OpenedCount();
    static float FirstOpenedTime();
    void KillHideAnimation();

    bool IsReachable() const;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<TreasureChestBehaviour>& t);
};

// Registers the chest with the asset loader and its reward steps with the game
// page.
void RegisterTreasureChestTypes();

}  // namespace Orvanta::Portivo
