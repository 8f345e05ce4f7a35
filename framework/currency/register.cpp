/*
 * Makes the currency types known by name to the component and asset registries, so scene and data
 * files naming them can be loaded.
 */
#include "framework/currency/register.h"

#include "engine/assets/assets.h"
#include "framework/currency/currencies_controller.h"
#include "framework/currency/currencies_ui_controller.h"
#include "framework/currency/currency_animation.h"
#include "framework/currency/currency_ui.h"

namespace Orvanta {

void RegisterCurrencyTypes() {
    engine::ComponentRegistry::Register<CurrenciesController>("CurrenciesController");
    engine::ComponentRegistry::Register<CurrenciesUIController>("CurrenciesUIController");
    engine::ComponentRegistry::Register<CurrencyUI>("CurrencyUI");
    // The database goes to the asset registry because it is data, not a component on an object.
    engine::AssetRegistry::Register<CurrenciesDatabase>("CurrenciesDatabase");
    RegisterCurrencyAnimationTypes();
}

}  // namespace Orvanta
