// libFuzzer target for the decoder of the store's file, StoreData.dat (built and run by
// scripts/fuzz.sh): a result or an error message, and a result survives a write and a read.

#include "framework/save/save_codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    Orvanta::StoreSaveData store;
    if (!Orvanta::DecodeStoreSaveData(std::span<const uint8_t>(data, size), store, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    const std::vector<uint8_t> encoded = Orvanta::EncodeStoreSaveData(store);
    Orvanta::StoreSaveData again;
    if (!Orvanta::DecodeStoreSaveData(encoded, again, error)) std::abort();
    if (again.unlockedProductsIds != store.unlockedProductsIds ||
        again.selectedCharacterSkinId != store.selectedCharacterSkinId ||
        again.selectedEnvironmentSkinId != store.selectedEnvironmentSkinId) {
        std::abort();
    }
    return 0;
}
