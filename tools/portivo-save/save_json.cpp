/*
 * Converts the game's two kinds of save data to JSON and back. Writing starts from the whole save
 * and picks each record's fields by its exact C++ type; reading picks the type by the class name
 * in the JSON, so the names and keys of the two sides have to agree. The reader stops at the first
 * problem and leaves a message with the JSON path in the caller's error string. Results are built
 * in a local and moved to the output only at the end, so a failed read leaves the output as it
 * was.
 */
#include "tools/portivo-save/save_json.h"

#include <fmt/format.h>

#include <limits>
#include <typeinfo>

namespace Orvanta::SaveJson {
namespace {

using Portivo::ResourceType;

// A value without a name is written as its number, so it is not lost. The reader takes names and
// numbers alike, even mixed in one array.
Json Resources(const std::vector<ResourceType>& v) {
    Json a = Json::array();
    for (auto r : v) {
        const auto name = Portivo::ToString(r);
        if (name.empty()) a.push_back(static_cast<int32_t>(r));
        else a.push_back(std::string(name));
    }
    return a;
}

// Returns the fields and puts the class name in cls. A type not listed here leaves cls untouched
// and gives an empty object, so a new kind of record needs a branch here and one with the same
// name and keys in In::Record.
Json Record(const ISaveObject& r, std::string& cls) {
    Json f = Json::object();
    // The dynamic type has to match exactly; a class derived from a listed one does not count.
    // That exact match is what the static_casts below rely on.
    const std::type_info& t = typeid(r);
    if (t == typeid(BuyingPointSave)) {
        const auto& b = static_cast<const BuyingPointSave&>(r);
        cls = "BuyingPointSave";
        f["isBought"] = b.isBought;
        f["value"] = b.value;
    } else if (t == typeid(SimpleIntSave)) {
        cls = "SimpleIntSave";
        f["value"] = static_cast<const SimpleIntSave&>(r).value;
    } else if (t == typeid(UpgradeSavableObject)) {
        cls = "UpgradeSavableObject";
        f["upgradeLevel"] = static_cast<const UpgradeSavableObject&>(r).upgradeLevel;
    } else if (t == typeid(CurrencySave)) {
        // The name in the JSON differs from the C++ name, and In::Record compares with this same
        // text.
        cls = "Currency.Save";
        f["amount"] = static_cast<const CurrencySave&>(r).amount;
    } else if (t == typeid(ResourcePileSave)) {
        const auto& p = static_cast<const ResourcePileSave&>(r);
        cls = "ResourcePileSave";
        // Both sequences are written even when equal, so a save in which they differ keeps the
        // difference through dump and pack.
        f["storedResources"] = Resources(p.storedResources);
        f["storedResourcesList"] = Resources(p.storedResourcesList);
    } else if (t == typeid(TutorialLevelSave)) {
        const auto& s = static_cast<const TutorialLevelSave&>(r);
        cls = "TutorialLevelSave";
        f["isFinished"] = s.isFinished;
        f["progress"] = s.progress;
    }
    return f;
}

// Reading, with the JSON path of every value for messages.
struct In {
    // Refers to the string of ToSave's or ToStore's caller; every failed check writes there.
    std::string& error;

    // Returns false so that a check can end with `return Fail(...)`. A later call replaces the
    // earlier message. The root's path is empty and shows as "/".
    bool Fail(const std::string& path, const std::string& message) {
        error = (path.empty() ? "/" : path) + ": " + message;
        return false;
    }
    // Checks the kind of value and refuses unknown keys, but does not ask for missing ones. A
    // misspelt "ammount" is thus an error instead of silently leaving amount at its default.
    bool Object(const Json& j, const std::string& path, std::initializer_list<const char*> keys) {
        if (!j.is_object()) return Fail(path, "expected an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const char* k : keys) known = known || it.key() == k;
            if (!known) return Fail(path + "/" + it.key(), "unknown key");
        }
        return true;
    }
    // Numbers with a fraction part are refused, even 3.0, since the JSON library keeps them as
    // floating point. out is written only on success.
    bool Int(const Json& j, const std::string& path, int32_t& out) {
        if (!j.is_number_integer()) return Fail(path, "expected a 32-bit integer");
        const auto v = j.get<int64_t>();
        // Unsigned values are compared in their own type because the conversion to int64_t can
        // wrap: 18446744073709551615 becomes -1, which the signed check below would accept.
        if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            return Fail(path, "out of the 32-bit range");
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return Fail(path, "out of the 32-bit range");
        out = static_cast<int32_t>(v);
        return true;
    }
    // A missing key succeeds and leaves out as it was, which is how records keep their defaults. A
    // key that is present with null is not missing and fails in Int.
    bool OptInt(const Json& obj, const char* key, const std::string& path, int32_t& out) {
        return !obj.contains(key) || Int(obj.at(key), path + "/" + key, out);
    }
    // Same rule for a missing key as OptInt. The numbers 0 and 1 are not taken as booleans.
    bool OptBool(const Json& obj, const char* key, const std::string& path, bool& out) {
        if (!obj.contains(key)) return true;
        if (!obj.at(key).is_boolean()) return Fail(path + "/" + key, "expected true or false");
        out = obj.at(key).get<bool>();
        return true;
    }
    // Appends to out without clearing it, so callers pass an empty vector. Items added before a
    // bad one stay there, but the callers then drop the whole record.
    bool Resources(const Json& j, const std::string& path, std::vector<ResourceType>& out) {
        if (!j.is_array()) return Fail(path, "expected an array of ResourceType");
        for (size_t i = 0; i < j.size(); ++i) {
            const std::string at = fmt::format("{}/{}", path, i);
            if (j[i].is_string()) {
                const auto r = Portivo::ResourceTypeFromName(j[i].get<std::string>());
                if (!r) return Fail(at, fmt::format("'{}' is not a ResourceType", j[i].get<std::string>()));
                out.push_back(*r);
            } else {
                int32_t v = 0;
                // Replaces Int's message, since a name would have been accepted here too. The
                // number is not checked against the known types, because the writer uses numbers
                // for those without a name.
                if (!Int(j[i], at, v)) return Fail(at, "expected a ResourceType name or number");
                out.push_back(static_cast<ResourceType>(v));
            }
        }
        return true;
    }

    // Fails in two ways: bad fields leave a message in error, while an unknown class leaves none.
    // ToSave tells them apart by error being empty, so every failure inside a known class has to
    // set it. out receives the record only after all its fields have passed.
    bool Record(const std::string& cls, const Json& f, const std::string& path, std::unique_ptr<ISaveObject>& out) {
        if (cls == "SimpleIntSave") {
            auto r = std::make_unique<SimpleIntSave>();
            if (!Object(f, path, {"value"}) || !OptInt(f, "value", path, r->value)) return false;
            out = std::move(r);
        } else if (cls == "BuyingPointSave") {
            auto r = std::make_unique<BuyingPointSave>();
            if (!Object(f, path, {"value", "isBought"}) || !OptInt(f, "value", path, r->value) ||
                !OptBool(f, "isBought", path, r->isBought))
                return false;
            out = std::move(r);
        } else if (cls == "UpgradeSavableObject") {
            auto r = std::make_unique<UpgradeSavableObject>();
            if (!Object(f, path, {"upgradeLevel"}) || !OptInt(f, "upgradeLevel", path, r->upgradeLevel)) return false;
            out = std::move(r);
        } else if (cls == "Currency.Save") {
            auto r = std::make_unique<CurrencySave>();
            if (!Object(f, path, {"amount"}) || !OptInt(f, "amount", path, r->amount)) return false;
            out = std::move(r);
        } else if (cls == "ResourcePileSave") {
            auto r = std::make_unique<ResourcePileSave>();
            if (!Object(f, path, {"storedResources", "storedResourcesList"})) return false;
            const bool hasArray = f.contains("storedResources");
            const bool hasList = f.contains("storedResourcesList");
            if (hasArray && !Resources(f.at("storedResources"), path + "/storedResources", r->storedResources)) return false;
            if (hasList && !Resources(f.at("storedResourcesList"), path + "/storedResourcesList", r->storedResourcesList))
                return false;
            // A sequence that is left out is copied from the other: only storedResourcesList with
            // [1, 2] gives [1, 2] in both. With both left out both stay empty, and with both given
            // each keeps its own items. An empty array counts as given.
            if (!hasArray) r->storedResources = r->storedResourcesList;
            if (!hasList) r->storedResourcesList = r->storedResources;
            out = std::move(r);
        } else if (cls == "TutorialLevelSave") {
            auto r = std::make_unique<TutorialLevelSave>();
            if (!Object(f, path, {"isFinished", "progress"}) || !OptBool(f, "isFinished", path, r->isFinished) ||
                !OptInt(f, "progress", path, r->progress))
                return false;
            out = std::move(r);
        } else {
            // No message is set here; ToSave adds one with the path of "class" instead of
            // "fields".
            return false;
        }
        return true;
    }
};

}  // namespace

// A save without a container array gives "records": null, which ToSave keeps apart from an empty
// array. Only saveObjects is written; saveObjectsList is not looked at.
Json FromSave(const GlobalSave& save) {
    Json j = Json::object();
    j["levelId"] = save.levelId;
    if (!save.saveObjects) {
        j["records"] = nullptr;
        return j;
    }
    Json records = Json::array();
    for (const auto& c : *save.saveObjects) {
        // Null entries are left out, so they do not come back on reading and later records move up
        // in the array.
        if (!c) continue;
        Json r = Json::object();
        r["hash"] = c->hash;
        if (c->saveObject) {
            std::string cls;
            Json fields = Record(*c->saveObject, cls);
            r["class"] = cls;
            r["fields"] = std::move(fields);
        } else {
            // A container without a record keeps its hash but gets no "fields" key, since ToSave
            // refuses one beside a null class.
            r["class"] = nullptr;
        }
        records.push_back(std::move(r));
    }
    j["records"] = std::move(records);
    return j;
}

Json FromStore(const StoreSaveData& store) {
    Json j = Json::object();
    j["unlockedProductsIds"] = store.unlockedProductsIds;
    j["selectedCharacterSkinId"] = store.selectedCharacterSkinId;
    j["selectedEnvironmentSkinId"] = store.selectedEnvironmentSkinId;
    return j;
}

// One of the three keys is enough. An empty object is therefore taken for a save, and ToSave then
// reports the missing records. An object mixing keys of both kinds counts as a store and fails in
// ToStore on the unknown key.
bool IsStoreJson(const Json& json) {
    return json.is_object() && (json.contains("unlockedProductsIds") || json.contains("selectedCharacterSkinId") ||
                                json.contains("selectedEnvironmentSkinId"));
}

// Expects error to be empty on entry, because an empty error after In::Record means an unknown
// class. levelId may be left out, but records has to be there, if only as null.
bool ToSave(const Json& json, GlobalSave& out, std::string& error) {
    In in{error};
    GlobalSave save;
    if (!in.Object(json, "", {"levelId", "records"}) || !in.OptInt(json, "levelId", "", save.levelId)) return false;
    if (!json.contains("records")) return in.Fail("/records", "missing");
    const Json& records = json.at("records");
    if (records.is_null()) {
        out = std::move(save);
        return true;
    }
    if (!records.is_array()) return in.Fail("/records", "expected an array or null");
    // Done before the loop so that an empty array gives a present but empty list, not an absent
    // one.
    save.saveObjects.emplace();
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string path = fmt::format("/records/{}", i);
        const Json& r = records[i];
        auto c = std::make_shared<SavedDataContainer>();
        if (!in.Object(r, path, {"hash", "class", "fields"})) return false;
        if (!r.contains("hash")) return in.Fail(path + "/hash", "missing");
        if (!in.Int(r.at("hash"), path + "/hash", c->hash)) return false;
        if (!r.contains("class")) return in.Fail(path + "/class", "missing");
        const Json& cls = r.at("class");
        if (cls.is_null()) {
            if (r.contains("fields")) return in.Fail(path + "/fields", "a container without a record has no fields");
        } else {
            if (!cls.is_string()) return in.Fail(path + "/class", "expected a record class name");
            // Left-out fields count as an empty object, so {"hash": 7, "class": "SimpleIntSave"}
            // is a record with its default value.
            const Json fields = r.contains("fields") ? r.at("fields") : Json::object();
            if (!in.Record(cls.get<std::string>(), fields, path + "/fields", c->saveObject)) {
                if (error.empty()) return in.Fail(path + "/class", fmt::format("'{}' is not a record class", cls.get<std::string>()));
                return false;
            }
        }
        save.saveObjects->push_back(c);
    }
    // Copied once the loop has filled the array, so both lists have the same order. The pointers
    // are shared, so both refer to the same containers.
    save.saveObjectsList = *save.saveObjects;
    out = std::move(save);
    return true;
}

// Every key is optional: {"selectedCharacterSkinId": 3} leaves the other selection at its default
// and the unlocked list empty.
bool ToStore(const Json& json, StoreSaveData& out, std::string& error) {
    In in{error};
    StoreSaveData store;
    if (!in.Object(json, "", {"unlockedProductsIds", "selectedCharacterSkinId", "selectedEnvironmentSkinId"}) ||
        !in.OptInt(json, "selectedCharacterSkinId", "", store.selectedCharacterSkinId) ||
        !in.OptInt(json, "selectedEnvironmentSkinId", "", store.selectedEnvironmentSkinId))
        return false;
    if (json.contains("unlockedProductsIds")) {
        const Json& ids = json.at("unlockedProductsIds");
        if (!ids.is_array()) return in.Fail("/unlockedProductsIds", "expected an array of integers");
        // Order and duplicates are kept as given. One bad id fails the whole store, and its index
        // appears in the message, as in "/unlockedProductsIds/2".
        for (size_t i = 0; i < ids.size(); ++i) {
            int32_t v = 0;
            if (!in.Int(ids[i], fmt::format("/unlockedProductsIds/{}", i), v)) return false;
            store.unlockedProductsIds.push_back(v);
        }
    }
    out = std::move(store);
    return true;
}

}  // namespace Orvanta::SaveJson
