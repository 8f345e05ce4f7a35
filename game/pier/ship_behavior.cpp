/*
 * Runs a cargo ship through its cycle: load at the spawn point, sail in, wait at the dock until it
 * is both empty and deserted, sail out again. Piles are bound to their save records before
 * anything else, because the restored cargo decides whether the ship starts at sea or at the dock.
 * Each leg ends in a handler that starts the next step, and one tween handle serves both the
 * sailing and the pause after docking. isAvailable marks a docked ship that may leave. Trigger
 * events track who is on board, and the last one off an empty ship sets it moving.
 */
#include "game/pier/ship_behavior.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/collider.h"
#include "framework/pool/pool_manager.h"
#include "framework/save/save_controller.h"
#include "framework/save/string_hash.h"
#include "framework/tween/tween.h"
#include "framework/tween/tween_extensions.h"
#include "game/cargo/resource_extractor_behavior.h"
#include "game/cargo/resource_pile_behavior.h"
#include "game/cargo/resource_pile_chaotic_behavior.h"
#include "game/cargo/storage_behavior.h"
#include "game/pier/pier_behavior.h"
#include "game/pier/pier_services.h"
#include "game/pier/ship_pile_complex.h"

#include <algorithm>

namespace Orvanta::Portivo {

void ShipBehavior::Reflect(engine::TypeBuilder<ShipBehavior>& t) {
    t.Field("dockPartAmount", &ShipBehavior::dockPartAmount)
        .Field("navMeshColliders", &ShipBehavior::navMeshColliders)
        .Field("waitingZone", &ShipBehavior::waitingZone)
        .Field("pileComplexes", &ShipBehavior::pileComplexes)
        .Field("spawnParticle", &ShipBehavior::spawnParticle)
        .Field("shipAnimator", &ShipBehavior::shipAnimator)
        .Field("treasureSpawns", &ShipBehavior::treasureSpawns)
        .Field("shouldReturn", &ShipBehavior::shouldReturn);
}

// The index is the place in pileComplexes, so reordering that list hands saved cargo to a
// different pile.
std::string ShipBehavior::PileKeyText(const std::string& pierName, int index) {
    return pierName + PILE_KEY + std::to_string(index);
}

void ShipBehavior::Awake() {
    // The flag keeps a repeated Awake from subscribing twice, which would handle each emptied pile
    // twice.
    if (!subscribed) {
        subscribed = true;
        for (ShipPileComplex* complex : pileComplexes)
            if (complex && complex->storage) complex->storage->OnEmptied += engine::Bind(this, &ShipBehavior::OnPileEmptied);
    }
    treasureChestPool = PoolManager::GetPoolByName(TREASURE_POOL);
}

// The piles die with the ship, and their events skip a destroyed ship anyway.
void ShipBehavior::OnDestroy() { movementCase.Kill(); }

// Null entries count as empty, and so does a ship without piles.
bool ShipBehavior::IsEmpty() const {
    for (const ShipPileComplex* complex : pileComplexes)
        if (complex && !complex->IsEmpty()) return false;
    return true;
}

// ---- set-up ----

void ShipBehavior::BindPiles(PierBehavior& owner, const std::vector<ResourceType>& kinds, const TreasureSettings& settings) {
    pier = &owner;
    resources = kinds;
    treasureSettings = settings;
    // The key names the pier object the ship belongs to (its parent).
    const engine::Transform* parent = transform().parent();
    const std::string& pierName = parent ? parent->gameObject().name : owner.gameObject().name;
    const engine::Vector3 dock = owner.ShipDockPosition();
    for (size_t i = 0; i < pileComplexes.size(); ++i) {
        ShipPileComplex* complex = pileComplexes[i];
        if (!complex) continue;
        complex->Init(dock);
        if (!complex->storage) continue;
        const int32_t key = StringHash(PileKeyText(pierName, static_cast<int>(i)));
        // The record is pruned before the storage is bound to it; in the other order the pile
        // could already have taken over the foreign items.
        DropForeignCargo(key, kinds);
        complex->storage->InitSave(key);
    }
}

// Pile records are keyed by the pier's name, which the next level's pier of that place shares:
// cargo the last harbour left on board is not sold here (it would pay 1 apiece), so it goes.
void ShipBehavior::DropForeignCargo(int32_t key, const std::vector<ResourceType>& kinds) {
    ResourcePileSave* record = SaveController::GetSaveObject<ResourcePileSave>(key);
    if (!record) return;
    const auto foreign = [&kinds](ResourceType t) { return std::find(kinds.begin(), kinds.end(), t) == kinds.end(); };
    // Both containers pass the same test so that they keep agreeing. With kinds {A, B}, a list A,
    // C, B, C becomes A, B.
    std::erase_if(record->storedResources, foreign);
    std::erase_if(record->storedResourcesList, foreign);
}

void ShipBehavior::Initialize(PierBehavior& owner, const std::vector<ResourceType>& kinds, const TreasureSettings& settings) {
    BindPiles(owner, kinds, settings);
    // Cargo left in a single pile is enough to start at the dock; only a ship with nothing aboard
    // sails in freshly loaded.
    if (IsEmpty())
        SpawnStart();
    else
        DockStart();
}

// Puts the replacement ship straight at the dock, loaded and available, without a voyage.
// OnArrived is not raised on this path, and neither the bridge nor the walkable area is touched
// here.
void ShipBehavior::SpawnUpgrade(PierBehavior& owner, const std::vector<ResourceType>& kinds, const TreasureSettings& settings) {
    BindPiles(owner, kinds, settings);
    SetDeckColliders(true);
    transform().SetPosition(owner.ShipDockPosition());
    if (shipAnimator) shipAnimator->SetTrigger("Spawn");
    for (ShipPileComplex* complex : pileComplexes)
        if (complex && complex->storage) complex->storage->Fill(resources);
    if (spawnParticle) spawnParticle->Play();
    TryToSpawnTreasure();
    isAvailable = true;
}

void ShipBehavior::FillPiles() {
    for (ShipPileComplex* complex : pileComplexes) {
        if (!complex) continue;
        if (complex->storage) complex->storage->Fill(resources);
        // Restores the obstacle that OnPileEmptied may have switched off to open the way to a
        // chest.
        complex->ActivateObstacle();
    }
}

void ShipBehavior::SpawnStart() {
    PierBehavior* owner = pier.Get();
    if (!owner) return;
    transform().SetPosition(owner->ShipSpawnPosition());
    FillPiles();
    TryToSpawnTreasure();
    SetDeckColliders(false);
    isAvailable = false;
    SailTo(owner->ShipDockPosition(), Ease::Type::SineOut, &ShipBehavior::OnDocked);
}

// Resumes with the cargo from the save, so the piles are not refilled, and the bridge appears
// without its animation.
void ShipBehavior::DockStart() {
    PierBehavior* owner = pier.Get();
    SetDeckColliders(true);
    TryToSpawnTreasure();
    PierLevel::UpdateNavmesh({});
    isAvailable = true;
    if (!owner) return;
    transform().SetPosition(owner->ShipDockPosition());
    owner->ShowBridge(true);
}

// ---- sailing ----

void ShipBehavior::SailTo(const engine::Vector3& target, Ease::Type ease, void (ShipBehavior::*onArrived)()) {
    PierBehavior* owner = pier.Get();
    // The length of the whole route is used, not the distance left, so both legs last equally
    // long: a 60-unit route takes 60 / SAIL_SPEED wherever the ship happens to be. Without a pier
    // the distance to the target stands in.
    const float distance = owner ? engine::math::Distance(owner->ShipSpawnPosition(), owner->ShipDockPosition())
                                 : engine::math::Distance(transform().position(), target);
    // Ends any earlier move or pending docking delay, which would otherwise compete with the new
    // course.
    movementCase.Kill();
    movementCase = DOMove(transform(), target, distance / SAIL_SPEED).SetEasing(ease).OnComplete(engine::Bind(this, onArrived));
    // Without a tween runner nothing would ever move the ship: arrive at once.
    if (!movementCase) {
        transform().SetPosition(target);
        (this->*onArrived)();
    }
}

void ShipBehavior::OnDocked() {
    // The deck has to be solid before the delayed rebuild runs, or the rebuild would not find it.
    SetDeckColliders(true);
    if (PierBehavior* owner = pier.Get()) owner->ShowBridge(false);
    // Kept in movementCase so that Stop, Clear and OnDestroy cancel the pending rebuild just as
    // they cancel a voyage.
    movementCase = Tween::DelayedCall(REBUILD_DELAY, engine::Bind(this, &ShipBehavior::RebuildAfterDocking));
    if (!movementCase) RebuildAfterDocking();
}

void ShipBehavior::RebuildAfterDocking() { PierLevel::UpdateNavmesh(engine::Bind(this, &ShipBehavior::OnDockRebuilt)); }

void ShipBehavior::OnDockRebuilt() {
    // Set before the event so that listeners already see a ship that can be boarded and sent off.
    isAvailable = true;
    engine::Audio::Play("horn");
    OnArrived.Invoke();
}

void ShipBehavior::DepartPier() {
    // Only a docked ship leaves; one already sailing (a visitor stepping out of its trigger
    // on the way) keeps its course.
    if (!isAvailable) return;
    // Switched off ahead of the rebuild below, so that the deck drops out of the walkable area.
    SetDeckColliders(false);
    if (PierBehavior* owner = pier.Get()) owner->HideBridge(false);
    PierLevel::UpdateNavmesh({});
    // Cleared before OnDeparted, so a listener that calls DepartPier again is turned away by the
    // check at the top.
    isAvailable = false;
    engine::Audio::Play("horn");
    OnDeparted.Invoke();
    // Looked up again because a listener of OnDeparted may have removed the pier.
    PierBehavior* owner = pier.Get();
    if (!owner) return;
    SailTo(owner->ShipSpawnPosition(), Ease::Type::SineIn, &ShipBehavior::OnAtSpawnPoint);
}

void ShipBehavior::OnAtSpawnPoint() {
    // A ship that does not return ends its cycle here: it stays at the spawn point with empty
    // piles and isAvailable false, and no further step is scheduled.
    if (!shouldReturn) {
        ClearPiles();
        return;
    }
    FillPiles();
    TryToSpawnTreasure();
    PierBehavior* owner = pier.Get();
    if (!owner) return;
    SailTo(owner->ShipDockPosition(), Ease::Type::SineOut, &ShipBehavior::OnDocked);
}

void ShipBehavior::SetDeckColliders(bool enabled) {
    for (engine::Collider* c : navMeshColliders)
        if (c) c->SetEnabled(enabled);
}

// ---- removal ----

void ShipBehavior::FlushPileRecords() {
    for (ShipPileComplex* complex : pileComplexes) {
        if (!complex || !complex->storage) continue;
        // The two pile kinds each hold their own save record and share no access to it through the
        // storage type used here, hence the casts. A storage of another kind is passed over.
        if (auto* pile = dynamic_cast<ResourcePileBehavior*>(complex->storage)) {
            if (pile->save) pile->save->Flush();
        } else if (auto* chaotic = dynamic_cast<ResourcePileChaoticBehavior*>(complex->storage)) {
            if (chaotic->save) chaotic->save->Flush();
        }
    }
}

void ShipBehavior::ClearPiles() {
    for (ShipPileComplex* complex : pileComplexes)
        if (complex && complex->storage) complex->storage->Clear();
}

// Flushing comes before clearing, since afterwards the records would be written from empty piles.
// Unlike Clear, this also gives up the chest and the deck colliders but leaves a running movement
// alone.
void ShipBehavior::Disable() {
    SetDeckColliders(false);
    FlushPileRecords();
    ClearPiles();
    DropTreasure();
}

void ShipBehavior::Clear() {
    FlushPileRecords();
    ClearPiles();
    movementCase.Kill();
}

void ShipBehavior::Stop() { movementCase.Kill(); }

// ---- who is on board ----

void ShipBehavior::PruneInside() {
    // Destroyed objects leave null references behind; if they stayed in the list, the ship would
    // count as occupied and never leave.
    insideList.erase(std::remove_if(insideList.begin(), insideList.end(), [](const auto& r) { return !r; }), insideList.end());
}

// Runs when someone leaves or is removed, not when a pile empties, so an emptied ship waits for
// its last visitor to step off.
void ShipBehavior::DepartIfDeserted() {
    PruneInside();
    if (insideList.empty() && IsEmpty()) DepartPier();
}

// Adds one entry per trigger event without looking for duplicates, so an object that enters with
// two colliders is listed twice.
void ShipBehavior::OnTriggerEnter(engine::Collider& other) { insideList.emplace_back(&other.gameObject()); }

void ShipBehavior::OnTriggerExit(engine::Collider& other) {
    engine::GameObject* object = &other.gameObject();
    for (size_t i = 0; i < insideList.size(); ++i)
        if (insideList[i].Get() == object) {
            // Removes one entry only, to balance one enter: after two enters and one exit the
            // object still counts as on board.
            insideList.erase(insideList.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    DepartIfDeserted();
}

void ShipBehavior::RemoveWorkerFromExtractors(engine::GameObject* worker) {
    // Extractors let go of the worker first, because RemoveWorker may already send the ship off.
    for (ShipPileComplex* complex : pileComplexes)
        if (complex && complex->extractor) complex->extractor->OnWorkerDisabled(worker);
    RemoveWorker(worker);
}

// Removes every entry of the worker, as there may be no exit events to balance the enters.
void ShipBehavior::RemoveWorker(engine::GameObject* worker) {
    bool found = false;
    for (size_t i = 0; i < insideList.size();) {
        if (insideList[i].Get() == worker) {
            insideList.erase(insideList.begin() + static_cast<std::ptrdiff_t>(i));
            found = true;
        } else {
            ++i;
        }
    }
    // Without this check, removing a worker who was never aboard could send an empty, deserted
    // ship away.
    if (found) DepartIfDeserted();
}

// ---- queries ----

ShipPileComplex* ShipBehavior::GetNonEmptyPileComplex() const {
    // Counts the filled piles, then walks to the picked one, so each has the same chance. With
    // piles 0 and 2 of three filled, count is 2; a pick of 1 drops to 0 at pile 0, pile 1 is
    // skipped without counting, and pile 2 is returned.
    int count = 0;
    for (const ShipPileComplex* c : pileComplexes)
        if (c && !c->IsEmpty()) ++count;
    if (count == 0) return nullptr;
    int pick = engine::Random::Range(0, count);
    for (ShipPileComplex* c : pileComplexes)
        if (c && !c->IsEmpty() && pick-- == 0) return c;
    return nullptr;
}

// Takes the pile whether or not it holds cargo, and may return null if the list has a null entry.
ShipPileComplex* ShipBehavior::GetRandomPileComplex() const {
    if (pileComplexes.empty()) return nullptr;
    return pileComplexes[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(pileComplexes.size())))];
}

engine::Vector3 ShipBehavior::GetNotEmptyExtractorPosition() const {
    ShipPileComplex* c = GetNonEmptyPileComplex();
    // The origin means that no cargo or no extractor was found; callers cannot tell it from a real
    // position there.
    if (!c || !c->extractor) return engine::Vector3(0.0f);
    return c->extractor->GetRandomPosition();
}

engine::Vector3 ShipBehavior::GetWaitingPosition() const {
    if (!waitingZone) return transform().position();
    // Picks a point on the zone's centre height, treating the box as aligned with the world axes:
    // a size of 4 along x gives offsets from -2 to 2.
    const engine::Vector3 centre = waitingZone->transform().position();
    const engine::Vector3 size = waitingZone->size();
    return {centre.x + engine::Random::Range(-size.x / 2.0f, size.x / 2.0f), centre.y,
            centre.z + engine::Random::Range(-size.z / 2.0f, size.z / 2.0f)};
}

// ---- piles and the chest ----

void ShipBehavior::OnPileEmptied() {
    // Raised only when the last pile runs out, while the chest below depends on its own pile alone
    // and can open earlier.
    if (IsEmpty()) OnEmptied.Invoke();
    ITreasureChest* chest = Treasure();
    if (!chest || treasurePileIndex < 0 || treasurePileIndex >= static_cast<int>(pileComplexes.size())) return;
    ShipPileComplex* complex = pileComplexes[static_cast<size_t>(treasurePileIndex)];
    if (!complex || !complex->IsEmpty()) return;
    // The obstacle must go before the rebuild, so that the way to the chest becomes walkable
    // before it is activated or soon after.
    complex->DeactivateObstacle();
    PierLevel::UpdateNavmesh({});
    chest->Activate();
}

// The reference is kept as a component, which lets it turn null when the chest is destroyed; the
// interface is recovered by a cast on each use.
ITreasureChest* ShipBehavior::Treasure() const {
    engine::Component* c = treasureRef.Get();
    return c ? dynamic_cast<ITreasureChest*>(c) : nullptr;
}

void ShipBehavior::DropTreasure() {
    if (ITreasureChest* chest = Treasure()) chest->Disable();
    treasureRef = nullptr;
}

void ShipBehavior::TryToSpawnTreasure() {
    // The previous chest goes first, so every early return below leaves the ship without one.
    DropTreasure();
    if (!PierLevel::IsTutorialFinished()) return;
    // A chance of 0 never spawns, even when the draw lands exactly on 0.
    const float chance = treasureSettings.TreasureSpawnChance();
    if (chance <= 0.0f) return;
    // With a chance of 0.25, a draw of 0.2 goes on to spawn and a draw of 0.3 does not.
    if (engine::Random::value() > chance) return;
    if (treasureSpawns.empty()) return;
    const int index = engine::Random::Range(0, static_cast<int>(treasureSpawns.size()));
    engine::Transform* mount = treasureSpawns[static_cast<size_t>(index)];
    if (!mount) return;
    if (!treasureChestPool) treasureChestPool = PoolManager::GetPoolByName(TREASURE_POOL);
    if (!treasureChestPool) return;
    // The same index selects the mount here and the pile in OnPileEmptied, so treasureSpawns and
    // pileComplexes must be authored in matching order.
    treasurePileIndex = index;
    // Turns the mount to within 15 degrees either side of 180, so that chests do not all sit
    // alike.
    mount->SetLocalEulerAngles(engine::Vector3(0.0f, engine::Random::Range(165.0f, 195.0f), 0.0f));
    engine::GameObject* object = treasureChestPool->GetPooledObject(true);
    if (!object) return;
    // Pooled objects keep their last pose, so the chest is parented and its local position and
    // rotation are zeroed to take on the mount's.
    object->transform().SetParent(mount, false);
    object->transform().SetLocalPosition(engine::Vector3(0.0f));
    object->transform().SetLocalEulerAngles(engine::Vector3(0.0f));
    ITreasureChest* chest = FindInterface<ITreasureChest>(*object);
    if (!chest) {
        engine::Log::ErrorF("{}: the \"{}\" pool hands out objects without a chest component.", gameObject().name, TREASURE_POOL);
        object->SetActive(false);
        return;
    }
    treasureRef = dynamic_cast<engine::Component*>(chest);
    chest->Init();
}

}  // namespace Orvanta::Portivo
