/*
 * Keeps a record's working list in step with what a pile holds, and rebuilds the pile from it.
 * Adding and removing touch only storedResourcesList; the stored array is read once, when the list
 * is prepared.
 */
#include "game/cargo/resource_pile_save_ops.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "framework/save/save_controller.h"
#include "game/cargo/resource_behavior.h"
#include "game/cargo/resource_manager.h"

#include <algorithm>

namespace Orvanta::Portivo {

// Replaces whatever the working list held, so earlier changes that never reached the stored array
// are lost.
void InitPileSave(ResourcePileSave& save) { save.storedResourcesList = save.storedResources; }

void AddPileResource(ResourcePileSave& save, ResourceType type) { save.storedResourcesList.push_back(type); }

void RemovePileResource(ResourcePileSave& save, ResourceType type) {
    auto& list = save.storedResourcesList;
    // Counts down without wrapping the unsigned index, and an empty list ends at once. Removing A
    // from A, B, A leaves A, B, so the rest keep their restore order.
    for (size_t i = list.size(); i-- > 0;)
        if (list[i] == type) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

ResourcePileSave* RestorePile(int32_t hash, std::string_view owner, const std::function<bool(ResourceBehavior*)>& storeInstant) {
    ResourcePileSave* save = SaveController::GetSaveObject<ResourcePileSave>(hash);
    if (!save) return nullptr;
    InitPileSave(*save);
    if (save->storedResourcesList.empty()) return save;
    std::vector<ResourceType> restored;
    restored.reserve(save->storedResourcesList.size());
    int dropped = 0;
    // storeInstant must not change this list, since growing it would invalidate the running loop.
    for (ResourceType type : save->storedResourcesList) {
        if (ToString(type).empty()) {
            ++dropped;
            continue;
        }
        ResourceBehavior* item = ResourceManager::GetResource(type);
        if (!item) {
            ++dropped;
            continue;
        }
        if (!storeInstant(item)) {
            // The item was already taken from the manager, so a refused one is switched off. With
            // 5 saved kinds and room for 3, the last 2 end here.
            item->gameObject().SetActive(false);
            ++dropped;
            continue;
        }
        restored.push_back(type);
    }
    if (dropped > 0) {
        engine::Log::WarningF("{}: {} saved cargo item(s) could not be put back on the pile (record {}) and were dropped.", owner,
                              dropped, hash);
        save->storedResourcesList = std::move(restored);
    }
    return save;
}

}  // namespace Orvanta::Portivo
