#pragma once
// The save system: one container of keyed records for the whole run, read once at start-up
// and written when the application loses focus. Main thread only.
//
//   SaveController::Initialise(false);                        // first thing at start-up
//   auto* stack = SaveController::GetSaveObject<SimpleIntSave>(pierName + ":moneyStack");
//   stack->value += 10;                                       // written with the next save
//
// A record belongs to the container; the pointer stays valid for the rest of the run.

#include "framework/save/global_save.h"
#include "framework/save/serializer.h"

#include "engine/core/log.h"
#include "engine/core/routine.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Orvanta {

class SaveController {
public:
    static constexpr const char* SAVE_FILE_NAME = "save";
    static constexpr float SAVE_DELAY = 30.0f;  // seconds of game time between periodic saves
    static constexpr SerializeType SAVE_SERIALIZE_TYPE = SerializeType::Binary;

    // clearSave: start from an empty container (the file is replaced at the next write).
    static void Initialise(bool clearSave);
    static void InitClear();
    // Reads the container once; later calls do nothing.
    static void Load();

    // The record under the key, created when new. Before Initialise: logs
    // "Save controller has not been initialized" and returns nullptr.
    template <class T>
    static T* GetSaveObject(std::string_view uniqueName) {
        return GetSaveObject<T>(StringHash(uniqueName));
    }
    template <class T>
    static T* GetSaveObject(int32_t hash) {
        if (!globalSave) {
            engine::Log::Error("Save controller has not been initialized");
            return nullptr;
        }
        return globalSave->GetSaveObject<T>(hash);
    }

    static void MarkAsSaveIsRequired() { isSaveRequired = true; }
    // Writes only when something was marked as changed.
    static void Save();
    // Writes now. A failed write is logged as an error and leaves the save marked as required.
    static void ForceSave();

    // Forever: waits SAVE_DELAY seconds of game time, then Save(). The game itself does not
    // run it (it writes on focus loss); a component that wants periodic saves starts it with
    // StartRoutine(SaveController::AutoSaveRoutine()), and it ends with that component.
    static engine::Routine AutoSaveRoutine();

    static void Info();

    static int32_t LevelId() { return globalSave ? globalSave->levelId : 0; }
    static void SetLevelId(int32_t id) {
        if (globalSave) globalSave->levelId = id;
    }

    static bool IsSaveLoaded() { return isSaveLoaded; }
    static bool IsSaveRequired() { return isSaveRequired; }
    static GlobalSave* GetGlobalSave() { return globalSave.get(); }

    // Tests and the tool: forget the container, as at process start.
    static void Reset();

private:
    static void Write();

    static std::unique_ptr<GlobalSave> globalSave;
    // Containers replaced by a later InitClear: owners may still hold their records.
    static std::vector<std::unique_ptr<GlobalSave>> retired;
    static bool isSaveLoaded;
    static bool isSaveRequired;
};

}  // namespace Orvanta
