#pragma once
// The save system: one container of keyed records for the whole run, read once at start-up
// and written at the game's save points. Main thread only.
//
//   SaveController::Initialise(false);                        // first thing at start-up
//   auto* stack = SaveController::GetSaveObject<SimpleIntSave>(pierName + ":moneyStack");
//   stack->value += 10;                                       // written with the next save
//
// A record belongs to the container; the pointer stays valid for the rest of the run.
//
// Writing: the container is flushed and encoded on the main thread (cheap) and the bytes go
// to the SaveWriter's thread, which does the slow, durable part. The *Async saves return at
// once; Save, ForceSave and FinalSave wait for the disk. A write that fails leaves the save
// marked as required, so the next save point writes again.

#include "framework/save/global_save.h"
#include "framework/save/save_writer.h"
#include "framework/save/serializer.h"

#include "engine/core/log.h"
#include "engine/core/routine.h"

#include <cstdint>
#include <memory>
#include <string>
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
    // Writes only when something was marked as changed; waits for the disk.
    static void Save();
    // Writes now and waits for the disk. A failed write is logged as an error and leaves the
    // save marked as required.
    static void ForceSave();

    // The save points of a running game: flush, encode and hand the bytes to the writer
    // thread; the frame does not wait. ForceSaveAsync always writes; SaveAsync only when the
    // save is marked as required or the bytes differ from the last ones handed over (money
    // stacks and piles change their records without marking).
    static void ForceSaveAsync();
    static void SaveAsync();
    // At quit: lets the writer finish what it has, then writes the container and waits.
    // False (logged) when the file could not be written.
    static bool FinalSave();
    // Main thread, once a frame: logs the writes that ended and marks a failed one for retry.
    static void CollectWrites();
    // Blocks until the writes handed over are done, then collects them (the game scene ends).
    static void WaitForWrites();
    // The newest write of the save file that ended failed; the file holds older progress.
    static bool LastWriteFailed() { return lastWriteFailed; }
    // Why progress is not reaching the disk, in words for the player; empty while saves work.
    // Set by a failed write (or CheckDataFolder) and cleared by the next good one.
    static const std::string& SaveProblem() { return saveProblem; }
    // At start-up: a data folder that cannot take files is a problem before the first write.
    static void CheckDataFolder();

    // Forever: waits AutoSaveDelay() seconds of game time, then SaveAsync(). The game
    // controller runs it; it ends with the component that started it.
    static engine::Routine AutoSaveRoutine();
    static float AutoSaveDelay() { return autoSaveDelay; }
    // Tests: a shorter cadence (the crash-consistency harness saves every few frames).
    static void SetAutoSaveDelay(float seconds) { autoSaveDelay = seconds > 0 ? seconds : SAVE_DELAY; }

    // Tests: write through this writer instead of SaveWriter::Instance() (null: back to it).
    static void SetWriter(SaveWriter* w) { writer = w; }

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
    // Hands the encoded container over; false when there was nothing to do.
    static bool Submit(bool onlyIfChanged);
    static bool Write();
    static SaveWriter& Writer() { return writer ? *writer : SaveWriter::Instance(); }

    static std::unique_ptr<GlobalSave> globalSave;
    // Containers replaced by a later InitClear: owners may still hold their records.
    static std::vector<std::unique_ptr<GlobalSave>> retired;
    static bool isSaveLoaded;
    static bool isSaveRequired;
    static float autoSaveDelay;
    static SaveWriter* writer;
    static std::string writtenPath;           // the file of the last write handed over
    static std::vector<uint8_t> writtenBytes;  // its bytes
    static uint64_t seenFinished;             // the writer's counts last collected
    static uint64_t seenWritten;
    static bool outstanding;                  // a write handed over has not been collected
    static bool lastWriteFailed;
    static std::string saveProblem;

    static void SetSaveProblem(const std::string& problem);
};

}  // namespace Orvanta
