/*
 * Keeps the save container in static state and carries it to disk through a SaveWriter. The save
 * calls meet in Submit, which flushes and encodes the container and hands the bytes over; the
 * blocking ones then drain the writer and read the outcome. Outcomes come back through
 * CollectWrites, which compares the writer's counts for the path with those last seen and updates
 * the failure flag, the retry mark and the player's message. A container must exist before a save,
 * since Submit refuses to work without one.
 */
#include "framework/save/save_controller.h"

namespace Orvanta {

std::unique_ptr<GlobalSave> SaveController::globalSave;
std::vector<std::unique_ptr<GlobalSave>> SaveController::retired;
bool SaveController::isSaveLoaded = false;
bool SaveController::isSaveRequired = false;
float SaveController::autoSaveDelay = SaveController::SAVE_DELAY;
SaveWriter* SaveController::writer = nullptr;
std::string SaveController::writtenPath;
std::vector<uint8_t> SaveController::writtenBytes;
uint64_t SaveController::seenFinished = 0;
uint64_t SaveController::seenWritten = 0;
bool SaveController::outstanding = false;
bool SaveController::lastWriteFailed = false;
std::string SaveController::saveProblem;

void SaveController::Initialise(bool clearSave) {
    if (clearSave) InitClear();
    else Load();
}

void SaveController::InitClear() {
    // Moved rather than destroyed, because owners keep raw pointers to records inside the old
    // container. Reset is what frees these.
    if (globalSave) retired.push_back(std::move(globalSave));
    globalSave = std::make_unique<GlobalSave>();
    globalSave->Init();
    engine::Log::Info("[Save Controller]: Created clear save!");
    isSaveLoaded = true;
}

void SaveController::Load() {
    if (isSaveLoaded) return;
    Serializer::LoadResult outcome = Serializer::LoadResult::Missing;
    globalSave = std::make_unique<GlobalSave>(
        Serializer::Deserialize<GlobalSave>(SAVE_FILE_NAME, SAVE_SERIALIZE_TYPE, "", false, &outcome));
    globalSave->Init();
    switch (outcome) {
        case Serializer::LoadResult::Loaded: engine::Log::Info("[Save Controller]: Save is loaded!"); break;
        case Serializer::LoadResult::Missing: engine::Log::Info("[Save Controller]: No save yet: a new game!"); break;
        case Serializer::LoadResult::Unreadable:
            engine::Log::Warning("[Save Controller]: The save is unreadable and kept aside: a new game!");
            break;
    }
    isSaveLoaded = true;
}

void SaveController::CheckDataFolder() {
    std::string problem;
    if (Serializer::CanWriteIn(Serializer::GetPersistentDataPath(), problem)) return;
    SetSaveProblem(problem);
}

void SaveController::SetSaveProblem(const std::string& problem) {
    // An unchanged problem returns early, so a retry that fails for the same reason does not log
    // the line again.
    if (problem == saveProblem) return;
    saveProblem = problem;
    if (!problem.empty())
        engine::Log::ErrorF("[Save Controller]: Progress cannot be saved in {}: {}", Serializer::GetPersistentDataPath(), problem);
}

void SaveController::Save() {
    if (!isSaveRequired) return;
    Write();
}

void SaveController::ForceSave() { Write(); }

void SaveController::ForceSaveAsync() { Submit(false); }

void SaveController::SaveAsync() { Submit(true); }

bool SaveController::FinalSave() {
    Writer().Drain();
    CollectWrites();
    return Write();
}

bool SaveController::Submit(bool onlyIfChanged) {
    if (!globalSave) {
        engine::Log::Error("Save controller has not been initialized");
        return false;
    }
    CollectWrites();
    globalSave->Flush();
    std::vector<uint8_t> bytes = Encode(*globalSave);
    const std::string path = Serializer::GetPersistentDataPath() + SAVE_FILE_NAME;
    // Flush and Encode have already run, so changes nobody marked show up as different bytes. The
    // path is compared too: equal bytes in another folder have not been written there.
    if (onlyIfChanged && !isSaveRequired && path == writtenPath && bytes == writtenBytes) return false;
    if (path != writtenPath) {
        // Another data folder (tests): its writes are counted from here.
        writtenPath = path;
        // Read before the hand-over. Taken afterwards, the counts could already include a quick
        // write, and CollectWrites would never notice its result.
        const SaveWriter::PathStatus s = Writer().Status(path);
        seenFinished = s.finished;
        seenWritten = s.written;
    }
    writtenBytes = bytes;
    Writer().Submit(path, std::move(bytes));
    outstanding = true;
    // Cleared on hand-over; a failed write sets it again when it is collected.
    isSaveRequired = false;
    return true;
}

bool SaveController::Write() {
    if (!Submit(false)) return false;
    Writer().Drain();
    CollectWrites();
    return !lastWriteFailed;
}

void SaveController::WaitForWrites() {
    Writer().Drain();
    CollectWrites();
}

void SaveController::CollectWrites() {
    if (!outstanding) return;
    const SaveWriter::PathStatus s = Writer().Status(writtenPath);
    if (s.finished == seenFinished) return;
    seenFinished = s.finished;
    // With two hand-overs and one of them ended, finished 1 is below submitted 2, so the later one
    // is still awaited.
    outstanding = s.finished < s.submitted;
    if (s.written == seenWritten) return;  // only replaced jobs: their bytes never went out
    seenWritten = s.written;
    lastWriteFailed = s.lastFailed;
    if (s.lastFailed) {
        engine::Log::Error("[Save Controller]: Game is not saved!");
        isSaveRequired = true;
        // These bytes did not reach the file, so a later comparison must not match them.
        writtenBytes.clear();
        const std::string why = Serializer::LastWriteProblem(writtenPath);
        // The reason is empty when the failing write function did not go through
        // Serializer::WriteFile, as a replaced one may not.
        SetSaveProblem(why.empty() ? Serializer::WriteProblem::WRITE_FAILED : why);
    } else {
        engine::Log::Info("[Save Controller]: Game is saved!");
        SetSaveProblem({});
    }
}

engine::Routine SaveController::AutoSaveRoutine() {
    for (;;) {
        // The delay is read again on each round, so a new value takes effect from the next wait.
        co_await engine::WaitForSeconds(autoSaveDelay);
        SaveAsync();
    }
}

void SaveController::Info() {
    if (globalSave) globalSave->Info();
}

void SaveController::Reset() {
    // Draining leaves the writer's own counts as they are. Zeroing the seen counts still works,
    // because the emptied writtenPath makes the next Submit read them afresh.
    Writer().Drain();
    globalSave.reset();
    retired.clear();
    isSaveLoaded = false;
    isSaveRequired = false;
    writtenPath.clear();
    writtenBytes.clear();
    seenFinished = 0;
    seenWritten = 0;
    outstanding = false;
    lastWriteFailed = false;
    saveProblem.clear();
    autoSaveDelay = SAVE_DELAY;
}

}  // namespace Orvanta
