/*
 * Gives each Object a slot and a generation, the pair a Ref keeps to tell whether its target still
 * exists. The constructor and destructor update one shared table, and IsAlive checks an id against
 * it.
 */
#include "engine/core/object.h"

#include <vector>

namespace engine {
namespace {

struct SlotTable {
    // Generations start at 1 so that a default ObjectId never matches a live slot.
    std::vector<uint32_t> generations{0};
    std::vector<bool> alive{false};
    std::vector<uint32_t> freeSlots;
    int liveCount = 0;
};

SlotTable& Table() {
    static SlotTable table;
    return table;
}

}  // namespace

Object::Object() {
    SlotTable& t = Table();
    uint32_t slot;
    if (!t.freeSlots.empty()) {
        slot = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(t.generations.size());
        t.generations.push_back(0);
        t.alive.push_back(false);
    }
    t.generations[slot] += 1;
    t.alive[slot] = true;
    ++t.liveCount;
    objectId = {slot, t.generations[slot]};
}

Object::~Object() {
    SlotTable& t = Table();
    t.alive[objectId.slot] = false;
    // Birth and death both advance the generation, so an old id fails on a reused slot: after {1,
    // 1} dies the slot holds 2, and its next owner gets {1, 3}.
    t.generations[objectId.slot] += 1;
    t.freeSlots.push_back(objectId.slot);
    --t.liveCount;
}

bool Object::IsAlive(ObjectId id) {
    const SlotTable& t = Table();
    return id.slot != 0 && id.slot < t.generations.size() && t.alive[id.slot] && t.generations[id.slot] == id.generation;
}

int Object::LiveCount() { return Table().liveCount; }

}  // namespace engine
