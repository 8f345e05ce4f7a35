#include "game/autoplay/autoplay_bot.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform_utility.h"
#include "framework/currency/currencies_controller.h"
#include "game/cargo/player_storage_behavior.h"
#include "game/cargo/resource_pile_behavior.h"
#include "game/cargo/resource_extractor_behavior.h"
#include "game/economy/money_stack_behaviour.h"
#include "game/economy/upgrade_purchase_zone_behavior.h"
#include "game/flow/seaport_behavior.h"
#include "game/pier/bridge_behavior.h"
#include "game/pier/car_behavior.h"
#include "game/pier/pier_behavior.h"
#include "game/pier/ship_behavior.h"
#include "game/pier/ship_pile_complex.h"
#include "game/player/camera_behavior.h"
#include "game/player/floating_joystick.h"
#include "game/player/player_behavior.h"
#include "engine/ui/rect_transform.h"
#include "framework/ads/ads_manager.h"
#include "framework/ads/rewarded_video_overlay.h"
#include "game/bonus/treasure_chest_behaviour.h"
#include "game/coffee/coffee_point_behavior.h"
#include "game/ui/world_follow_button.h"
#include "game/upgrades/upgrade_type.h"
#include "game/ui/ui_game.h"
#include "game/upgrades/base_upgrade.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "framework/store/store_controller.h"
#include "framework/ui/ui_controller.h"
#include "game/ui/ui_game.h"
#include "game/ui/ui_main_menu.h"
#include "game/ui/ui_store.h"

#include <cmath>

#include <limits>

namespace Orvanta::Portivo {

using engine::Vector2;
using engine::Vector3;

namespace {

// The pier layout the routes follow, in the pier's own frame: the quay lies at x >= 0, the
// walkway runs out along -x at z = 0, and a docked ship lies beside it at z > SHIP_SIDE.
constexpr float QUAY_EDGE = 0.5f;
constexpr float SHIP_SIDE = 5.5f;
constexpr float QUAY_LANE = 3.0f;     // x of the lane on the quay that leads onto the walkway
constexpr float PIER_SPACING = 50.0f;
constexpr float TRIP_OVERHEAD = 40.0f;   // [Units: m] the walk to the truck and back, about

float FlatDistance(const Vector3& a, const Vector3& b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }

int MoneyNow() {
    return CurrenciesController::Instance() ? CurrenciesController::Get(Currency::Type::Money) : 0;
}

// A zone with something left to pay: an upgrade's next stage, or a plain price tag (the
// tutorial's practice zone).
bool ZoneOnSale(const PurchaseZoneBehavior* z) {
    if (!z || !z->gameObject().activeInHierarchy() || z->AmountLeft() <= 0) return false;
    if (auto* u = dynamic_cast<const UpgradePurchaseZoneBehavior*>(z); u && (!u->Upgrade() || u->IsFinished())) return false;
    return z->transform().localScale().x > 0.5f;   // still popping in or hiding
}

bool HasMoney(const MoneyStackBehaviour* m) { return m && m->gameObject().activeInHierarchy() && m->Amount() > 0; }

// A pier at work: bought and opened, or built working by a tutorial (which leaves it inactive).
bool PierOpen(const PierBehavior* pier) { return pier && (pier->IsActive() || pier->Ship()); }

ShipBehavior* DockedShip(PierBehavior* pier) {
    if (!PierOpen(pier)) return nullptr;
    ShipBehavior* ship = pier->Ship();
    return ship && ship->IsAvailable() ? ship : nullptr;
}

CarBehavior* ParkedCar(PierBehavior* pier) {
    if (!PierOpen(pier)) return nullptr;
    CarBehavior* car = pier->Car();
    if (!car || !car->IsAvailable() || !car->pile || car->pile->IsFull()) return nullptr;
    return car;
}

// The centre of an element as the player sees it on screen.
Vector2 ScreenCentre(const engine::GameObject* element) {
    auto* rect = element ? element->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) return Vector2(-1.0f);
    Vector3 corners[4];
    rect->GetWorldCorners(corners);
    return engine::RectTransformUtility::WorldToScreenPoint(nullptr, (corners[0] + corners[2]) * 0.5f);
}

engine::GameObject* Child(engine::GameObject* root, const char* path) {
    engine::Transform* t = root ? root->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

}  // namespace

AutoplayBot::~AutoplayBot() { Uninstall(); }

void AutoplayBot::WalkTo(const Vector3& position) {
    walkTo = true;
    walkToPosition = position;
    arrived = false;
}

void AutoplayBot::Install(engine::World& w) {
    Uninstall();
    world = &w;
    // After rendering: what the bot feeds now is routed in the next frame's input step.
    hookId = w.AddPhaseHook(engine::Phase::EndOfFrame, [this] { Tick(); });
}

void AutoplayBot::Uninstall() {
    if (world && hookId >= 0) world->RemovePhaseHook(hookId);
    if (fingerDown) Lift();
    world = nullptr;
    hookId = -1;
}

void AutoplayBot::Rescan() {
    engine::World* w = world ? world : engine::World::CurrentOrNull();
    if (!w) return;
    if (!seaport) seaport = w->FindObjectOfType<SeaportBehavior>();
    zones.clear();
    for (PurchaseZoneBehavior* z : w->FindObjectsOfType<PurchaseZoneBehavior>()) zones.emplace_back(z);
    stacks.clear();
    for (MoneyStackBehaviour* m : w->FindObjectsOfType<MoneyStackBehaviour>()) stacks.emplace_back(m);
}

PierBehavior* AutoplayBot::PierNear(const Vector3& p) const {
    SeaportBehavior* s = seaport.Get();
    if (!s || s->PiersCount() == 0) return nullptr;
    int i = static_cast<int>(std::lround(p.z / PIER_SPACING));
    i = std::clamp(i, 0, s->PiersCount() - 1);
    return s->GetPierBehavior(i);
}

bool AutoplayBot::ChooseZone(int money) {
    PurchaseZoneBehavior* best = profile == Profile::Strong ? FindZoneByValue(money, PlayerBehavior::Position()) : FindZone(money);
    if (!best) return false;
    // A hat is due: the money waits for it, but for the next pier (which opens the most).
    if (SavingForAHat() && (!seaport || best != seaport->PurchasePoint())) return false;
    goal = Goal::Zone;
    goalZone = best;
    goalPier = PierNear(best->transform().position());
    goalPosition = best->transform().position();
    return true;
}

PurchaseZoneBehavior* AutoplayBot::FindZone(int money) const {
    PurchaseZoneBehavior* best = nullptr;
    SeaportBehavior* s = seaport.Get();
    // Saving up for the next pier, or once the harbour is complete for the next harbour: only
    // what costs at most half of what it still needs is bought on the way.
    PurchaseZoneBehavior* pierZone = s ? s->PurchasePoint() : nullptr;
    if (!ZoneOnSale(pierZone))
        for (auto& ref : zones)
            if (auto* u = dynamic_cast<UpgradePurchaseZoneBehavior*>(ref.Get());
                u && u->Upgrade() && u->Upgrade()->GetUpgradeType() == UpgradeType::GameProgress && ZoneOnSale(u))
                pierZone = u;
    const int pierLeft = ZoneOnSale(pierZone) ? pierZone->AmountLeft() : 0;
    for (auto& ref : zones) {
        PurchaseZoneBehavior* z = ref.Get();
        if (!ZoneOnSale(z) || z->AmountLeft() > money) continue;
        if (z != pierZone && pierLeft > 0 && 2 * z->AmountLeft() > pierLeft) continue;
        if (z == pierZone) {   // a new pier (or harbour) opens the most
            best = z;
            break;
        }
        if (!best || z->AmountLeft() < best->AmountLeft()) best = z;
    }
    return best;
}

float AutoplayBot::ZoneValue(PurchaseZoneBehavior& zone) const {
    auto* u = dynamic_cast<UpgradePurchaseZoneBehavior*>(&zone);
    if (!u || !u->Upgrade()) return std::numeric_limits<float>::max();   // the tutorial's practice zone
    const std::string_view name = UpgradeTypeName(u->Upgrade()->GetUpgradeType());
    // What a stage adds, in units of a pier's cargo trade: the next harbour ends the level, a
    // new pier brings a ship and a truck of its own, a hand carries while the player does
    // something else, a bigger truck or ship waits less.
    float weight = 1.5f;
    if (name == "GameProgress") weight = 1000.0f;
    else if (name.starts_with("SeaportProgress")) weight = 4.0f;
    else if (name.find("Workers") != std::string_view::npos) weight = 3.0f;
    SeaportBehavior* s = seaport.Get();
    float dearest = 1.0f;
    auto cargoPrice = [s](const PierBehavior* pier) {
        float sum = 0.0f;
        for (const auto& [kind, cost] : pier->costs) sum += static_cast<float>(s->GetResourceCost(kind));
        return pier->costs.empty() ? 0.0f : sum / static_cast<float>(pier->costs.size());
    };
    if (s)
        for (int i = 0; i < s->PiersCount(); ++i)
            if (PierBehavior* pier = s->GetPierBehavior(i); PierOpen(pier)) dearest = std::max(dearest, cargoPrice(pier));
    const PierBehavior* pier = PierNear(zone.transform().position());
    float price = pier && s && PierOpen(pier) ? cargoPrice(pier) : 0.0f;
    if (price <= 0.0f) price = dearest;   // a pier not open yet trades dearer cargo
    return weight * price / static_cast<float>(std::max(1, zone.AmountLeft()));
}

PurchaseZoneBehavior* AutoplayBot::FindZoneByValue(int money, const Vector3& at) const {
    PurchaseZoneBehavior* best = nullptr;
    float bestValue = 0.0f;
    for (auto& ref : zones) {
        PurchaseZoneBehavior* z = ref.Get();
        if (!ZoneOnSale(z) || z->AmountLeft() > money) continue;
        // The walk is time not spent carrying: a far zone is worth a little less.
        const float value = ZoneValue(*z) / (1.0f + FlatDistance(at, z->transform().position()) / 60.0f);
        if (!best || value > bestValue) {
            best = z;
            bestValue = value;
        }
    }
    return best;
}

bool AutoplayBot::ChooseCoffee(const Vector3& at) {
    SeaportBehavior* s = seaport.Get();
    if (!s || engine::Time::time < coffeeBlockedUntil) return false;
    float bestDistance = std::numeric_limits<float>::max();
    CoffeePointBehavior* best = nullptr;
    for (int i = 0; i < s->PiersCount(); ++i) {
        PierBehavior* pier = s->GetPierBehavior(i);
        if (!PierOpen(pier) || !pier->coffeePointBehavior || pier->WorkersAmount() <= 0 || pier->IsCoffeEffectActive()) continue;
        auto* point = pier->coffeePointBehavior->GetComponent<CoffeePointBehavior>();
        if (!point || !point->IsActive() || !point->gameObject().activeInHierarchy()) continue;
        const float d = FlatDistance(at, point->transform().position());
        if (d < bestDistance) {
            bestDistance = d;
            best = point;
            goalPier = pier;
        }
    }
    if (!best) return false;
    goal = Goal::Coffee;
    goalCoffee = best;
    coffeeSince = -1.0f;
    goalPosition = best->transform().position();
    return true;
}

bool AutoplayBot::TapSeagull() {
    UIGame* page = UIGame::Instance();
    engine::RectTransform* gull = page ? page->seagullButtonRectTrasnform : nullptr;
    const float now = engine::Time::unscaledTime;
    // Once it is well on screen, as a player's eye would catch it.
    if (!gull || !gull->gameObject().activeInHierarchy() || gull->anchoredPosition().x <= -200.0f || now < nextTap) return false;
    TapAt(ScreenCentre(&gull->gameObject()));
    nextTap = now + TAP_INTERVAL;
    return true;
}

bool AutoplayBot::MoneyOnTheWay(const Vector3& at) {
    for (auto& ref : stacks) {
        MoneyStackBehaviour* m = ref.Get();
        if (!HasMoney(m) || FlatDistance(at, m->transform().position()) > ON_THE_WAY) continue;
        goal = Goal::MoneyStack;
        goalStack = m;
        goalPier = PierNear(m->transform().position());
        goalPosition = m->transform().position();
        return true;
    }
    return false;
}

bool AutoplayBot::ZoneStalled(const Vector3& at) {
    const float now = engine::Time::time;
    if (now < stepOffUntil) return true;
    if (stepOffUntil > 0.0f) {
        // Stepped off: back onto the zone (the step aimed the goal beside it).
        stepOffUntil = 0.0f;
        if (goal == Goal::Zone) goalPosition = stepOffFrom;
    }
    const PurchaseZoneBehavior* z = goalZone.Get();
    if (goal != Goal::Zone || !z || FlatDistance(at, goalPosition) >= ARRIVE_DISTANCE) {   // still walking there
        zoneWatched = nullptr;
        return false;
    }
    if (zoneWatched != z || zoneWatchLeft != z->AmountLeft()) {
        if (zoneWatched == z || z != stalledZone) stallRepeats = 0;   // it charged, or another zone
        zoneWatched = z;
        zoneWatchLeft = z->AmountLeft();
        zoneWatchSince = now;
        return false;
    }
    if (now - zoneWatchSince < ZONE_STALL_SECONDS) return false;
    // Each further step off the same zone goes farther: a large trigger is not left in one step.
    stallRepeats = z == stalledZone ? std::min(stallRepeats + 1, 4) : 0;
    stalledZone = z;
    stepOffUntil = now + STEP_OFF_SECONDS * static_cast<float>(1 + stallRepeats);
    stepOffFrom = goalPosition;
    zoneWatched = nullptr;
    return true;
}

bool AutoplayBot::ChooseMoney(const Vector3& at) {
    MoneyStackBehaviour* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (auto& ref : stacks) {
        MoneyStackBehaviour* m = ref.Get();
        if (!HasMoney(m)) continue;
        // Nearer and richer first.
        const float score = FlatDistance(at, m->transform().position()) / static_cast<float>(m->Amount());
        if (score < bestScore) {
            bestScore = score;
            best = m;
        }
    }
    if (!best) return false;
    goal = Goal::MoneyStack;
    goalStack = best;
    goalPier = PierNear(best->transform().position());
    goalPosition = best->transform().position();
    return true;
}

bool AutoplayBot::ChooseTruck(const Vector3& at) {
    SeaportBehavior* s = seaport.Get();
    if (!s) return false;
    // The cargo belongs to the pier it was taken from; that pier's truck takes it.
    PierBehavior* pier = goalPier.Get();
    if (!PierOpen(pier)) pier = PierNear(at);
    if (!pier || !pier->CarExtractor() || !pier->Car()) return false;
    goal = Goal::Truck;
    goalPier = pier;
    goalPosition = pier->CarExtractor()->transform().position();
    return true;
}

bool AutoplayBot::ChooseShipPile(const Vector3& at) {
    SeaportBehavior* s = seaport.Get();
    if (!s) return false;
    // Dearer cargo is worth a longer walk: a trip's value over its length, roughly.
    float bestScore = -1.0f;
    for (int i = 0; i < s->PiersCount(); ++i) {
        PierBehavior* pier = s->GetPierBehavior(i);
        ShipBehavior* ship = DockedShip(pier);
        // A truck away on its trip is waited for; a pier with no truck yet (the tutorial brings
        // it once the first load is on the character's back) is worth a load all the same.
        if (!ship || (pier->Car() && !ParkedCar(pier))) continue;
        float price = 0.0f;
        for (const auto& [kind, cost] : pier->costs) price += static_cast<float>(s->GetResourceCost(kind));
        price = pier->costs.empty() ? 1.0f : price / static_cast<float>(pier->costs.size());
        const auto& piles = ship->PileComplexes();
        for (int k = 0; k < static_cast<int>(piles.size()); ++k) {
            ShipPileComplex* c = piles[k];
            if (!c || !c->Storage() || c->Storage()->IsEmpty() || !c->Extractor()) continue;
            Vector3 p = c->Extractor()->transform().position();
            const float score = price / (FlatDistance(at, p) + TRIP_OVERHEAD);
            if (score > bestScore) {
                bestScore = score;
                goal = Goal::ShipPile;
                goalPier = pier;
                goalPile = k;
                goalPosition = p;
            }
        }
    }
    return goal == Goal::ShipPile;
}

bool AutoplayBot::ChooseChest(const Vector3& at) {
    SeaportBehavior* s = seaport.Get();
    if (!s) return false;
    TreasureChestBehaviour* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (int i = 0; i < s->PiersCount(); ++i) {
        ShipBehavior* ship = DockedShip(s->GetPierBehavior(i));
        auto* chest = ship ? dynamic_cast<TreasureChestBehaviour*>(ship->treasureRef.Get()) : nullptr;
        if (!chest || !chest->IsReachable() || chest == lastChest.Get()) continue;
        const float d = FlatDistance(at, chest->transform().position());
        if (d < bestDistance) {
            bestDistance = d;
            best = chest;
            goalPier = s->GetPierBehavior(i);
        }
    }
    if (!best) return false;
    goal = Goal::Chest;
    goalChest = best;
    goalPosition = best->transform().position();
    return true;
}

void AutoplayBot::TapAt(Vector2 p) {
    if (fingerDown) Lift();
    engine::Input::PointerDown(POINTER_ID, p);
    engine::Input::PointerUp(POINTER_ID, p);
}

bool AutoplayBot::StickCovered() const {
    // The seagull's offer lies over the middle of the screen, where the finger goes down; a
    // small button there (the coffee cup) is only pressed, as a player's thumb would.
    UIGame* page = UIGame::Instance();
    const engine::GameObject* gull = page ? page->seagullPanel : nullptr;
    return gull && gull->activeInHierarchy() && gull->transform().localScale().x > 0.01f;
}

bool AutoplayBot::HandlePanels() {
    if (RewardedVideoOverlay* advert = AdsManager::LiveOverlay(); advert && advert->IsPlaying()) return true;   // sit through it
    const float now = engine::Time::unscaledTime;
    UIGame* page = UIGame::Instance();
    engine::GameObject* panel = page ? page->treasurePanel : nullptr;
    if (panel && panel->activeInHierarchy() && panel->transform().localScale().x > 0.01f) {
        engine::GameObject* open = page->openTreasurePanel;
        engine::GameObject* collect = page->closeButtonBig;
        // Sent somewhere by WalkTo, the bot only waits: whoever sent it answers the panel.
        if (!walkTo && page->IsTreasurePanelOpened() && now >= nextTap) {
            if (open && open->activeInHierarchy()) {
                TapAt(ScreenCentre(Child(open, "Open")));
                nextTap = now + TAP_INTERVAL;
            } else if (collect && collect->activeInHierarchy()) {
                TapAt(ScreenCentre(collect));
                nextTap = now + TAP_INTERVAL;
                ++chestsOpened;
            }
        }
        if (fingerDown) Lift();
        return true;
    }
    if (StickCovered()) {
        // A seagull's tip on offer (tapped by someone else): take it.
        if (!walkTo && now >= nextTap && page->seagullPanel->transform().localScale().x > 0.99f) {
            TapAt(ScreenCentre(Child(page->seagullPanel, "Watch")));
            nextTap = now + TAP_INTERVAL;
        }
        if (fingerDown) Lift();
        return true;
    }
    return false;
}

bool AutoplayBot::GoalStillValid() const {
    PlayerStorageBehavior* stack = PlayerBehavior::Storage();
    switch (goal) {
        case Goal::None: return false;
        case Goal::Zone: {
            const PurchaseZoneBehavior* z = goalZone.Get();
            return ZoneOnSale(z) && MoneyNow() > 0;
        }
        case Goal::MoneyStack: return HasMoney(goalStack.Get());
        case Goal::Chest: {
            auto* chest = dynamic_cast<TreasureChestBehaviour*>(goalChest.Get());
            return chest && chest->IsReachable() && chest != lastChest.Get();
        }
        case Goal::Coffee: {
            auto* point = dynamic_cast<CoffeePointBehavior*>(goalCoffee.Get());
            PierBehavior* pier = goalPier.Get();
            // A point keeps its flag when its pier is cleared at a level change: gone is gone.
            return point && point->IsActive() && point->gameObject().activeInHierarchy() && PierOpen(pier) &&
                   !pier->IsCoffeEffectActive() && (!stack || stack->IsEmpty());
        }
        case Goal::Truck: {
            PierBehavior* pier = goalPier.Get();
            // Waiting at the truck for it to come back is fine while it still exists.
            return stack && !stack->IsEmpty() && PierOpen(pier) && pier->Car();
        }
        case Goal::ShipPile: {
            PierBehavior* pier = goalPier.Get();
            ShipBehavior* ship = DockedShip(pier);
            if (!stack || stack->IsFull() || !ship) return false;
            const auto& piles = ship->PileComplexes();
            if (goalPile < 0 || goalPile >= static_cast<int>(piles.size())) return false;
            ShipPileComplex* c = piles[goalPile];
            return c && c->Storage() && !c->Storage()->IsEmpty();
        }
    }
    return false;
}

void AutoplayBot::ChooseGoal(const Vector3& at) {
    PlayerStorageBehavior* stack = PlayerBehavior::Storage();
    const bool carrying = stack && !stack->IsEmpty();
    const bool full = stack && stack->IsFull();
    goal = Goal::None;
    goalZone = nullptr;
    goalPile = -1;
    PierBehavior* cargoPier = goalPier.Get();

    if (!carrying) {
        if (ChooseChest(at)) return;
        if (ChooseZone(MoneyNow())) return;
        if (profile == Profile::Strong && ChooseCoffee(at)) return;
        if (ChooseMoney(at)) return;
        if (ChooseShipPile(at)) return;
        return;
    }
    goalPier = cargoPier;
    // Fill up while the ship still has cargo, then unload into a truck that is there.
    if (!full && ChooseShipPile(at) && goalPier.Get() == cargoPier) return;
    goal = Goal::None;
    goalPier = cargoPier;
    if (ParkedCar(cargoPier ? cargoPier : PierNear(at)) && ChooseTruck(at)) return;
    // The truck is away: fetch money meanwhile, else wait for it at its zone.
    if (ChooseMoney(at)) return;
    goalPier = cargoPier;
    ChooseTruck(at);
}

bool AutoplayBot::WaitForShip(const Vector3& at) {
    // Nothing to do: wait on the walkway by the gangway of the nearest open pier, where the
    // next ship's cargo will be.
    SeaportBehavior* s = seaport.Get();
    if (!s) return false;
    PlayerStorageBehavior* stack = PlayerBehavior::Storage();
    if (stack && !stack->IsEmpty()) return false;
    PierBehavior* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (int i = 0; i < s->PiersCount(); ++i) {
        PierBehavior* pier = s->GetPierBehavior(i);
        if (!PierOpen(pier) || DockedShip(pier)) continue;
        float d = FlatDistance(at, pier->transform().position());
        if (d < bestDistance) {
            bestDistance = d;
            best = pier;
        }
    }
    if (!best) return false;
    const BridgeBehavior* gangway = best->bridge.Get();
    const float x = gangway ? gangway->transform().position().x : best->transform().position().x - 24.0f;
    goalPier = best;
    goalPosition = Vector3(x, 0.0f, best->transform().position().z);
    return true;
}

Vector3 AutoplayBot::NextWaypoint(const Vector3& at, const Vector3& target) const {
    PierBehavior* targetPier = goalPier.Get() ? goalPier.Get() : PierNear(target);
    PierBehavior* atPier = PierNear(at);
    if (!targetPier || !atPier) return target;
    const Vector3 tp = targetPier->transform().position();
    const Vector3 ap = atPier->transform().position();
    const Vector3 t = target - tp;   // in the target pier's frame
    const Vector3 a = at - ap;
    const bool atOnShip = a.x < -QUAY_EDGE && a.z > SHIP_SIDE;
    const bool targetOnShip = t.x < -QUAY_EDGE && t.z > SHIP_SIDE;
    const bool atOnWalkway = a.x < -QUAY_EDGE && !atOnShip;
    const BridgeBehavior* gangway = atPier->bridge.Get();
    const Vector3 g = gangway ? gangway->transform().position() - ap : Vector3(-24.0f, 0.0f, 6.25f);

    if (atOnShip && (!targetOnShip || atPier != targetPier)) {
        // Off the deck the way onto it, reversed: straight to the head of the gangway (a walk
        // along the deck first ran into the rail beside it), then down onto the walkway.
        const bool onGangway = std::fabs(a.x - g.x) < 1.5f && a.z < g.z + 3.5f;
        if (!onGangway) return ap + Vector3(g.x, 0.0f, g.z + 3.0f);
        return ap + Vector3(g.x, 0.0f, 0.0f);
    }
    if (atOnWalkway && (atPier != targetPier || (!targetOnShip && t.x >= -QUAY_EDGE))) {
        // Back along the walkway to the quay.
        return ap + Vector3(QUAY_LANE + 1.0f, 0.0f, 0.0f);
    }
    if (!atOnShip && !atOnWalkway && t.x < -QUAY_EDGE) {
        // From the quay: to the head of the target pier's walkway first.
        if (FlatDistance(at, tp + Vector3(QUAY_LANE, 0.0f, 0.0f)) > 2.0f && std::fabs(a.z + ap.z - tp.z) > 2.0f)
            return tp + Vector3(QUAY_LANE, 0.0f, 0.0f);
        if (!targetOnShip) return target;
        return tp + Vector3(g.x, 0.0f, 0.0f);
    }
    if (atOnWalkway && targetOnShip) {
        const Vector3 tg = targetPier->bridge.Get() ? targetPier->bridge.Get()->transform().position() - tp : g;
        if (std::fabs(a.x - tg.x) > ARRIVE_DISTANCE && a.z < tg.z - 1.0f) return tp + Vector3(tg.x, 0.0f, 0.0f);
        if (a.z < tg.z + 2.5f) return tp + Vector3(tg.x, 0.0f, tg.z + 3.0f);
    }
    return target;
}

void AutoplayBot::Tick() {
    PlayerBehavior* player = PlayerBehavior::Instance();
    if (!player || !player->gameObject().activeInHierarchy()) {
        if (fingerDown) Lift();
        return;
    }
    const float now = engine::Time::time;
    if (now >= nextRescan || !seaport) {
        Rescan();
        nextRescan = now + RESCAN_INTERVAL;
    }
    if (HandlePanels()) {
        // The chest whose offer is up has been reached; it is not walked into again.
        if (goal == Goal::Chest) {
            lastChest = goalChest;
            goal = Goal::None;
        }
        return;
    }
    if (ShopTick()) return;
    if (profile == Profile::Strong && !walkTo && TapSeagull()) return;
    const Vector3 at = PlayerBehavior::Position();
    if (walkTo) {
        goal = Goal::None;
        goalPier = PierNear(walkToPosition);
        goalPosition = walkToPosition;
        arrived = FlatDistance(at, walkToPosition) < ARRIVE_DISTANCE;
        if (arrived) {
            Steer(Vector2(0.0f));
            return;
        }
    } else if (!GoalStillValid()) ChooseGoal(at);
    // A zone that became affordable wins over money and cargo trips begun empty-handed.
    else if (goal == Goal::MoneyStack || goal == Goal::ShipPile) {
        PlayerStorageBehavior* stack = PlayerBehavior::Storage();
        if (!stack || stack->IsEmpty()) {
            if (!ChooseZone(MoneyNow()) && profile == Profile::Strong && goal == Goal::ShipPile) MoneyOnTheWay(at);
        }
    }

    if (!walkTo && ZoneStalled(at)) {
        // Off the zone and back: walking in again is what makes it charge.
        Vector3 away = at - stepOffFrom;
        away.y = 0.0f;
        if (glm::length(away) < 0.1f) away = Vector3(1.0f, 0.0f, 0.0f);
        goalPosition = at + glm::normalize(away) * 3.0f;
        const Vector2 d = glm::normalize(Vector2(away.x, away.z));
        float yaw = 0.0f;
        if (CameraBehavior* cam = CameraBehavior::Instance()) yaw = glm::radians(cam->transform().eulerAngles().y);
        Steer(Vector2(glm::dot(d, Vector2(std::cos(yaw), -std::sin(yaw))), glm::dot(d, Vector2(std::sin(yaw), std::cos(yaw)))));
        return;
    }
    if (goal == Goal::Coffee && FlatDistance(at, goalPosition) < ARRIVE_DISTANCE) {
        Steer(Vector2(0.0f));
        if (coffeeSince < 0.0f) coffeeSince = now;
        if (now - coffeeSince > COFFEE_WAIT) {
            coffeeBlockedUntil = now + COFFEE_RETRY;
            goal = Goal::None;
            return;
        }
        UIGame* page = UIGame::Instance();
        WorldFollowButtonBehaviour* button = page ? page->CoffeRVButton() : nullptr;
        const float tapNow = engine::Time::unscaledTime;
        // Pressed once the cup has popped in over the point.
        if (button && button->IsActive() && button->CoffePoint() == dynamic_cast<IWorldButtonOwner*>(goalCoffee.Get()) &&
            now - coffeeSince > 0.7f && tapNow >= nextTap) {
            TapAt(ScreenCentre(&button->gameObject()));
            nextTap = tapNow + TAP_INTERVAL;
        }
        return;
    }

    if (!walkTo && goal == Goal::None && !WaitForShip(at)) {
        Steer(Vector2(0.0f));
        return;
    }
    // A zone is stood on near its middle: some triggers sit off the spot a tag is drawn at.
    if (FlatDistance(at, goalPosition) < (goal == Goal::Zone && !walkTo ? ZONE_ARRIVE_DISTANCE : ARRIVE_DISTANCE)) {
        Steer(Vector2(0.0f));
        stuckSince = now;
        stuckCheckPosition = at;
        heldSince = now;
        heldAt = at;
        return;
    }

    Vector3 wp = NextWaypoint(at, goalPosition);
    Vector2 d(wp.x - at.x, wp.z - at.z);
    float len = glm::length(d);
    if (len < 1e-4f) {
        Steer(Vector2(0.0f));
        return;
    }
    d /= len;

    // Caught on an edge or another character: side-step for a moment.
    if (FlatDistance(at, stuckCheckPosition) > 0.6f) {
        stuckCheckPosition = at;
        stuckSince = now;
    } else if (now - stuckSince > 1.5f) {
        dodgeUntil = now + 0.6f;
        dodgeSign = -dodgeSign;
        stuckSince = now;
    }
    if (now < dodgeUntil) d = glm::normalize(d * 0.3f + Vector2(-d.y, d.x) * dodgeSign);
    if (now - lastWalkTime > 0.25f || FlatDistance(at, heldAt) > 2.0f) {   // walking again after a stand, or on the move
        heldAt = at;
        heldSince = now;
    } else if (now - heldSince > HELD_SECONDS) {
        escapeAngle += 2.4f;   // about the golden angle: no two escapes alike
        escapeUntil = now + ESCAPE_SECONDS;
        heldSince = now;
    }
    lastWalkTime = now;
    if (now < escapeUntil) d = Vector2(std::cos(escapeAngle), std::sin(escapeAngle));

    // The stick steers relative to the camera's heading.
    float yaw = 0.0f;
    if (CameraBehavior* cam = CameraBehavior::Instance()) yaw = glm::radians(cam->transform().eulerAngles().y);
    const Vector2 forward(std::sin(yaw), std::cos(yaw));
    const Vector2 right(std::cos(yaw), -std::sin(yaw));
    Steer(Vector2(glm::dot(d, right), glm::dot(d, forward)));
}

bool AutoplayBot::SavingForAHat() const {
    // The strong player spends on the harbour only.
    return profile == Profile::Casual && storePage && StoreController::Database() && engine::Time::time >= nextShopTime &&
           StoreController::GetAmountOfLockedProductsByType(StoreProductType::HatSkin) > 0;
}

bool AutoplayBot::WantsAHat() const {
    return SavingForAHat() && MoneyNow() >= StoreController::Database()->GetProductPrice(StoreProductType::HatSkin);
}

void AutoplayBot::TapAt(const engine::Transform& element) {
    // The rectangle's centre, not its pivot: a corner pivot would tap the very edge.
    engine::Vector3 point = element.position();
    if (const auto* rect = element.gameObject().GetComponent<engine::RectTransform>()) {
        engine::Vector3 corners[4];
        rect->GetWorldCorners(corners);
        point = (corners[0] + corners[2]) * 0.5f;
    }
    const Vector2 at = engine::RectTransformUtility::WorldToScreenPoint(nullptr, point);
    engine::Input::PointerDown(UI_POINTER_ID, at);
    engine::Input::PointerUp(UI_POINTER_ID, at);
    nextTapTime = engine::Time::time + PAGE_TAP_INTERVAL;
}

bool AutoplayBot::ShopTick() {
    engine::World* w = world ? world : engine::World::CurrentOrNull();
    if (!w) return false;
    // Looked up again only when gone (a scene built again).
    if (!storePage) storePage = w->FindObjectOfType<UIStore>();
    if (!mainMenu) mainMenu = w->FindObjectOfType<UIMainMenu>();
    UIStore* store = storePage.Get();
    if (!store) return false;
    const float now = engine::Time::time;
    UIMainMenu* menu = mainMenu.Get();
    const bool storeOpen = store->IsPageDisplayed() && store->canvas() && store->canvas()->enabled();
    if (!storeOpen && !shopping && !(menu && menu->IsPageDisplayed())) {
        if (!WantsAHat()) return false;
        UIGame* hud = UIGame::Instance();
        const engine::Transform* button = hud ? hud->transform().Find("Store Button") : nullptr;
        if (!button || !hud->IsPageDisplayed()) return false;
        if (fingerDown) Lift();
        TapAt(*button);
        shopping = true;
        lockedWhenOpened = StoreController::GetAmountOfLockedProductsByType(StoreProductType::HatSkin);
        return true;
    }
    if (fingerDown) Lift();
    if (now < nextTapTime) return true;
    if (storeOpen) {
        if (store->IsAnimationRunning()) return true;
        if (swipeStep >= 0) {
            // A finger across the grid, to the other screen.
            const float distance = 0.35f * store->CanvasWidth() * store->canvas()->scaleFactor();
            const float dir = store->CurrentPageIndex() == 0 ? -1.0f : 1.0f;
            if (swipeStep == 0) engine::Input::PointerDown(UI_POINTER_ID, swipeFrom);
            else if (swipeStep <= 6)
                engine::Input::PointerMove(UI_POINTER_ID, swipeFrom + Vector2(dir * distance * float(swipeStep) / 6.0f, 0.0f));
            else {
                engine::Input::PointerUp(UI_POINTER_ID, swipeFrom + Vector2(dir * distance, 0.0f));
                swipeStep = -2;
                nextTapTime = now + PAGE_TAP_INTERVAL;
            }
            ++swipeStep;
            return true;
        }
        const int locked = StoreController::GetAmountOfLockedProductsByType(StoreProductType::HatSkin);
        const bool boughtOne = locked < lockedWhenOpened;
        engine::Button* unlock = store->unlockRandomButton;
        if (!boughtOne && UIStore::CurrentProductType() == StoreProductType::HatSkin && unlock &&
            unlock->gameObject().activeInHierarchy() && unlock->IsInteractable()) {
            TapAt(unlock->transform());
            return true;
        }
        if (!boughtOne && locked > 0 && store->ClosedSkinsOnCurrentPageIndexes().empty() && store->PagesAmount() > 1 &&
            store->pagesHolderTransform && store->pagesHolderTransform->transform().parent()) {
            swipeFrom = engine::RectTransformUtility::WorldToScreenPoint(
                nullptr, store->pagesHolderTransform->transform().parent()->position());
            swipeStep = 0;
            return true;
        }
        if (boughtOne) ++hatsBought;
        lockedWhenOpened = locked;
        if (const engine::Transform* close = store->transform().Find("Panel/Close")) TapAt(*close);
        nextShopTime = now + SHOP_INTERVAL;
        shopping = false;
        return true;
    }
    if (menu && menu->IsPageDisplayed()) {
        // The menu that follows the store: a tap anywhere returns to the harbour.
        TapAt(menu->transform());
        shopping = false;
        return true;
    }
    // Between the tap and the page opening, or while the store slides away.
    if (shopping && now > nextTapTime + 3.0f) shopping = false;  // the tap went nowhere
    return shopping;
}

void AutoplayBot::Steer(Vector2 direction) {
    if (direction == Vector2(0.0f)) {
        if (fingerDown) Lift();
        return;
    }
    FloatingJoystick* stick = PlayerBehavior::Joystick();
    if (!stick || !stick->gameObject().activeInHierarchy()) {
        if (fingerDown) Lift();   // a camera show hid the stick; touch again once it is back
        return;
    }
    // The stick forgot the finger (hidden and shown again, or reset by a panel): lift and retouch.
    if (fingerDown && !stick->IsJoysticActive() && engine::Input::queuedPointerEventCount() == 0) Lift();
    const float reach = 0.25f * static_cast<float>(std::max(1, engine::Screen::height));
    if (!fingerDown) {
        // Down on the stick's resting centre: wherever the stick reads its centre from (moved
        // to the finger or not yet), the drag then points exactly where the bot means.
        fingerOrigin = Vector2(0.5f * static_cast<float>(engine::Screen::width), 0.3f * static_cast<float>(engine::Screen::height));
        if (stick->backgroundImage)
            fingerOrigin = engine::RectTransformUtility::WorldToScreenPoint(nullptr, stick->backgroundImage->transform().position());
        engine::Input::PointerDown(POINTER_ID, fingerOrigin);
        fingerDown = true;
    }
    engine::Input::PointerMove(POINTER_ID, fingerOrigin + direction * reach);
}

void AutoplayBot::Lift() {
    engine::Input::PointerUp(POINTER_ID, fingerOrigin);
    fingerDown = false;
}

}  // namespace Orvanta::Portivo
