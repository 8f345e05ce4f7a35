#pragma once
// The working-list operations of a pile's save record. The record class lives with the save
// system and has only its fields and Flush; the piles keep these next to themselves.

#include "framework/save/save_records.h"

#include <functional>
#include <string_view>

namespace Orvanta::Portivo {

class ResourceBehavior;

// Fills the working list from the stored array (empty when there is none).
void InitPileSave(ResourcePileSave& save);
void AddPileResource(ResourcePileSave& save, ResourceType type);
// Removes the last occurrence; nothing when absent.
void RemovePileResource(ResourcePileSave& save, ResourceType type);

// Shared by both piles: fetches the record under hash, prepares it and restores the kinds it
// lists, in order, by taking a new item per kind and handing it to storeInstant (the record is
// not attached yet, so nothing is appended twice). Kinds that cannot be restored (unknown
// numbers from a damaged file, more than the pile holds) are logged and dropped from the list,
// which keeps naming exactly what the pile holds. Returns the record to attach; null when the
// save system is not up (logged by it).
ResourcePileSave* RestorePile(int32_t hash, std::string_view owner, const std::function<bool(ResourceBehavior*)>& storeInstant);

}  // namespace Orvanta::Portivo
