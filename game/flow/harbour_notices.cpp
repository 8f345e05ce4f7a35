/*
 * Runs two banners that share the sizing and placing helpers at the top. The save notice polls
 * SaveController each frame and rewrites its text when the problem or the language changes. The
 * harbour banner is driven by purchases: an upgrade's event only sets a flag, LateUpdate tests the
 * whole harbour once, and Celebrate starts the confetti, the pop and a delayed HideBanner. Both
 * read their authored position in Awake, before anything moves the banner, and compute later
 * positions from that value.
 */
#include "game/flow/harbour_notices.h"

#include "framework/localization/localization.h"

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/particles/particle_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/save/save_controller.h"
#include "framework/save/serializer.h"
#include "framework/tween/tween.h"
#include "framework/tween/tween_extensions.h"
#include "game/flow/seaport_behavior.h"
#include "game/pier/pier_behavior.h"
#include "game/player/player_behavior.h"
#include "game/upgrades/upgrades_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Orvanta::Portivo {

namespace {

// A banner keeps its authored width and is scaled to the screen: never wider than the canvas,
// and at most PORTRAIT_SCALE on a portrait screen.
float FitScale(const engine::GameObject* panel) {
    if (!panel) return 1.0f;
    auto* rect = panel->GetComponent<engine::RectTransform>();
    const engine::Transform* parent = panel->transform().parent();
    auto* parentRect = parent ? parent->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    // A width of zero or less would spoil the division below, so such a panel keeps scale 1.
    if (!rect || !parentRect || rect->sizeDelta().x <= 0.0f) return 1.0f;
    const engine::UIRect canvas = parentRect->rect();
    const float most = canvas.height > canvas.width ? HarbourCompleteBehavior::PORTRAIT_SCALE : 1.0f;
    // On a portrait canvas 1080 wide, a banner 800 wide fits at (1080 - 32) / 800 = 1.31, which is
    // below 1.75 and is used; a banner 400 wide would fit at 2.62 and is held to 1.75.
    const float fits = (canvas.width - 2.0f * HarbourCompleteBehavior::MARGIN) / rect->sizeDelta().x;
    // The floor matters on a canvas narrower than the two margins, where the fit turns negative
    // and would mirror the banner.
    return std::max(0.1f, std::min(most, fits));
}

// The authored offset from the top grows with the banner, so it clears the HUD above it. On a
// portrait screen the corner buttons reach lower than the counter: the banner goes under them.
void PlaceBanner(engine::GameObject* panel, engine::Vector2 authored, float scale) {
    auto* rect = panel ? panel->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) return;
    const engine::Transform* parent = panel->transform().parent();
    auto* parentRect = parent ? parent->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    const engine::UIRect canvas = parentRect ? parentRect->rect() : engine::UIRect{};
    // Upright, the authored height is ignored and half the scaled banner height is added to the
    // reserved strip: a banner 100 high at scale 1.2 gets y = -(390 + 60) = -450. The strip itself
    // is not scaled.
    if (canvas.height > canvas.width)
        rect->SetAnchoredPosition({authored.x * scale,
                                   -(HarbourCompleteBehavior::PORTRAIT_TOP + 0.5f * rect->sizeDelta().y * scale)});
    else
        rect->SetAnchoredPosition(authored * scale);
}

engine::Vector2 AuthoredPosition(const engine::GameObject* panel) {
    auto* rect = panel ? panel->GetComponent<engine::RectTransform>() : nullptr;
    return rect ? rect->anchoredPosition() : engine::Vector2(0.0f);
}

}  // namespace

// ---- save notice ----

void SaveNoticeBehavior::Reflect(engine::TypeBuilder<SaveNoticeBehavior>& t) {
    t.Field("panel", &SaveNoticeBehavior::panel).Field("label", &SaveNoticeBehavior::label);
}

std::string SaveNoticeBehavior::NoticeText(const std::string& problem, const std::string& folder) {
    if (problem.empty()) return {};
    using P = Serializer::WriteProblem;
    // The known reasons in the player's language; anything else is the system's message.
    static const std::pair<const char*, const char*> KNOWN[] = {
        {P::DISK_READ_ONLY, "save.problem.disk_read_only"},
        {P::FOLDER_READ_ONLY, "save.problem.folder_read_only"},
        {P::DISK_FULL, "save.problem.disk_full"},
        {P::NOT_A_FOLDER, "save.problem.not_a_folder"},
        {P::FOLDER_MISSING, "save.problem.folder_missing"},
        {P::WRITE_FAILED, "save.problem.write_failed"},
    };
    std::string why = problem;
    // Compares the text, not the pointers. A known reason without a translation falls back to the
    // problem's own words.
    for (const auto& [english, key] : KNOWN)
        if (problem == english) why = Localization::Find(key).value_or(problem);
    return Localization::Format(SAVE_FAILED_TEXT_KEY, why, folder);
}

bool SaveNoticeBehavior::IsShown() const { return panel && panel->activeInHierarchy(); }

void SaveNoticeBehavior::Awake() {
    // Must be read before the first Fit, which overwrites the position; scaling an already scaled
    // offset would make the banner drift every frame.
    authoredPosition = AuthoredPosition(panel);
    if (panel) panel->SetActive(false);
}

// Uses the panel unchecked, so callers test IsShown first.
void SaveNoticeBehavior::Fit() {
    const float scale = FitScale(panel);
    panel->transform().SetLocalScale(scale);
    PlaceBanner(panel, authoredPosition, scale);
}

void SaveNoticeBehavior::Update() {
    // Fitted every frame while up, so the banner follows a resized window even when the text stays
    // the same.
    if (IsShown()) Fit();
    const std::string& problem = SaveController::SaveProblem();
    if (problem == shownProblem && Localization::CurrentLanguage() == shownLanguage) return;
    shownProblem = problem;
    shownLanguage = Localization::CurrentLanguage();
    if (label) label->SetText(NoticeText(problem, Serializer::GetPersistentDataPath()));
    if (panel) panel->SetActive(!problem.empty());
    // The fit at the top ran before the panel was activated, so a notice that has just appeared is
    // fitted here, in the same frame.
    if (IsShown()) Fit();
}

// ---- harbour complete ----

void HarbourCompleteBehavior::Reflect(engine::TypeBuilder<HarbourCompleteBehavior>& t) {
    t.Field("banner", &HarbourCompleteBehavior::banner)
        .Field("confetti", &HarbourCompleteBehavior::confetti)
        .Field("showSeconds", &HarbourCompleteBehavior::showSeconds);
}

bool HarbourCompleteBehavior::IsHarbourComplete(const SeaportBehavior& seaport) {
    const LevelProgressUpgrade* piers = seaport.ProgressUpgrade();
    // A seaport without piers is refused here because the loop below would find nothing unfinished
    // and pass it.
    if (!piers || seaport.PiersCount() == 0 || !piers->IsFinished() || seaport.NextLevelExists()) return false;
    for (int i = 0; i < seaport.PiersCount(); ++i) {
        const PierBehavior* pier = seaport.GetPierBehavior(i);
        if (!pier) return false;
        for (const BaseUpgrade* u :
             {static_cast<const BaseUpgrade*>(pier->workersUpgrade), static_cast<const BaseUpgrade*>(pier->carUpgrade),
              static_cast<const BaseUpgrade*>(pier->shipUpgrade)}) {
            // An upgrade the pier does not have is skipped and does not hold the harbour back.
            if (u && !u->IsFinished()) return false;
        }
    }
    return true;
}

bool HarbourCompleteBehavior::IsBannerShown() const { return banner && banner->activeInHierarchy(); }

void HarbourCompleteBehavior::Awake() {
    authoredPosition = AuthoredPosition(banner);
    if (banner) banner->SetActive(false);
}

// After the game controller's Awake: the upgrades are registered by then.
void HarbourCompleteBehavior::Start() {
    for (BaseUpgrade* u : UpgradesController::ActiveUpgrades()) {
        if (!u) continue;
        u->OnUpgraded += engine::Bind(this, &HarbourCompleteBehavior::OnUpgraded);
        // Remembered so that OnDestroy unsubscribes from exactly these upgrades, whatever the
        // controller lists by then.
        watched.push_back(u);
    }
}

void HarbourCompleteBehavior::OnDestroy() {
    for (BaseUpgrade* u : watched) u->OnUpgraded -= engine::Bind(this, &HarbourCompleteBehavior::OnUpgraded);
    watched.clear();
    bannerCase.Kill();
    hideCase.Kill();
}

// Checked once the frame's purchase handlers have all run; only a purchase can complete the
// harbour, so a game loaded complete does not celebrate again.
void HarbourCompleteBehavior::LateUpdate() {
    // A window resized while it shows (the pop and the hide tween the scale themselves).
    if (IsBannerShown()) {
        const float scale = FitScale(banner);
        // Left alone while a tween runs, or the fitted scale would overwrite the pop and the
        // shrink each frame. The position is still updated.
        if (!bannerCase.isActive()) banner->transform().SetLocalScale(scale);
        PlaceBanner(banner, authoredPosition, scale);
    }
    if (!check) return;
    // Cleared before the test, so several purchases in one frame cost one check and a failed check
    // waits for the next purchase.
    check = false;
    if (celebrated) return;
    const SeaportBehavior* seaport = gameObject().world().FindObjectOfType<SeaportBehavior>();
    if (seaport && IsHarbourComplete(*seaport)) Celebrate();
}

void HarbourCompleteBehavior::Celebrate() {
    celebrated = true;
    ++celebrations;
    engine::Log::Info("[Harbour]: The harbour is complete!");
    engine::Audio::Play("level");
    const engine::Vector3 at = PlayerBehavior::Position();
    for (engine::ParticleSystem* p : confetti) {
        if (!p) continue;
        p->transform().SetPosition(at + engine::Vector3(0.0f, 0.5f, 0.0f));
        p->Play();
    }
    if (!banner) return;
    banner->SetActive(true);
    bannerCase.Kill();
    hideCase.Kill();
    banner->transform().SetLocalScale(0.0f);
    // Placed for the final scale, not the current 0, so the banner grows on the spot where it will
    // stay.
    PlaceBanner(banner, authoredPosition, FitScale(banner));
    bannerCase = DOScale(banner->transform(), FitScale(banner), 0.4f).SetEasing(Ease::Type::BackOut);
    // With no tween to grow it, the banner takes its full size at once.
    if (!bannerCase) banner->transform().SetLocalScale(FitScale(banner));
    // Counted from the start of the pop: with 5 seconds, 0.4 go to growing and about 4.6 to
    // standing at full size, before the 0.3 second shrink.
    hideCase = Tween::DelayedCall(showSeconds, engine::Bind(this, &HarbourCompleteBehavior::HideBanner));
}

void HarbourCompleteBehavior::HideBanner() {
    if (!banner) return;
    // A showSeconds shorter than the pop would otherwise leave two tweens pulling at the same
    // scale.
    bannerCase.Kill();
    // The callback holds this reference, not the raw pointer, and checks it, since the banner may
    // be destroyed during the shrink.
    engine::Ref<engine::GameObject> shown(banner);
    bannerCase = DOScale(banner->transform(), 0.0f, 0.3f).SetEasing(Ease::Type::SineIn).OnComplete([shown] {
        if (engine::GameObject* b = shown.Get()) b->SetActive(false);
    });
    if (!bannerCase) banner->SetActive(false);
}

}  // namespace Orvanta::Portivo
