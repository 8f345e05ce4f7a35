/*
 * Builds a small live world for tests of the player. SetUp registers types, creates the singletons
 * and the joystick, and steps one frame. A test then lays decks with Deck, bakes them with
 * BuildNav, and gets its character from MakePlayer or a template, storing it in the shared members
 * that helpers such as PlayerPos read. Hold and Release only queue pointer events, so nothing
 * moves until Step or Seconds runs frames. UseMoney has to come before Money or a payment, because
 * it sets up the save and the currency controller.
 */
#pragma once
// A harbour in miniature for the character and the camera: a tween runner, the floating
// joystick on a main canvas (driven by injected pointer and key events), a main camera, a
// navigation surface built from decks, the money currency on a clear save, and a character.

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/nav/nav_areas.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_source.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "framework/currency/currencies_controller.h"
#include "framework/currency/register.h"
#include "framework/save/save_controller.h"
#include "framework/tween/tween.h"
#include "framework/ui/ui_controller.h"
#include "game/cargo/player_storage_behavior.h"
#include "game/cargo/register.h"
#include "game/cargo/resource_pile_data.h"
#include "game/economy/buying_point.h"
#include "game/economy/economy_player.h"
#include "game/player/floating_joystick.h"
#include "game/player/player_behavior.h"
#include "game/player/player_seams.h"
#include "tests/support/world_fixture.h"

#include <functional>
#include <memory>

namespace player_testing {

using engine::GameObject;
using engine::Input;
using engine::Vector2;
using engine::Vector3;
using Orvanta::Portivo::PlayerBehavior;

// A purchase zone without looks: the real payment logic, with each payment noted.
class FakeZone : public Orvanta::Portivo::BuyingPoint {
public:
    bool spending = false;
    int purchases = 0;
    // Holds one increase per change notification, not running totals, so its size is also the
    // number of payments made.
    std::vector<int> payments;
    std::function<void()> onBought;

    void Awake() override {
        // The handler looks at onBought when the purchase happens, so a test may assign it after
        // the zone is created; an empty one is skipped.
        OnBought += [this] {
            ++purchases;
            if (onBought) onBought();
        };
    }
    bool IsSpending() const override { return spending; }
    void SetIsSpending(bool value) override { spending = value; }
    void OnAmountSpentChanged() override {
        // Turns the running total into single payments: totals of 1000 and then 2000 are stored as
        // 1000 and 1000. The total is remembered after the push, since doing it first would make
        // each difference zero.
        payments.push_back(AmountSpent() - noted);
        noted = AmountSpent();
    }
    void Show(bool) override {}
    void Hide(bool) override {}

private:
    // The spent amount at the last notification. It starts at 0, so a zone that begins partly paid
    // shows that part in its first entry.
    int noted = 0;
};

class PlayerWorld : public testing_support::WorldTest {
protected:
    // Follows from the sizes in SetUp and BuildJoystick: the background is 300 canvas units wide,
    // and a 2160 pixel screen over a 1080 reference scales by 2, so the radius is 150 * 2 = 300
    // pixels. Change one of them and this has to change too.
    static constexpr float RIM = 300.0f;   // pixels of finger travel to the joystick's rim
    static constexpr float FRAME = 1.0f / 60.0f;
    const Vector2 touch{1000.0f, 800.0f};

    void SetUp() override {
        WorldTest::SetUp();
        capture = std::make_unique<engine::LogCapture>();
        // Input and the navigation areas are process-wide, so they are put back first and a test
        // does not depend on what ran before it.
        Input::Reset();
        engine::nav::NavAreas::ResetToBuiltIn();
        Orvanta::Portivo::RegisterCargoTypes();
        Orvanta::RegisterCurrencyTypes();
        savedW = engine::Screen::width;
        savedH = engine::Screen::height;
        // Exactly twice the scaler's 1080 by 1920 reference on both axes, so the canvas scale is 2
        // whichever axis it matches.
        engine::Screen::width = 2160;
        engine::Screen::height = 3840;
        engine::Screen::uiScale = 1.0f;
        GameObject::Create("Tween")->AddComponent<Orvanta::Tween>();
        GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        BuildJoystick();
        cameraObject = GameObject::Create("Main Camera");
        cameraObject->tag = "MainCamera";
        cameraObject->AddComponent<engine::Camera>();
        // Holds no walkable area yet; a test adds its decks and then calls BuildNav.
        surface = GameObject::Create("Navigation")->AddComponent<engine::NavMeshSurface>();
        Step();   // joystick start-up
    }

    void TearDown() override {
        WorldTest::TearDown();
        Input::Reset();
        // The product event and the hat source are static and outlive the test's objects, so
        // handlers left here would still be called in the next test.
        Orvanta::Portivo::PlayerSkinStore::OnProductSelected.Clear();
        Orvanta::Portivo::PlayerSkinStore::SetSelectedHatSource(nullptr);
        Orvanta::SaveController::Reset();
        engine::Screen::width = savedW;
        engine::Screen::height = savedH;
        // Released last, so the capture is still in place while the steps above run.
        capture.reset();
    }

    void BuildJoystick() {
        GameObject* canvasObject = GameObject::Create("Canvas");
        canvasObject->AddComponent<engine::Canvas>();
        auto* scaler = canvasObject->AddComponent<engine::CanvasScaler>();
        scaler->uiScaleMode = engine::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1080, 1920};
        canvasObject->AddComponent<Orvanta::UIController>();
        GameObject* area = GameObject::Create("Joystick", &canvasObject->transform());
        auto* areaRect = area->AddComponent<engine::RectTransform>();
        // Anchors in opposite corners with a zero size delta stretch the area over the whole
        // canvas, so the touch point falls inside it.
        areaRect->SetAnchors({0, 0}, {1, 1});
        areaRect->SetSizeDelta({0, 0});
        area->AddComponent<engine::Image>()->color = engine::Color(0);
        stick = area->AddComponent<Orvanta::Portivo::FloatingJoystick>();
        GameObject* bg = GameObject::Create("Background", &area->transform());
        bg->AddComponent<engine::RectTransform>()->SetSizeDelta({300, 300});
        // SetUp steps its first frame only after this method returns, so the joystick starts up
        // with both images assigned.
        stick->backgroundImage = bg->AddComponent<engine::Image>();
        GameObject* h = GameObject::Create("Handle", &bg->transform());
        h->AddComponent<engine::RectTransform>()->SetSizeDelta({100, 100});
        stick->handleImage = h->AddComponent<engine::Image>();
    }

    // A deck one unit thick with its top at y = 0.
    void Deck(float x0, float x1, float z0, float z1, int area = 0) {
        GameObject* g = GameObject::Create("Deck");
        // The position is the centre of the box: x0 = -30 and x1 = 30 give centre 0 and size 60,
        // and a centre at y = -0.5 with thickness 1 puts the top at 0.
        g->transform().SetPosition({(x0 + x1) * 0.5f, -0.5f, (z0 + z1) * 0.5f});
        auto* s = g->AddComponent<engine::NavMeshSource>();
        s->size = {x1 - x0, 1.0f, z1 - z0};
        s->area = area;
    }
    // Call it after the last Deck; a deck added later is not walkable until the surface is built
    // again.
    void BuildNav() { surface->BuildNavMesh(); }

    // The character: agent first (its speed and acceleration are read at creation), then the
    // stack, then the behaviour.
    PlayerBehavior* MakePlayer(Vector3 at = {0, 0, 0}, float speed = 6.0f, float accel = 24.0f) {
        playerObject = GameObject::Create("Player");
        playerObject->transform().SetPosition(at);
        agent = playerObject->AddComponent<engine::NavMeshAgent>();
        agent->speed = speed;
        agent->acceleration = accel;
        agent->updateRotation = false;
        GameObject* stack = GameObject::Create("Stack", &playerObject->transform());
        // The stack is switched off while the storage is added and on again once its data is set,
        // so it first becomes active with the data in place.
        stack->SetActive(false);
        auto* storage = stack->AddComponent<Orvanta::Portivo::PlayerStorageBehavior>();
        storage->data = engine::Assets::Load<Orvanta::Portivo::ResourcePileData>("data/cargo/player_stack.json");
        stack->SetActive(true);
        jetpack = GameObject::Create("Jetpack", &playerObject->transform());
        jetpack->transform().SetLocalScale(0.0f);
        jetpack->SetActive(false);
        water = GameObject::Create("Water Particle");   // in world space, so it can trail
        water->SetActive(false);
        player = playerObject->AddComponent<PlayerBehavior>();
        // The two parts are assigned after the component is added, so they are still null in
        // whatever the component does while being added.
        player->jetpack = jetpack;
        player->waterParticle = water;
        return player;
    }

    // May be called again within a test: the save is cleared and the amount set anew, while the
    // controller is created only the first time.
    void UseMoney(int amount) {
        Orvanta::SaveController::InitClear();
        if (!currencies) {
            currencies = GameObject::Create("Currencies")->AddComponent<Orvanta::CurrenciesController>();
            currencies->currenciesDatabase =
                engine::Assets::Load<Orvanta::CurrenciesDatabase>("data/economy/currencies_database.json");
        }
        // Needs the cleared save and the database from the lines above, and has to run before Set,
        // which goes through the static interface.
        currencies->Initialise(nullptr);
        Orvanta::CurrenciesController::Set(Orvanta::CurrencyType::Money, amount, false);
    }
    static int Money() { return Orvanta::CurrenciesController::Get(Orvanta::CurrencyType::Money); }

    // The default spot is about 14 m from the origin where MakePlayer puts the character, so the
    // two do not start on top of each other.
    FakeZone* Zone(int cost, Vector3 at = {10, 0, 10}) {
        GameObject* g = GameObject::Create("Zone");
        g->transform().SetPosition(at);
        auto* z = g->AddComponent<FakeZone>();
        z->cost = cost;
        return z;
    }

    // Finger down at the touch point and dragged by OFFSET pixels; routed in the next frame.
    // Pointer 0 is a finger; Input::MOUSE_POINTER_ID the mouse.
    void Hold(Vector2 offset, int pointer = 0) {
        // Both events are queued before a frame runs. Hold({RIM, 0}) presses at (1000, 800) and
        // drags to (1300, 800), a full tilt to the right.
        Input::PointerDown(pointer, touch);
        Input::PointerMove(pointer, touch + offset);
    }
    void Release(int pointer = 0) { Input::PointerUp(pointer, touch); }
    // Adding 0.5 rounds to the nearest frame instead of cutting off: 2.5 seconds are 150 frames,
    // and 0.01 seconds are still one.
    void Seconds(float s) { Step(static_cast<int>(s * 60.0f + 0.5f)); }

    // Needs playerObject, set by MakePlayer or by the test itself.
    Vector3 PlayerPos() const { return playerObject->transform().position(); }

    std::unique_ptr<engine::LogCapture> capture;
    Orvanta::CurrenciesController* currencies = nullptr;
    Orvanta::Portivo::FloatingJoystick* stick = nullptr;
    GameObject* cameraObject = nullptr;
    engine::NavMeshSurface* surface = nullptr;
    GameObject* playerObject = nullptr;
    // Set by MakePlayer, like jetpack and water below; they stay null when the character comes
    // from a template.
    engine::NavMeshAgent* agent = nullptr;
    GameObject* jetpack = nullptr;
    GameObject* water = nullptr;
    PlayerBehavior* player = nullptr;
    int savedW = 0, savedH = 0;
};

}  // namespace player_testing
