/*
 * Plays coin bursts and a floating text on the interface through chains of tweens. Awake makes its
 * controller the live one, gives each distinct cloud a pool and links it by the hash of its name;
 * the static calls find both through that shared state, so they work only after Awake. Burst
 * spreads the coins, waits, then draws them into the target, and the first arrival runs the
 * caller's callback. Each burst takes a new number, and callbacks that carry an older one do
 * nothing.
 */
#include "game/effects/currency_cloud_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/pool/pool.h"
#include "framework/save/string_hash.h"
#include "framework/tween/tween.h"
#include "framework/tween/tween_extensions.h"
#include "framework/tween/ui_tweens.h"

namespace Orvanta::Portivo {

engine::Ref<CurrencyCloudController> CurrencyCloudController::live;
// The pointers lead into the live controller's floatingCloudCases vector, so that vector must not
// grow, shrink or be reassigned after Awake.
std::map<int32_t, FloatingCloudCase*> CurrencyCloudController::floatingCloudCasesLink;

namespace {

// The layout pass places a rectangle from its anchored position, so moves go through it.
void ApplyLayout(engine::RectTransform& rect) { rect.SetAnchoredPosition(rect.anchoredPosition()); }

// Puts RECT's pivot on the world point P (in its parent's plane).
void PlaceAtWorld(engine::RectTransform& rect, const engine::Vector3& p) {
    // Brings the local position in line with the anchored one first, because the distance to move
    // is measured from it.
    ApplyLayout(rect);
    engine::Transform& t = rect.transform();
    const engine::Transform* parent = t.parent();
    const engine::Vector3 wanted = parent ? parent->InverseTransformPoint(p) : p;
    const engine::Vector3 now = t.localPosition();
    // Moves by the difference, which works for any anchors: with a wanted x of 120, a present x of
    // 20 and an anchored x of -30, the new anchored x is 70.
    rect.SetAnchoredPosition(rect.anchoredPosition() + engine::Vector2(wanted.x - now.x, wanted.y - now.y));
}

// The anchored position that puts RECT on its parent's origin.
engine::Vector2 AnchoredOrigin(engine::RectTransform& rect) {
    ApplyLayout(rect);
    const engine::Vector3 now = rect.transform().localPosition();
    // Anchored and local positions differ by a fixed offset, so taking away the local part gives
    // local zero: an anchored x of 50 with a local x of 200 yields -150.
    return rect.anchoredPosition() - engine::Vector2(now.x, now.y);
}

}  // namespace

// ---- FloatingCloudCase ----

void FloatingCloudCase::Reflect(engine::TypeBuilder<FloatingCloudCase>& t) {
    t.Field("name", &FloatingCloudCase::name).Field("prefab", &FloatingCloudCase::prefab);
}

void FloatingCloudCase::Init() {
    pool = std::make_shared<Pool>(PoolSettings(POOL_PREFIX + name, prefab, POOL_SIZE, true));
    pool->Initialize();
}

// ---- CurrencyCloudController ----

void CurrencyCloudController::Reflect(engine::TypeBuilder<CurrencyCloudController>& t) {
    t.Field("mainCanvas", &CurrencyCloudController::mainCanvas)
        .Field("floatingCloudCases", &CurrencyCloudController::floatingCloudCases)
        .Field("floatingText", &CurrencyCloudController::floatingText)
        .Field("cloudRadius", &CurrencyCloudController::cloudRadius);
}

void RegisterCurrencyCloudTypes() {
    engine::ComponentRegistry::Register<CurrencyCloudController>("CurrencyCloudController");
}

int32_t CurrencyCloudController::StringToHash(std::string_view cloudName) { return StringHash(cloudName); }

void CurrencyCloudController::Awake() {
    live = this;
    // The links are static, so entries from an earlier controller have to go before this one adds
    // its own.
    floatingCloudCasesLink.clear();
    for (FloatingCloudCase& cloud : floatingCloudCases) {
        const int32_t key = StringToHash(cloud.name);
        // The first cloud with a hash wins. A later one, whether it repeats the name or only
        // collides in the hash, gets no pool and can't be reached.
        if (floatingCloudCasesLink.count(key)) {
            engine::Log::Error("Cloud " + cloud.name + " already registered!");
            continue;
        }
        cloud.Init();
        floatingCloudCasesLink[key] = &cloud;
    }
}

void CurrencyCloudController::OnDestroy() {
    for (FloatingCloudCase& cloud : floatingCloudCases) {
        for (TweenHandle& h : cloud.tweens) h.Kill();
        cloud.tweens.clear();
        cloud.targetPulse.Kill();
    }
    textCase.Kill();
    textFadeCase.Kill();
    textRiseCase.Kill();
    // If another controller has taken over in the meantime, the live reference and the links
    // belong to it and are left alone.
    if (live.Get() == this) {
        live.Reset();
        floatingCloudCasesLink.clear();
    }
}

void CurrencyCloudController::SpawnCurrency(int32_t hash, engine::RectTransform& rectTransform,
                                            engine::RectTransform& targetTransform, int elementsAmount,
                                            const std::string& text, engine::Delegate<> onCurrencyHittedTarget) {
    auto found = floatingCloudCasesLink.find(hash);
    CurrencyCloudController* controller = live.Get();
    if (found == floatingCloudCasesLink.end() || !controller) {
        engine::Log::ErrorF("Cloud with hash {0} isn't registered!", hash);
        return;
    }
    controller->Burst(*found->second, rectTransform, targetTransform, elementsAmount,
                      std::move(onCurrencyHittedTarget));
    // The label becomes a child of the target but starts at the source's place in the world.
    if (!text.empty()) controller->ShowText(text, targetTransform, rectTransform.transform().position());
}

void CurrencyCloudController::Burst(FloatingCloudCase& cloud, engine::RectTransform& source,
                                    engine::RectTransform& target, int count, engine::Delegate<> onHit) {
    Pool* pool = cloud.GetPool();
    if (!pool) return;
    // A new burst replaces the last one: its coins stop where they are and go back at once.
    for (TweenHandle& h : cloud.tweens) h.Kill();
    cloud.tweens.clear();
    pool->ReturnToPoolEverything(false);
    // The callbacks below keep this number by value. Once a new burst makes it 4, a callback from
    // burst 3 no longer matches and returns.
    const int burst = ++cloud.burst;
    // Lets the first coin of this burst run its own callback.
    cloud.targetHit = false;

    const engine::Vector3 from = source.transform().position();
    engine::Ref<engine::RectTransform> targetRef(&target);
    // The cloud lives inside the controller, so the check below asks for the controller first and
    // reads through this pointer only if it is still there.
    FloatingCloudCase* cloudPtr = &cloud;
    engine::Ref<CurrencyCloudController> self(this);
    // Every callback checks it still belongs to the running burst of a live controller.
    auto current = [self, cloudPtr, burst] { return self.Get() && cloudPtr->burst == burst; };

    for (int i = 0; i < count; ++i) {
        engine::GameObject* coin = pool->GetPooledObject(true);
        engine::RectTransform* rect = coin ? coin->GetComponent<engine::RectTransform>() : nullptr;
        // All coins come from the same template, so the rest would fail too and the burst ends
        // here, without running onHit.
        if (!rect) {
            if (coin) coin->SetActive(false);
            engine::Log::ErrorF("[Currency Cloud]: cloud {} has no coin with a rectangle", cloud.name);
            return;
        }
        engine::Transform& t = rect->transform();
        // The parent has to be set before PlaceAtWorld, which measures in the parent's plane. As a
        // child of the target, the coin only has to fly to its parent's origin, and it follows a
        // target that moves.
        t.SetParent(&target.transform(), false);
        t.SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
        // A coin that landed earlier was shrunk to 0.3 on its flight, so its size is restored for
        // reuse.
        t.SetLocalScale(1.0f);
        PlaceAtWorld(*rect, from);
        if (engine::Graphic* g = coin->GetComponent<engine::Graphic>()) {
            g->color.a = 0.0f;
            cloud.tweens.push_back(DOFade(*g, 1.0f, FADE_IN_TIME, true));
        }
        // With the default radius of 200, a random point of (0.5, -0.2) moves the coin by (100,
        // -40).
        const engine::Vector2 spread = cloudRadius * engine::Random::insideUnitCircle();
        const float burstTime = engine::Random::Range(BURST_MIN_TIME, BURST_MAX_TIME);
        engine::Ref<engine::RectTransform> coinRef(rect);
        auto arrive = [current, cloudPtr, coinRef, targetRef, onHit] {
            if (!current()) return;
            if (!cloudPtr->targetHit) {
                cloudPtr->targetHit = true;
                if (onHit) onHit();
            }
            if (engine::RectTransform* tr = targetRef.Get()) {
                // Stopping the last pulse keeps pulses from piling up when coins land close
                // together. Each one goes to 1.2 and ends at 1.0, so the target's resting scale is
                // taken to be 1.
                cloudPtr->targetPulse.Kill();
                cloudPtr->targetPulse = DOPushScale(tr->transform(), PULSE_SCALE, 1.0f, PULSE_UP_TIME, PULSE_DOWN_TIME,
                                                    Ease::Type::Linear, Ease::Type::Linear, true);
            }
            if (engine::RectTransform* c = coinRef.Get()) c->gameObject().SetActive(false);
        };
        auto gather = [current, cloudPtr, coinRef, arrive] {
            if (!current()) return;
            engine::RectTransform* c = coinRef.Get();
            if (!c) return;
            cloudPtr->tweens.push_back(
                DOScale(c->transform(), FLIGHT_SCALE, FLIGHT_TIME, true).SetEasing(Ease::Type::ExpoIn));
            TweenHandle move =
                DOAnchoredPosition(*c, AnchoredOrigin(*c), FLIGHT_TIME, true).SetEasing(Ease::Type::SineIn);
            if (!move) {
                arrive();
                return;
            }
            // The arrival hangs on the move and not on the shrink, though both last 0.5 seconds.
            // It is attached before the handle is moved into the list, which gives the handle
            // away.
            move.OnComplete(arrive);
            cloudPtr->tweens.push_back(std::move(move));
        };
        TweenHandle out = DOAnchoredPosition(*rect, rect->anchoredPosition() + spread, burstTime, true)
                              .SetEasing(Ease::Type::CubicOut)
                              .OnComplete([current, cloudPtr, gather] {
                                  if (!current()) return;
                                  // The wait is listed like a tween, so a new burst cancels it
                                  // too.
                                  cloudPtr->tweens.push_back(Tween::DelayedCall(GATHER_DELAY, gather, true));
                              });
        if (!out) {  // no tween runner: the coin lands at once
            arrive();
            continue;
        }
        cloud.tweens.push_back(std::move(out));
    }
}

void CurrencyCloudController::ShowText(const std::string& text, engine::RectTransform& target,
                                       const engine::Vector3& position) {
    if (!floatingText) {
        engine::Log::Error("[Currency Cloud]: floatingText is not set");
        return;
    }
    engine::RectTransform* rect = floatingText->rectTransform();
    if (!rect) return;
    // There is one label for all texts, so a new text cuts off the old one, whether it was popping
    // up, rising or fading.
    textCase.Kill();
    textFadeCase.Kill();
    textRiseCase.Kill();
    engine::GameObject& go = floatingText->gameObject();
    go.SetActive(true);
    floatingText->SetText(text);
    engine::Transform& t = rect->transform();
    t.SetLocalScale(0.0f);
    t.SetParent(&target.transform(), false);
    t.SetAsLastSibling();
    // Done after the change of parent, because the point is converted into the new parent's space.
    PlaceAtWorld(*rect, position);
    // The last fade left the label transparent, so it would pop up unseen without this.
    floatingText->color.a = 1.0f;
    engine::Ref<CurrencyCloudController> self(this);
    textCase = DOScale(t, 1.0f, TEXT_POP_TIME, true).SetEasing(Ease::Type::CubicOut).OnComplete([self] {
        CurrencyCloudController* c = self.Get();
        if (!c || !c->floatingText) return;
        engine::Text* label = c->floatingText;
        engine::RectTransform* r = label->rectTransform();
        // TEXT_RISE is in world units; the rectangle moves in its parent's units.
        const engine::Transform* parent = r->transform().parent();
        const float unit = parent ? parent->lossyScale().y : 1.0f;
        // Under a parent scaled to 0.01, a rise of 0.1 world units becomes 10 of the parent's
        // units. A parent scale of zero would divide by zero, so the plain value is used instead.
        const float rise = unit != 0.0f ? TEXT_RISE / unit : TEXT_RISE;
        c->textRiseCase =
            DOAnchoredPosition(*r, r->anchoredPosition() + engine::Vector2(0.0f, rise), TEXT_FADE_TIME, true)
                .SetEasing(Ease::Type::QuadIn);
        // The label may be destroyed while it fades, so the last step looks it up again before
        // hiding it.
        engine::Ref<engine::Text> labelRef(label);
        c->textFadeCase =
            DOFade(*label, 0.0f, TEXT_FADE_TIME, true).SetEasing(Ease::Type::ExpoIn).OnComplete([labelRef] {
                if (engine::Text* l = labelRef.Get()) l->gameObject().SetActive(false);
            });
    });
}

void CurrencyCloudController::FloatingText(const std::string& text, engine::RectTransform& targetRectTransform,
                                           const engine::Vector3& position, int fontSize) {
    CurrencyCloudController* c = live.Get();
    if (!c) {
        engine::Log::Error("[Currency Cloud]: there is no currency cloud in the scene");
        return;
    }
    // The size stays on the shared label, so later texts from SpawnCurrency appear in the size
    // last given here.
    if (c->floatingText) c->floatingText->fontSize = fontSize;
    c->ShowText(text, targetRectTransform, position);
}

}  // namespace Orvanta::Portivo
