/*
 * Common ground for containers that keep pooled items in slots: it lays out the slot grid, keeps
 * the slots packed, and sways the stack behind a moving target. ComputeGrid sizes the grid and
 * MakeGridSlot builds its slots; items then sit from index 0 up, and TakeTopmostOfType refills the
 * gap it leaves from the top. Awake has to come before any slot operation, because ShiftIntoHoles
 * and ClearSlots use both animators without testing them. LateUpdate turns the target's motion
 * into a shift along one axis and hands it to the derived container through
 * AdjustMovementPosition.
 */
#include "game/cargo/storage_behavior.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/cargo/cargo_pool.h"
#include "game/cargo/resource_pile_flight_behavior.h"
#include "game/cargo/resource_pile_scale_behavior.h"

#include <cmath>

namespace Orvanta::Portivo {

namespace {
// A settings asset that asks for more slots than this is broken, not big.
constexpr int MAX_GRID_SLOTS = 65536;

// Whole cells that fit: size 1.0 with cell 0.3 gives 3. A count over the limit comes back as
// MAX_GRID_SLOTS + 1, so a huge float is never cast to int and ComputeGrid still sees that the
// limit is passed.
int CellsAlong(float size, float cell) {
    // The comparisons are negated so that NaN, which fails every comparison, ends up here too.
    if (!(cell > 0.0f) || !(size > 0.0f) || !std::isfinite(size) || !std::isfinite(cell)) return 0;
    const float n = std::floor(size / cell);
    return n >= 1.0f && n <= static_cast<float>(MAX_GRID_SLOTS) ? static_cast<int>(n) : (n < 1.0f ? 0 : MAX_GRID_SLOTS + 1);
}
}  // namespace

void StorageBehavior::Awake() {
    flightBehavior = gameObject().AddComponent<ResourcePileFlightBehavior>();
    scaleBehavior = gameObject().AddComponent<ResourcePileScaleBehavior>();
    flightBehavior->SetData(data);
    scaleBehavior->SetData(data);
    movingTargetObject = movingTarget ? &movingTarget->gameObject() : nullptr;
    if (!data) engine::Log::ErrorF("{}: the cargo container has no settings asset; it holds nothing.", gameObject().name);
}

// Before Awake the animators are still null; Awake then hands them whatever data was set here.
void StorageBehavior::SetStorageData(ResourcePileData* newData) {
    data = newData;
    if (flightBehavior) flightBehavior->SetData(newData);
    if (scaleBehavior) scaleBehavior->SetData(newData);
}

void StorageBehavior::SetMovementTarget(engine::Transform* target) {
    movingTarget = target;
    movingTargetObject = target ? &target->gameObject() : nullptr;
    // Measure motion from here on; a target set after the first frame would otherwise read as
    // one huge jump from wherever the last target (or the origin) was.
    if (target) prevPosition = target->position();
}

engine::Transform* StorageBehavior::MovingTarget() const { return movingTargetObject ? movingTarget : nullptr; }

// Covers a target that came from the asset and so never went through SetMovementTarget.
void StorageBehavior::Start() {
    if (engine::Transform* target = MovingTarget()) prevPosition = target->position();
}

// While the target moves, the shift follows its smoothed velocity; once it stops, the last shift
// is played out along springCurve for one second.
void StorageBehavior::LateUpdate() {
    if (!data || !data->isMovable) return;
    engine::Transform* target = MovingTarget();
    if (!target) return;
    float dt = engine::Time::deltaTime;
    // A zero frame time would divide by zero below.
    if (dt == 0.0f) dt = 1.0f / 60.0f;
    const engine::Vector3 position = target->position();
    const engine::Vector3 velocity = (position - prevPosition) / dt * data->shiftMultiplier;
    prevPosition = position;
    // Closes part of the gap to the new velocity: 10% at dt 0.02, all of it from dt 0.2 on, where
    // the clamp prevents overshoot.
    const float f = engine::math::Clamp01(dt * 5.0f);
    movementVector = movementVector + (velocity - movementVector) * f;
    const engine::Quaternion rotation = target->rotation();
    if (engine::math::SqrMagnitude(velocity) < 9.9999994e-11f) {
        const float now = engine::Time::time;
        if (!isSpring) {
            springStartTime = now;
            // Kept in the target's local space, z only, so the spring stays on the target's own
            // axis if it turns while standing.
            springShift = engine::Vector3(0.0f, 0.0f, (glm::inverse(rotation) * movementVector).z);
            isSpring = true;
            movementVector = engine::Vector3(0.0f);
        }
        const float t = now - springStartTime;
        // isSpring stays true after the spring has run out, so it does not start again until the
        // target has moved.
        if (t > 1.0f) {
            AdjustMovementPosition(engine::Vector3(0.0f));
            movementVector = engine::Vector3(0.0f);
            return;
        }
        const float g = data->springCurve.Evaluate(t);
        // Kept in step with the spring, so a target that sets off again midway blends on from the
        // shift now shown.
        movementVector = rotation * (springShift * g);
        AdjustMovementPosition(engine::Vector3(0.0f, 0.0f, g * springShift.z));
        return;
    }
    isSpring = false;
    AdjustMovementPosition(engine::Vector3(0.0f, 0.0f, (glm::inverse(rotation) * movementVector).z));
}

void StorageBehavior::Detach(ResourceBehavior* item) {
    if (item) item->transform().SetParent(PoolObjectsContainer(), true);
}

void StorageBehavior::ReturnToPool(ResourceBehavior* item) {
    if (!item) return;
    item->transform().SetParent(PoolObjectsContainer(), true);
    item->gameObject().SetActive(false);
}

// Call this before clearing slot->item: the scale is restored through the slot's own reference.
void StorageBehavior::EndAnimations(Slot* slot) {
    if (flightBehavior && flightBehavior->Has(slot)) flightBehavior->Remove(slot);
    if (scaleBehavior && scaleBehavior->Has(slot)) {
        scaleBehavior->Remove(slot);
        if (ResourceBehavior* item = slot->Item()) item->transform().SetLocalScale(1.0f);
    }
}

// Needs an item in the top slot on entry. Scanning downwards keeps every slot above i occupied, so
// the top always has an item to give. With 5 filled and a hole at 1, the item from 4 moves to 1
// and filled becomes 4; the order of items is not kept.
void StorageBehavior::ShiftIntoHoles(std::vector<std::unique_ptr<Slot>>& slots, int& filled) {
    for (int i = filled - 2; i >= 0; --i) {
        Slot* hole = slots[static_cast<size_t>(i)].get();
        if (hole->HasItem()) continue;
        Slot* top = slots[static_cast<size_t>(filled - 1)].get();
        // Read first, since EndAnimations removes the flight.
        const bool wasFlying = flightBehavior->Has(top);
        EndAnimations(top);
        hole->item = top->item;
        hole->isStill = true;
        top->item = nullptr;
        // An item still on its way to the top slot flies on to the hole instead.
        if (wasFlying)
            flightBehavior->Fly(hole);
        else
            scaleBehavior->Scale(hole);
        --filled;
    }
}

ResourceBehavior* StorageBehavior::TakeTopmostOfType(std::vector<std::unique_ptr<Slot>>& slots, int& filled,
                                                     ResourceType type) {
    int found = -1;
    for (int i = filled - 1; i >= 0; --i) {
        ResourceBehavior* item = slots[static_cast<size_t>(i)]->Item();
        if (item && item->Type() == type) {
            found = i;
            break;
        }
    }
    if (found < 0) return nullptr;
    Slot* slot = slots[static_cast<size_t>(found)].get();
    EndAnimations(slot);
    ResourceBehavior* item = slot->Item();
    slot->item = nullptr;
    slot->isStill = true;
    // The scan in ShiftIntoHoles starts below the top slot, so a gap at the very top is closed by
    // lowering the count alone.
    if (found == filled - 1)
        --filled;
    else
        ShiftIntoHoles(slots, filled);
    return item;
}

// The filled count is not passed in, so the caller has to reset its own.
void StorageBehavior::ClearSlots(std::vector<std::unique_ptr<Slot>>& slots) {
    flightBehavior->Clear();
    scaleBehavior->Clear();
    for (auto& s : slots) {
        if (ResourceBehavior* item = s->Item()) ReturnToPool(item);
        s->item = nullptr;
    }
}

StorageBehavior::Grid StorageBehavior::ComputeGrid() const {
    Grid g;
    if (!data) return g;
    const engine::Vector3 dim = data->dimensions, res = data->resourceDimensions;
    const int nx = CellsAlong(dim.x, res.x), ny = CellsAlong(dim.y, res.y), nz = CellsAlong(dim.z, res.z);
    if (nx == 0 || ny == 0 || nz == 0) return g;
    // Multiplied as long long, since three counts of up to 65537 would overflow an int.
    if (static_cast<long long>(nx) * ny * nz > MAX_GRID_SLOTS) {
        engine::Log::ErrorF("{}: the cargo settings \"{}\" ask for more than {} slots; the container holds nothing.",
                            gameObject().name, data->name, MAX_GRID_SLOTS);
        return g;
    }
    g.nx = nx;
    g.ny = ny;
    g.nz = nz;
    // Cells are stretched to use up the whole extent: 3 cells along 1.0 become 0.333 each, even if
    // the resource measures 0.3.
    g.cell = engine::Vector3(dim.x / nx, dim.y / ny, dim.z / nz);
    return g;
}

std::unique_ptr<Slot> StorageBehavior::MakeGridSlot(const Grid& grid, int k, int i, int j) const {
    auto slot = std::make_unique<Slot>();
    const engine::Vector3 dim = data->dimensions, cell = grid.cell;
    slot->gridPos = glm::ivec3(k, i, j);
    slot->initialLocalPos = engine::Vector3(cell.x * 0.5f - dim.x * 0.5f + cell.x * static_cast<float>(k),
                                            cell.y * 0.5f + cell.y * static_cast<float>(i),
                                            cell.z * 0.5f - dim.z * 0.5f + cell.z * static_cast<float>(j));
    slot->initialLocalRotation = engine::math::AngleAxis(data->randomSlotRotationY.RandomBetween(), engine::math::Up);
    slot->adjustedLocalPos = slot->initialLocalPos;
    slot->adjustedLocalRotation = slot->initialLocalRotation;
    slot->isStill = true;
    return slot;
}

}  // namespace Orvanta::Portivo
