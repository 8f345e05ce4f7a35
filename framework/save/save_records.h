#pragma once
// The save records: plain data kept in the save container under a 32-bit key. Their owners
// (money stacks, purchase zones, upgrades, currencies, piles, tutorials) ask the save controller
// for one by key, keep the pointer and change the fields in place.
//
// Two records are nested classes in the file (Currency+Save, LevelTutorial+TutorialLevelSave);
// here they are free classes, and their owners alias them (`using Save = CurrencySave;`).

#include "framework/save/resource_type.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvanta {

// Every record. Flush runs on each record just before the container is written.
class ISaveObject {
public:
    virtual ~ISaveObject() = default;
    virtual void Flush() = 0;
    // Debug text for SaveController::Info.
    virtual std::string ToString() const = 0;
};

class SimpleIntSave : public ISaveObject {
public:
    int32_t value = 0;

    virtual int32_t Value() const { return value; }
    virtual void SetValue(int32_t v) { value = v; }
    void Flush() override {}
    std::string ToString() const override;
};

// A purchase zone's progress: `value` is the amount already paid.
class BuyingPointSave : public SimpleIntSave {
public:
    bool isBought = false;

    bool IsBought() const { return isBought; }
    void SetIsBought(bool v) { isBought = v; }
    void Reset() {
        isBought = false;
        SetValue(0);
    }
    std::string ToString() const override;
};

class UpgradeSavableObject : public ISaveObject {
public:
    int32_t upgradeLevel = 0;

    int32_t UpgradeLevel() const { return upgradeLevel; }
    void SetUpgradeLevel(int32_t v) { upgradeLevel = v; }
    void Flush() override {}
    std::string ToString() const override;
};

// Currency.Save in the file.
class CurrencySave : public ISaveObject {
public:
    int32_t amount = 0;

    void Flush() override {}
    std::string ToString() const override;
};

// A cargo pile: the working list is copied into the stored array on every write.
class ResourcePileSave : public ISaveObject {
public:
    std::vector<Portivo::ResourceType> storedResources;
    std::vector<Portivo::ResourceType> storedResourcesList;

    void Flush() override { storedResources = storedResourcesList; }
    std::string ToString() const override;
};

// LevelTutorial.TutorialLevelSave in the file.
class TutorialLevelSave : public ISaveObject {
public:
    bool isFinished = false;
    int32_t progress = 0;

    void Flush() override {}
    std::string ToString() const override;
};

// The store's record, kept in its own file ("StoreData.dat"); not a container record.
class StoreSaveData {
public:
    std::vector<int32_t> unlockedProductsIds;
    int32_t selectedCharacterSkinId = 0;
    int32_t selectedEnvironmentSkinId = 0;

    bool IsProductUnlocked(int32_t id) const;
    // Appends id when it is new; logs the total either way.
    void UnlockProduct(int32_t id);
};

}  // namespace Orvanta
