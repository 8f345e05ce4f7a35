/*
 * Holds the one live implementation of each interface as a pointer it doesn't own: the latest
 * SetLive wins, and Live returns null until then, so callers must check.
 */
#include "game/bonus/treasure_seams.h"

namespace Orvanta::Portivo {

namespace {
ITreasureRewards* liveRewards = nullptr;
ITreasureStore* liveStore = nullptr;
}  // namespace

void ITreasureRewards::SetLive(ITreasureRewards* rewards) { liveRewards = rewards; }
ITreasureRewards* ITreasureRewards::Live() { return liveRewards; }
void ITreasureStore::SetLive(ITreasureStore* store) { liveStore = store; }
ITreasureStore* ITreasureStore::Live() { return liveStore; }

}  // namespace Orvanta::Portivo
