#pragma once
// One currency as authored in the currency database: its look, its templates and, once the
// controller has started, its pools and its save record.

#include "engine/assets/assets.h"
#include "engine/assets/reflection.h"
#include "engine/audio/audio_clip.h"
#include "framework/currency/currency_type.h"
#include "framework/pool/pool.h"
#include "framework/save/save_records.h"

#include <memory>
#include <string>

namespace Orvanta {

class Currency {
public:
    using Type = CurrencyType;
    using Save = CurrencySave;

    Type currencyType = Type::Money;
    std::string icon;                              // sprite path under assets/
    const engine::Template* model = nullptr;       // pooled in pool
    const engine::Template* pickableObject = nullptr;  // pooled in pickablePool
    const engine::Template* storageObject = nullptr;   // one bill of a money stack; storagePool
    engine::AudioClip pickUpSound;
    bool displayAlways = false;                    // panel made at start, never auto-hidden

    Type GetCurrencyType() const { return currencyType; }
    const std::string& Icon() const { return icon; }
    const engine::Template* Model() const { return model; }
    const engine::Template* PickableObject() const { return pickableObject; }
    const engine::Template* StorageObject() const { return storageObject; }
    const engine::AudioClip& PickUpSound() const { return pickUpSound; }
    bool DisplayAlways() const { return displayAlways; }

    // Null until CreatePools.
    Pool* GetPool() const { return pool.get(); }
    Pool* PickablePool() const { return pickablePool.get(); }
    Pool* StoragePool() const { return storagePool.get(); }

    // The persisted amount. Reads 0 and ignores writes until a record is attached.
    int Amount() const { return save ? save->amount : 0; }
    void SetAmount(int value) {
        if (save) save->amount = value;
    }
    // Amount in the game's money format.
    std::string AmountFormatted() const;

    void SetSave(Save* record) { save = record; }
    Save* GetSave() const { return save; }

    // Makes the three pools (single template, may grow, no container). Called by the controller;
    // earlier pools are dropped, since their copies belong to the world they were made in.
    void CreatePools();

    static void Reflect(engine::TypeBuilder<Currency>& t) {
        t.Field("currencyType", &Currency::currencyType)
            .Field("icon", &Currency::icon)
            .Field("model", &Currency::model)
            .Field("pickableObject", &Currency::pickableObject)
            .Field("storageObject", &Currency::storageObject)
            .Field("pickUpSound", &Currency::pickUpSound)
            .Field("displayAlways", &Currency::displayAlways);
    }

private:
    std::unique_ptr<Pool> pool;
    std::unique_ptr<Pool> pickablePool;
    std::unique_ptr<Pool> storagePool;
    Save* save = nullptr;
};

// The data asset listing every currency.
class CurrenciesDatabase : public engine::Asset {
public:
    std::vector<Currency> currencies;
    std::vector<Currency>& Currencies() { return currencies; }

    static void Reflect(engine::TypeBuilder<CurrenciesDatabase>& t) {
        t.Field("currencies", &CurrenciesDatabase::currencies);
    }
};

}  // namespace Orvanta
