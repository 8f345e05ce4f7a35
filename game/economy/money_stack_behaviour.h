#pragma once
// A pier's money stack: a patch on the ground where the money its car earns piles up as bills,
// layer on layer. The amount is saved; walking into the stack credits all of it to the player
// and the bills fly into the character.
//
//   stack->Init(data);                                     // the seaport lays the pier out
//   stack->Init(StringHash(pierName + ":moneyStack"));      // the pier's first frame
//   stack->AddMoney(price);                                // for every item the car receives

#include "game/economy/floating_money_text_behavior.h"
#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "framework/core/simple_callback.h"
#include "framework/save/save_records.h"
#include "framework/tween/tween_case.h"
#include "game/economy/money_stack_data.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Orvanta::Portivo {

class MoneyStackBehaviour;
class MoneyStackPickupBehavior;

// One horizontal layer of bills.
class MoneyStackLayer {
public:
    struct Slot {
        engine::Vector3 localPosition{0.0f};
        engine::Quaternion localRotation{1, 0, 0, 0};
        engine::Ref<engine::GameObject> moneyItem;
        TweenHandle moveCase;  // the bill dropping into place
    };

    // Builds layer `index` of stack (slot positions and yaws are drawn once, here).
    MoneyStackLayer(MoneyStackBehaviour& stack, int index);

    int Capacity() const { return capacity; }
    int Amount() const { return amount; }
    int MoneyLeft() const { return capacity - amount; }
    bool IsEmpty() const { return fullSlots.empty(); }
    bool IsFull() const { return emptySlots.empty(); }
    int SlotsCount() const { return slotsCount; }
    float SlotCost() const { return slotCost; }
    int Index() const { return index; }
    int BillsShown() const { return static_cast<int>(fullSlots.size()); }

    // Adds money and shows as many bills as it is worth (all of them once the layer is full).
    void Add(int money, bool instantly);
    // Gives every bill to visit (in fill order) and empties the layer: all slots empty again,
    // in their initial order, amount 0. visit may re-parent the bill; it stays active.
    template <typename F>
    void TakeBills(F&& visit) {
        for (int s : fullSlots) {
            Slot& slot = slots[static_cast<size_t>(s)];
            slot.moveCase.Kill();
            slot.moveCase.Reset();
            if (engine::GameObject* bill = slot.moneyItem.Get()) visit(*bill);
            slot.moneyItem.Reset();
        }
        ResetSlots();
        amount = 0;
    }
    // Deactivates every bill (back to its pool) and empties the layer.
    void ReturnBills();

    const std::vector<Slot>& Slots() const { return slots; }
    // Slot indices, in the order they are filled / were filled.
    const std::vector<int>& EmptySlots() const { return emptySlots; }
    const std::vector<int>& FullSlots() const { return fullSlots; }

private:
    void FillSlot(bool instantly);
    void ResetSlots();

    MoneyStackBehaviour* stack;
    int index;
    int capacity = 0;
    int amount = 0;
    int slotsCount = 0;
    float slotCost = 0.0f;
    std::vector<Slot> slots;
    std::vector<int> emptySlots;
    std::vector<int> fullSlots;
};

class MoneyStackBehaviour : public engine::Component {
public:
    MoneyStackData* data = nullptr;
    FloatingMoneyTextBehavior* pickedUpText = nullptr;  // the "+33" over the stack; optional
    bool isPlayerInZone = false;
    // Raised after every PickMoney.
    SimpleCallback OnMoneyPickedUp;

    MoneyStackData* Data() const { return data; }
    int Amount() const { return save->Value(); }
    void SetAmount(int value) { save->SetValue(value); }

    // Sets the layout; the layers start empty (bills still shown go back to their pool).
    void Init(MoneyStackData* stackData);
    // Binds the record under hash and rebuilds the bills from its amount, without animation.
    void Init(int32_t hash);
    // Binds the record, overwrites its amount and rebuilds.
    void InitWithMoney(int32_t hash, int moneyAmount);
    // Adds money with bills dropping in; filling a layer exactly opens the next one at once.
    void AddMoney(int amount);
    // Credits the whole amount to the player's money, flies the bills to the player and leaves
    // one empty bottom layer; raises OnMoneyPickedUp. Does nothing for a negative amount.
    void PickMoney();

    const std::vector<std::unique_ptr<MoneyStackLayer>>& Layers() const { return layers; }
    MoneyStackPickupBehavior* Pickup() const { return pickup; }
    SimpleIntSave* GetSave() const { return save; }

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<MoneyStackBehaviour>& t) {
        t.Field("data", &MoneyStackBehaviour::data).Field("pickedUpText", &MoneyStackBehaviour::pickedUpText);
    }

private:
    friend class MoneyStackLayer;
    void Rebuild();
    void ClearLayers();
    MoneyStackLayer& AppendLayer();

    std::vector<std::unique_ptr<MoneyStackLayer>> layers;
    MoneyStackPickupBehavior* pickup = nullptr;
    // Until a record is bound, money is kept here (and not saved).
    SimpleIntSave unboundSave;
    SimpleIntSave* save = &unboundSave;
};

}  // namespace Orvanta::Portivo
