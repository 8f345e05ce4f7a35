/*
 * Shows one pooled panel per currency type and tracks it in activePanelsUI. A redraw updates the
 * tracked panel or, when there is none, activates one. Panels of currencies that are not always
 * displayed get a hide timer, whose end removes them from the map so that the next change brings
 * up a new panel.
 */
#include "framework/currency/currencies_ui_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "framework/currency/currency_ui.h"

namespace Orvanta {

void CurrenciesUIController::Initialise(const std::vector<Currency*>& list) {
    currencies = list;
    activePanelsUI.clear();
    panelPool = std::make_unique<Pool>(PoolSettings(PANEL_POOL_NAME, panelObject, 0, true));
    for (Currency* c : currencies)
        if (c && c->DisplayAlways()) ActivateCurrency(c->GetCurrencyType());
}

// With a type listed twice the first entry is returned, matching the controller's lookup.
Currency* CurrenciesUIController::Find(Currency::Type type) const {
    for (Currency* c : currencies)
        if (c && c->GetCurrencyType() == type) return c;
    return nullptr;
}

// Null covers both a type without an entry and an entry whose panel no longer exists, so callers
// then make a new one.
CurrencyUI* CurrenciesUIController::GetPanel(Currency::Type type) const {
    auto it = activePanelsUI.find(type);
    return it == activePanelsUI.end() ? nullptr : it->second.Get();
}

void CurrenciesUIController::RedrawCurrency(Currency::Type type, int amount) {
    if (CurrencyUI* panel = GetPanel(type)) {
        panel->SetAmount(amount);
        return;
    }
    ActivateCurrency(type);
}

void CurrenciesUIController::ActivateCurrency(Currency::Type type, bool doNotHide) {
    Currency* currency = Find(type);
    if (!currency) return;
    // The end of a hide timer: the panel (still fading out) is no longer the type's panel.
    auto forget = [self = engine::Ref<CurrenciesUIController>(this), type] {
        // The timer may end after this controller is gone, so it holds a reference to check
        // instead of a bare this.
        if (CurrenciesUIController* s = self.Get()) s->activePanelsUI.erase(type);
    };

    if (CurrencyUI* panel = GetPanel(type)) {
        if (!currency->DisplayAlways()) {
            panel->ShowImmediately();
            // The old timer is stopped before a new one starts, so the panel gets its full time
            // again. With doNotHide no new timer follows and the panel stays.
            panel->KillDisable();
            if (!doNotHide) panel->DisableAfter(DISALBE_PANEL_IN_SECONDS, forget);
        }
        panel->Redraw();
        return;
    }

    if (!panelPool) panelPool = std::make_unique<Pool>(PoolSettings(PANEL_POOL_NAME, panelObject, 0, true));
    engine::GameObject* copy = panelPool->GetPooledObject(false);
    if (!copy) return;  // no template: logged by the pool
    CurrencyUI* panel = copy->GetComponent<CurrencyUI>();
    if (!panel) {
        engine::Log::ErrorF("[Currency Syste]: The currency panel template \"{}\" has no CurrencyUI!",
                            panelObject ? panelObject->path : std::string());
        return;
    }
    engine::Transform& t = copy->transform();
    t.SetParent(parentTrasnform, false);
    t.SetAsLastSibling();
    // A pooled copy may still carry the placement of its last use, so position, rotation and scale
    // are reset under the new parent.
    t.SetLocalPosition(engine::Vector3(0.0f));
    t.SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    t.SetLocalScale(1.0f);
    copy->SetActive(true);
    panel->Initialise(currency);
    panel->Show();
    activePanelsUI[type] = panel;
    if (!currency->DisplayAlways() && !doNotHide) panel->DisableAfter(DISALBE_PANEL_IN_SECONDS, forget);
}

void CurrenciesUIController::DisableCurrency(Currency::Type type) {
    if (CurrencyUI* panel = GetPanel(type)) {
        // The timer goes first: ending later, it would erase the entry of a newer panel of the
        // same type.
        panel->KillDisable();
        panel->Hide();
    }
    activePanelsUI.erase(type);
}

// Types that already have a panel are redrawn by ActivateCurrency, not given a second one.
void CurrenciesUIController::ActivateAllExistingCurrencies() {
    for (Currency* c : currencies)
        if (c) ActivateCurrency(c->GetCurrencyType());
}

}  // namespace Orvanta
