// The store model: first launch, unlocking, selection, random draws and the
// record on disk.

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/platform/application.h"
#include "framework/save/serializer.h"
#include "framework/store/store_controller.h"
#include "tests/support/world_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Orvanta;

// The lock state is read from the controller's static record on every query, so a test that
// unlocks an id sees the product change without touching the object.
class OwnedProduct : public StoreProduct {
public:
    bool IsUnlocked() const override { return StoreController::IsProductUnlocked(id); }
    bool CanBeUnlocked() const override { return true; }
    void Init() override { ++inits; }
    // Counts Init calls, so a test can tell one initialisation at start from none or two.
    int inits = 0;
};

// Being of the Dummy type is expected to keep it out of draws, locked counts and purchases, while
// it still takes a slot on its page.
class Placeholder : public StoreProduct {
public:
    Placeholder() { behaviourType = BehaviourType::Dummy; }
};

class StoreTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The process id and the test name make the path unique, so tests running side by side do
        // not read each other's records.
        dir = std::filesystem::temp_directory_path() / ("portivo-store-" + std::to_string(::getpid()) + "-" +
                                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown may have left a record under the same name, and a first
        // launch must find none.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The override has to be in place before a controller is initialised, because loading and
        // saving both resolve the record's name against this directory.
        engine::Application::SetPersistentDataPathOverride(dir.string());
        // The controller keeps its record and selection in static state that outlives the scene,
        // so the previous test's state has to be dropped here.
        StoreController::ResetForTests();
        StoreController::OnProductSelected.Clear();
        // The serializer reports named points of a save to this hook. Counting "temp-written"
        // gives the number of record writes, and returning false lets the save carry on to the
        // end.
        Serializer::crashHook = [this](std::string_view point) {
            if (point == "temp-written") ++writes;
            return false;
        };
    }
    void TearDown() override {
        // The scene goes first, while the hook, the catalogue and the directory still exist for
        // whatever its components do as they are destroyed.
        world->Clear();
        // The hook captured this fixture, which is destroyed after the test.
        Serializer::crashHook = nullptr;
        // Handlers added by the tests capture locals of the test body by reference, and those are
        // already gone here.
        StoreController::OnProductSelected.Clear();
        StoreController::ResetForTests();
        WorldTest::TearDown();
        std::filesystem::remove_all(dir);
    }

    // The database gets a raw pointer and the fixture keeps ownership. Calls append, so their
    // order is the catalogue order that the default selection and the fallback for unknown ids
    // depend on.
    OwnedProduct* Add(int id, StoreProductType type, StorePageName page = StorePageName::Page1, bool isDefault = false) {
        auto p = std::make_unique<OwnedProduct>();
        p->id = id;
        p->type = type;
        p->page = page;
        p->isDefault = isDefault;
        p->productName = "product " + std::to_string(id);
        OwnedProduct* raw = p.get();
        database.products.push_back(raw);
        owned.push_back(std::move(p));
        return raw;
    }
    Placeholder* AddPlaceholder(int id, StoreProductType type, StorePageName page = StorePageName::Page1) {
        auto p = std::make_unique<Placeholder>();
        p->id = id;
        p->type = type;
        p->page = page;
        Placeholder* raw = p.get();
        database.products.push_back(raw);
        owned.push_back(std::move(p));
        return raw;
    }
    // The usual catalogue: two default hats, a default colour, locked hats and a
    // placeholder.
    void UsualCatalogue() {
        Add(1, StoreProductType::HatSkin, StorePageName::Page1, true);
        Add(2, StoreProductType::HatSkin, StorePageName::Page1, true);
        Add(3, StoreProductType::HatSkin);
        Add(4, StoreProductType::HatSkin, StorePageName::Page2);
        Add(100, StoreProductType::ColorSkin, StorePageName::Page1, true);
        AddPlaceholder(200, StoreProductType::HatSkin, StorePageName::Page2);
    }
    // The catalogue must be assigned before Init, which reads it; a controller initialised without
    // one stays uninitialised.
    StoreController* Start() {
        engine::GameObject* go = engine::GameObject::Create("Store");
        auto* store = go->AddComponent<StoreController>();
        store->storeDatabase = &database;
        store->Init();
        return store;
    }
    static std::vector<int32_t> Ids() { return StoreController::SavedData().unlockedProductsIds; }
    // Reads the file afresh, so it shows what a next launch would load, while Ids shows the record
    // in memory. The two differ after a selection that has not been saved yet.
    StoreSaveData OnDisk() const { return Serializer::Deserialize<StoreSaveData>(StoreController::SAVE_FILE_NAME); }

    std::filesystem::path dir;
    StoreDatabase database;
    std::vector<std::unique_ptr<StoreProduct>> owned;
    int writes = 0;
};

// Each default is unlocked in catalogue order, and unlocking also selects and saves. Products 1, 2
// and 100 therefore give three events and three writes, and hat 2 displaces hat 1 because it comes
// later.
TEST_F(StoreTest, FirstLaunchOwnsTheDefaultsAndWearsTheLaterDefaultHat) {
    UsualCatalogue();
    std::vector<int> selected;
    StoreController::OnProductSelected += [&](StoreProduct* p) { selected.push_back(p->id); };
    Start();
    EXPECT_TRUE(StoreController::IsInitialized());
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 100}));
    EXPECT_EQ(StoreController::SelectedCharacterSkinId(), 2);
    EXPECT_EQ(StoreController::SelectedEnvironmentSkinId(), 100);
    EXPECT_EQ(selected, (std::vector<int>{1, 2, 100}));
    EXPECT_EQ(writes, 3);
    for (auto& p : owned)
        if (auto* o = dynamic_cast<OwnedProduct*>(p.get())) {
            EXPECT_EQ(o->inits, 1);
        }

    // The next launch reads them back and unlocks nothing again.
    world->Clear();
    EXPECT_FALSE(StoreController::IsInitialized()) << "the scene that made the hats' pools is gone";
    // With the static state dropped, the ids checked below can come only from the file.
    StoreController::ResetForTests();
    writes = 0;
    Start();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 100}));
    EXPECT_EQ(StoreController::SelectedCharacterSkinId(), 2);
    EXPECT_EQ(writes, 0);
}

TEST_F(StoreTest, UnlockingAnOwnedProductKeepsOneCopySavesAndRaisesNothing) {
    UsualCatalogue();
    Start();
    int raised = 0;
    StoreController::OnProductSelected += [&](StoreProduct*) { ++raised; };
    writes = 0;
    // The save happens even though nothing changed, while the event is tied to a change of
    // selection: one write, no event.
    StoreController::UnlockProduct(2);  // owned and selected already
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 100}));
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(writes, 1);

    StoreController::UnlockProduct(1);  // owned, not selected: selected now
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(StoreController::SelectedCharacterSkinId(), 1);
}

TEST_F(StoreTest, BuyingUnlocksSelectsAndSavesWhileALockedProductCannotBeSelected) {
    UsualCatalogue();
    Start();
    // A refused selection must leave the hat in use, here 2, as it was.
    EXPECT_FALSE(StoreController::TryToSelectProduct(3));
    EXPECT_EQ(StoreController::SelectedCharacterSkinId(), 2);

    std::vector<int> selected;
    StoreController::OnProductSelected += [&](StoreProduct* p) { selected.push_back(p->id); };
    writes = 0;
    EXPECT_TRUE(StoreController::TryToBuyProduct(3));
    EXPECT_TRUE(StoreController::IsProductUnlocked(3));
    EXPECT_EQ(StoreController::SelectedCharacterSkinId(), 3);
    EXPECT_EQ(selected, std::vector<int>{3});
    // One write covers both the unlock and the selection, as the two reads from disk below
    // confirm.
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(OnDisk().selectedCharacterSkinId, 3);
    EXPECT_TRUE(OnDisk().IsProductUnlocked(3));

    // Selecting an owned product of another kind leaves the hat alone; a
    // placeholder is never bought.
    EXPECT_FALSE(StoreController::TryToSelectProduct(100));  // already the colour in use
    EXPECT_FALSE(StoreController::TryToBuyProduct(200));
    EXPECT_FALSE(StoreController::IsProductUnlocked(200));

    // Selection alone is saved by the next save (focus loss).
    EXPECT_TRUE(StoreController::TryToSelectProduct(1));
    EXPECT_EQ(OnDisk().selectedCharacterSkinId, 3);
    StoreController::Instance()->OnApplicationFocus(false);
    EXPECT_EQ(OnDisk().selectedCharacterSkinId, 1);
}

TEST_F(StoreTest, RandomLockedDrawsSkipPlaceholdersAndOwnedProducts) {
    UsualCatalogue();
    Start();
    std::set<int> drawn;
    // Hats 3 and 4 are the candidates. If draws are even, 200 of them miss one hat with a chance
    // of 2 in 2^200, so comparing the exact set does not make the test flaky.
    for (int i = 0; i < 200; ++i) {
        StoreProduct* p = StoreController::GetRandomLockedProductByType(StoreProductType::HatSkin);
        ASSERT_NE(p, nullptr);
        drawn.insert(p->id);
    }
    EXPECT_EQ(drawn, (std::set<int>{3, 4}));
    EXPECT_EQ(StoreController::GetAmountOfLockedProductsByType(StoreProductType::HatSkin), 2);
    // The catalogue's one colour is a default and so already owned, which leaves no candidate.
    EXPECT_EQ(StoreController::GetRandomLockedProductByType(StoreProductType::ColorSkin), nullptr);

    // When every real hat is owned there is nothing to draw: the chest pays money
    // instead.
    StoreController::UnlockProduct(3);
    StoreController::UnlockProduct(4);
    EXPECT_EQ(StoreController::GetRandomLockedProductByType(StoreProductType::HatSkin), nullptr);
    // The draw across all types is empty too: 1 to 4 and 100 are owned, and 200 is a placeholder.
    EXPECT_EQ(StoreController::GetRandomLockedProduct(), nullptr);
    EXPECT_EQ(StoreController::GetAmountOfLockedProductsByType(StoreProductType::HatSkin), 0);
}

TEST_F(StoreTest, PagesAndPricesFollowTheCatalogue) {
    UsualCatalogue();
    database.characterSkinPrice = 1500;
    database.environmentSkinPrice = 700;
    Start();
    // One entry per product type: hats reach Page2, colours stop at Page1.
    EXPECT_EQ(database.GetPagesAmountPerProducts(), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(database.GetProductPrice(StoreProductType::HatSkin), 1500);
    EXPECT_EQ(database.GetProductPrice(StoreProductType::ColorSkin), 700);
    auto pages = database.GetProductsByPageDictionary(StoreProductType::ColorSkin);
    // Page2 has its own entry although no colour is on it, so a caller can walk the pages without
    // testing for a missing one.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[StorePageName::Page1].size(), 1u);
    EXPECT_TRUE(pages[StorePageName::Page2].empty());
    // Hat 4 and placeholder 200: page queries keep placeholders, unlike random draws.
    EXPECT_EQ(database.GetProductsByPage(StorePageName::Page2, StoreProductType::HatSkin).size(), 2u);
    // Hats 1, 2 and 3 plus colour 100, since this query ignores the type.
    EXPECT_EQ(database.GetAllProductsByPage(StorePageName::Page1).size(), 4u);
}

TEST_F(StoreTest, AnUnknownIdFallsBackToTheFirstProduct) {
    UsualCatalogue();
    Start();
    // An unknown id does not give null while a catalogue is present, so a null check cannot detect
    // it.
    EXPECT_EQ(StoreController::GetProduct(77), database.products.front());
    EXPECT_EQ(StoreController::GetProduct(4), database.products[3]);
}

TEST_F(StoreTest, ADamagedRecordIsReplacedAndTheDefaultsComeBack) {
    UsualCatalogue();
    {
        // Written before Start because Init loads the record. The inner block closes the stream,
        // so the bytes are in the file by then.
        std::ofstream bad(dir / StoreController::SAVE_FILE_NAME, std::ios::binary);
        bad << "not a store record";
    }
    Start();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 100}));
    // Checking the disk as well shows that the damaged bytes were overwritten and not just ignored
    // in memory.
    EXPECT_EQ(OnDisk().unlockedProductsIds, (std::vector<int32_t>{1, 2, 100}));
}

TEST_F(StoreTest, WithoutACatalogueNothingIsWritten) {
    engine::GameObject* go = engine::GameObject::Create("Store");
    auto* store = go->AddComponent<StoreController>();
    store->Init();
    EXPECT_FALSE(StoreController::IsInitialized());
    // With no catalogue there is no first product to fall back on, so this lookup does give null.
    EXPECT_EQ(StoreController::GetProduct(1), nullptr);
    EXPECT_EQ(StoreController::GetRandomLockedProduct(), nullptr);
    // An explicit save and the teardown of the scene are both tried before the writes are counted.
    StoreController::Save();
    world->Clear();
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / StoreController::SAVE_FILE_NAME));
}

// Needs no fixture, since special fields live in the product itself. Values are stored as text and
// converted on reading, so "5" comes back as the int 5.
TEST(StoreProductTest, SpecialFieldsReplaceTheFirstOfTheirNameAndFallBackWhenEmpty) {
    OwnedProduct p;
    EXPECT_EQ(p.GetSpecialFieldValue("speed", std::string("slow")), "slow");
    p.SetSpecialFieldValue("speed", "3");
    p.SetSpecialFieldValue("speed", "5");
    ASSERT_EQ(p.specialFields.size(), 1u);
    EXPECT_EQ(p.GetSpecialFieldValue<int>("speed", 0), 5);
    p.SetSpecialFieldValue("empty", "");
    // A field stored with an empty value counts as absent, so the caller's fallback is returned.
    EXPECT_EQ(p.GetSpecialFieldValue("empty", std::string("x")), "x");
    // Names must match in full; "speed" does not answer for "speed-not".
    EXPECT_EQ(p.GetSpecialFieldValue<int>("speed-not", 9), 9);
}

}  // namespace
