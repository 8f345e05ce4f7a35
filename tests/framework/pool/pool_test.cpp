/*
 * Checks how pools make, hand out and take back copies of a template, first with pools built
 * directly and then with pools owned by a PoolManager in a scene. A copy is taken through
 * GetPooledObject or GetPooledComponent and becomes free again when it is deactivated; there is no
 * separate call to return a single copy. Templates are parsed from JSON in the fixture, while the
 * manager tests also write one to a temporary assets folder, because scene pools name their
 * template by path. PoolManager keeps a static instance, which the fixture clears so that no
 * manager carries over into the next test.
 */
#include "framework/pool/pool.h"
#include "framework/pool/pool_generic.h"
#include "framework/pool/pool_manager.h"
#include "framework/pool/register.h"

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

using namespace Orvanta;
using engine::GameObject;
using engine::Json;
using engine::Vector3;

namespace {

// A component with one reflected field, so a test can tell that a value from the template's JSON
// arrived in the copy.
struct Marker : engine::Component {
    int value = 0;
    static void Reflect(engine::TypeBuilder<Marker>& t) { t.Field("value", &Marker::value); }
};
// Neither template carries this component, which makes it the type to ask for when a lookup on a
// copy has to fail.
struct Other : engine::Component {};

class PoolTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Types are registered before anything is instantiated, because the JSON names its
        // components by string: "PoolManager" in the scene node and "Marker" in the crate.
        RegisterPoolTypes();
        engine::ComponentRegistry::Register<Marker>("Marker");
        crate.path = "templates/crate.json";
        crate.root = Json::parse(R"({"name": "Crate", "components": [{"type": "Marker", "fields": {"value": 7}}]})");
        barrel.path = "templates/barrel.json";
        barrel.root = Json::parse(R"({"name": "Barrel"})");
    }
    void TearDown() override {
        // The static pointer is cleared before the world goes, so it does not outlast the manager
        // it may point to.
        PoolManager::instance = nullptr;
        WorldTest::TearDown();
    }
    // Members of the fixture and not locals, since PoolSettings takes their addresses; they have
    // to outlive the pools of a test.
    engine::Template crate, barrel;
};

// Lists busy and free copies alike, in the pool's own order.
std::vector<GameObject*> Objects(const Pool& p) {
    std::vector<GameObject*> out;
    for (const auto& r : p.PooledObjects()) out.push_back(r.Get());
    return out;
}

}  // namespace

TEST_F(PoolTest, GrowingPoolAddsACopyWhenFullAndHandsOutTheEarliestFreeOne) {
    GameObject* container = GameObject::Create("Pooled");
    Pool pool(PoolSettings("Crates", &crate, 3, true, &container->transform()));
    // Nothing has initialized the pool yet: the first take makes the copies.
    GameObject* a = pool.GetPooledObject();
    GameObject* b = pool.GetPooledObject();
    GameObject* c = pool.GetPooledObject();
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(pool.Inited());
    EXPECT_TRUE(a->activeSelf());
    // Without a parent in the settings, a taken copy stays under the pool's container.
    EXPECT_EQ(&a->transform().parent()->gameObject(), container);
    std::set<GameObject*> distinct{a, b, c};
    EXPECT_EQ(distinct.size(), 3u);

    // The counter is static and goes on counting across pools and tests, so the expected name is
    // derived from its value just before the pool grows. With 3 spawned so far, the added copy is
    // "Crate e4".
    int before = PoolManager::spawnedObjectAmount;
    GameObject* d = pool.GetPooledObject();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(pool.PooledObjects().size(), 4u);
    EXPECT_EQ(d->name, "Crate e" + std::to_string(before + 1));
    EXPECT_EQ(a->name.rfind("Crate ", 0), 0u);

    // Deactivating is what gives a copy back. The other three are still active, so the pool has to
    // return this one and not grow again.
    b->SetActive(false);
    EXPECT_EQ(pool.GetPooledObject(), b);
}

TEST_F(PoolTest, FixedPoolReturnsNoneWhenEveryCopyIsBusy) {
    Pool pool(PoolSettings("Crates", &crate, 2, false));
    EXPECT_NE(pool.GetPooledObject(), nullptr);
    EXPECT_NE(pool.GetPooledObject(), nullptr);
    // Both copies are active and the pool may not grow, so the result is null; callers of a fixed
    // pool have to expect that.
    EXPECT_EQ(pool.GetPooledObject(), nullptr);
    EXPECT_EQ(pool.PooledObjects().size(), 2u);
}

TEST_F(PoolTest, BusyMeansActiveItselfUnlessAskedForTheHierarchy) {
    GameObject* shelf = GameObject::Create("Shelf");
    Pool pool(PoolSettings("Crates", &crate, 1, false));
    GameObject* copy = pool.GetPooledObject(PooledObjectSettings().SetParrent(&shelf->transform()));
    ASSERT_NE(copy, nullptr);
    // Switching off the parent leaves the copy's own flag on but makes it inactive in the
    // hierarchy, the one state in which the two ways of checking disagree.
    shelf->SetActive(false);
    ASSERT_TRUE(copy->activeSelf());
    ASSERT_FALSE(copy->activeInHierarchy());

    // By its own flag the copy is busy and there is no other, so nothing is returned. The second
    // true in the next line asks for the hierarchy state instead, and the same copy counts as
    // free.
    EXPECT_EQ(pool.GetPooledObject(true), nullptr);
    EXPECT_EQ(pool.GetPooledObject(PooledObjectSettings(true, true)), copy);
}

TEST_F(PoolTest, TakingPreparesParentPoseScaleAndActivationInOrder) {
    GameObject* slot = GameObject::Create("Slot");
    slot->transform().SetPosition(Vector3(10, 0, 0));
    Pool pool(PoolSettings("Crates", &crate, 1, true));

    GameObject* g = pool.GetPooledObject(PooledObjectSettings()
                                             .SetParrent(&slot->transform())
                                             .SetPosition(Vector3(12, 1, 0))
                                             .SetEulerRotation(Vector3(0, 90, 0))
                                             .SetLocalScale(2.0f));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->transform().parent(), &slot->transform());
    // The position is a world position applied after the parent: 12 in the world under a slot at
    // 10 leaves a local x of 2. With the order reversed, the slot could have shifted the copy.
    EXPECT_NEAR(g->transform().localPosition().x, 2.0f, 1e-5f);
    EXPECT_NEAR(g->transform().eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_FLOAT_EQ(g->transform().localScale().z, 2.0f);

    // Local position is applied after the world one.
    g->SetActive(false);
    // No parent is given this time, so the copy is still under the slot at (10, 0, 0). Local (0,
    // 3, 0) therefore ends at world (10, 3, 0); had the world position come last, x would be 50.
    g = pool.GetPooledObject(PooledObjectSettings().SetPosition(Vector3(50, 0, 0)).SetLocalPosition(Vector3(0, 3, 0)));
    EXPECT_NEAR(g->transform().position().x, 10.0f, 1e-5f);
    EXPECT_NEAR(g->transform().position().y, 3.0f, 1e-5f);

    // Not activated: the copy is handed out but still counts as free.
    g->SetActive(false);
    // The caller has to activate such a copy before the next take, or the same object is handed
    // out twice, as the last line shows.
    GameObject* dormant = pool.GetPooledObject(false);
    EXPECT_FALSE(dormant->activeSelf());
    EXPECT_EQ(pool.GetPooledObject(), dormant);
}

TEST_F(PoolTest, ReturnToPoolEverythingDeactivatesAndOptionallyReparents) {
    GameObject* container = GameObject::Create("Pooled");
    GameObject* slot = GameObject::Create("Slot");
    Pool pool(PoolSettings("Crates", &crate, 2, false, &container->transform()));
    // Takes both copies and moves them away from the container, so that the two kinds of return
    // can be told apart by the parent.
    for (int i = 0; i < 2; ++i) pool.GetPooledObject(PooledObjectSettings().SetParrent(&slot->transform()));

    // With false, the copies are freed but stay under the slot.
    pool.ReturnToPoolEverything(false);
    for (GameObject* g : Objects(pool)) {
        EXPECT_FALSE(g->activeSelf());
        EXPECT_EQ(g->transform().parent(), &slot->transform());
    }
    // Works on a fixed pool of two because the return above freed both copies.
    for (int i = 0; i < 2; ++i) pool.GetPooledObject(PooledObjectSettings().SetParrent(&slot->transform()));
    pool.ReturnToPoolEverything(true);
    for (GameObject* g : Objects(pool)) {
        EXPECT_FALSE(g->activeSelf());
        EXPECT_EQ(g->transform().parent(), &container->transform());
    }

    // Without a container the copies go to the top level.
    Pool loose(PoolSettings("Loose", &crate, 1, false));
    loose.GetPooledObject(PooledObjectSettings().SetParrent(&slot->transform()));
    loose.ReturnToPoolEverything(true);
    EXPECT_EQ(Objects(loose)[0]->transform().parent(), nullptr);
}

TEST_F(PoolTest, MissingTemplateIsLoggedAndNothingIsHandedOut) {
    engine::LogCapture log;
    // The size of 3 and the permission to grow do not help without a template. The pool also stays
    // uninitialized, so a failed start is not mistaken for an empty pool.
    Pool pool(PoolSettings("Ghosts", nullptr, 3, true));
    EXPECT_EQ(pool.GetPooledObject(), nullptr);
    EXPECT_FALSE(pool.Inited());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"Ghosts\""));
}

TEST_F(PoolTest, ADestroyedCopyIsSkipped) {
    Pool pool(PoolSettings("Crates", &crate, 2, false));
    // Makes the copies without taking one, so both are free when the first is destroyed.
    pool.Initialize();
    engine::DestroyImmediate(pool.PooledObjects()[0].Get());
    GameObject* g = pool.GetPooledObject();
    ASSERT_NE(g, nullptr);
    // The destroyed copy keeps its place in the list, so the survivor is still at index 1.
    EXPECT_EQ(g, pool.PooledObjects()[1].Get());
    // The survivor is now busy, and a fixed pool makes no replacement for the destroyed copy.
    EXPECT_EQ(pool.GetPooledObject(), nullptr);
}

TEST_F(PoolTest, MultiPoolDrawsTemplatesByWeight) {
    struct Case {
        int crateWeight, barrelWeight;
        int expectCrates;  // of 200 draws; -1: between 20% and 40%
    };
    // The weights in each row add up to 100, so they read as percentages. A weight of 0 must never
    // be drawn and a weight of 100 must be drawn each time, which allows exact counts for the
    // first two rows.
    const Case cases[] = {{100, 0, 200}, {0, 100, 0}, {30, 70, -1}};
    for (const Case& c : cases) {
        Pool pool(PoolSettings("Cargo", {{&crate, c.crateWeight, false}, {&barrel, c.barrelWeight, false}}, 2, true));
        int crates = 0;
        for (int i = 0; i < 200; ++i) {
            GameObject* g = pool.GetPooledObject();
            ASSERT_NE(g, nullptr);
            if (g->name.rfind("Crate", 0) == 0) ++crates;
            // Frees the copy before the next draw. Otherwise the pool would grow, and the size
            // check below would fail.
            g->SetActive(false);
        }
        if (c.expectCrates >= 0)
            EXPECT_EQ(crates, c.expectCrates) << c.crateWeight;
        else {
            // With a weight of 30, about 60 of 200 draws are expected. The standard deviation is
            // roughly 6.5, so limits 20 away on either side leave about three deviations for
            // chance.
            EXPECT_GT(crates, 40);
            EXPECT_LT(crates, 80);
        }
        EXPECT_EQ(pool.MultiPooledObjects().size(), 2u);
        EXPECT_EQ(pool.MultiPooledObjects()[0].size(), 2u);  // reused, never grown
    }
}

TEST_F(PoolTest, MultiPoolWithShortWeightsLogsTheDrawAndFallsBackToTheFirst) {
    engine::LogCapture log;
    // The weights add up to 0, so no drawn value can fall into the range of a template.
    Pool pool(PoolSettings("Cargo", {{&crate, 0, false}, {&barrel, 0, false}}, 1, true));
    GameObject* g = pool.GetPooledObject();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->name.rfind("Crate", 0), 0u);
    ASSERT_EQ(log.CountLevel(engine::LogLevel::Error), 1);
    const std::string& line = log.Lines().back().text;
    // The drawn number is random, so the text before and after it is compared and the number
    // itself is left out.
    EXPECT_EQ(line.rfind("[Pool Manager] Random value(", 0), 0u) << line;
    EXPECT_NE(line.find(") is out of weights sum range at pool: \"Cargo\""), std::string::npos) << line;

    // A given index skips the draw.
    log.Clear();
    // Index 1 is the second template, although its weight of 0 would keep it out of a draw. An
    // index past the last template gives null.
    GameObject* b = pool.GetPooledObject(PooledObjectSettings(), 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name.rfind("Barrel", 0), 0u);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
    EXPECT_EQ(pool.GetPooledObject(PooledObjectSettings(), 5), nullptr);
}

TEST_F(PoolTest, GenericPoolHandsOutTheCopysComponent) {
    PoolGeneric<Marker> pool(PoolSettings("Crates", &crate, 2, true));
    // This overload takes a world position in place of settings. The 7 comes from the crate's JSON
    // through Marker's reflected field.
    Marker* m = pool.GetPooledComponent(Vector3(0, 0, 4));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->value, 7);
    EXPECT_FLOAT_EQ(m->transform().position().z, 4.0f);
    Marker* n = pool.GetPooledComponent();
    // Third take from a pool of two: the pool grows, and the list of components grows with it to
    // three.
    Marker* grown = pool.GetPooledComponent();
    ASSERT_TRUE(n && grown);
    EXPECT_NE(n, m);
    EXPECT_EQ(pool.PooledComponents().size(), 3u);
    // The component's object is what gets freed; the pool then finds the component that belongs to
    // it.
    m->gameObject().SetActive(false);
    EXPECT_EQ(pool.GetPooledComponent(PooledObjectSettings()), m);
}

TEST_F(PoolTest, GenericPoolLogsACopyWithoutTheComponent) {
    engine::LogCapture log;
    // The barrel has no components in its template, so the copy is made but the requested type is
    // not on it.
    PoolGeneric<Other> pool(PoolSettings("Barrels", &barrel, 1, false));
    EXPECT_EQ(pool.GetPooledComponent(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Other"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"Barrels\""));
}

class PoolManagerTest : public PoolTest {
protected:
    void SetUp() override {
        // The base fixture comes first because it fills crate.root, which is written to disk
        // below.
        PoolTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("portivo-pool-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "templates");
        std::ofstream(dir / "templates/crate.json") << crate.root.dump();
        engine::Application::SetAssetsPathOverride(dir.string());
        // Unloading after the override makes the next load read from the new folder and not reuse
        // assets from an earlier one.
        engine::Assets::Unload();
    }
    // Undoes SetUp in reverse: assets and path first, then the folder, then the world.
    void TearDown() override {
        engine::Assets::Unload();
        engine::Application::SetAssetsPathOverride("");
        std::filesystem::remove_all(dir);
        PoolTest::TearDown();
    }
    // Builds the manager as a scene would, from JSON. "Container" names the child node that serves
    // as parent both for the manager and for its pool, and the template is given by its path in
    // the assets folder. The pool is fixed at three copies.
    GameObject* MakeManager() {
        Json node = Json::parse(R"({"name": "Pools", "components": [{"type": "PoolManager", "fields": {
            "objectsContainer": "Container",
            "poolsList": [{"name": "Crates", "type": "Single", "singlePoolTemplate": "templates/crate.json",
                           "size": 3, "autoSizeIncrement": false, "objectsContainer": "Container"}]}}],
          "children": [{"name": "Container"}]})");
        return engine::InstantiateNode(node, nullptr, "scene.json");
    }
    std::filesystem::path dir;
};

TEST_F(PoolManagerTest, ScenePoolsAreMadeAtStartAndFoundByName) {
    engine::LogCapture log;
    GameObject* root = MakeManager();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
    Pool* pool = PoolManager::GetPoolByName("Crates");
    ASSERT_NE(pool, nullptr);
    EXPECT_TRUE(pool->Inited());
    EXPECT_FALSE(pool->IsRuntimeCreated());
    EXPECT_FALSE(pool->AutoSizeIncrement());
    // The copies exist before one has been taken, so a scene pool does not create them at its
    // first use.
    EXPECT_EQ(pool->PooledObjects().size(), 3u);
    engine::Transform* container = root->transform().Find("Container");
    EXPECT_EQ(PoolManager::ObjectsContainerTransform(), container);
    EXPECT_EQ(pool->ObjectsContainer(), container);
    EXPECT_EQ(pool->PooledObjects()[0]->transform().parent(), container);
    // Copies wait inactive, since an active one would count as busy.
    EXPECT_FALSE(pool->PooledObjects()[0]->activeSelf());

    // An unknown name is an ordinary answer and not an error; the count below confirms that
    // nothing was logged.
    EXPECT_EQ(PoolManager::GetPoolByName("Nope"), nullptr);
    EXPECT_TRUE(PoolManager::PoolExists("Crates"));
    EXPECT_FALSE(PoolManager::PoolExists("Nope"));
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
}

TEST_F(PoolManagerTest, AddingATakenNameLogsAndReturnsTheExistingPool) {
    MakeManager();
    engine::LogCapture log;
    Pool* existing = PoolManager::GetPoolByName("Crates");
    // The barrel settings are dropped and the caller gets the crate pool. Comparing with the
    // existing pointer shows that the registered pool was not replaced.
    EXPECT_EQ(PoolManager::AddPool(PoolSettings("Crates", &barrel, 1, true)), existing);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "[Pool manager] Adding a new pool failed. Name \"Crates\" already exists."));

    Pool* added = PoolManager::AddPool(PoolSettings("Barrels", &barrel, 2, true));
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->IsRuntimeCreated());
    EXPECT_TRUE(added->Inited());
    EXPECT_EQ(PoolManager::GetPoolByName("Barrels"), added);

    // A pool made directly is not registered; its flag tells whether the name was free.
    Pool shadow(PoolSettings("Crates", &crate, 1, true));
    EXPECT_FALSE(shadow.IsRuntimeCreated());
    EXPECT_EQ(PoolManager::GetPoolByName("Crates"), existing);
}

TEST_F(PoolManagerTest, LookupStartsAManagerThatWasNotRegistered) {
    engine::LogCapture log;
    GameObject* first = MakeManager();
    GameObject* second = MakeManager();  // ignored while the first is live
    engine::DestroyImmediate(first);
    // The second manager does not step in when the first is destroyed. It becomes the instance at
    // the next lookup by name.
    EXPECT_EQ(PoolManager::instance, nullptr);
    Pool* pool = PoolManager::GetPoolByName("Crates");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(PoolManager::instance, second->GetComponent<PoolManager>());
}

TEST_F(PoolManagerTest, WithoutAManagerLookupsReturnNone) {
    engine::LogCapture log;
    EXPECT_EQ(PoolManager::GetPoolByName("Crates"), nullptr);
    EXPECT_FALSE(PoolManager::PoolExists("Crates"));
    EXPECT_EQ(PoolManager::AddPool(PoolSettings("Crates", &crate, 1, true)), nullptr);
    // One error for the three calls together: asking without a manager is quiet for at least two
    // of them, although none can succeed.
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1);
}
