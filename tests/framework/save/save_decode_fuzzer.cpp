// libFuzzer target for the save decoder (built and run by scripts/fuzz.sh).
// Whatever the bytes, decoding ends in a result or an error message, and a result encodes to a
// file that decodes again to the very same bytes: what the game loads, it can save and reload.

#include "framework/save/save_codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    Orvanta::GlobalSave save;
    if (!Orvanta::DecodeGlobalSave(std::span<const uint8_t>(data, size), save, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    const std::vector<uint8_t> encoded = Orvanta::EncodeGlobalSave(save);
    Orvanta::GlobalSave again;
    if (!Orvanta::DecodeGlobalSave(encoded, again, error)) std::abort();
    if (Orvanta::EncodeGlobalSave(again) != encoded) std::abort();
    return 0;
}
