/*
 * Keeps one shared store state in statics: the catalogue, the record of owned and selected
 * products, and the live controller. Init sets the catalogue and then loads the record, and the
 * static calls work on that pair without needing the object. An unlock goes to the record first,
 * then to the selection, then to the save file, because selection accepts only products the record
 * owns. The component's own callbacks write the record when focus is lost or the controller is
 * destroyed.
 */
#include "framework/store/store_controller.h"

#include "engine/core/log.h"
#include "framework/save/serializer.h"

namespace Orvanta {

engine::Ref<StoreController> StoreController::instance;
StoreDatabase* StoreController::database = nullptr;
bool StoreController::isInitialized = false;
StoreSaveData StoreController::savedData;
engine::Event<StoreProduct*> StoreController::OnProductSelected;

void StoreController::Init() {
    instance = this;
    if (!storeDatabase) {
        // Nothing can be sold or worn; the game plays on without skins.
        engine::Log::Error("[Store Controller] Please assign StoreDatabase");
        return;
    }
    database = storeDatabase;
    database->Init();
    // Set before LoadSave because Save does nothing while this is false, so default unlocks made
    // during the load would not reach the file.
    isInitialized = true;
    LoadSave();
}

StoreDatabase* StoreController::Database() { return database; }

void StoreController::LoadSave() {
    savedData = Serializer::Deserialize<StoreSaveData>(SAVE_FILE_NAME, SerializeType::Binary, "", false);
    // A record that owns anything is kept as loaded; without a catalogue there are no defaults to
    // give.
    if (!savedData.unlockedProductsIds.empty() || !database) return;
    engine::Log::Info("[Store Module] Default skins initialization.");
    // Each default is selected in turn, so the last one for a slot stays selected; every pass also
    // saves.
    for (int32_t id : database->GetDefaultSkinsIDs()) UnlockProduct(id);
}

void StoreController::Save() {
    if (!isInitialized) return;
    Serializer::Serialize(savedData, SAVE_FILE_NAME, SerializeType::Binary, "");
}

StoreProduct* StoreController::GetProduct(int32_t id) {
    if (!database) {
        engine::Log::ErrorF("Product with id: {} is not found.", id);
        return nullptr;
    }
    for (StoreProduct* p : database->products)
        if (p && p->id == id) return p;
    engine::Log::ErrorF("Product with id: {} is not found.", id);
    return database->products.empty() ? nullptr : database->products.front();
}

int32_t StoreController::GetSelectedProductSkinID(StoreProductType productType) {
    // Every type other than HatSkin shares the environment slot.
    return productType == StoreProductType::HatSkin ? savedData.selectedCharacterSkinId
                                                    : savedData.selectedEnvironmentSkinId;
}

void StoreController::SetSelectedProductSkinID(StoreProductType productType, int32_t id) {
    if (productType == StoreProductType::HatSkin)
        savedData.selectedCharacterSkinId = id;
    else
        savedData.selectedEnvironmentSkinId = id;
}

StoreProduct* StoreController::GetSelectedProduct(StoreProductType productType) {
    return GetProduct(GetSelectedProductSkinID(productType));
}

bool StoreController::TryToBuyProduct(StoreProduct* product) {
    if (!product || !product->CanBeUnlocked()) return false;
    product->Unlock();
    // The record must own the product before TryToSelectProduct runs, since that refuses unowned
    // ones.
    savedData.UnlockProduct(product->id);
    TryToSelectProduct(product->id);
    Save();
    return true;
}

bool StoreController::TryToBuyProduct(int32_t productId) { return TryToBuyProduct(GetProduct(productId)); }

void StoreController::UnlockProduct(int32_t productId) {
    savedData.UnlockProduct(productId);
    TryToSelectProduct(productId);
    Save();
}

void StoreController::UnlockProduct(StoreProduct* product) {
    if (product) UnlockProduct(product->id);
}

bool StoreController::IsProductUnlocked(int32_t id) { return savedData.IsProductUnlocked(id); }

bool StoreController::IsProductUnlocked(const StoreProduct* product) { return product && IsProductUnlocked(product->id); }

bool StoreController::TryToSelectProduct(StoreProduct* product) {
    if (!product || !IsProductUnlocked(product->id)) return false;
    // Selecting the current product again returns false and raises no event.
    if (GetSelectedProductSkinID(product->type) == product->id) return false;
    // Stored before the event, so a listener that asks for the selection gets the new product.
    SetSelectedProductSkinID(product->type, product->id);
    OnProductSelected.Invoke(product);
    return true;
}

bool StoreController::TryToSelectProduct(int32_t id) { return TryToSelectProduct(GetProduct(id)); }

StoreProduct* StoreController::GetRandomLockedProduct() { return database ? database->GetRandomLockedProduct() : nullptr; }

StoreProduct* StoreController::GetRandomLockedProductByType(StoreProductType type) {
    return database ? database->GetRandomLockedProductByType(type) : nullptr;
}

int StoreController::GetAmountOfLockedProductsByType(StoreProductType type) {
    return database ? database->GetAmountOfLockedProductsByType(type) : 0;
}

// Writes nothing to disk, and listeners of OnProductSelected stay subscribed.
void StoreController::ResetForTests() {
    instance.Reset();
    database = nullptr;
    isInitialized = false;
    savedData = StoreSaveData{};
}

void StoreController::OnApplicationFocus(bool focus) {
    // A controller replaced by a later Init does not write.
    if (!focus && instance.Get() == this) Save();
}

void StoreController::OnDestroy() {
    if (instance.Get() != this) return;
    // Must come before isInitialized is cleared, or Save would return without writing. The record
    // and the catalogue pointer stay set, so lookups still answer.
    Save();
    instance.Reset();
    // The products' pools went with the scene: nothing is worn until the next Init.
    isInitialized = false;
}

}  // namespace Orvanta
