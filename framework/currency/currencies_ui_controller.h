#pragma once
// The on-screen currency panels. A currency shown always gets its panel at start; any other
// gets one when its amount changes, hidden again 10 seconds after the last activation.

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "framework/currency/currency.h"
#include "framework/pool/pool.h"

#include <map>
#include <memory>
#include <vector>

namespace Orvanta {

class CurrencyUI;

class CurrenciesUIController : public engine::Component {
public:
    static constexpr float DISALBE_PANEL_IN_SECONDS = 10.0f;
    static constexpr const char* PANEL_POOL_NAME = "Currency Panel";

    const engine::Template* panelObject = nullptr;   // one panel, with a CurrencyUI on its root
    engine::Transform* parentTrasnform = nullptr;    // the panels' parent (a layout group)

    // Creates a panel for every currency shown always.
    void Initialise(const std::vector<Currency*>& currencies);
    // Redraws the type's panel, or activates one when it has none.
    void RedrawCurrency(Currency::Type type, int amount);
    void ActivateCurrency(Currency::Type type, bool doNotHide = false);
    // Hides and forgets the type's panel.
    void DisableCurrency(Currency::Type type);
    void ActivateAllExistingCurrencies();

    // The panel shown for type, or null.
    CurrencyUI* GetPanel(Currency::Type type) const;
    Pool* PanelPool() const { return panelPool.get(); }

    static void Reflect(engine::TypeBuilder<CurrenciesUIController>& t) {
        t.Field("panelObject", &CurrenciesUIController::panelObject)
            .Field("parentTrasnform", &CurrenciesUIController::parentTrasnform);
    }

private:
    Currency* Find(Currency::Type type) const;

    std::vector<Currency*> currencies;
    std::unique_ptr<Pool> panelPool;
    std::map<Currency::Type, engine::Ref<CurrencyUI>> activePanelsUI;
};

}  // namespace Orvanta
