#pragma once
// The JSON form of the save files, shared by `portivo-save dump` and `pack`:
//
//   {"levelId": 0, "records": [
//      {"hash": -1234, "class": "SimpleIntSave", "fields": {"value": 7}},
//      {"hash": 99, "class": "ResourcePileSave", "fields": {"storedResources": ["Fish", "Box"]}}]}
//
// `class` is the record class as the game names it (SimpleIntSave, BuyingPointSave,
// UpgradeSavableObject, Currency.Save, ResourcePileSave, TutorialLevelSave; null for a container
// without a record); `fields` are the fields the file stores, an inherited one under its own
// name. `records` is null when the file has no record array. ResourceType values are written as
// names and read as names or numbers. For a pile, a missing storedResources or
// storedResourcesList is taken from the other. "StoreData.dat" is the StoreSaveData fields at
// the top level: {"unlockedProductsIds": [1, 2], "selectedCharacterSkinId": 2, ...}.

#include "framework/save/global_save.h"
#include "framework/save/save_records.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Orvanta::SaveJson {

using Json = nlohmann::ordered_json;

Json FromSave(const GlobalSave& save);
Json FromStore(const StoreSaveData& store);

// False with `error` naming the JSON path ("/records/2/fields/value: ...").
bool ToSave(const Json& json, GlobalSave& out, std::string& error);
bool ToStore(const Json& json, StoreSaveData& out, std::string& error);

// A store file's JSON: it has one of StoreSaveData's keys.
bool IsStoreJson(const Json& json);

}  // namespace Orvanta::SaveJson
