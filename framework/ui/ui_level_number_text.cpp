/*
 * Drives one shared level label through static calls. Awake makes the newest instance the live
 * one, SetLevelNumber stores the number and rewrites the text, and Show and Hide run the pop
 * animation and switch the text component on and off. The number is static and is not reset by
 * Awake, so a label created later picks it up in Start.
 */
#include "framework/ui/ui_level_number_text.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "framework/localization/localization.h"

#include <fmt/format.h>

namespace Orvanta {

bool UILevelNumberText::IsDisplayed = false;
engine::Ref<UILevelNumberText> UILevelNumberText::liveInstance;
engine::Ref<engine::Text> UILevelNumberText::labelText;
int UILevelNumberText::levelNumber = 1;

void UILevelNumberText::Reflect(engine::TypeBuilder<UILevelNumberText>& t) {
    t.Field("uIScalableObject", &UILevelNumberText::uIScalableObject);
}

void UILevelNumberText::Awake() {
    liveInstance = this;
    labelText = gameObject().GetComponent<engine::Text>();
    // A new scene's label starts hidden, whatever the last scene's label did.
    IsDisplayed = false;
    Localization::OnLanguageChanged() += engine::Bind(this, &UILevelNumberText::UpdateLevelNumber);
}

void UILevelNumberText::Start() { UpdateLevelNumber(); }

void UILevelNumberText::OnDestroy() {
    // Removes the handler added in Awake, so a language change cannot call a destroyed label.
    Localization::OnLanguageChanged() -= engine::Bind(this, &UILevelNumberText::UpdateLevelNumber);
    if (liveInstance.Get() == this) liveInstance.Reset();
}

UIScalableObject* UILevelNumberText::UIScalableObjectOf() {
    UILevelNumberText* l = liveInstance.Get();
    return l ? &l->uIScalableObject : nullptr;
}

void UILevelNumberText::SetLevelNumber(int number) {
    // Stored even when no label is live.
    levelNumber = number;
    if (UILevelNumberText* l = liveInstance.Get()) l->UpdateLevelNumber();
}

// Also the language-change handler: it formats the stored number again with the current language's
// text.
void UILevelNumberText::UpdateLevelNumber() {
    if (engine::Text* t = labelText.Get()) t->SetText(Localization::Format(LEVEL_LABEL_TEXT_KEY, levelNumber));
}

void UILevelNumberText::Show(bool immediately) {
    UILevelNumberText* l = liveInstance.Get();
    if (!l) {
        engine::Log::Error("[UI Level Number Text]: there is no level label in the scene");
        return;
    }
    if (IsDisplayed) return;
    IsDisplayed = true;
    // A hide switched the text off; bring it back.
    if (engine::Text* t = labelText.Get()) t->SetEnabled(true);
    l->uIScalableObject.Show(immediately, 1.05f);
}

void UILevelNumberText::Hide(bool immediately) {
    UILevelNumberText* l = liveInstance.Get();
    if (!l) {
        engine::Log::Error("[UI Level Number Text]: there is no level label in the scene");
        return;
    }
    if (!IsDisplayed) return;
    if (immediately) IsDisplayed = false;
    // The text is switched off in the callback rather than here, so the label can stay visible
    // while it animates out.
    l->uIScalableObject.Hide(immediately, 1.05f, [] {
        IsDisplayed = false;
        if (engine::Text* t = labelText.Get()) t->SetEnabled(false);
    });
}

}  // namespace Orvanta
