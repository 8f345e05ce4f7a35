#pragma once
// Upgrades: data assets with ordered stages. The level (index of the owned stage) lives in a
// save record bound by the registry; buying the next stage is the only way it changes.

#include "game/upgrades/upgrade_type.h"

#include "framework/core/simple_callback.h"
#include "framework/currency/currency_type.h"
#include "framework/save/save_records.h"

#include "engine/assets/assets.h"
#include "engine/core/log.h"

#include <string>
#include <vector>

namespace Orvanta::Portivo {

class BaseUpgradeStage {
public:
    int32_t price = 0;
    std::string previewSprite;  // image path under assets/, shown over the zone selling the stage
    CurrencyType currencyType = CurrencyType::Money;

    int32_t Price() const { return price; }
    const std::string& PreviewSprite() const { return previewSprite; }
    CurrencyType GetCurrencyType() const { return currencyType; }

    static void Reflect(engine::TypeBuilder<BaseUpgradeStage>& t) {
        t.Field("price", &BaseUpgradeStage::price)
            .Field("previewSprite", &BaseUpgradeStage::previewSprite)
            .Field("currencyType", &BaseUpgradeStage::currencyType);
    }
};

class IUpgrade {
public:
    virtual ~IUpgrade() = default;
    virtual Portivo::UpgradeType GetUpgradeType() const = 0;
    virtual const std::string& Title() const = 0;
    virtual int StagesCount() const = 0;
    virtual const BaseUpgradeStage* StageAt(int index) const = 0;
    virtual void Initialise() = 0;
    virtual void UpgradeStage() = 0;
};

class BaseUpgrade : public engine::Asset, public IUpgrade {
public:
    Portivo::UpgradeType upgradeType = Portivo::UpgradeType::GameProgress;
    std::string title;
    std::string icon;

    // Raised after every level change.
    SimpleCallback OnUpgraded;

    Portivo::UpgradeType GetUpgradeType() const override { return upgradeType; }
    const std::string& Title() const override { return title; }
    const std::string& Icon() const { return icon; }

    void SetSave(UpgradeSavableObject* s) { save = s; }
    UpgradeSavableObject* Save() const { return save; }

    // Level 0 means the first stage is owned. Without a bound record the level reads 0.
    int UpgradeLevel() const { return save ? save->upgradeLevel : 0; }
    void SetUpgradeLevel(int level);
    int UpgradesCount() const { return StagesCount(); }
    bool IsFinished() const { return UpgradeLevel() + 1 >= UpgradesCount(); }

    // Price of stage `level`, or -1 when there is no such stage.
    int GetUpgradeCost(int level) const;
    // Preview of stage `level`, empty when out of range.
    std::string GetPreviewImage(int level) const;
    void InvokeOnUpgraded() { OnUpgraded.Invoke(); }

    // Editor aids: log the level, buy the next stage, reset to 0.
    void TestInfo() const;
    void TestUpgrade() { UpgradeStage(); }
    void ResetUpgrade();

    void Initialise() override {}

    static void Reflect(engine::TypeBuilder<BaseUpgrade>& t) {
        t.Field("upgradeType", &BaseUpgrade::upgradeType).Field("title", &BaseUpgrade::title).Field("icon", &BaseUpgrade::icon);
    }

protected:
    UpgradeSavableObject* save = nullptr;
};

// An upgrade whose stages are of class T (derived from BaseUpgradeStage).
template <typename T>
class Upgrade : public BaseUpgrade {
public:
    std::vector<T> upgrades;

    const std::vector<T>& Upgrades() const { return upgrades; }
    int StagesCount() const override { return static_cast<int>(upgrades.size()); }
    const BaseUpgradeStage* StageAt(int index) const override {
        return index >= 0 && index < StagesCount() ? &upgrades[static_cast<size_t>(index)] : nullptr;
    }

    // Stage UpgradeLevel, or null with "[Perks]: Perk level is out of range!".
    const T* GetCurrentStage() const {
        int level = UpgradeLevel();
        if (level < 0 || level >= StagesCount()) {
            engine::Log::Error("[Perks]: Perk level is out of range!");
            return nullptr;
        }
        return &upgrades[static_cast<size_t>(level)];
    }
    // Stage UpgradeLevel + 1 when it exists.
    const T* GetNextStage() const {
        int next = UpgradeLevel() + 1;
        return next >= 0 && next < StagesCount() ? &upgrades[static_cast<size_t>(next)] : nullptr;
    }

    // Raises the level by one stage when there is one (the price was collected by the zone).
    void UpgradeStage() override {
        if (UpgradeLevel() + 1 >= StagesCount()) return;
        SetUpgradeLevel(UpgradeLevel() + 1);
        InvokeOnUpgraded();
    }

    template <typename Self>
    static void ReflectStages(engine::TypeBuilder<Self>& t) {
        t.template Inherit<BaseUpgrade>().Field("upgrades", &Upgrade<T>::upgrades);
    }
};

}  // namespace Orvanta::Portivo
