/*
 * Gives cargo tests a small world of real managers fed with data made in memory. SetUp resets the
 * static state, then creates the pool container, the pool manager, the catalogue and last the
 * resource manager, because each one needs the ones before it. Components refer to settings,
 * positions and templates by raw pointer, and the fixture owns all of these, so they outlive the
 * world that TearDown destroys. Tests build containers with the helpers, take items from the
 * manager and call Settle to let movements finish.
 */
#pragma once
// A headless world with a pool manager, a resource manager over an in-memory catalogue of
// plain items, and helpers that build containers and zones the way templates would.

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/register.h"
#include "framework/pool/pool_manager.h"
#include "framework/save/save_controller.h"
#include "game/cargo/player_storage_behavior.h"
#include "game/cargo/register.h"
#include "game/cargo/resource_behavior.h"
#include "game/cargo/resource_database.h"
#include "game/cargo/resource_manager.h"
#include "game/cargo/resource_pile_behavior.h"
#include "game/cargo/resource_pile_chaotic_behavior.h"
#include "game/cargo/resource_pile_flight_behavior.h"
#include "game/cargo/resource_pile_scale_behavior.h"

#include "tests/support/world_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace cargo_test {

using namespace Orvanta;
using namespace Orvanta::Portivo;
using engine::GameObject;
using engine::Vector3;

// Builds a component on an object that is inactive while the fields are set, as the loader
// does: Awake runs when the object is switched on.
template <typename T, typename Setup>
T* Build(const std::string& name, Setup&& setup, engine::Transform* parent = nullptr) {
    GameObject* g = GameObject::Create(name, parent);
    // Components added to an active object wake inside AddComponent, before setup could fill in a
    // single field.
    g->SetActive(false);
    T* c = g->AddComponent<T>();
    setup(*c);
    // The component wakes here, so the returned pointer is ready to use without a frame step.
    g->SetActive(true);
    return c;
}

class CargoTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Templates name their components by string, so the types must be registered before any
        // item is created.
        RegisterCargoTypes();
        engine::RegisterPhysicsTypes();
        // Layers and saves are static; resetting them keeps one test's state out of the next.
        engine::Layers::Reset();
        SaveController::Reset();
        SaveController::InitClear();

        GameObject* container = GameObject::Create("Pool Objects");
        poolContainer = &container->transform();
        Build<PoolManager>("Pool Manager", [&](PoolManager& m) { m.objectsContainer = poolContainer; });

        for (ResourceType t : {ResourceType::Box, ResourceType::Fish, ResourceType::Apple, ResourceType::Shoe}) {
            // Held by pointer so that its address stays the same when ownership moves into the
            // vector below; the catalogue entry keeps that address.
            auto tmpl = std::make_unique<engine::Template>();
            tmpl->path = std::string("memory/") + std::string(ToString(t)) + ".json";
            // The smallest useful item: a named object with one ResourceBehavior. For Box both the
            // name and the type field are the text that ToString gives for it.
            tmpl->root = {{"name", std::string(ToString(t))},
                          {"components", {{{"type", "ResourceBehavior"}, {"fields", {{"type", std::string(ToString(t))}}}}}}};
            ResourceData entry;
            entry.type = t;
            entry.template_ = tmpl.get();
            entry.icon = "sprites/" + std::string(ToString(t)) + ".png";
            database.resources.push_back(entry);
            templates.push_back(std::move(tmpl));
        }
        // Built after the loop so that the manager wakes with a complete catalogue.
        manager = Build<ResourceManager>("Resource Manager", [&](ResourceManager& m) { m.database = &database; });
    }
    void TearDown() override {
        // The world is destroyed while the data is still alive; the fixture's members go only
        // after TearDown.
        WorldTest::TearDown();
        SaveController::Reset();
    }

    // Settings with the given box and cell; fast straight flights unless changed.
    ResourcePileData* Settings(Vector3 dimensions, Vector3 cell, bool orderly = true) {
        auto d = std::make_unique<ResourcePileData>();
        d->dimensions = dimensions;
        d->resourceDimensions = cell;
        d->isOrderly = orderly;
        d->speed = 10.0f;
        d->scaleDuration = 0.3f;
        // The vector holds pointers, so addresses handed out earlier stay valid when it grows.
        settings.push_back(std::move(d));
        return settings.back().get();
    }
    ChaoticPilePositionsData* Positions(int n) {
        auto d = std::make_unique<ChaoticPilePositionsData>();
        // The spots climb in a slanted line: index 2 lies at (0.6, 0.4, 0). A count of zero gives
        // an empty list.
        for (int i = 0; i < n; ++i) d->resourcePositions.push_back({Vector3(0.3f * i, 0.2f * i, 0.0f), engine::math::Identity()});
        positions.push_back(std::move(d));
        return positions.back().get();
    }

    PlayerStorageBehavior* Stack(ResourcePileData* data, const std::string& name = "Stack") {
        return Build<PlayerStorageBehavior>(name, [&](PlayerStorageBehavior& s) { s.data = data; });
    }
    ResourcePileBehavior* Pile(ResourcePileData* data, const std::string& name = "Pile") {
        return Build<ResourcePileBehavior>(name, [&](ResourcePileBehavior& s) { s.data = data; });
    }
    ResourcePileChaoticBehavior* Heap(int positionsCount, const std::string& name = "Heap") {
        // The settings and positions are made before Build, so both are in place when the heap
        // wakes.
        ResourcePileData* d = Settings(Vector3(1), Vector3(1));
        ChaoticPilePositionsData* p = Positions(positionsCount);
        return Build<ResourcePileChaoticBehavior>(name, [&](ResourcePileChaoticBehavior& s) {
            s.data = d;
            s.positionData = p;
        });
    }

    // Only Box, Fish, Apple and Shoe are in this catalogue.
    ResourceBehavior* Item(ResourceType t = ResourceType::Box) { return ResourceManager::GetResource(t); }

    // Steps until no container has a flight or a move running (at most n frames).
    void Settle(int n = 600) {
        // Looks before it steps, so a world at rest uses no frame. Running out of frames is not
        // reported: a test that needs everything at rest must check the result itself.
        for (int i = 0; i < n; ++i) {
            bool busy = false;
            // Flights and moves are tracked by separate components, and a single pending item in
            // either keeps the loop going.
            for (auto* f : world->FindObjectsOfType<ResourcePileFlightBehavior>()) busy |= f->Count() > 0;
            for (auto* s : world->FindObjectsOfType<ResourcePileScaleBehavior>()) busy |= s->Count() > 0;
            if (!busy) return;
            Step();
        }
    }

    // A member rather than a local, because the manager keeps a pointer to it for the whole test.
    ResourceDatabase database;
    std::vector<std::unique_ptr<engine::Template>> templates;
    std::vector<std::unique_ptr<ResourcePileData>> settings;
    std::vector<std::unique_ptr<ChaoticPilePositionsData>> positions;
    engine::Transform* poolContainer = nullptr;
    ResourceManager* manager = nullptr;
};

// Counts a container's events.
struct EventCounter : engine::Component {
    int filled = 0, emptied = 0;
    void Filled() { ++filled; }
    void Emptied() { ++emptied; }
    // One counter can watch several containers; their events then add up in the same two numbers.
    void Watch(StorageBehavior& s) {
        s.OnFilled += engine::Bind(this, &EventCounter::Filled);
        s.OnEmptied += engine::Bind(this, &EventCounter::Emptied);
    }
};

}  // namespace cargo_test
