#pragma once
// The currency service of the game scene: holds each currency's amount in its save record,
// changes it on request, tells listeners about every change and keeps the currency panels up
// to date. Main thread only; listeners run inside the change operation.
//
//   controller->Initialise(uiController);                 // right after the save system
//   CurrenciesController::Add(Currency::Type::Money, 50);  // +50, panel redrawn, event raised

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "framework/currency/currency.h"

#include <map>
#include <memory>
#include <vector>

namespace Orvanta {

class CurrenciesUIController;
class CurrencyAnimation;
class CurrencyAnimationCase;

class CurrenciesController : public engine::Component {
public:
    // Record keys are "currency:" + the type's number.
    static constexpr const char* SAVE_UNIQUE_IDENTIFIER = "currency";

    CurrenciesDatabase* currenciesDatabase = nullptr;
    // The flight played by PlayAnimation; none: PlayAnimation only logs.
    CurrencyAnimation* defaultAnimation = nullptr;

    // (type, new amount, difference): difference is 0 for Set, +amount for Add, -amount for Substract.
    static engine::Event<Currency::Type, int, int> OnCurrencyAmountChanged;

    // Makes the pools, binds every currency to its record and starts the panels. A database
    // that is missing, or a currency listed twice, is logged; the first entry of a type wins.
    // uiController may be null (headless tools): then nothing is drawn.
    void Initialise(CurrenciesUIController* currenciesUIController);

    // The live instance, or null.
    static CurrenciesController* Instance() { return currenciesController.Get(); }
    static CurrenciesUIController* GetCurrenciesUIController() { return uiController.Get(); }
    static const std::vector<Currency*>& Currencies() { return currencies; }

    // Amount held; 0 (logged) for a type that is not in the database.
    static int Get(Currency::Type type);
    static bool HasAmount(Currency::Type type, int amount) { return Get(type) >= amount; }
    // Null (logged) for a type that is not in the database.
    static Currency* GetCurrency(Currency::Type type);

    // No bound is enforced: callers check before subtracting. Each marks the save as required,
    // redraws the panel when asked and raises OnCurrencyAmountChanged.
    static void Set(Currency::Type type, int amount, bool redrawUI = true);
    static void Add(Currency::Type type, int amount, bool redrawUI = true);
    static void Substract(Currency::Type type, int amount, bool redrawUI = true);

    // Runs a timed routine on the controller's object (currency animations use it). Empty
    // handle (logged) without a live controller.
    static engine::RoutineHandle PlayRoutine(engine::Routine routine);

    // Plays defaultAnimation: AMOUNT of the currency's models fly from FROM to TO (homing onto
    // it when ISCONTINUES). Null (logged) without a controller or an animation.
    static std::shared_ptr<CurrencyAnimationCase> PlayAnimation(engine::Transform& from, engine::Transform& to,
                                                                Currency::Type type, int amount, bool isContinues);

    static std::string SaveKey(Currency::Type type);

    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<CurrenciesController>& t);

private:
    static void Change(Currency& currency, int newAmount, int difference, bool redrawUI);

    static engine::Ref<CurrenciesController> currenciesController;
    static engine::Ref<CurrenciesUIController> uiController;
    static std::vector<Currency*> currencies;
    static std::map<Currency::Type, int> currenciesLink;
};

}  // namespace Orvanta
