/*
 * Turns a saved amount of money into layers of pooled bills and hands the whole sum to the player
 * on contact. MoneyStackData gives the capacities and the grid, each MoneyStackLayer maps its
 * share of the amount to visible bills, and MoneyStackBehaviour spreads money over the layers and
 * keeps the save record in step. Init with the data comes before Init with the hash, because
 * layers copy their capacity and grid when they are built. AddMoney fills from the bottom up;
 * PickMoney empties from the top down.
 */
#include "game/economy/money_stack_behaviour.h"

#include "game/economy/floating_money_text_behavior.h"

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "framework/currency/currencies_controller.h"
#include "framework/currency/money_ledger.h"
#include "framework/pool/pool_manager.h"
#include "framework/save/save_controller.h"
#include "framework/tween/tween_extensions.h"
#include "game/economy/money_stack_pickup_behavior.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

namespace Orvanta::Portivo {

// ---- data ----

int MoneyStackData::LayerCapacity(int index) const {
    if (layerValues.empty()) return INT_MAX;  // one layer takes everything
    // Layers beyond the list reuse its last value: with 10, 20, 50, index 7 holds 50. The minimum
    // of 1 matters to Rebuild and AddMoney, whose loops would never finish with layers of capacity
    // 0.
    size_t i = std::min(static_cast<size_t>(std::max(index, 0)), layerValues.size() - 1);
    return std::max(layerValues[i], 1);
}

int MoneyStackData::Columns() const {
    // Only whole bills count: a width of 1.0 with bills of 0.3 gives 3 columns. The result is at
    // least 1, so the layer can divide by it.
    return moneyItemSize.x > 0.0f ? std::max(static_cast<int>(std::floor(size.x / moneyItemSize.x)), 1) : 1;
}

int MoneyStackData::Rows() const {
    return moneyItemSize.z > 0.0f ? std::max(static_cast<int>(std::floor(size.z / moneyItemSize.z)), 1) : 1;
}

// Only reports bad settings and changes nothing; the getters above clamp the values on each call.
void MoneyStackData::OnLoaded() {
    if (layerValues.empty())
        engine::Log::ErrorF("{}: a money stack needs at least one layer value; one layer will hold everything", path);
    for (int v : layerValues)
        if (v <= 0) {
            engine::Log::ErrorF("{}: layer values must be positive (found {}); 1 is used", path, v);
            break;
        }
    if (size.x < moneyItemSize.x || size.z < moneyItemSize.z || moneyItemSize.x <= 0.0f || moneyItemSize.z <= 0.0f)
        engine::Log::ErrorF("{}: the stack is smaller than one bill; it shows one bill per layer", path);
}

// ---- layer ----

MoneyStackLayer::MoneyStackLayer(MoneyStackBehaviour& owner, int layerIndex) : stack(&owner), index(layerIndex) {
    const MoneyStackData* d = owner.data;
    capacity = d ? d->LayerCapacity(index) : INT_MAX;
    int columns = d ? d->Columns() : 1;
    int rows = d ? d->Rows() : 1;
    slotsCount = columns * rows;
    // Kept as a float so that no money is lost to rounding: 100 over 12 slots is about 8.33 per
    // bill.
    slotCost = static_cast<float>(capacity) / static_cast<float>(slotsCount);

    engine::Vector3 size = d ? d->size : engine::Vector3(1.0f);
    engine::Vector3 item = d ? d->moneyItemSize : engine::Vector3(1.0f);
    float cellX = size.x / static_cast<float>(columns);
    float cellZ = size.z / static_cast<float>(rows);
    slots.resize(static_cast<size_t>(slotsCount));
    size_t s = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c, ++s) {
            Slot& slot = slots[s];
            // Cells stretch to fill the patch and are centred on the stack's origin: a width of
            // 1.0 with 3 columns puts them at about -0.33, 0 and 0.33. The half bill height in y
            // rests layer 0 on the origin's level.
            slot.localPosition = {cellX / 2.0f - size.x / 2.0f + cellX * static_cast<float>(c),
                                  item.y * static_cast<float>(index) + item.y / 2.0f,
                                  cellZ / 2.0f - size.z / 2.0f + cellZ * static_cast<float>(r)};
            float yaw = d ? d->randomSlotRotationY.RandomBetween() : 0.0f;
            slot.localRotation = engine::math::Euler({0.0f, yaw, 0.0f});
        }
    }
    emptySlots.reserve(slots.size());
    fullSlots.reserve(slots.size());
    ResetSlots();
}

// Touches only the index lists. TakeBills releases the bills first, or the slots would still refer
// to them.
void MoneyStackLayer::ResetSlots() {
    fullSlots.clear();
    emptySlots.resize(slots.size());
    std::iota(emptySlots.begin(), emptySlots.end(), 0);
}

void MoneyStackLayer::Add(int money, bool instantly) {
    // Callers pass no more than MoneyLeft, which keeps amount within capacity.
    amount += money;
    if (amount >= capacity) {
        while (!emptySlots.empty()) FillSlot(instantly);
        return;
    }
    // Rounds up, so the smallest sum shows a bill: 20 at 8.33 per bill is 2.4, giving 3 bills, and
    // with 1 already shown 2 are added. The cap below keeps FillSlot from reading an empty list.
    int needed = static_cast<int>(std::ceil(static_cast<float>(amount) / slotCost)) - static_cast<int>(fullSlots.size());
    needed = std::min(needed, static_cast<int>(emptySlots.size()));
    for (int i = 0; i < needed; ++i) FillSlot(instantly);
}

void MoneyStackLayer::FillSlot(bool instantly) {
    int s = emptySlots.front();
    emptySlots.erase(emptySlots.begin());
    fullSlots.push_back(s);
    Slot& slot = slots[static_cast<size_t>(s)];

    Currency* money = CurrenciesController::Instance() ? CurrenciesController::GetCurrency(Currency::Type::Money) : nullptr;
    Pool* pool = money ? money->StoragePool() : nullptr;
    engine::GameObject* bill = pool ? pool->GetPooledObject(true) : nullptr;
    if (!bill) return;  // the amount still counts; only the picture is missing

    engine::Transform& stackT = stack->transform();
    engine::Transform& t = bill->transform();
    t.SetParent(&stackT, false);
    if (instantly) {
        t.SetLocalPosition(slot.localPosition);
    } else {
        // Dropped in from above and from the stack's front.
        t.SetLocalPosition(slot.localPosition + 2.0f * stackT.up() + 5.0f * (stackT.rotation() * stackT.forward()));
        // The slot keeps the handle so that TakeBills can stop the drop before the bill gets
        // another parent.
        slot.moveCase = DOLocalMove(t, slot.localPosition, 0.3f).SetEasing(Ease::Type::SineOut);
    }
    t.SetLocalRotation(slot.localRotation);
    slot.moneyItem = bill;
}

void MoneyStackLayer::ReturnBills() {
    engine::Transform* container = PoolManager::ObjectsContainerTransform();
    TakeBills([container](engine::GameObject& bill) {
        bill.SetActive(false);
        bill.transform().SetParent(container, false);
    });
}

// ---- stack ----

void MoneyStackBehaviour::Awake() {
    pickup = gameObject().GetComponent<MoneyStackPickupBehavior>();
    if (!pickup) pickup = gameObject().AddComponent<MoneyStackPickupBehavior>();
    // Before any data is set this is a single slot without a real limit; Init with the data
    // discards it.
    if (layers.empty()) AppendLayer();
}

MoneyStackLayer& MoneyStackBehaviour::AppendLayer() {
    // Layers sit behind pointers, so the returned reference stays valid when the vector grows.
    layers.push_back(std::make_unique<MoneyStackLayer>(*this, static_cast<int>(layers.size())));
    return *layers.back();
}

void MoneyStackBehaviour::ClearLayers() {
    // Bills are children of the stack, not owned by the layers, so they must go back before the
    // layers are dropped.
    for (auto& layer : layers) layer->ReturnBills();
    layers.clear();
}

void MoneyStackBehaviour::Init(MoneyStackData* stackData) {
    data = stackData;
    ClearLayers();
}

void MoneyStackBehaviour::Init(int32_t hash) {
    SimpleIntSave* record = SaveController::GetSaveObject<SimpleIntSave>(hash);
    // Amount reads save without a null test, so a failed lookup falls back to the unsaved record.
    save = record ? record : &unboundSave;
    Rebuild();
}

void MoneyStackBehaviour::InitWithMoney(int32_t hash, int moneyAmount) {
    SimpleIntSave* record = SaveController::GetSaveObject<SimpleIntSave>(hash);
    save = record ? record : &unboundSave;
    // A gift (the tutorial's starting money): what it adds counts as a bonus.
    MoneyLedger::Earn(MoneyLedger::Source::Bonus, moneyAmount - std::max(0, Amount()));
    // Overwritten only after the ledger entry, which needs the old amount: 30 raised to 100 is
    // entered as 70.
    SetAmount(moneyAmount);
    Rebuild();
}

void MoneyStackBehaviour::Rebuild() {
    ClearLayers();
    int left = Amount();
    if (left <= 0) {
        AppendLayer();
        return;
    }
    while (true) {
        MoneyStackLayer& layer = AppendLayer();
        // With capacities 10 and 20, an amount of 45 becomes layers of 10, 20 and 15. An exact 30
        // stops at the full second layer; AddMoney then opens the next one.
        if (layer.Capacity() < left) {
            left -= layer.Capacity();
            layer.Add(layer.Capacity(), true);
        } else {
            layer.Add(left, true);
            break;
        }
    }
}

void MoneyStackBehaviour::AddMoney(int amount) {
    if (amount < 0) {
        engine::Log::WarningF("{}: a money stack cannot take a negative amount ({})", gameObject().name, amount);
        return;
    }
    if (layers.empty()) AppendLayer();
    while (true) {
        MoneyStackLayer& last = *layers.back();
        int remaining = last.MoneyLeft();
        // An exact fit does not break, so the layer is filled and a new one opened. With
        // capacities 10 and 20 and 4 in the first layer, adding 25 puts 6 there and 19 in the
        // second.
        if (amount < remaining) break;
        last.Add(remaining, false);
        SetAmount(Amount() + remaining);
        AppendLayer();
        amount -= remaining;
    }
    layers.back()->Add(amount, false);
    SetAmount(Amount() + amount);
}

void MoneyStackBehaviour::PickMoney() {
    // Zero passes: an empty stack still raises OnMoneyPickedUp, though without sound or text.
    if (Amount() < 0) return;
    engine::Transform* container = PoolManager::ObjectsContainerTransform();
    for (size_t i = layers.size(); i-- > 0;) {
        layers[i]->TakeBills([this, container](engine::GameObject& bill) {
            // Keeps the world pose, so the bill leaves from where it lay.
            bill.transform().SetParent(container, true);
            if (pickup)
                pickup->Add(bill);
            else
                bill.SetActive(false);
        });
    }
    // The bottom layer, just emptied by TakeBills, is kept for reuse.
    if (layers.size() > 1) layers.resize(1);
    if (Currency* money = CurrenciesController::GetCurrency(Currency::Type::Money); money && Amount() > 0) engine::Audio::Play(money->PickUpSound().name);
    if (pickedUpText && Amount() > 0) pickedUpText->Show(Amount());
    CurrenciesController::Add(Currency::Type::Money, Amount(), true);
    // Cleared only after the sound, the text and the credit have read the amount, and before the
    // event, whose handlers see an empty stack.
    SetAmount(0);
    OnMoneyPickedUp.Invoke();
}

void MoneyStackBehaviour::Update() {
    // Collects money that arrives while the player is already standing in the zone.
    if (isPlayerInZone) PickMoney();
}

void MoneyStackBehaviour::OnTriggerEnter(engine::Collider&) {
    PickMoney();
    isPlayerInZone = true;
}

void MoneyStackBehaviour::OnTriggerExit(engine::Collider&) { isPlayerInZone = false; }

// A switched-off trigger reports no exit; one that comes back on around the player reports an
// enter, so forgetting the player here loses nothing.
void MoneyStackBehaviour::OnDisable() { isPlayerInZone = false; }

}  // namespace Orvanta::Portivo
