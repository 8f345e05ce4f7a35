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

// A banner as wide as it may be but never wider than the canvas: phones in portrait have a
// canvas about a quarter as wide as a landscape window's.
void FitWidth(engine::GameObject* panel, float maxWidth) {
    if (!panel) return;
    auto* rect = panel->GetComponent<engine::RectTransform>();
    const engine::Transform* parent = panel->transform().parent();
    auto* parentRect = parent ? parent->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    if (!rect || !parentRect) return;
    const float width = std::min(maxWidth, parentRect->rect().width - 2.0f * HarbourCompleteBehavior::MARGIN);
    if (width > 0.0f && std::abs(rect->sizeDelta().x - width) > 0.5f) rect->SetSizeDelta({width, rect->sizeDelta().y});
}

}  // namespace

// ---- save notice ----

void SaveNoticeBehavior::Reflect(engine::TypeBuilder<SaveNoticeBehavior>& t) {
    t.Field("panel", &SaveNoticeBehavior::panel)
        .Field("label", &SaveNoticeBehavior::label)
        .Field("maxWidth", &SaveNoticeBehavior::maxWidth);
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
    for (const auto& [english, key] : KNOWN)
        if (problem == english) why = Localization::Find(key).value_or(problem);
    return Localization::Format(SAVE_FAILED_TEXT_KEY, why, folder);
}

bool SaveNoticeBehavior::IsShown() const { return panel && panel->activeInHierarchy(); }

void SaveNoticeBehavior::Awake() {
    if (panel) panel->SetActive(false);
}

void SaveNoticeBehavior::Update() {
    if (IsShown()) FitWidth(panel, maxWidth);
    const std::string& problem = SaveController::SaveProblem();
    if (problem == shownProblem && Localization::CurrentLanguage() == shownLanguage) return;
    shownProblem = problem;
    shownLanguage = Localization::CurrentLanguage();
    if (label) label->SetText(NoticeText(problem, Serializer::GetPersistentDataPath()));
    if (panel) panel->SetActive(!problem.empty());
    if (IsShown()) FitWidth(panel, maxWidth);
}

// ---- harbour complete ----

void HarbourCompleteBehavior::Reflect(engine::TypeBuilder<HarbourCompleteBehavior>& t) {
    t.Field("banner", &HarbourCompleteBehavior::banner)
        .Field("confetti", &HarbourCompleteBehavior::confetti)
        .Field("showSeconds", &HarbourCompleteBehavior::showSeconds)
        .Field("maxWidth", &HarbourCompleteBehavior::maxWidth);
}

bool HarbourCompleteBehavior::IsHarbourComplete(const SeaportBehavior& seaport) {
    const LevelProgressUpgrade* piers = seaport.ProgressUpgrade();
    if (!piers || seaport.PiersCount() == 0 || !piers->IsFinished() || seaport.NextLevelExists()) return false;
    for (int i = 0; i < seaport.PiersCount(); ++i) {
        const PierBehavior* pier = seaport.GetPierBehavior(i);
        if (!pier) return false;
        for (const BaseUpgrade* u :
             {static_cast<const BaseUpgrade*>(pier->workersUpgrade), static_cast<const BaseUpgrade*>(pier->carUpgrade),
              static_cast<const BaseUpgrade*>(pier->shipUpgrade)}) {
            if (u && !u->IsFinished()) return false;
        }
    }
    return true;
}

bool HarbourCompleteBehavior::IsBannerShown() const { return banner && banner->activeInHierarchy(); }

void HarbourCompleteBehavior::Awake() {
    if (banner) banner->SetActive(false);
}

// After the game controller's Awake: the upgrades are registered by then.
void HarbourCompleteBehavior::Start() {
    for (BaseUpgrade* u : UpgradesController::ActiveUpgrades()) {
        if (!u) continue;
        u->OnUpgraded += engine::Bind(this, &HarbourCompleteBehavior::OnUpgraded);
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
    if (IsBannerShown()) FitWidth(banner, maxWidth);
    if (!check) return;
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
    bannerCase = DOScale(banner->transform(), 1.0f, 0.4f).SetEasing(Ease::Type::BackOut);
    if (!bannerCase) banner->transform().SetLocalScale(1.0f);
    hideCase = Tween::DelayedCall(showSeconds, engine::Bind(this, &HarbourCompleteBehavior::HideBanner));
}

void HarbourCompleteBehavior::HideBanner() {
    if (!banner) return;
    bannerCase.Kill();
    engine::Ref<engine::GameObject> shown(banner);
    bannerCase = DOScale(banner->transform(), 0.0f, 0.3f).SetEasing(Ease::Type::SineIn).OnComplete([shown] {
        if (engine::GameObject* b = shown.Get()) b->SetActive(false);
    });
    if (!bannerCase) banner->SetActive(false);
}

}  // namespace Orvanta::Portivo
