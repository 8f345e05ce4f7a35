/*
 * Looks up a level's saved tutorial record and plays the hint text in and out. The record pointer
 * starts null, so IsFinished stays false until Init has fetched it. A hint requested while another
 * is enabled waits for the old one to leave, and the completion callback then brings in the new
 * words; a disabled text comes in directly. Both directions share the same two tween handles, so
 * each kills what the other left running.
 */
#include "game/tutorial/level_tutorial.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/save/save_controller.h"
#include "framework/save/save_records.h"
#include "framework/tween/ui_tweens.h"

#include <fmt/format.h>

namespace Orvanta::Portivo {

void LevelTutorial::Reflect(engine::TypeBuilder<LevelTutorial>& t) { t.Field("levelId", &LevelTutorial::levelId); }

bool LevelTutorial::IsFinished() const { return save && save->isFinished; }

bool LevelTutorial::Init() {
    // The key is built from levelId, "Tutorial:0" for level 0, so levelId must be set before this
    // call.
    save = SaveController::GetSaveObject<TutorialLevelSave>(fmt::format(SAVE_KEY, levelId));
    return IsFinished();
}

void LevelTutorial::ShowTutoriaText(const std::string& description) {
    if (!tutorialText) return;
    if (!tutorialText->enabled()) {
        AppeatText(description);
        return;
    }
    // The callback can run after this component is destroyed, so it holds a Ref and drops the new
    // hint in that case.
    engine::Ref<LevelTutorial> self(this);
    HideText([self, description] {
        if (LevelTutorial* t = self.Get()) t->AppeatText(description);
    });
}

void LevelTutorial::AppeatText(const std::string& description) {
    if (!tutorialText) return;
    tutorialText->SetText(description);
    tutorialText->SetEnabled(true);
    textFadeCase.Kill();
    textMoveCase.Kill();
    textFadeCase = DOFade(*tutorialText, 1.0f, TEXT_TIME);
    if (engine::RectTransform* rect = tutorialText->rectTransform()) {
        // Entry climbs from -300 to -200 and exit carries on to -100, so the hint keeps moving
        // upward.
        rect->SetAnchoredPosition({0.0f, -300.0f});
        textMoveCase = DOAnchoredPosition(*rect, {0.0f, -200.0f}, TEXT_TIME).SetEasing(Ease::Type::SineOut);
    }
}

void LevelTutorial::HideText(SimpleHandler onComplete) {
    if (!tutorialText) {
        if (onComplete) onComplete();
        return;
    }
    textFadeCase.Kill();
    textMoveCase.Kill();
    textFadeCase = DOFade(*tutorialText, 0.0f, TEXT_TIME);
    engine::Ref<engine::Text> text(tutorialText);
    auto done = [text, onComplete] {
        if (engine::Text* t = text.Get()) t->SetEnabled(false);
        if (onComplete) onComplete();
    };
    if (engine::RectTransform* rect = tutorialText->rectTransform())
        textMoveCase = DOAnchoredPosition(*rect, {0.0f, -100.0f}, TEXT_TIME).SetEasing(Ease::Type::SineOut).OnComplete(done);
    else
        done();
}

void LevelTutorial::OnDestroy() {
    textFadeCase.Kill();
    textMoveCase.Kill();
}

}  // namespace Orvanta::Portivo
