#include "engine/physics/physics_scene.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"

#include <algorithm>
#include <memory>

namespace engine {

namespace {
struct Entry {
    const World* world;
    uint64_t serial;
    std::unique_ptr<PhysicsScene> scene;
};
std::vector<Entry>& Scenes() {
    static std::vector<Entry> scenes;
    return scenes;
}
}  // namespace

PhysicsScene::PhysicsScene(World& world) : owner(&world) { Layers::EnsureLoaded(); }

// Scenes outlive their worlds (a World has no teardown callback), so this must not touch owner.
PhysicsScene::~PhysicsScene() = default;

PhysicsScene* PhysicsScene::Find(const World& world) {
    for (auto& e : Scenes())
        if (e.world == &world && e.serial == world.serial()) return e.scene.get();
    return nullptr;
}

PhysicsScene& PhysicsScene::For(World& world) {
    if (PhysicsScene* s = Find(world)) return *s;
    // A dead world's scene at the same address is stale; its hook died with that world.
    auto& all = Scenes();
    std::erase_if(all, [&world](const Entry& e) { return e.world == &world; });
    all.push_back({&world, world.serial(), std::make_unique<PhysicsScene>(world)});
    return *all.back().scene;
}

void PhysicsScene::Add(Collider& c) {
    if (c.proxy >= 0) return;
    int slot;
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
    } else {
        slot = static_cast<int>(proxies.size());
        proxies.emplace_back();
    }
    Proxy& p = proxies[static_cast<size_t>(slot)];
    p.collider = &c;
    p.serial = nextSerial++;
    if (nextSerial == 0) nextSerial = 1;
    p.transformVersion = 0;
    p.shapeVersion = 0;
    if (!p.inOrder) pendingAdd.push_back(slot);
    c.proxy = slot;
    // The hook is (re)made when the first collider arrives: World::Clear drops every hook, and
    // it only runs once every collider is gone.
    if (liveCount++ == 0) {
        if (hookId) owner->RemovePhaseHook(hookId);
        hookId = owner->AddPhaseHook(Phase::Physics, [this] { Simulate(); });
    }
}

void PhysicsScene::Remove(Collider& c) {
    const int s = c.proxy;
    if (s < 0) return;
    // Forgotten without an exit: that is what disabling means to the game.
    std::erase_if(pairs, [s](uint64_t k) { return int(k >> 32) == s || int(uint32_t(k)) == s; });
    Proxy& p = proxies[static_cast<size_t>(s)];
    p.collider = nullptr;
    p.serial = 0;
    freeSlots.push_back(s);
    c.proxy = -1;
    --liveCount;
}

Collider* PhysicsScene::Live(int slot, uint32_t serial) const {
    const Proxy& p = proxies[static_cast<size_t>(slot)];
    return p.serial == serial ? p.collider : nullptr;
}

bool PhysicsScene::AreTouching(const Collider& a, const Collider& b) const {
    if (a.proxy < 0 || b.proxy < 0 || proxies[size_t(a.proxy)].collider != &a || proxies[size_t(b.proxy)].collider != &b)
        return false;
    return std::binary_search(pairs.begin(), pairs.end(), Key(a.proxy, b.proxy));
}

void PhysicsScene::UpdateShape(Proxy& p) {
    const uint64_t v = p.collider->transform().version();
    if (v == p.transformVersion && p.collider->shapeVersion == p.shapeVersion) return;
    p.collider->BuildShape(p.shape);
    p.shape.ComputeBounds();
    p.transformVersion = v;
    p.shapeVersion = p.collider->shapeVersion;
}

bool PhysicsScene::Accept(const Proxy& a, const Proxy& b) const {
    const Collider& ca = *a.collider;
    const Collider& cb = *b.collider;
    if (!ca.isTrigger && !cb.isTrigger) return false;
    const GameObject& ga = ca.gameObject();
    const GameObject& gb = cb.gameObject();
    if (&ga == &gb) return false;
    return Layers::LayersCollide(ga.layer, gb.layer);
}

void PhysicsScene::Simulate() {
    if (simulating) return;
    simulating = true;

    // Keep the sweep order from the last pass (nearly sorted already), minus the freed slots,
    // plus the colliders enabled since.
    size_t w = 0;
    for (int s : order) {
        Proxy& p = proxies[static_cast<size_t>(s)];
        if (!p.collider) {
            p.inOrder = false;
            continue;
        }
        order[w++] = s;
    }
    order.resize(w);
    for (int s : pendingAdd) {
        Proxy& p = proxies[static_cast<size_t>(s)];
        if (p.collider && !p.inOrder) {
            p.inOrder = true;
            order.push_back(s);
        }
    }
    pendingAdd.clear();

    Vector3 mean(0.0f), sq(0.0f);
    for (int s : order) {
        Proxy& p = proxies[static_cast<size_t>(s)];
        UpdateShape(p);
        const Vector3 c = (p.shape.min + p.shape.max) * 0.5f;
        mean += c;
        sq += c * c;
    }
    const size_t n = order.size();
    if (n > 0) {
        // Sweep along the axis the colliders are spread over most.
        const Vector3 var = sq / float(n) - (mean / float(n)) * (mean / float(n));
        sweepAxis = var.x >= var.y && var.x >= var.z ? 0 : (var.y >= var.z ? 1 : 2);
    }
    const int ax = sweepAxis, o1 = (ax + 1) % 3, o2 = (ax + 2) % 3;
    for (size_t i = 1; i < n; ++i) {
        const int s = order[i];
        const float key = proxies[static_cast<size_t>(s)].shape.min[ax];
        size_t j = i;
        while (j > 0 && proxies[static_cast<size_t>(order[j - 1])].shape.min[ax] > key) {
            order[j] = order[j - 1];
            --j;
        }
        order[j] = s;
    }

    scratch.clear();
    for (size_t i = 0; i < n; ++i) {
        const Proxy& a = proxies[static_cast<size_t>(order[i])];
        const float maxA = a.shape.max[ax];
        for (size_t j = i + 1; j < n; ++j) {
            const Proxy& b = proxies[static_cast<size_t>(order[j])];
            if (b.shape.min[ax] > maxA) break;
            if (a.shape.max[o1] < b.shape.min[o1] || b.shape.max[o1] < a.shape.min[o1]) continue;
            if (a.shape.max[o2] < b.shape.min[o2] || b.shape.max[o2] < a.shape.min[o2]) continue;
            if (!Accept(a, b) || !physics::Overlap(a.shape, b.shape)) continue;
            scratch.push_back(Key(order[i], order[j]));
        }
    }
    std::sort(scratch.begin(), scratch.end());

    auto event = [this](uint64_t k, bool enter) {
        const int a = int(k >> 32), b = int(uint32_t(k));
        events.push_back({a, b, proxies[size_t(a)].serial, proxies[size_t(b)].serial, enter});
    };
    // Exits first, so that a character stepping from one zone into the next leaves before it enters.
    events.clear();
    for (size_t i = 0, j = 0; i < pairs.size(); ++i) {
        while (j < scratch.size() && scratch[j] < pairs[i]) ++j;
        if (j == scratch.size() || scratch[j] != pairs[i]) event(pairs[i], false);
    }
    for (size_t i = 0, j = 0; i < scratch.size(); ++i) {
        while (j < pairs.size() && pairs[j] < scratch[i]) ++j;
        if (j == pairs.size() || pairs[j] != scratch[i]) event(scratch[i], true);
    }
    pairs.swap(scratch);

    for (size_t i = 0; i < events.size(); ++i) Dispatch(events[i]);
    events.clear();
    simulating = false;
}

void PhysicsScene::Dispatch(const PendingEvent& e) {
    Send(e.a, e.serialA, e.b, e.serialB, e.enter);
    Send(e.b, e.serialB, e.a, e.serialA, e.enter);
}

void PhysicsScene::Send(int self, uint32_t selfSerial, int other, uint32_t otherSerial, bool enter) {
    // Every component hears it, enabled or not (a disabled behaviour may enable itself in
    // response). Either collider going away mid-way ends the delivery.
    for (size_t i = 0;; ++i) {
        Collider* me = Live(self, selfSerial);
        Collider* them = Live(other, otherSerial);
        if (!me || !them) return;
        const auto& comps = me->gameObject().components();
        if (i >= comps.size()) return;
        Component* c = comps[i].get();
        if (enter)
            c->OnTriggerEnter(*them);
        else
            c->OnTriggerExit(*them);
    }
}

}  // namespace engine
