/*
 * Shows one message at a time: Display sets the text and full alpha, a delayed call waits out the
 * hold, and its callback starts the fade to zero. Both handles are kept so either stage can be
 * cancelled.
 */
#include "framework/ui/ui_notice.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "framework/tween/tween.h"
#include "framework/tween/ui_tweens.h"

namespace Orvanta {

void UINotice::Reflect(engine::TypeBuilder<UINotice>& t) {
    t.Field("text", &UINotice::text)
        .Field("group", &UINotice::group)
        .Field("holdSeconds", &UINotice::holdSeconds)
        .Field("fadeSeconds", &UINotice::fadeSeconds);
}

void UINotice::Awake() {
    live = this;
    if (group) group->alpha = 0.0f;
}

void UINotice::OnDestroy() {
    holdCase.Kill();
    fadeCase.Kill();
    if (live.Get() == this) live.Reset();
}

bool UINotice::Show(std::string_view message) {
    UINotice* n = live.Get();
    if (!n) return false;
    n->Display(message);
    return true;
}

bool UINotice::IsShowing() const { return group && group->alpha > 0.0f; }

void UINotice::Display(std::string_view message) {
    // Left running, the previous notice's wait or fade would dim the new message early.
    holdCase.Kill();
    fadeCase.Kill();
    if (text) text->SetText(message);
    if (!group) return;
    group->alpha = 1.0f;
    // The callback runs later, so it holds a Ref and checks it instead of using a raw this.
    engine::Ref<UINotice> self(this);
    holdCase = Tween::DelayedCall(
        holdSeconds,
        [self] {
            UINotice* n = self.Get();
            if (n && n->group) n->fadeCase = DOFade(*n->group, 0.0f, n->fadeSeconds, true);
        },
        true);
}

}  // namespace Orvanta
