/*
 * Moves the live character from joystick input, switches its jetpack effects by navigation area,
 * and passes its state on to buying, the animator, the shaders and pooled step markers. Awake
 * publishes this object and its storage for the static accessors and other systems; Initialise
 * sets up the graphics, the animator and the skin subscription. In Update the running step comes
 * first, since flying tests the new position and buying needs the new isRunning. LateUpdate then
 * reports the resulting position and the carrying pose.
 */
#include "game/player/player_behavior.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/render/camera.h"
#include "framework/currency/currencies_controller.h"
#include "framework/pool/pool.h"
#include "framework/pool/pool_manager.h"
#include "framework/tween/tween_extensions.h"
#include "game/cargo/cargo_visitor.h"
#include "game/cargo/player_storage_behavior.h"
#include "game/player/floating_joystick.h"
#include "game/player/player_graphics.h"
#include "game/upgrades/upgrades.h"

#include <algorithm>
#include <cmath>

namespace Orvanta::Portivo {

using engine::Vector3;

const int PlayerBehavior::RUN_HASH = engine::Animator::StringToHash("Run");
const int PlayerBehavior::IDLE_HASH = engine::Animator::StringToHash("Idle");
const int PlayerBehavior::CUTTING_HASH = engine::Animator::StringToHash("IsCutting");
const int PlayerBehavior::FLYING_HASH = engine::Animator::StringToHash("Is Flying");
const int PlayerBehavior::MOVEMENT_MULTIPLIER_HASH = engine::Animator::StringToHash("Movement Multiplier");

engine::Ref<PlayerBehavior> PlayerBehavior::playerBehavior;

namespace {

}  // namespace

void PlayerBehavior::Reflect(engine::TypeBuilder<PlayerBehavior>& t) {
    t.Field("agent", &PlayerBehavior::agent)
        .Field("joystick", &PlayerBehavior::joystick)
        .Field("storage", &PlayerBehavior::storage)
        .Field("playerGraphics", &PlayerBehavior::playerGraphics)
        .Field("jetpack", &PlayerBehavior::jetpack)
        .Field("stepParticleSystem", &PlayerBehavior::stepParticleSystem)
        .Field("waterParticle", &PlayerBehavior::waterParticle)
        .Field("graphics", &PlayerBehavior::graphics)
        .Field("movementSpeedUpgrade", &PlayerBehavior::movementSpeedUpgrade)
        .Field("initialiseOnStart", &PlayerBehavior::initialiseOnStart);
}

// ---- static accessors ----

Vector3 PlayerBehavior::Position() {
    // Without a live character the result is the world origin, which a caller cannot tell apart
    // from a character standing there.
    PlayerBehavior* p = Instance();
    return p ? p->transform().position() : Vector3(0.0f);
}

void PlayerBehavior::SetPosition(const Vector3& position) {
    if (PlayerBehavior* p = Instance()) p->transform().SetPosition(position);
}

engine::Transform* PlayerBehavior::PlayerTransform() {
    PlayerBehavior* p = Instance();
    return p ? &p->transform() : nullptr;
}

engine::Quaternion PlayerBehavior::Rotation() {
    PlayerBehavior* p = Instance();
    return p ? p->transform().rotation() : engine::math::Identity();
}

void PlayerBehavior::SetRotation(const engine::Quaternion& rotation) {
    if (PlayerBehavior* p = Instance()) p->transform().SetRotation(rotation);
}

FloatingJoystick* PlayerBehavior::Joystick() {
    PlayerBehavior* p = Instance();
    return p ? p->CurrentJoystick() : FloatingJoystick::Instance();
}

PlayerStorageBehavior* PlayerBehavior::Storage() {
    PlayerBehavior* p = Instance();
    return p ? p->storage : nullptr;
}

bool PlayerBehavior::IsFull() {
    PlayerStorageBehavior* s = Storage();
    // No storage counts as full, in line with Store, which then returns false.
    return !s || s->IsFull();
}

bool PlayerBehavior::Store(ResourceBehavior* resource) {
    PlayerStorageBehavior* s = Storage();
    return s && s->Store(resource);
}

// ---- lifecycle ----

void PlayerBehavior::Awake() {
    playerBehavior = this;
    IEconomyPlayer::SetLive(this);
    if (!agent) agent = gameObject().GetComponent<engine::NavMeshAgent>();
    // Both values are copied once; changing them on the agent later does not affect the movement.
    // Without an agent maxSpeed stays 0 and the stick does not move the character.
    if (agent) {
        maxSpeed = agent->speed;
        acceleration = agent->acceleration;
    }
    if (!storage) storage = gameObject().GetComponentInChildren<PlayerStorageBehavior>(true);
    if (storage) {
        storage->SetMovementTarget(&transform());
        PlayerCargo::SetStorage(storage);
    }
    stepPool = PoolManager::GetPoolByName(STEP_POOL_NAME);
    if (auto* spawner = gameObject().GetComponentInChildren<ICurrencyParticleSpawner>(true)) {
        // A plain interface pointer cannot tell when its object is gone. The Ref to the same
        // object as a component can, so SpawnMoneyIcon checks both before the call.
        currencyParticleSystem = spawner;
        currencyParticleOwner = dynamic_cast<engine::Component*>(spawner);
    }
}

void PlayerBehavior::Start() {
    if (initialiseOnStart && !initialised) Initialise();
}

void PlayerBehavior::OnEnable() {
    // Before Initialise the subscription is left to InitGraphics, so no skin choice reaches
    // graphics that are not set up yet.
    if (initialised) SubscribeSkins();
}

void PlayerBehavior::OnDisable() { UnsubscribeSkins(); }

void PlayerBehavior::OnDestroy() {
    UnsubscribeSkins();
    jetpackCase.Kill();
    // Each shared slot is cleared only if it still refers to this character; a replacement whose
    // Awake has already run keeps its entries.
    if (storage && PlayerCargo::Storage() == storage) PlayerCargo::SetStorage(nullptr);
    if (playerBehavior.Get() == this) playerBehavior.Reset();
    if (IEconomyPlayer::Live() == this) IEconomyPlayer::SetLive(nullptr);
}

void PlayerBehavior::Initialise() {
    if (stepParticleSystem) stepParticleSystem->transform().SetParent(nullptr, true);
    InitGraphics();
    initialised = true;
}

void PlayerBehavior::InitGraphics() {
    if (playerGraphics) {
        playerGraphics->Inititalise(this);
        playerGraphics->InitSkin(PlayerSkinStore::GetSelectedHat());
    }
    SubscribeSkins();
    animator = playerGraphics ? playerGraphics->GetAnimator() : nullptr;
    leftFootNode = rightFootNode = nullptr;
    if (engine::Animator* a = animator.Get()) {
        engine::Transform* left = a->GetBoneTransform("LeftFoot");
        engine::Transform* right = a->GetBoneTransform("RightFoot");
        // The first child of each foot bone marks where a step lands. A missing bone, or one
        // without children, leaves the node null, and PlaceStep then places nothing for that foot.
        leftFootNode = left && left->childCount() > 0 ? left->GetChild(0) : nullptr;
        rightFootNode = right && right->childCount() > 0 ? right->GetChild(0) : nullptr;
    }
}

void PlayerBehavior::SubscribeSkins() {
    // InitGraphics and OnEnable can both get here; the flag keeps the handler from being added
    // twice.
    if (skinsSubscribed) return;
    PlayerSkinStore::OnProductSelected += engine::Bind(this, &PlayerBehavior::OnNewSkinSelected);
    skinsSubscribed = true;
}

void PlayerBehavior::UnsubscribeSkins() {
    if (!skinsSubscribed) return;
    PlayerSkinStore::OnProductSelected -= engine::Bind(this, &PlayerBehavior::OnNewSkinSelected);
    skinsSubscribed = false;
}

void PlayerBehavior::OnNewSkinSelected(IStoreProduct* product) {
    // Colour skins are not worn by the character.
    IHatSkinProduct* hat = product ? product->AsHatSkin() : nullptr;
    if (hat && playerGraphics) playerGraphics->InitSkin(hat);
}

void PlayerBehavior::DisableAgent() {
    if (agent) agent->SetEnabled(false);
}

void PlayerBehavior::EnableAgent() {
    if (agent) agent->SetEnabled(true);
}

// ---- frame ----

void PlayerBehavior::Update() {
    // Stopped time: buying is paid per frame and the turn eases per frame, so both wait too.
    if (engine::Time::timeScale <= 0.0f) return;
    RunningUpdate();
    FlyingUpdate();
    BuyingUpdate();
}

FloatingJoystick* PlayerBehavior::CurrentJoystick() const {
    if (FloatingJoystick* j = joystick.Get()) return j;
    return FloatingJoystick::Instance();
}

Vector3 PlayerBehavior::FormatInput(bool& held) const {
    held = false;
    FloatingJoystick* j = CurrentJoystick();
    if (!j) return Vector3(0.0f);
    const Vector3 input = j->FormatInput();
    // The keys (or a gamepad) feed the joystick's input while no finger is down; they count as holding it
    // as long as they are down and the joystick is taking them.
    const bool keys = (engine::Input::MovementAxis() != engine::Vector2(0.0f) ||
                       engine::Input::GamepadMovement() != engine::Vector2(0.0f)) &&
                      glm::dot(input, input) > 0.0f;
    // While the joystick holds the keys off after HideAndResetInput its input is zero, so pressed
    // keys do not count as holding it. A finger counts even at zero input.
    held = j->IsJoysticActive() || keys;
    return input;
}

void PlayerBehavior::RunningUpdate() {
    bool held = false;
    const Vector3 input = FormatInput(held);
    // The threshold is squared, so running starts at a stick length of about 0.32: 0.3 gives 0.09
    // and only moves the character, 0.4 gives 0.16 and runs. Each new run accelerates from 0
    // again.
    if (held && glm::dot(input, input) > RUN_INPUT_SQR) {
        if (!isRunning) {
            isRunning = true;
            speed = 0.0f;
        }
    } else if (isRunning) {
        isRunning = false;
    }

    const float dt = engine::Time::deltaTime;
    // The speed approaches its target by at most one step and stops exactly on it. With maxSpeed
    // 6, acceleration 20 and dt 0.02 a step is 0.4, so a full stick needs 15 frames; half a stick
    // aims for 3.
    const float targetSpeed = maxSpeed * glm::length(input);
    const float step = acceleration * dt;
    if (speed > targetSpeed) {
        speed = std::max(speed - step, targetSpeed);
    } else {
        speed = std::min(speed + step, targetSpeed);
    }

    if (engine::Animator* a = animator.Get()) a->SetFloat(MOVEMENT_MULTIPLIER_HASH, maxSpeed > 0.0f ? speed / maxSpeed : 0.0f);

    const engine::Camera* cam = engine::Camera::main();
    // Only the yaw is taken, so a camera looking down does not tilt the movement out of the ground
    // plane. Without a main camera the stick follows the world axes.
    const float yaw = cam ? cam->transform().eulerAngles().y : 0.0f;
    const engine::Quaternion heading = engine::math::AngleAxis(yaw, engine::math::Up);

    // A small deflection still moves the character (without turning it): the move does not
    // wait for running.
    const Vector3 delta = heading * input * dt * speed;
    // The stick length counts twice, in speed and in input: with maxSpeed 6, half a stick settles
    // at 3 * 0.5 = 1.5 units per second. At zero input the character stops at once, while speed
    // still ramps down for the animator.
    if (delta != Vector3(0.0f)) transform().SetPosition(transform().position() + delta);

    if (isRunning) {
        const float length = glm::length(input);
        const Vector3 direction = length > 0.00001f ? input / length : Vector3(0.0f);
        // Running implies a stick length above 0.3, so direction is never zero here. Each frame
        // closes about a fifth of the remaining turn; after ten frames roughly a tenth is left.
        const engine::Quaternion target = heading * engine::math::LookRotation(direction);
        // Once per frame, so the turn rate follows the frame rate.
        transform().SetRotation(engine::math::NLerpUnclamped(transform().rotation(), target, 0.2f));
    }
}

void PlayerBehavior::FlyingUpdate() {
    const Vector3 position = transform().position();
    engine::NavMeshHit hit;
    if (engine::NavMesh::SamplePosition(position, hit, JETPACK_SAMPLE_DISTANCE, JETPACK_AREA_MASK)) {
        const Vector3 below = position + Vector3(0.0f, -WATER_DEPTH, 0.0f);
        // The flag makes the switch happen once per crossing rather than each frame.
        if (!isFlying) {
            isFlying = true;
            if (engine::Animator* a = animator.Get()) a->SetBool(FLYING_HASH, true);
            // A landing tween may still be shrinking the jetpack. Left running, it would work
            // against the new one, and its completion would switch the jetpack off in flight.
            if (jetpackCase.isActive()) jetpackCase.Kill();
            if (waterParticle) {
                waterParticle->SetActive(true);
                waterParticle->transform().SetPosition(below);
            }
            if (jetpack) {
                jetpack->SetActive(true);
                jetpackCase = DOScale(jetpack->transform(), 1.0f, JETPACK_SCALE_TIME).SetEasing(Ease::Type::SineOut);
            }
        }
        if (waterParticle) {
            engine::Transform& w = waterParticle->transform();
            // Closes about 8 percent of the gap per frame at 60 frames per second. The clamp keeps
            // a frame longer than 0.2 seconds from overshooting.
            w.SetPosition(engine::math::Lerp(w.position(), below, engine::math::Clamp01(engine::Time::deltaTime * 5.0f)));
        }
    } else if (isFlying) {
        isFlying = false;
        if (engine::Animator* a = animator.Get()) a->SetBool(FLYING_HASH, false);
        if (waterParticle) waterParticle->SetActive(false);
        if (jetpackCase.isActive()) jetpackCase.Kill();
        if (jetpack) {
            // The tween outlasts this call, so hide holds a Ref and does nothing if the jetpack is
            // destroyed before the shrinking ends.
            engine::Ref<engine::GameObject> model = jetpack;
            auto hide = [model] {
                if (engine::GameObject* g = model.Get()) g->SetActive(false);
            };
            jetpackCase = DOScale(jetpack->transform(), 0.0f, JETPACK_SCALE_TIME).SetEasing(Ease::Type::SineIn).OnComplete(hide);
        }
    }
}

void PlayerBehavior::EnterBuyingPoint(BuyingPoint& point) {
    // A trigger re-enabled while the character stands in it reports a second entry.
    for (const auto& listed : buying.BuyingPoints())
        if (listed.Get() == &point) return;
    buying.EnterBuyingPoint(point);
}

void PlayerBehavior::ExitBuyingPoint(BuyingPoint& point) { buying.ExitBuyingPoint(point); }

void PlayerBehavior::BuyingUpdate() {
    if (!CurrenciesController::Instance()) {
        // No currency service: nothing to pay with.
        for (const auto& listed : buying.BuyingPoints())
            if (BuyingPoint* point = listed.Get()) point->SetIsSpending(false);
        return;
    }
    // paymentStep leads back to SpawnMoneyIcon for the zone it is called with.
    buying.Update(isRunning, paymentStep);
}

void PlayerBehavior::SpawnMoneyIcon(BuyingPoint& point) {
    if (currencyParticleSystem && currencyParticleOwner)
        currencyParticleSystem->SpawnParticle(CurrencyType::Money, transform().position() + Vector3(0.0f, 2.0f, 0.0f),
                                              point.transform());
}

void PlayerBehavior::LateUpdate() {
    // Runs after this frame's Update, so the shader gets the position the character has already
    // moved to.
    const Vector3 p = transform().position();
    ShaderGlobals::SetPlayerPosition({p.x, p.y, p.z, 0.0f});

    if (!storage) return;
    // The animator is written only when the storage turns from empty to filled or back; isCarrying
    // remembers the last state.
    const bool empty = storage->IsEmpty();
    if (!empty && !isCarrying) {
        if (engine::Animator* a = animator.Get()) a->SetBool(CUTTING_HASH, true);
        isCarrying = true;
    } else if (empty && isCarrying) {
        if (engine::Animator* a = animator.Get()) a->SetBool(CUTTING_HASH, false);
        isCarrying = false;
    }
}

// ---- step markers ----

void PlayerBehavior::LeftFootParticle() { PlaceStep(leftFootNode); }
void PlayerBehavior::RightFootParticle() { PlaceStep(rightFootNode); }

void PlayerBehavior::PlaceStep(engine::Transform* footNode) {
    if (!isRunning || isFlying || !footNode) return;
    // Looked up again each time: the pool belongs to the scene's pool manager, which may have
    // been replaced since the character was created.
    stepPool = PoolManager::GetPoolByName(STEP_POOL_NAME);
    Orvanta::Pool* pool = stepPool;
    if (!pool) return;
    engine::GameObject* step = pool->GetPooledObject(true);
    if (!step) return;
    // The marker goes 0.4 units behind the foot along the character's facing: facing +Z with the
    // foot at z = 2, it lands at z = 1.6.
    step->transform().SetPosition(footNode->position() - 0.4f * transform().forward());
}

}  // namespace Orvanta::Portivo
