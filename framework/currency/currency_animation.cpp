/*
 * Streams pooled currency models from one scene object to another, on eased straight lines or on
 * random cubic curves. A settings asset builds a case through MakeCase; the case's Play records
 * both end positions and hands its coroutine to CurrenciesController. On each pass the coroutine
 * launches at most one model, moves those in flight, switches off the arrived ones and raises the
 * events. Coroutine and callers share isPlaying and models: Stop resets both, and the coroutine
 * ends itself when it next tests the flag. The controller must be live before Play, since it
 * supplies the currency and runs the routine.
 */
#include "framework/currency/currency_animation.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "framework/core/bezier.h"
#include "framework/currency/currencies_controller.h"
#include "framework/pool/pool.h"

namespace Orvanta {

void RegisterCurrencyAnimationTypes() {
    engine::AssetRegistry::Register<CurrencyAnimationSimple>("CurrencyAnimationSimple");
    engine::AssetRegistry::Register<CurrencyAnimationBezier>("CurrencyAnimationBezier");
}

void CurrencyAnimationSimple::Reflect(engine::TypeBuilder<CurrencyAnimationSimple>& t) {
    t.Field("duration", &CurrencyAnimationSimple::duration)
        .Field("delay", &CurrencyAnimationSimple::delay)
        .Field("movementEasing", &CurrencyAnimationSimple::movementEasing)
        .Field("movementCurve", &CurrencyAnimationSimple::movementCurve)
        .Field("scaleCurve", &CurrencyAnimationSimple::scaleCurve);
}

void CurrencyAnimationBezier::Reflect(engine::TypeBuilder<CurrencyAnimationBezier>& t) {
    t.Field("delay", &CurrencyAnimationBezier::delay)
        .Field("amount", &CurrencyAnimationBezier::amount)
        .Field("spawnOffset", &CurrencyAnimationBezier::spawnOffset)
        .Field("durationRange", &CurrencyAnimationBezier::durationRange)
        .Field("scaleRange", &CurrencyAnimationBezier::scaleRange)
        .Field("scaleCurve", &CurrencyAnimationBezier::scaleCurve);
}

// ---- CurrencyAnimation ----

std::shared_ptr<CurrencyAnimationCase> CurrencyAnimation::Play(engine::Transform& from, engine::Transform& to,
                                                               Currency::Type currencyType, int amount,
                                                               bool isFollowing) {
    // Null has two sources: MakeCase found no currency, or the case found no controller to run on.
    std::shared_ptr<CurrencyAnimationCase> c = CreateAnimationCase(from, to, currencyType, amount, isFollowing);
    if (!c || !c->Play()) return nullptr;
    return c;
}

namespace {
// A template because each case class declares settings with its own asset type. That pointer is
// raw and the coroutine reads through it for the whole flight, so the asset must outlive the
// running case.
template <typename TCase, typename TSettings>
std::shared_ptr<CurrencyAnimationCase> MakeCase(TSettings* settings, engine::Transform& from, engine::Transform& to,
                                                Currency::Type type, int amount, bool isFollowing) {
    Currency* currency = CurrenciesController::GetCurrency(type);
    if (!currency) return nullptr;  // logged by the controller
    // The case has to be owned by a shared_ptr: CreateRoutine calls shared_from_this, which throws
    // std::bad_weak_ptr on an object without such an owner.
    auto c = std::make_shared<TCase>();
    c->settings = settings;
    c->fromTransform = &from.gameObject();
    c->toTrasnform = &to.gameObject();
    c->currency = currency;
    c->amount = amount;
    c->isFollowing = isFollowing;
    return c;
}
}  // namespace

std::shared_ptr<CurrencyAnimationCase> CurrencyAnimationSimple::CreateAnimationCase(engine::Transform& from,
                                                                                    engine::Transform& to,
                                                                                    Currency::Type currencyType,
                                                                                    int amount, bool isFollowing) {
    return MakeCase<CurrencyAnimationSimpleCase>(this, from, to, currencyType, amount, isFollowing);
}

std::shared_ptr<CurrencyAnimationCase> CurrencyAnimationBezier::CreateAnimationCase(engine::Transform& from,
                                                                                    engine::Transform& to,
                                                                                    Currency::Type currencyType,
                                                                                    int amount, bool isFollowing) {
    return MakeCase<CurrencyAnimationBezierCase>(this, from, to, currencyType, amount, isFollowing);
}

// ---- CurrencyAnimationCase ----

bool CurrencyAnimationCase::Play() {
    if (!CurrenciesController::Instance()) {
        engine::Log::Error("[Currency Syste]: Currencies controller is not initialised!");
        return false;
    }
    // The flag and both positions are set before the routine is made: its loop runs only while
    // isPlaying holds, and a target that is not followed is read here and not again.
    isPlaying = true;
    if (engine::GameObject* f = fromTransform.Get()) lastFrom = f->transform().position();
    if (engine::GameObject* t = toTrasnform.Get()) lastTarget = t->transform().position();
    routine = CurrenciesController::PlayRoutine(CreateRoutine());
    return true;
}

// The routine handle is left alone. The coroutine finds isPlaying false when it next resumes and
// leaves its loop without raising OnAnimationCompleted.
void CurrencyAnimationCase::Stop() {
    isPlaying = false;
    ReleaseModels();
}

// Clearing the list invalidates references and indices into it, so the loops below must not touch
// a model after a handler has called Stop.
void CurrencyAnimationCase::ReleaseModels() {
    for (Model& m : models)
        if (engine::GameObject* o = m.object.Get()) o->SetActive(false);
    models.clear();
}

// Unlike the target, the source is tracked whether or not isFollowing is set; once it is gone, its
// last seen position is used.
engine::Vector3 CurrencyAnimationCase::FromPosition() {
    if (engine::GameObject* f = fromTransform.Get()) lastFrom = f->transform().position();
    return lastFrom;
}

engine::Vector3 CurrencyAnimationCase::TargetPosition() {
    // A target that is gone, or not followed, keeps the last place it was seen at.
    if (isFollowing)
        if (engine::GameObject* t = toTrasnform.Get()) lastTarget = t->transform().position();
    return lastTarget;
}

// A pooled copy still has the place, turn and scale of its last flight, so all three are reset
// here. Null also covers a currency whose CreatePools has not run.
engine::GameObject* CurrencyAnimationCase::TakeModel(const engine::Vector3& p) {
    Pool* pool = currency ? currency->GetPool() : nullptr;
    engine::GameObject* model = pool ? pool->GetPooledObject(true) : nullptr;
    if (!model) return nullptr;
    engine::Transform& t = model->transform();
    t.SetPositionAndRotation(p, engine::Quaternion(1, 0, 0, 0));
    t.SetLocalScale(1.0f);
    return model;
}

engine::Routine CurrencyAnimationSimpleCase::CreateRoutine() {
    // The frame keeps the case alive for as long as the routine runs.
    std::shared_ptr<CurrencyAnimationCase> self = shared_from_this();
    const CurrencyAnimationSimple& s = *settings;
    // The delay also comes before the first model. With delay 0.1, duration 0.6 and amount 3,
    // models leave at about 0.1, 0.2 and 0.3 seconds and the last lands near 0.9.
    co_await engine::WaitForSeconds(s.delay);
    int spawned = 0;
    float nextSpawn = engine::Time::time;
    const float duration = std::max(s.duration, 1e-4f);
    while (isPlaying) {
        if (engine::Time::time >= nextSpawn && spawned < amount) {
            Model m;
            m.object = TakeModel(FromPosition());
            // Counted even when no model could be taken; otherwise an empty pool would keep
            // spawned below amount and the stream would never finish.
            ++spawned;
            // Timed from now rather than from the planned moment, so a slow frame delays the later
            // models instead of releasing several at once.
            nextSpawn = engine::Time::time + s.delay;
            if (m.object.Get())
                models.push_back(m);
            else
                engine::Log::Error("[Currency Animation]: the currency has no model to fly");
        }
        const engine::Vector3 from = FromPosition(), to = TargetPosition();
        // No increment in the header: after an erase the next model has moved into slot i, so only
        // a model that stays in flight advances the index.
        for (size_t i = 0; i < models.size();) {
            Model& m = models[i];
            engine::GameObject* o = m.object.Get();
            m.progress += engine::Time::deltaTime / duration;
            if (!o || m.progress >= 1.0f) {
                if (o) o->SetActive(false);
                models.erase(models.begin() + static_cast<std::ptrdiff_t>(i));
                // Raised after the erase, when m no longer refers to this model. A model destroyed
                // in flight counts as arrived too, but one that could not be taken raises nothing.
                OnItemMovementCompleted.Invoke();
                if (!isPlaying) co_return;  // a handler stopped it
                continue;
            }
            const float p = m.progress, e = Ease::Interpolate(p, s.movementEasing);
            // Height moves linearly while x and z are eased, which bends the path. If the easing
            // gives 0.15 at p = 0.25, a flight of 10 units on each axis stands at 1.5 on x and z
            // but 2.5 on y.
            engine::Vector3 pos(from.x + (to.x - from.x) * e, from.y + (to.y - from.y) * p,
                                from.z + (to.z - from.z) * e);
            // An unset curve adds no height and keeps the model's size.
            if (!s.movementCurve.keys.empty()) pos.y += s.movementCurve.Evaluate(p);
            o->transform().SetPosition(pos);
            o->transform().SetLocalScale(s.scaleCurve.keys.empty() ? 1.0f : s.scaleCurve.Evaluate(p));
            ++i;
        }
        // An amount of 0 or less gets here on the first pass and completes without a flight.
        if (spawned >= amount && models.empty()) {
            isPlaying = false;
            OnAnimationCompleted.Invoke();
            co_return;
        }
        co_await engine::NextFrame();
    }
}

namespace {
// A key point around P: 3 to 6 units along FORWARD, -6 to 6 sideways and -2 to 2 up.
engine::Vector3 KeyAround(const engine::Vector3& p, const engine::Vector3& forward) {
    engine::Vector3 f = forward;
    f.y = 0.0f;
    // When one end is straight above the other, nothing is left after flattening and normalize
    // would divide by zero, so the z axis stands in.
    if (glm::length(f) < 1e-4f) f = engine::Vector3(0, 0, 1);
    f = glm::normalize(f);
    // Forward turned a quarter circle in the ground plane: (0, 0, 1) gives (1, 0, 0).
    const engine::Vector3 side(f.z, 0.0f, -f.x);
    return p + f * engine::Random::Range(3.0f, 6.0f) + side * engine::Random::Range(-6.0f, 6.0f) +
           engine::Vector3(0.0f, engine::Random::Range(-2.0f, 2.0f), 0.0f);
}
}  // namespace

engine::Routine CurrencyAnimationBezierCase::CreateRoutine() {
    std::shared_ptr<CurrencyAnimationCase> self = shared_from_this();
    const CurrencyAnimationBezier& s = *settings;
    // With 2 models per unit, an amount of 5 sends 10. Negative factors count as 0, so two of them
    // cannot multiply into a positive total.
    const int total = std::max(0, s.amount) * std::max(0, amount);
    int spawned = 0;
    float nextSpawn = engine::Time::time;
    while (isPlaying) {
        // There is no wait before the first model here, unlike in the simple case.
        if (engine::Time::time >= nextSpawn && spawned < total) {
            engine::GameObject* source = fromTransform.Get();
            const engine::Vector3 origin = FromPosition();
            const engine::Quaternion turn = source ? source->transform().rotation() : engine::Quaternion(1, 0, 0, 0);
            const engine::Vector3 toward = TargetPosition() - origin;
            Model m;
            // The offset turns with the source. Start and both key points are fixed at launch, so
            // a source that moves later does not shift models already in flight.
            m.start = origin + turn * s.spawnOffset;
            m.key1 = KeyAround(m.start, toward);
            // The reversed direction puts the second key point on the source's side of the target,
            // so the model swings in from there.
            m.key2 = KeyAround(TargetPosition(), -toward);
            m.duration = std::max(s.durationRange.RandomBetween(), 1e-4f);
            m.scale = s.scaleRange.RandomBetween();
            m.object = TakeModel(m.start);
            ++spawned;
            nextSpawn = engine::Time::time + s.delay;
            if (m.object.Get())
                models.push_back(m);
            else
                engine::Log::Error("[Currency Animation]: the currency has no model to fly");
        }
        // Read anew on each pass: when the target is followed, only the curve's end point moves
        // with it.
        const engine::Vector3 to = TargetPosition();
        for (size_t i = 0; i < models.size();) {
            Model& m = models[i];
            engine::GameObject* o = m.object.Get();
            m.progress += engine::Time::deltaTime / m.duration;
            if (!o || m.progress >= 1.0f) {
                if (o) o->SetActive(false);
                models.erase(models.begin() + static_cast<std::ptrdiff_t>(i));
                OnItemMovementCompleted.Invoke();
                // Without this return, a stop made by the last arrival's handler would reach the
                // completion test with an empty list and raise OnAnimationCompleted.
                if (!isPlaying) co_return;
                continue;
            }
            const float t = Ease::Interpolate(m.progress, Ease::Type::SineInOut);
            o->transform().SetPosition(Bezier::EvaluateCubic(m.start, m.key1, m.key2, to, t));
            const float shape = s.scaleCurve.keys.empty()
                                    ? 1.0f
                                    : s.scaleCurve.Evaluate(Ease::Interpolate(m.progress, Ease::Type::QuadOutIn));
            // The random size chosen at launch multiplies the curve: scale 1.2 at a curve value of
            // 0.5 gives 0.6.
            o->transform().SetLocalScale(m.scale * shape);
            ++i;
        }
        if (spawned >= total && models.empty()) {
            // Cleared before the event, so handlers already see the case as finished.
            isPlaying = false;
            OnAnimationCompleted.Invoke();
            co_return;
        }
        co_await engine::NextFrame();
    }
}

}  // namespace Orvanta
