#pragma once

#include "engine/assets/reflection.h"

namespace Orvanta::Portivo {

// Worker kinds. Idle appears only in upgrade rosters: a simple worker waiting to be hired.
enum class WorkerType : int32_t { Idle = 0, Simple = 1, Trolley = 2, Forklift = 3, Drone = 4 };
// What a worker is doing.
enum class WorkerState : int32_t { Idle = 0, Working = 1 };

}  // namespace Orvanta::Portivo

template <>
struct engine::EnumTraits<Orvanta::Portivo::WorkerType> {
    static constexpr std::string_view names[] = {"Idle", "Simple", "Trolley", "Forklift", "Drone"};
};
template <>
struct engine::EnumTraits<Orvanta::Portivo::WorkerState> {
    static constexpr std::string_view names[] = {"Idle", "Working"};
};
