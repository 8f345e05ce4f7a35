#pragma once
// The two save files as MS-NRBF object graphs: the save container (GlobalSave, file "save")
// and the store's record (StoreSaveData, file "StoreData.dat").
//
// Encoding writes what .NET's BinaryFormatter writes for the same graph, where lists are in
// the form `new List<T>(items)` leaves them: `_items` exactly as long as the list, `_version`
// 0, and every empty array of one element type the same shared object (as .NET's empty lists
// and `ToArray()` of an empty list share one). Nothing is flushed here; the caller does that.
//
// Decoding is a strict schema reader: only the classes of nrbf_names.h, only their fields with
// their types, nothing else; any deviation is an error message and no partial result.

#include "framework/save/global_save.h"
#include "framework/save/save_records.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Orvanta {

std::vector<uint8_t> EncodeGlobalSave(const GlobalSave& save);
std::vector<uint8_t> EncodeStoreSaveData(const StoreSaveData& data);

// True with `out` replaced by the file's content, or false with `error` set and `out` untouched.
bool DecodeGlobalSave(std::span<const uint8_t> bytes, GlobalSave& out, std::string& error);
bool DecodeStoreSaveData(std::span<const uint8_t> bytes, StoreSaveData& out, std::string& error);

// The record's class as the file names it (".NET full name"), or "" for a foreign C++ type.
std::string_view NetClassName(const ISaveObject& record);

}  // namespace Orvanta

namespace Orvanta {

// Overloads for the file service's templates.
inline std::vector<uint8_t> Encode(const GlobalSave& v) { return EncodeGlobalSave(v); }
inline std::vector<uint8_t> Encode(const StoreSaveData& v) { return EncodeStoreSaveData(v); }
inline bool Decode(std::span<const uint8_t> b, GlobalSave& out, std::string& e) { return DecodeGlobalSave(b, out, e); }
inline bool Decode(std::span<const uint8_t> b, StoreSaveData& out, std::string& e) { return DecodeStoreSaveData(b, out, e); }

}  // namespace Orvanta
