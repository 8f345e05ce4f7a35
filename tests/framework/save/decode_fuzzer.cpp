// libFuzzer target for the save decoder (build command in this folder's CMakeLists.txt).
// Whatever the bytes, decoding must end in a result or an error message; a result must encode.

#include "framework/save/save_codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    std::string error;
    Orvanta::GlobalSave save;
    if (Orvanta::DecodeGlobalSave(bytes, save, error)) {
        (void)Orvanta::EncodeGlobalSave(save);
    } else if (error.empty()) {
        std::abort();
    }
    Orvanta::StoreSaveData store;
    error.clear();
    if (Orvanta::DecodeStoreSaveData(bytes, store, error)) {
        (void)Orvanta::EncodeStoreSaveData(store);
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
