/*
 * Keeps the currencies in static lists that Initialise fills from the database, so callers need no
 * instance to read or change an amount. Set, Add and Substract look the currency up by type and
 * all end in Change, which stores, marks the save, redraws and notifies. Animations and routines
 * need the live controller, since they use its fields or run on it. Initialise must come first;
 * before it each lookup fails and is logged.
 */
#include "framework/currency/currencies_controller.h"

#include "framework/currency/currency_animation.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "framework/currency/currencies_helper.h"
#include "framework/currency/currencies_ui_controller.h"
#include "framework/save/save_controller.h"

#include <fmt/format.h>

namespace Orvanta {

// OnDestroy leaves this event alone, so subscriptions outlive the controller and listeners must
// remove themselves.
engine::Event<Currency::Type, int, int> CurrenciesController::OnCurrencyAmountChanged;
engine::Ref<CurrenciesController> CurrenciesController::currenciesController;
engine::Ref<CurrenciesUIController> CurrenciesController::uiController;
std::vector<Currency*> CurrenciesController::currencies;
std::map<Currency::Type, int> CurrenciesController::currenciesLink;

std::string Currency::AmountFormatted() const { return CurrenciesHelper::Format(Amount()); }

void Currency::CreatePools() {
    // A null template, or one whose root has no string under "name", gives an empty pool name. The
    // checks run left to right, so the name is read only once it is known to be a string.
    auto nameOf = [](const engine::Template* t) {
        return t && t->root.is_object() && t->root.contains("name") && t->root["name"].is_string()
                   ? t->root["name"].get<std::string>()
                   : std::string();
    };
    pool = std::make_unique<Pool>(PoolSettings(std::string(engine::EnumName(currencyType)), model, 1, true));
    pickablePool = std::make_unique<Pool>(PoolSettings(nameOf(pickableObject), pickableObject, 0, true));
    storagePool = std::make_unique<Pool>(PoolSettings(nameOf(storageObject), storageObject, 0, true));
}

// Type number 2 gives "currency:2". The number is part of saved data, so renumbering the enum
// would bind currencies to each other's records.
std::string CurrenciesController::SaveKey(Currency::Type type) {
    return fmt::format("{}:{}", SAVE_UNIQUE_IDENTIFIER, static_cast<int>(type));
}

// The static lists are emptied first, so a second call starts fresh. The panels come last because
// they receive the finished list; with no database they are still started, with an empty one.
void CurrenciesController::Initialise(CurrenciesUIController* currenciesUIController) {
    currenciesController = this;
    uiController = currenciesUIController;
    currencies.clear();
    currenciesLink.clear();
    if (!currenciesDatabase) {
        engine::Log::Error("[Currency Syste]: Currencies database is not set!");
        if (currenciesUIController) currenciesUIController->Initialise(currencies);
        return;
    }
    for (Currency& c : currenciesDatabase->currencies) c.CreatePools();
    for (size_t i = 0; i < currenciesDatabase->currencies.size(); ++i) {
        Currency& c = currenciesDatabase->currencies[i];
        // These pointers lead into the database's own list, which must not grow or be reordered
        // while they are in use.
        currencies.push_back(&c);
        // A repeated type is still pushed above, so positions here match those in the database.
        // For types A, A, B the links are A to 0 and B to 2; skipping the second A would leave B's
        // index past the end.
        if (currenciesLink.count(c.currencyType)) {
            engine::Log::ErrorF("[Currency Syste]: Currency with type {} added to database twice!",
                                engine::EnumName(c.currencyType));
        } else {
            currenciesLink[c.currencyType] = static_cast<int>(i);
        }
        // Both entries of a doubled type share the one record under the type's key.
        c.SetSave(SaveController::GetSaveObject<Currency::Save>(SaveKey(c.currencyType)));
    }
    if (currenciesUIController) currenciesUIController->Initialise(currencies);
}

void CurrenciesController::OnDestroy() {
    // When a newer controller has already taken over, its lists must survive the old one's
    // destruction. An empty reference means nobody has, so clearing is right then too.
    if (currenciesController.Get() == this || !currenciesController) {
        currenciesController = nullptr;
        currencies.clear();
        currenciesLink.clear();
    }
}

Currency* CurrenciesController::GetCurrency(Currency::Type type) {
    auto it = currenciesLink.find(type);
    if (it == currenciesLink.end() || it->second >= static_cast<int>(currencies.size())) {
        engine::Log::ErrorF("[Currency Syste]: Currency with type {} isn't registered!", static_cast<int>(type));
        return nullptr;
    }
    return currencies[static_cast<size_t>(it->second)];
}

int CurrenciesController::Get(Currency::Type type) {
    Currency* c = GetCurrency(type);
    return c ? c->Amount() : 0;
}

// The amount is stored before anyone is told, so listeners that read it back see the new value.
// Holding 120, Substract of 50 arrives here as newAmount 70 and difference -50. The event is
// raised even when redrawUI is false.
void CurrenciesController::Change(Currency& c, int newAmount, int difference, bool redrawUI) {
    c.SetAmount(newAmount);
    SaveController::MarkAsSaveIsRequired();
    if (redrawUI) {
        if (CurrenciesUIController* ui = uiController.Get()) ui->RedrawCurrency(c.currencyType, newAmount);
    }
    OnCurrencyAmountChanged.Invoke(c.currencyType, newAmount, difference);
}

void CurrenciesController::Set(Currency::Type type, int amount, bool redrawUI) {
    if (Currency* c = GetCurrency(type)) Change(*c, amount, 0, redrawUI);
}

void CurrenciesController::Add(Currency::Type type, int amount, bool redrawUI) {
    // The difference passed on is the signed amount as given, so adding -20 reports -20, just as
    // subtracting 20 does.
    if (Currency* c = GetCurrency(type)) Change(*c, c->Amount() + amount, amount, redrawUI);
}

void CurrenciesController::Substract(Currency::Type type, int amount, bool redrawUI) {
    if (Currency* c = GetCurrency(type)) Change(*c, c->Amount() - amount, -amount, redrawUI);
}

void CurrenciesController::Reflect(engine::TypeBuilder<CurrenciesController>& t) {
    t.Field("currenciesDatabase", &CurrenciesController::currenciesDatabase)
        .Field("defaultAnimation", &CurrenciesController::defaultAnimation);
}

// Only starts the flight: this method does not touch the amount held, which the caller changes
// separately.
std::shared_ptr<CurrencyAnimationCase> CurrenciesController::PlayAnimation(engine::Transform& from, engine::Transform& to,
                                                                          Currency::Type type, int amount,
                                                                          bool isContinues) {
    CurrenciesController* c = currenciesController.Get();
    if (!c || !c->defaultAnimation) {
        engine::Log::Error("[Currency Syste]: There is no currency animation to play!");
        return nullptr;
    }
    return c->defaultAnimation->Play(from, to, type, amount, isContinues);
}

engine::RoutineHandle CurrenciesController::PlayRoutine(engine::Routine routine) {
    CurrenciesController* c = currenciesController.Get();
    if (!c) {
        engine::Log::Error("[Currency Syste]: Currencies controller is not initialised!");
        return {};
    }
    return c->StartRoutine(std::move(routine));
}

}  // namespace Orvanta
