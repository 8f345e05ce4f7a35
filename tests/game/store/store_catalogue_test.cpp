// The shipped catalogue: what a player can own, wear and see in the store.

#include "app/registration.h"
#include "engine/assets/assets.h"
#include "engine/platform/application.h"
#include "framework/store/store_database.h"
#include "game/store/store_products.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

using namespace Orvanta;
using namespace Orvanta::Portivo;

// Loads the shipped store database and checks its data for gaps that a player would notice. The
// fixture registers the types and then loads the JSON before each test, and both tests read the
// result through the shared pointer. One test walks the products one by one, checking ids, names
// and icon files; the other asks for the products by page and compares the counts with the
// screen's grid.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        portivo::RegisterAllTypes();
        database = engine::Assets::Load<StoreDatabase>("data/store/store_database.json");
        ASSERT_NE(database, nullptr);
    }
    StoreDatabase* database = nullptr;
};

TEST_F(CatalogueTest, EveryProductIsWholeAndTheIdsAreUnique) {
    std::set<int> ids;
    int hats = 0, defaultHats = 0, defaultColours = 0;
    const std::filesystem::path assets = engine::Application::assetsPath();
    for (StoreProduct* p : database->products) {
        ASSERT_NE(p, nullptr);
        // The set's insert reports false when the id is already there, so a clash shows up at its
        // second product and the loop goes on to the rest.
        EXPECT_TRUE(ids.insert(p->id).second) << "id " << p->id << " is used twice";
        EXPECT_FALSE(p->productName.empty());
        const std::string unlocked = ProductIcon(*p, true), locked = ProductIcon(*p, false);
        EXPECT_FALSE(unlocked.empty()) << p->productName;
        EXPECT_TRUE(std::filesystem::exists(assets / unlocked)) << unlocked;
        EXPECT_TRUE(std::filesystem::exists(assets / locked)) << locked;
        if (auto* hat = dynamic_cast<HatSkinProduct*>(p)) {
            ++hats;
            if (hat->isDefault) ++defaultHats;
            EXPECT_NE(hat->hatTemplate, nullptr) << p->productName;
            // Hats alone must have two different pictures; other products may use one icon for
            // both states.
            EXPECT_NE(unlocked, locked) << p->productName << " needs a locked silhouette";
            EXPECT_FALSE(hat->description.empty());
        }
        if (dynamic_cast<ColorSkinProduct*>(p) && p->isDefault) ++defaultColours;
        if (dynamic_cast<CommingSoonProduct*>(p)) {
            EXPECT_EQ(p->behaviourType, BehaviourType::Dummy);
        }
    }
    EXPECT_GE(hats, 8);
    // A first launch owns a hat to wear and a colour, and has hats left to buy.
    EXPECT_GE(defaultHats, 1);
    // Exactly one default colour is required, while the hats may have several defaults.
    EXPECT_EQ(defaultColours, 1);
    EXPECT_GT(database->characterSkinPrice, 0);
    EXPECT_GT(database->coinsForAdsAmount, 0);
}

TEST_F(CatalogueTest, EachScreenFitsItsGrid) {
    // The store screen is a grid of 3 × 2 cells.
    for (int t = 0; t < STORE_PRODUCT_TYPES; ++t)
        for (int page = 0; page < STORE_PAGE_NAMES; ++page)
            EXPECT_LE(database->GetProductsByPage(static_cast<StorePageName>(page), static_cast<StoreProductType>(t)).size(),
                      6u);
    EXPECT_EQ(database->GetPagesAmountPerProducts()[0], 2);
}

}  // namespace
