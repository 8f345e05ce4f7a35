#pragma once
// The store: the catalogue, which products the player owns and the selected
// product of each kind. One lives in the game scene; the game start-up calls
// Init once, after the save system. Ownership and selection are kept in their
// own file, "StoreData.dat", written after every unlock, when the window loses
// focus and when the controller goes away.
//
// For other modules (the treasure chest, the store page):
//   StoreProduct* hat =
//   StoreController::GetRandomLockedProductByType(StoreProductType::HatSkin);
//   if (!hat) { ... every hat is owned ... }
//   else StoreController::UnlockProduct(hat);   // owned, selected
//   (OnProductSelected) and saved
//
// Every change of selection is announced through OnProductSelected, on the main
// thread.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "framework/save/save_records.h"
#include "framework/store/store_database.h"

namespace Orvanta {

class StoreController : public engine::Component {
public:
    static constexpr const char* SAVE_FILE_NAME = "StoreData.dat";

    StoreDatabase* storeDatabase = nullptr;  // set in the scene

    // Raised with the newly selected product of any kind.
    static engine::Event<StoreProduct*> OnProductSelected;

    // Initialises the catalogue and loads the record; on a first launch (no owned
    // products) unlocks, selects and saves every default product in catalogue
    // order.
    void Init();

    static StoreController* Instance() { return instance.Get(); }
    // From Init until the controller is destroyed.
    static bool IsInitialized() { return isInitialized; }
    // The catalogue of the last Init, or null.
    static StoreDatabase* Database();
    static const StoreSaveData& SavedData() { return savedData; }
    static int32_t SelectedCharacterSkinId() { return savedData.selectedCharacterSkinId; }
    static int32_t SelectedEnvironmentSkinId() { return savedData.selectedEnvironmentSkinId; }

    // The product with that id; an unknown id logs an error and gives the first
    // product (null only when there is no catalogue or it is empty).
    static StoreProduct* GetProduct(int32_t id);
    template <typename T>
    static T* GetProduct(int32_t id) {
        return dynamic_cast<T*>(GetProduct(id));
    }

    static int32_t GetSelectedProductSkinID(StoreProductType productType);
    static void SetSelectedProductSkinID(StoreProductType productType, int32_t id);
    static StoreProduct* GetSelectedProduct(StoreProductType productType);
    template <typename T>
    static T* GetSelectedProduct(StoreProductType productType) {
        return dynamic_cast<T*>(GetSelectedProduct(productType));
    }

    // Unlocks (and selects, and saves) a product that can be unlocked; false
    // otherwise. Takes no money: the caller decides what an unlock costs.
    static bool TryToBuyProduct(StoreProduct* product);
    static bool TryToBuyProduct(int32_t productId);
    // Owned (once), selected and saved.
    static void UnlockProduct(StoreProduct* product);
    static void UnlockProduct(int32_t productId);
    static bool IsProductUnlocked(int32_t id);
    static bool IsProductUnlocked(const StoreProduct* product);
    // Selects an owned product that is not already selected: true and
    // OnProductSelected. Saved by the next Save.
    static bool TryToSelectProduct(StoreProduct* product);
    static bool TryToSelectProduct(int32_t id);

    // Writes the record; nothing before Init (an empty record must not replace
    // the player's).
    static void Save();
    static void LoadSave();

    static StoreProduct* GetRandomLockedProduct();
    static StoreProduct* GetRandomLockedProductByType(StoreProductType type);
    static int GetAmountOfLockedProductsByType(StoreProductType type);

    // Tests: forgets the live controller and the record.
    static void ResetForTests();

    void OnApplicationFocus(bool focus) override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<StoreController>& t) {
        t.Field("storeDatabase", &StoreController::storeDatabase);
    }

private:
    static engine::Ref<StoreController> instance;
    static StoreDatabase* database;  // data assets live for the run
    static bool isInitialized;
    static StoreSaveData savedData;
};

}  // namespace Orvanta
