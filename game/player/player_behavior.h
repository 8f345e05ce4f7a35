#pragma once
// The dock worker the user steers. One lives while a game runs; the static accessors read it.
//
// Every frame (Update): the running update (joystick or keys, relative to the main camera's
// heading), the flying update (jetpack out while over navigation area 4) and the buying update
// (money into the purchase zones it stands in). Late in the frame: the player-position shader
// value and the carrying flag of the animator.
//
// The character has no trigger handlers of its own: zones, extractors and money stacks detect
// it on the "Player" layer and call in (EnterBuyingPoint, Store, ...).

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "framework/tween/tween_case.h"
#include "game/economy/economy_player.h"
#include "game/economy/player_buying.h"
#include "game/player/player_seams.h"

#include <vector>

namespace engine {
class Animator;
class GameObject;
class NavMeshAgent;
class Transform;
}  // namespace engine

namespace Orvanta {
class Pool;
}

namespace Orvanta::Portivo {

class FloatingJoystick;
class MovementSpeedUpgrade;
class PlayerGraphics;
class PlayerStorageBehavior;
class ResourceBehavior;

class PlayerBehavior : public engine::Component, public IEconomyPlayer {
public:
    // Animator parameter hashes; the character drives the last three.
    static const int RUN_HASH;
    static const int IDLE_HASH;
    static const int CUTTING_HASH;               // "IsCutting": the carrying pose
    static const int FLYING_HASH;                // "Is Flying"
    static const int MOVEMENT_MULTIPLIER_HASH;   // "Movement Multiplier"

    // Squared stick length above which the character counts as running.
    static constexpr float RUN_INPUT_SQR = 0.1f;
    static constexpr float JETPACK_SAMPLE_DISTANCE = 0.5f;
    static constexpr int JETPACK_AREA_MASK = 16;  // navigation area 4
    static constexpr float WATER_DEPTH = 4.8f;    // the water particle sits this far below
    static constexpr float JETPACK_SCALE_TIME = 0.3f;
    static constexpr const char* STEP_POOL_NAME = "Step";

    // ---- authored ----
    engine::NavMeshAgent* agent = nullptr;         // its speed and acceleration are the character's
    engine::Ref<FloatingJoystick> joystick;        // none: the live joystick
    PlayerStorageBehavior* storage = nullptr;
    Orvanta::Portivo::PlayerGraphics* playerGraphics = nullptr;
    engine::GameObject* jetpack = nullptr;
    engine::GameObject* stepParticleSystem = nullptr;  // detached at Initialise, stays in world space
    engine::GameObject* waterParticle = nullptr;
    engine::GameObject* graphics = nullptr;            // not read
    // Holds a player speed per stage, but the character keeps the agent's speed: not read.
    MovementSpeedUpgrade* movementSpeedUpgrade = nullptr;
    // Runs Initialise on the first frame, for scenes without a game start-up that calls it.
    bool initialiseOnStart = false;

    // ---- static accessors (the live character) ----
    static PlayerBehavior* Instance() { return playerBehavior.Get(); }
    static engine::Vector3 Position();
    static void SetPosition(const engine::Vector3& position);
    // The character's node: the camera and the money pickups follow it. Null without a character.
    static engine::Transform* PlayerTransform();
    static engine::Quaternion Rotation();
    static void SetRotation(const engine::Quaternion& rotation);
    static FloatingJoystick* Joystick();
    static PlayerStorageBehavior* Storage();
    static bool IsFull();
    static bool Store(ResourceBehavior* resource);

    // ---- instance ----
    Orvanta::Portivo::PlayerGraphics* GetPlayerGraphics() const { return playerGraphics; }
    bool IsRunning() const override { return isRunning; }
    bool IsFlying() const { return isFlying; }
    bool IsCarrying() const { return isCarrying; }
    float Speed() const { return speed; }
    float MaxSpeed() const { return maxSpeed; }
    float Acceleration() const { return acceleration; }

    // Once, from the game start-up, after the scene is loaded.
    void Initialise();
    void InitGraphics();
    void OnNewSkinSelected(IStoreProduct* product);

    // The level start switches the agent off, places the character, rebuilds the navigation
    // surface and switches it on again.
    void DisableAgent();
    void EnableAgent();

    // Purchase zones call these from their triggers. A zone is listed once however often it
    // reports an entry; leaving also stops its spending.
    void EnterBuyingPoint(BuyingPoint& point) override;
    void ExitBuyingPoint(BuyingPoint& point) override;
    int BuyingPointCount() const { return static_cast<int>(buying.BuyingPoints().size()); }

    // Animation events of the run: one step marker per foot contact.
    void LeftFootParticle();
    void RightFootParticle();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<PlayerBehavior>& t);

private:
    void RunningUpdate();
    void FlyingUpdate();
    void BuyingUpdate();
    // The stick's ground-plane input and whether it is held: a finger on the joystick, or the
    // movement keys it is reading.
    engine::Vector3 FormatInput(bool& held) const;
    FloatingJoystick* CurrentJoystick() const;
    // One money icon from above the character into the zone being paid.
    void SpawnMoneyIcon(BuyingPoint& point);
    void PlaceStep(engine::Transform* footNode);
    void SubscribeSkins();
    void UnsubscribeSkins();

    static engine::Ref<PlayerBehavior> playerBehavior;

    TweenHandle jetpackCase;
    bool isRunning = false;
    float speed = 0.0f;
    float maxSpeed = 0.0f;
    float acceleration = 0.0f;
    ICurrencyParticleSpawner* currencyParticleSystem = nullptr;
    engine::Ref<engine::Component> currencyParticleOwner;
    PlayerBuying buying;   // the zones stood in, in order of entry
    engine::Delegate<BuyingPoint&> paymentStep = [this](BuyingPoint& point) { SpawnMoneyIcon(point); };
    engine::Ref<engine::Animator> animator;
    engine::Transform* leftFootNode = nullptr;
    engine::Transform* rightFootNode = nullptr;
    Orvanta::Pool* stepPool = nullptr;
    bool isFlying = false;
    bool isCarrying = false;
    bool skinsSubscribed = false;
    bool initialised = false;
};

}  // namespace Orvanta::Portivo
