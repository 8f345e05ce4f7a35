#pragma once
// An audio clip field in authored data: the name of a sound in assets/sounds/.
// Written as "coin", or as a path such as "sounds/coin.wav" (folder and extension are dropped).
// Include this only where fields are reflected; it needs engine_assets.

#include "engine/assets/reflection.h"

#include <string>

namespace engine {

struct AudioClip {
    std::string name;
    bool IsValid() const { return !name.empty(); }
};

template <>
struct FieldCodec<AudioClip> {
    static bool Read(const Json& j, AudioClip& out, LoadContext& ctx) {
        if (j.is_null()) {
            out.name.clear();
            return true;
        }
        if (!j.is_string()) {
            ctx.Error("expected a sound name");
            return false;
        }
        std::string s = j.get<std::string>();
        if (auto slash = s.find_last_of('/'); slash != std::string::npos) s.erase(0, slash + 1);
        if (s.size() > 4 && s.compare(s.size() - 4, 4, ".wav") == 0) s.resize(s.size() - 4);
        out.name = std::move(s);
        return true;
    }
};

}  // namespace engine
