// libFuzzer target for the replay reader (built and run by scripts/fuzz.sh): whatever a
// replay file holds, reading it never crashes, never allocates past what the file could hold,
// and a file it accepts encodes to one it reads back to the same replay.

#include "app/replay_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    portivo::Replay replay;
    std::string error;
    if (!portivo::DecodeReplay(std::span<const uint8_t>(data, size), replay, error)) {
        if (error.empty()) std::abort();   // a refusal always says why
        return 0;
    }
    for (const auto& f : replay.files)
        if (!portivo::IsPlainFileName(f.name)) std::abort();
    portivo::Replay again;
    if (!portivo::DecodeReplay(portivo::EncodeReplay(replay), again, error) || !(again == replay)) std::abort();
    return 0;
}
