#pragma once
// The save container: one list of keyed records, written as one object graph.
//
// `saveObjects` is the array as last written (and read back at load); `saveObjectsList` is the
// working list while the game runs. Both refer to the same SavedDataContainer objects, which is
// why containers are shared_ptr: the file keeps that identity and so do we.

#include "framework/save/save_records.h"
#include "framework/save/string_hash.h"

#include "engine/core/log.h"

#include <memory>
#include <optional>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace Orvanta {

class SavedDataContainer {
public:
    SavedDataContainer() = default;
    SavedDataContainer(int32_t hash, std::unique_ptr<ISaveObject> saveObject)
        : hash(hash), saveObject(std::move(saveObject)) {}

    int32_t Hash() const { return hash; }
    ISaveObject* SaveObject() const { return saveObject.get(); }
    void UpdateSaveObject(std::unique_ptr<ISaveObject> record) { saveObject = std::move(record); }

    int32_t hash = 0;
    std::unique_ptr<ISaveObject> saveObject;
};

using SavedDataContainerList = std::vector<std::shared_ptr<SavedDataContainer>>;

class GlobalSave {
public:
    GlobalSave() = default;
    GlobalSave(GlobalSave&&) = default;
    GlobalSave& operator=(GlobalSave&&) = default;
    GlobalSave(const GlobalSave&) = delete;
    GlobalSave& operator=(const GlobalSave&) = delete;

    int32_t LevelId() const { return levelId; }
    void SetLevelId(int32_t id) { levelId = id; }

    // Working list := the stored array, in order (empty when the array is absent).
    void Init();
    // Stored array := the working list; then Flush on every record, in that order.
    void Flush();

    // The record under `hash`, created (a new T) and appended when the key is new. A container
    // holding no record, or one that is not a T (two key texts may hash alike), gets a new T;
    // that is logged, since the old record is dropped.
    template <class T>
    T* GetSaveObject(int32_t hash);
    template <class T>
    T* GetSaveObject(std::string_view uniqueName) {
        return GetSaveObject<T>(StringHash(uniqueName));
    }

    // Logs every record's key and text (debug aid).
    void Info() const;

    int32_t levelId = 0;
    std::optional<SavedDataContainerList> saveObjects;
    SavedDataContainerList saveObjectsList;
};

template <class T>
T* GlobalSave::GetSaveObject(int32_t hash) {
    for (const auto& container : saveObjectsList) {
        if (!container || container->hash != hash) continue;
        if (auto* record = dynamic_cast<T*>(container->saveObject.get())) return record;
        if (container->saveObject) {
            engine::Log::ErrorF("[Save Controller]: Record {} holds a {}; it is replaced by a new record.", hash,
                                container->saveObject->ToString());
        }
        auto fresh = std::make_unique<T>();
        T* result = fresh.get();
        container->UpdateSaveObject(std::move(fresh));
        return result;
    }
    auto fresh = std::make_unique<T>();
    T* result = fresh.get();
    saveObjectsList.push_back(std::make_shared<SavedDataContainer>(hash, std::move(fresh)));
    return result;
}

}  // namespace Orvanta
