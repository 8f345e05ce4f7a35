/*
 * Moves the record list between its stored form and its working form.
 */
#include "framework/save/global_save.h"

namespace Orvanta {

void GlobalSave::Init() {
    saveObjectsList = saveObjects ? *saveObjects : SavedDataContainerList{};
}

void GlobalSave::Flush() {
    // Copies shared pointers, so the records flushed below are the same objects the working list
    // holds.
    saveObjects = saveObjectsList;
    for (const auto& container : *saveObjects) {
        if (container && container->saveObject) container->saveObject->Flush();
    }
}

void GlobalSave::Info() const {
    for (const auto& container : saveObjectsList) {
        if (!container) continue;
        engine::Log::Info("Hash: " + std::to_string(container->hash));
        engine::Log::Info("Save Object: " + (container->saveObject ? container->saveObject->ToString() : "null"));
    }
}

}  // namespace Orvanta
