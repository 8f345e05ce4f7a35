#include "framework/save/save_controller.h"

namespace Orvanta {

std::unique_ptr<GlobalSave> SaveController::globalSave;
std::vector<std::unique_ptr<GlobalSave>> SaveController::retired;
bool SaveController::isSaveLoaded = false;
bool SaveController::isSaveRequired = false;

void SaveController::Initialise(bool clearSave) {
    if (clearSave) InitClear();
    else Load();
}

void SaveController::InitClear() {
    if (globalSave) retired.push_back(std::move(globalSave));
    globalSave = std::make_unique<GlobalSave>();
    globalSave->Init();
    engine::Log::Info("[Save Controller]: Created clear save!");
    isSaveLoaded = true;
}

void SaveController::Load() {
    if (isSaveLoaded) return;
    globalSave = std::make_unique<GlobalSave>(
        Serializer::Deserialize<GlobalSave>(SAVE_FILE_NAME, SAVE_SERIALIZE_TYPE, "", false));
    globalSave->Init();
    engine::Log::Info("[Save Controller]: Save is loaded!");
    isSaveLoaded = true;
}

void SaveController::Save() {
    if (!isSaveRequired) return;
    Write();
}

void SaveController::ForceSave() { Write(); }

void SaveController::Write() {
    if (!globalSave) {
        engine::Log::Error("Save controller has not been initialized");
        return;
    }
    globalSave->Flush();
    if (!Serializer::Serialize(*globalSave, SAVE_FILE_NAME, SAVE_SERIALIZE_TYPE, "")) {
        engine::Log::Error("[Save Controller]: Game is not saved!");
        isSaveRequired = true;
        return;
    }
    engine::Log::Info("[Save Controller]: Game is saved!");
    isSaveRequired = false;
}

engine::Routine SaveController::AutoSaveRoutine() {
    for (;;) {
        co_await engine::WaitForSeconds(SAVE_DELAY);
        Save();
    }
}

void SaveController::Info() {
    if (globalSave) globalSave->Info();
}

void SaveController::Reset() {
    globalSave.reset();
    retired.clear();
    isSaveLoaded = false;
    isSaveRequired = false;
}

}  // namespace Orvanta
