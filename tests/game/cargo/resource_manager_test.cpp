/*
 * Checks the manager that keeps one pool of cargo items per kind and looks up their icons. Items
 * are handed out active and go back by being deactivated under the shared container, after which
 * the same object is handed out again. The last two tests cover the catalogue behind the pools,
 * first with a repeated entry and then as loaded from the data file.
 */
#include "cargo_fixture.h"

#include "engine/render/scene_renderer.h"

namespace cargo_test {
namespace {

using ResourceManagerTest = CargoTest;

TEST_F(ResourceManagerTest, HandsOutDistinctItemsAndReusesReturnedOnes) {
    ASSERT_EQ(ResourceManager::instance, manager);
    ASSERT_TRUE(ResourceManager::resources.count(ResourceType::Fish));
    EXPECT_EQ(ResourceManager::resources[ResourceType::Fish]->Name(), "Resource Fish");

    ResourceBehavior* a = Item(ResourceType::Fish);
    ResourceBehavior* b = Item(ResourceType::Fish);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Type(), ResourceType::Fish);
    EXPECT_TRUE(a->gameObject().activeSelf());
    // Items that are handed out stay listed in their pool, so taking two does not shrink it, and
    // it does not grow while free ones remain.
    EXPECT_EQ(ResourceManager::resources[ResourceType::Fish]->PooledObjects().size(), size_t(ResourceManager::POOL_SIZE));

    // Given back the way containers do it: under the shared container, inactive.
    a->transform().SetParent(poolContainer, true);
    a->gameObject().SetActive(false);
    EXPECT_EQ(Item(ResourceType::Fish), a);
}

// Nothing is given back in between, so the last three requests find the pool used up and must
// create new items.
TEST_F(ResourceManagerTest, GrowsPastItsInitialSize) {
    std::vector<ResourceBehavior*> taken;
    for (int i = 0; i < ResourceManager::POOL_SIZE + 3; ++i) taken.push_back(Item(ResourceType::Shoe));
    EXPECT_TRUE(std::all_of(taken.begin(), taken.end(), [](auto* r) { return r != nullptr; }));
    // Sorting the pointers puts equal ones next to each other. std::unique then returns the end
    // exactly when no item was handed out twice.
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(std::unique(taken.begin(), taken.end()), taken.end());
}

// Pizza has no entry in the fixture's database. Both lookups answer with null, and the request for
// an item also logs the kind's name.
TEST_F(ResourceManagerTest, IconsAndUnknownKinds) {
    const std::string* icon = ResourceManager::GetIcon(ResourceType::Apple);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(*icon, "sprites/Apple.png");
    EXPECT_EQ(ResourceManager::GetIcon(ResourceType::Pizza), nullptr);

    engine::LogCapture log;
    EXPECT_EQ(ResourceManager::GetResource(ResourceType::Pizza), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Pizza"));
}

TEST_F(ResourceManagerTest, ClearReturnsEveryItem) {
    ResourceBehavior* a = Item(ResourceType::Box);
    ResourceBehavior* b = Item(ResourceType::Apple);
    // Clear takes back items that are still in use, so pointers held by callers now refer to
    // inactive objects that the pool may hand out again.
    ResourceManager::Clear();
    EXPECT_FALSE(a->gameObject().activeSelf());
    EXPECT_FALSE(b->gameObject().activeSelf());
    EXPECT_EQ(a->transform().parent(), poolContainer);
    EXPECT_EQ(Item(ResourceType::Box), a);
}

TEST_F(ResourceManagerTest, RepeatedKindIsReportedAndTheFirstEntryWins) {
    // Works on a copy, so the fixture's own database keeps one entry per kind.
    ResourceDatabase twice = database;
    twice.resources.push_back(twice.resources.front());
    twice.resources.back().icon = "second.png";
    // Opened before the manager is built, because the repeated entry is reported during the build.
    engine::LogCapture log;
    Build<ResourceManager>("Second Manager", [&](ResourceManager& m) { m.database = &twice; });
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "listed twice"));
    EXPECT_EQ(*ResourceManager::GetIcon(ResourceType::Box), "sprites/Box.png");
    EXPECT_NE(Item(ResourceType::Box), nullptr);
}

// The authored catalogue: one entry per kind, each template carrying an item of its own kind.
TEST_F(ResourceManagerTest, AuthoredDatabaseCoversEveryKind) {
    engine::RegisterRenderComponents();
    engine::LogCapture log;
    auto* db = engine::Assets::Load<ResourceDatabase>("data/cargo/resource_database.json");
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->Resources().size(), size_t(RESOURCE_TYPE_COUNT));
    for (int i = 0; i < RESOURCE_TYPE_COUNT; ++i) {
        const ResourceData& e = db->Resources()[size_t(i)];
        // Entries must follow the order of the enum, so entry i describes the kind with value i.
        EXPECT_EQ(int(e.type), i);
        GameObject* g = engine::Instantiate(e.template_);
        ASSERT_NE(g, nullptr) << ToString(e.type);
        auto* item = g->GetComponent<ResourceBehavior>();
        ASSERT_NE(item, nullptr) << ToString(e.type);
        EXPECT_EQ(item->Type(), e.type);
        EXPECT_EQ(g->transform().localScale(), Vector3(1.0f)) << "moves reset the root's scale to one";
    }
    // The capture was opened before the load, so errors from loading and from instantiating the
    // templates both count.
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
}

}  // namespace
}  // namespace cargo_test
