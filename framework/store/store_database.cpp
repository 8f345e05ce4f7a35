/*
 * Answers questions about the product catalogue by scanning the products list afresh on each call,
 * so changes to products show up in the next result. Scans skip null entries and keep list order.
 * The returned pointers refer to the catalogue's own entries, not copies. The random draws and the
 * locked count share IsLocked as their test, and the page summaries are built on
 * GetProductsByPage.
 */
#include "framework/store/store_database.h"

#include "engine/core/log.h"
#include "engine/core/random.h"

namespace Orvanta {

namespace {

StoreProduct* RandomOf(const std::vector<StoreProduct*>& list) {
    if (list.empty()) return nullptr;
    // The draw is used directly as an index, so it has to stay below the list's size; the empty
    // list is handled first because it has no valid index.
    return list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
}

}  // namespace

void StoreDatabase::Init() {
    for (StoreProduct* p : products)
        if (p) p->Init();
    engine::Log::Info("[Store Database]: Initialized!");
}

int32_t StoreDatabase::GetProductPrice(StoreProductType type) const {
    return type == StoreProductType::HatSkin ? characterSkinPrice : environmentSkinPrice;
}

std::vector<int32_t> StoreDatabase::GetDefaultSkinsIDs() const {
    std::vector<int32_t> ids;
    for (const StoreProduct* p : products)
        if (p && p->isDefault) ids.push_back(p->id);
    if (ids.empty())
        engine::Log::Error(
            "[Store Module]: No default skins was found. You probably need to add "
            "at least one. Default skins will be "
            "unlocked and selected on the first launch.");
    return ids;
}

std::vector<StoreProduct*> StoreDatabase::GetProductsByPage(StorePageName page, StoreProductType productType) const {
    std::vector<StoreProduct*> out;
    for (StoreProduct* p : products)
        if (p && p->type == productType && p->page == page) out.push_back(p);
    return out;
}

// Unlike GetProductsByPage, this mixes all kinds on the page.
std::vector<StoreProduct*> StoreDatabase::GetAllProductsByPage(StorePageName page) const {
    std::vector<StoreProduct*> out;
    for (StoreProduct* p : products)
        if (p && p->page == page) out.push_back(p);
    return out;
}

std::map<StorePageName, std::vector<StoreProduct*>> StoreDatabase::GetProductsByPageDictionary(
    StoreProductType productType) const {
    std::map<StorePageName, std::vector<StoreProduct*>> out;
    for (int i = 0; i < STORE_PAGE_NAMES; ++i) {
        const auto page = static_cast<StorePageName>(i);
        out[page] = GetProductsByPage(page, productType);
    }
    return out;
}

// Counts pages, not products: hats on both pages and colours on one give {2, 1}, however many
// products each page holds.
std::vector<int32_t> StoreDatabase::GetPagesAmountPerProducts() const {
    std::vector<int32_t> counts(STORE_PRODUCT_TYPES, 0);
    for (int page = 0; page < STORE_PAGE_NAMES; ++page)
        for (int t = 0; t < STORE_PRODUCT_TYPES; ++t)
            if (!GetProductsByPage(static_cast<StorePageName>(page), static_cast<StoreProductType>(t)).empty())
                ++counts[static_cast<size_t>(t)];
    return counts;
}

bool StoreDatabase::IsLocked(const StoreProduct& product) {
    // A placeholder is ruled out before IsUnlocked is asked. The base IsUnlocked returns false, so
    // a Default product that doesn't override it counts as locked.
    return product.behaviourType != BehaviourType::Dummy && !product.IsUnlocked();
}

StoreProduct* StoreDatabase::GetRandomLockedProduct() const {
    std::vector<StoreProduct*> locked;
    for (StoreProduct* p : products)
        if (p && IsLocked(*p)) locked.push_back(p);
    return RandomOf(locked);
}

StoreProduct* StoreDatabase::GetRandomLockedProductByType(StoreProductType type) const {
    std::vector<StoreProduct*> locked;
    for (StoreProduct* p : products)
        if (p && p->type == type && IsLocked(*p)) locked.push_back(p);
    return RandomOf(locked);
}

// Uses the same filter as GetRandomLockedProductByType, so zero here means that draw would give
// null.
int StoreDatabase::GetAmountOfLockedProductsByType(StoreProductType type) const {
    int n = 0;
    for (const StoreProduct* p : products)
        if (p && p->type == type && IsLocked(*p)) ++n;
    return n;
}

}  // namespace Orvanta
