#pragma once
// The store's catalogue entries. A product is a data asset ({"type":
// "HatSkinProduct", ...}); the game defines the concrete kinds (hats, colours,
// the coming-soon placeholder), each of which sets its `type` and
// `behaviourType` when constructed.

#include "engine/assets/assets.h"
#include "engine/assets/reflection.h"
#include "engine/core/enum_traits.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace Orvanta {

enum class StoreProductType : int32_t { HatSkin = 0, ColorSkin = 1 };
// One store screen per value.
enum class StorePageName : int32_t { Page1 = 0, Page2 = 1 };
// A Dummy product is a placeholder: never locked, never drawn for an unlock.
enum class BehaviourType : int32_t { Default = 0, Dummy = 1 };
enum class StoreViewMode : int32_t { View2D = 0, View3D = 1 };

}  // namespace Orvanta

template <>
struct engine::EnumTraits<Orvanta::StoreProductType> {
    static constexpr std::string_view names[] = {"HatSkin", "ColorSkin"};
};
template <>
struct engine::EnumTraits<Orvanta::StorePageName> {
    static constexpr std::string_view names[] = {"Page1", "Page2"};
};
template <>
struct engine::EnumTraits<Orvanta::BehaviourType> {
    static constexpr std::string_view names[] = {"Default", "Dummy"};
};
template <>
struct engine::EnumTraits<Orvanta::StoreViewMode> {
    static constexpr std::string_view names[] = {"View2D", "View3D"};
};

namespace Orvanta {

inline constexpr int STORE_PRODUCT_TYPES = 2;
inline constexpr int STORE_PAGE_NAMES = 2;

struct SpecialField {
    std::string name;
    std::string value;
    static void Reflect(engine::TypeBuilder<SpecialField>& t) {
        t.Field("name", &SpecialField::name).Field("value", &SpecialField::value);
    }
};

class StoreProduct : public engine::Asset {
public:
    int32_t id = 0;
    std::string productName;  // also the name of a hat's pool
    std::string nameKey;      // the shown name's key in the string tables (empty: productName)
    StorePageName page = StorePageName::Page1;
    StoreProductType type = StoreProductType::HatSkin;
    BehaviourType behaviourType = BehaviourType::Default;
    bool isDefault = false;  // owned from the first launch
    std::vector<SpecialField> specialFields;

    int32_t ID() const { return id; }
    const std::string& ProductName() const { return productName; }
    StorePageName Page() const { return page; }
    StoreProductType Type() const { return type; }
    void SetType(StoreProductType v) { type = v; }
    // (The property is called BehaviourType, which is also the enumeration's
    // name.)
    BehaviourType GetBehaviourType() const { return behaviourType; }
    void SetBehaviourType(BehaviourType v) { behaviourType = v; }
    bool IsDefault() const { return isDefault; }

    virtual void Init() {}
    virtual bool IsAvailable() const { return true; }
    virtual bool IsUnlocked() const { return false; }
    virtual bool CanBeUnlocked() const { return false; }
    virtual void Unlock() {}

    // Replaces the first field called NAME, or appends one.
    void SetSpecialFieldValue(const std::string& name, const std::string& value);
    // The first field called NAME, or DEFAULTVALUE when it is absent or empty.
    std::string GetSpecialFieldValue(const std::string& name, const std::string& defaultValue) const;
    // The same read as T (through a stream); DEFAULTVALUE when it does not parse.
    template <typename T>
    T GetSpecialFieldValue(const std::string& name, T defaultValue) const {
        const std::string text = GetSpecialFieldValue(name, std::string());
        if (text.empty()) return defaultValue;
        std::istringstream in(text);
        T value{};
        if (!(in >> value)) return defaultValue;
        return value;
    }

    static void Reflect(engine::TypeBuilder<StoreProduct>& t) {
        t.Field("id", &StoreProduct::id)
            .Field("productName", &StoreProduct::productName)
            .Field("nameKey", &StoreProduct::nameKey)
            .Field("page", &StoreProduct::page)
            .Field("type", &StoreProduct::type)
            .Field("behaviourType", &StoreProduct::behaviourType)
            .Field("isDefault", &StoreProduct::isDefault)
            .Field("specialFields", &StoreProduct::specialFields);
    }
};

}  // namespace Orvanta
