#pragma once
// The catalogue: every product in display order and the prices the store page
// shows.

#include "engine/assets/assets.h"
#include "framework/store/store_product.h"

#include <map>
#include <vector>

namespace Orvanta {

class StoreDatabase : public engine::Asset {
public:
    std::vector<StoreProduct*> products;  // display order
    int32_t characterSkinPrice = 0;
    int32_t environmentSkinPrice = 0;
    int32_t coinsForAdsAmount = 0;

    const std::vector<StoreProduct*>& Products() const { return products; }
    int32_t CoinsForAdsAmount() const { return coinsForAdsAmount; }

    // Init on every product in order, then "[Store Database]: Initialized!".
    void Init();
    // characterSkinPrice for hats, environmentSkinPrice for every other kind.
    int32_t GetProductPrice(StoreProductType type) const;
    // Ids of the default products in catalogue order (an error is logged when
    // there are none).
    std::vector<int32_t> GetDefaultSkinsIDs() const;

    std::vector<StoreProduct*> GetProductsByPage(StorePageName page, StoreProductType productType) const;
    std::vector<StoreProduct*> GetAllProductsByPage(StorePageName page) const;
    // One entry per page value, in order, possibly empty.
    std::map<StorePageName, std::vector<StoreProduct*>> GetProductsByPageDictionary(StoreProductType productType) const;
    // For each kind (by value): on how many pages it has at least one product.
    std::vector<int32_t> GetPagesAmountPerProducts() const;

    // Locked: not a placeholder and not unlocked. A uniform draw among them, or
    // null.
    StoreProduct* GetRandomLockedProduct() const;
    StoreProduct* GetRandomLockedProductByType(StoreProductType type) const;
    int GetAmountOfLockedProductsByType(StoreProductType type) const;
    static bool IsLocked(const StoreProduct& product);

    static void Reflect(engine::TypeBuilder<StoreDatabase>& t) {
        t.Field("products", &StoreDatabase::products)
            .Field("characterSkinPrice", &StoreDatabase::characterSkinPrice)
            .Field("environmentSkinPrice", &StoreDatabase::environmentSkinPrice)
            .Field("coinsForAdsAmount", &StoreDatabase::coinsForAdsAmount);
    }
};

}  // namespace Orvanta
