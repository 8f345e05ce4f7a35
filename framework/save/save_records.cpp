/*
 * Turns the save records into debug text and keeps the store's list of unlocked products. The
 * ToString methods format the fields as they stand, without flushing first, so a pile can show a
 * stored array that differs from its working list.
 */
#include "framework/save/save_records.h"

#include "engine/core/log.h"

#include <algorithm>

namespace Orvanta {
namespace {

// Values for which Portivo::ToString gives no name appear as their number, so unknown entries stay
// visible in the text. An empty list gives "[]".
std::string ListText(const std::vector<Portivo::ResourceType>& v) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) s += ", ";
        const auto name = Portivo::ToString(v[i]);
        s += name.empty() ? std::to_string(static_cast<int32_t>(v[i])) : std::string(name);
    }
    return s + "]";
}

}  // namespace

std::string SimpleIntSave::ToString() const { return fmt::format("SimpleIntSave(value: {})", value); }

std::string BuyingPointSave::ToString() const {
    return fmt::format("BuyingPointSave(value: {}, isBought: {})", value, isBought);
}

std::string UpgradeSavableObject::ToString() const {
    return fmt::format("UpgradeSavableObject(upgradeLevel: {})", upgradeLevel);
}

std::string CurrencySave::ToString() const { return fmt::format("Currency.Save(amount: {})", amount); }

std::string ResourcePileSave::ToString() const {
    return fmt::format("ResourcePileSave(storedResources: {}, storedResourcesList: {})", ListText(storedResources),
                       ListText(storedResourcesList));
}

std::string TutorialLevelSave::ToString() const {
    return fmt::format("TutorialLevelSave(isFinished: {}, progress: {})", isFinished, progress);
}

bool StoreSaveData::IsProductUnlocked(int32_t id) const {
    return std::find(unlockedProductsIds.begin(), unlockedProductsIds.end(), id) != unlockedProductsIds.end();
}

void StoreSaveData::UnlockProduct(int32_t id) {
    // The check keeps ids unique and in order of first unlocking. Unlocking 7 twice leaves one
    // entry, and the second log line repeats the same total.
    if (!IsProductUnlocked(id)) unlockedProductsIds.push_back(id);
    engine::Log::InfoF("Product {} unlocked. Total: {}", id, unlockedProductsIds.size());
}

}  // namespace Orvanta
