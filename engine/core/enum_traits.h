#pragma once
// Names of enumerations, for data files and messages. Specialise next to the enum:
//   template <> struct engine::EnumTraits<ResourceType> {
//       static constexpr std::string_view names[] = {"Box", "IceCream", ...}; };   // values 0..n-1
// or, for an enum with gaps:
//   static constexpr std::pair<std::string_view, int> values[] = {{"GameProgress", 0}, ...};

namespace engine {

template <typename E>
struct EnumTraits;

}  // namespace engine
