/*
 * Reads and writes a product's named string fields by linear search. Both methods stop at the
 * first exact match, so a later duplicate is neither read nor changed.
 */
#include "framework/store/store_product.h"

namespace Orvanta {

void StoreProduct::SetSpecialFieldValue(const std::string& name, const std::string& value) {
    for (SpecialField& f : specialFields)
        if (f.name == name) {
            f.value = value;
            return;
        }
    specialFields.push_back({name, value});
}

std::string StoreProduct::GetSpecialFieldValue(const std::string& name, const std::string& defaultValue) const {
    for (const SpecialField& f : specialFields)
        if (f.name == name) return f.value.empty() ? defaultValue : f.value;
    return defaultValue;
}

}  // namespace Orvanta
