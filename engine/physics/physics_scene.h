#pragma once
// The trigger pass of one World. Colliders join when enabled and leave when disabled; the
// world's Phase::Physics hook (after FixedUpdate, once per fixed step) runs Simulate, which
// finds overlapping pairs with a sort-and-sweep broad phase and exact narrow tests, compares
// them with the pairs of the previous pass and sends the exits, then the enters.
// Callbacks may move, enable, disable, create or destroy anything; events of a collider that
// was disabled meanwhile are dropped. Steady state allocates nothing.

#include "engine/physics/shapes.h"

#include <cstdint>
#include <vector>

namespace engine {

class Collider;
class World;

class PhysicsScene {
public:
    // The scene of world, made on first use; it stays for the world's life.
    static PhysicsScene& For(World& world);
    // The scene of world if it has one.
    static PhysicsScene* Find(const World& world);

    // One trigger pass. Called by the world's physics phase; tests and benchmarks may call it.
    void Simulate();

    int ColliderCount() const { return liveCount; }
    int PairCount() const { return static_cast<int>(pairs.size()); }
    // True when the two colliders are currently known to overlap.
    bool AreTouching(const Collider& a, const Collider& b) const;

    explicit PhysicsScene(World& world);
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

private:
    friend class Collider;
    void Add(Collider& c);
    void Remove(Collider& c);

    struct Proxy {
        Collider* collider = nullptr;  // null: free slot
        uint32_t serial = 0;           // changes on every Add; events carry it
        uint64_t transformVersion = 0;
        uint32_t shapeVersion = 0;
        bool inOrder = false;
        physics::WorldShape shape;
    };
    struct PendingEvent {
        int a, b;
        uint32_t serialA, serialB;
        bool enter;
    };

    static uint64_t Key(int a, int b) {
        return a < b ? (uint64_t(uint32_t(a)) << 32) | uint32_t(b) : (uint64_t(uint32_t(b)) << 32) | uint32_t(a);
    }
    Collider* Live(int slot, uint32_t serial) const;
    void UpdateShape(Proxy& p);
    bool Accept(const Proxy& a, const Proxy& b) const;
    void Dispatch(const PendingEvent& e);
    void Send(int self, uint32_t selfSerial, int other, uint32_t otherSerial, bool enter);

    World* owner;
    int hookId = 0;
    std::vector<Proxy> proxies;
    std::vector<int> freeSlots;
    std::vector<int> pendingAdd;
    std::vector<int> order;          // live slots sorted by bounds minimum on the sweep axis
    std::vector<uint64_t> pairs;     // overlapping pairs of the last pass, sorted
    std::vector<uint64_t> scratch;   // pairs of the pass being computed
    std::vector<PendingEvent> events;
    uint32_t nextSerial = 1;
    int liveCount = 0;
    int sweepAxis = 0;
    bool simulating = false;
};

}  // namespace engine
