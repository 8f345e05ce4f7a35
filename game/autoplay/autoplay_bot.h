#pragma once
// A bot that plays the harbour as a player would, through the floating joystick alone: it puts
// a finger down and drags it towards where it wants to go, and lifts it to stand still. It
// carries cargo from ship piles to the pier's truck, picks up the money stacks and stands on
// the purchase zone it can afford (the cheapest one left, a new pier first).
//
// A treasure chest that has become reachable is walked into when the hands are free; its offer
// is taken as a player would, by tapping the panel's buttons (open, then collect). While a
// panel or an advert covers the spot where the finger goes down, the finger stays up.
//
// Install() hooks it into the world after rendering, so the pointer samples it feeds belong to
// the next frame, as a real finger's would. It reads the scene but never moves the character.
//
// Every SHOP_INTERVAL seconds of play it saves up for a hat (buying no zone meanwhile) and then
// goes shopping: it taps the HUD's skins button, the store's unlock button (after
// a swipe when the hats left are on the other screen) and the close button, then taps the main
// menu away, as a player would.

#include "engine/core/math.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

#include <vector>

namespace engine {
class World;
class Transform;
}  // namespace engine

namespace Orvanta::Portivo {

class PierBehavior;
class SeaportBehavior;
class UpgradePurchaseZoneBehavior;
class PurchaseZoneBehavior;
class MoneyStackBehaviour;
class UIStore;
class UIMainMenu;

class AutoplayBot {
public:
    // The finger's pointer id: a touch slot no real finger of a desktop run uses.
    static constexpr int POINTER_ID = 9;
    static constexpr float ARRIVE_DISTANCE = 0.7f;   // [Units: m] close enough to a goal
    static constexpr float ZONE_ARRIVE_DISTANCE = 0.25f;
    static constexpr float RESCAN_INTERVAL = 0.5f;   // [Units: s] between searches of the scene
    static constexpr int UI_POINTER_ID = 8;          // the finger that taps buttons
    static constexpr float FIRST_SHOP_TIME = 300.0f; // [Units: s] of play before the first hat
    static constexpr float SHOP_INTERVAL = 600.0f;   // [Units: s] of play before each further hat
    static constexpr float PAGE_TAP_INTERVAL = 0.6f; // [Units: s] between two taps on the store and menu

    enum class Goal { None, ShipPile, Truck, MoneyStack, Zone, Chest, Coffee };
    // A zone stood on that takes nothing (its next stage came up under the feet, which only
    // charges a player who walks in again): stepped off after this long, then back on.
    static constexpr float ZONE_STALL_SECONDS = 1.0f;
    static constexpr float STEP_OFF_SECONDS = 0.6f;
    static constexpr float HELD_SECONDS = 10.0f;     // [Units: s] without getting 2 m on before an escape
    static constexpr float ESCAPE_SECONDS = 1.5f;
    static constexpr float COFFEE_WAIT = 4.0f;       // [Units: s] at the point before giving up on its button
    static constexpr float COFFEE_RETRY = 60.0f;
    static constexpr float ON_THE_WAY = 6.0f;        // [Units: m] the strong bot's detour for a money stack
    static constexpr float TAP_INTERVAL = 0.5f;      // [Units: s] between two taps on a panel

    // Casual: walks to the cheapest zone it can pay, saves for hats, leaves the coffee point and
    // the seagull alone. Strong: buys by value (income gained per money spent, the walk
    // included), taps the seagull and the coffee point, takes every chest, buys no hats, and
    // picks up money stacks it passes.
    enum class Profile { Casual, Strong };

    AutoplayBot() = default;
    AutoplayBot(const AutoplayBot&) = delete;
    AutoplayBot& operator=(const AutoplayBot&) = delete;
    ~AutoplayBot();

    void SetProfile(Profile p) { profile = p; }
    Profile GetProfile() const { return profile; }

    void Install(engine::World& world);
    void Uninstall();

    // One decision: called once a frame by the installed hook (tests may call it directly).
    void Tick();

    // Walks to POSITION (routed over the piers) and stands there instead of playing; tests and
    // demos use it to send the character somewhere through the stick. Clear with ClearWalkTo().
    void WalkTo(const engine::Vector3& position);
    void ClearWalkTo() { walkTo = false; }
    bool Arrived() const { return arrived; }

    Goal CurrentGoal() const { return goal; }
    int HatsBought() const { return hatsBought; }
    // Where the bot is heading on the ground, valid while CurrentGoal() is not None.
    engine::Vector3 GoalPosition() const { return goalPosition; }
    // Chests opened by the bot's taps (the reveal's reward collected).
    int ChestsOpened() const { return chestsOpened; }

private:
    void Rescan();
    void ChooseGoal(const engine::Vector3& at);
    bool ChooseZone(int money);
    PurchaseZoneBehavior* FindZone(int money) const;
    PurchaseZoneBehavior* FindZoneByValue(int money, const engine::Vector3& at) const;
    float ZoneValue(PurchaseZoneBehavior& zone) const;   // income it adds per money spent, roughly
    bool ChooseCoffee(const engine::Vector3& at);
    bool TapSeagull();
    bool MoneyOnTheWay(const engine::Vector3& at);
    bool ZoneStalled(const engine::Vector3& at);
    // The store and the pages around it; true while the bot is busy with them this frame.
    bool ShopTick();
    bool SavingForAHat() const;
    bool WantsAHat() const;
    void TapAt(const engine::Transform& element);
    bool ChooseMoney(const engine::Vector3& at);
    bool ChooseTruck(const engine::Vector3& at);
    bool ChooseShipPile(const engine::Vector3& at);
    bool ChooseChest(const engine::Vector3& at);
    // Taps the open panels' buttons; true while a panel or an advert keeps the stick covered.
    bool HandlePanels();
    bool StickCovered() const;
    void TapAt(engine::Vector2 screenPoint);
    bool GoalStillValid() const;
    bool WaitForShip(const engine::Vector3& at);
    engine::Vector3 NextWaypoint(const engine::Vector3& at, const engine::Vector3& target) const;
    PierBehavior* PierNear(const engine::Vector3& p) const;
    void Steer(engine::Vector2 direction);   // zero: lift the finger
    void Lift();

    engine::World* world = nullptr;
    int hookId = -1;
    Profile profile = Profile::Casual;
    float nextRescan = 0.0f;

    engine::Ref<SeaportBehavior> seaport;
    std::vector<engine::Ref<PurchaseZoneBehavior>> zones;
    std::vector<engine::Ref<MoneyStackBehaviour>> stacks;

    Goal goal = Goal::None;
    engine::Vector3 goalPosition{0.0f};
    engine::Ref<PierBehavior> goalPier;
    engine::Ref<PurchaseZoneBehavior> goalZone;
    engine::Ref<MoneyStackBehaviour> goalStack;
    engine::Ref<engine::Component> goalChest;
    engine::Ref<engine::Component> goalCoffee;
    float coffeeSince = -1.0f;       // standing at the point since
    float coffeeBlockedUntil = 0.0f;  // a point that gave no button is left alone till then
    float zoneWatchSince = 0.0f;
    int zoneWatchLeft = -1;
    const void* zoneWatched = nullptr;
    const void* stalledZone = nullptr;   // the zone last stepped off, and how often in a row
    int stallRepeats = 0;
    float stepOffUntil = 0.0f;
    engine::Vector3 stepOffFrom{0.0f};
    engine::Ref<engine::Component> lastChest;   // walked into; not walked into again
    float nextTap = 0.0f;
    int chestsOpened = 0;
    int goalPile = -1;

    bool walkTo = false;
    engine::Vector3 walkToPosition{0.0f};
    bool arrived = false;

    bool fingerDown = false;
    engine::Vector2 fingerOrigin{0.0f};
    float stuckSince = 0.0f;
    engine::Vector3 stuckCheckPosition{0.0f};
    float dodgeUntil = 0.0f;
    // Held up for long (a worker in a gangway, a ship's rail): a walk in a turning direction.
    float heldSince = 0.0f;
    engine::Vector3 heldAt{0.0f};
    float escapeUntil = 0.0f;
    float escapeAngle = 0.0f;
    float lastWalkTime = -1.0f;   // the last frame the bot walked towards a goal
    float dodgeSign = 1.0f;

    engine::Ref<UIStore> storePage;
    engine::Ref<UIMainMenu> mainMenu;
    bool shopping = false;
    float nextShopTime = FIRST_SHOP_TIME;
    float nextTapTime = 0.0f;
    int swipeStep = -1;
    engine::Vector2 swipeFrom{0.0f};
    int hatsBought = 0;
    int lockedWhenOpened = 0;
};

}  // namespace Orvanta::Portivo
