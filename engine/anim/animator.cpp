/*
 * Plays the states of an animator controller on a tree of nodes. Each world has one system whose
 * animation phase hook advances the enabled animators in turn. An advance moves the playing
 * state's time, gathers the clip events it passed, continues or picks a transition, writes the
 * blended pose and finally fires the events. Parameters set between frames decide which
 * transitions are taken. Runtime state belongs to the controller it was built from, so most entry
 * points first check whether the controller has changed.
 */
#include "engine/anim/animator.h"

#include "engine/anim/animation_events.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace engine {

// ---- the animation phase of one world ----

class AnimatorSystem {
public:
    static AnimatorSystem* Find(const World& w) {
        for (auto& e : All())
            if (e.world == &w && e.serial == w.serial()) return e.system.get();
        return nullptr;
    }
    static AnimatorSystem& For(World& w) {
        if (AnimatorSystem* s = Find(w)) return *s;
        auto& all = All();
        // Removes a system left by an earlier world at this address. Systems are held by pointer,
        // so the reference returned here and the one captured by the hook stay valid when the
        // table grows.
        std::erase_if(all, [&w](const Entry& e) { return e.world == &w; });
        all.push_back({&w, w.serial(), std::make_unique<AnimatorSystem>(w)});
        return *all.back().system;
    }
    // Systems outlive their worlds (a World has no teardown callback); nothing here touches owner
    // after that.
    explicit AnimatorSystem(World& w) : owner(&w) {}

    // systemSlot is the animator's index in the list, or negative when it is not listed, which
    // makes a second Add or Remove harmless.
    void Add(Animator& a) {
        if (a.systemSlot >= 0) return;
        a.systemSlot = static_cast<int>(list.size());
        list.push_back(&a);
        // (Re)made with the first animator: World::Clear drops every hook once all are gone.
        if (live++ == 0) {
            if (hookId) owner->RemovePhaseHook(hookId);
            hookId = owner->AddPhaseHook(Phase::Animation, [this] { Run(); });
        }
    }
    void Remove(Animator& a) {
        if (a.systemSlot < 0) return;
        // The slot is emptied and not erased, because Run may be walking the list by index; it is
        // closed up at the end of the pass.
        list[static_cast<size_t>(a.systemSlot)] = nullptr;
        a.systemSlot = -1;
        --live;
        dirty = true;
    }

private:
    struct Entry {
        const World* world;
        uint64_t serial;
        std::unique_ptr<AnimatorSystem> system;
    };
    static std::vector<Entry>& All() {
        static std::vector<Entry> all;
        return all;
    }

    void Run() {
        // By index: events may enable or disable animators meanwhile.
        for (size_t i = 0; i < list.size(); ++i) {
            Animator* a = list[i];
            if (!a) continue;
            const float dt = a->updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime;
            a->Advance(dt * a->speed);
        }
        // Compaction keeps the order and renumbers the slots: [a, null, c] becomes [a, c], and c
        // moves from slot 2 to 1. It has to wait until the loop above is done with its indices.
        if (dirty) {
            size_t w = 0;
            for (Animator* a : list) {
                if (!a) continue;
                a->systemSlot = static_cast<int>(w);
                list[w++] = a;
            }
            list.resize(w);
            dirty = false;
        }
    }

    World* owner;
    int hookId = 0;
    std::vector<Animator*> list;
    int live = 0;
    bool dirty = false;
};

// ---- Animator ----

int Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (char c : name) {
        // The cast makes the hash the same whether plain char is signed or not.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Field("updateMode", &Animator::updateMode)
        .Field("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable);
}

void Animator::Awake() { Sync(); }

void Animator::OnEnable() { AnimatorSystem::For(world()).Add(*this); }

void Animator::OnDisable() {
    // Find and not For: disabling must not create a system for a world that has none.
    if (AnimatorSystem* s = AnimatorSystem::Find(world())) s->Remove(*this);
    if (!keepAnimatorStateOnDisable) {
        ResetState();
        ResetParameters();
    }
}

// The controller is a reflected field and can be set without SetController, so a change is noticed
// here on the next use. The state, parameters and node bindings of the former controller hold
// indices that mean nothing in the new one and are discarded. Assigning the same controller again
// changes nothing.
void Animator::Sync() const {
    if (syncedController == controller) return;
    syncedController = controller;
    bound = false;
    ResetParameters();
    ResetState();
}

void Animator::SetController(AnimatorController* c) {
    controller = c;
    Sync();
}

// params runs parallel to the controller's parameter list, so one index serves both. Each default
// is stored in three forms: 2.5 becomes f = 2.5, i = 2 and b = true.
void Animator::ResetParameters() const {
    params.clear();
    if (!controller) return;
    for (const auto& d : controller->parameters) {
        Param p;
        p.type = d.type;
        p.f = d.defaultValue;
        p.i = static_cast<int>(d.defaultValue);
        p.b = d.defaultValue != 0.0f;
        params.push_back(p);
    }
}

void Animator::ResetState() const {
    current = {};
    nextPlaying = {};
    next = -1;
    transitionElapsed = 0.0f;
}

// Remembers a key per message so that a fault repeated each frame is logged once. Key 0 stands for
// a missing controller; the others are name hashes.
bool Animator::FirstWarning(int key) const {
    if (std::find(warned.begin(), warned.end(), key) != warned.end()) return false;
    warned.push_back(key);
    return true;
}

// Finds a parameter that has one of two accepted types. On a missing controller, an unknown id or
// a wrong type it warns once and returns null, so setters then do nothing and getters give false
// or 0. The pointer is into params and is good only until the next reset.
Animator::Param* Animator::Lookup(int id, std::string_view name, AnimatorParameterType a, AnimatorParameterType b) const {
    Sync();
    // Built only for a warning: parameters are set every frame.
    auto label = [&] { return name.empty() ? fmt::format("with id {}", id) : fmt::format("\"{}\"", name); };
    if (!controller) {
        if (FirstWarning(0)) Log::WarningF("[Animator]: {}: the animator has no controller", gameObject().name);
        return nullptr;
    }
    const int idx = controller->FindParameter(id);
    if (idx < 0 || static_cast<size_t>(idx) >= params.size()) {
        if (FirstWarning(id)) Log::WarningF("[Animator]: {}: parameter {} does not exist", gameObject().name, label());
        return nullptr;
    }
    Param& p = params[static_cast<size_t>(idx)];
    if (p.type != a && p.type != b) {
        if (FirstWarning(id))
            Log::WarningF("[Animator]: {}: parameter {} is a {}, not a {}", gameObject().name, label(), EnumName(p.type),
                          EnumName(a));
        return nullptr;
    }
    return &p;
}

void Animator::SetBoolean(int id, std::string_view name, bool v, bool trigger) {
    const auto t = trigger ? AnimatorParameterType::Trigger : AnimatorParameterType::Bool;
    if (Param* p = Lookup(id, name, t, t)) p->b = v;
}

bool Animator::GetBoolean(int id, std::string_view name) const {
    // Reading accepts a trigger as well as a bool, while SetBoolean insists on the exact type.
    const Param* p = Lookup(id, name, AnimatorParameterType::Bool, AnimatorParameterType::Trigger);
    return p && p->b;
}

void Animator::SetNumber(int id, std::string_view name, float v, AnimatorParameterType type) {
    if (Param* p = Lookup(id, name, type, type)) {
        // Both forms are kept in step, since conditions and speed multipliers read f or i as they
        // need: 2.7 stores 2.7 and 2.
        p->f = v;
        p->i = static_cast<int>(v);
    }
}

float Animator::GetNumber(int id, std::string_view name, AnimatorParameterType type) const {
    const Param* p = Lookup(id, name, type, type);
    if (!p) return 0.0f;
    return type == AnimatorParameterType::Int ? static_cast<float>(p->i) : p->f;
}

bool Animator::HasParameter(std::string_view name) const { return controller && controller->FindParameter(StringToHash(name)) >= 0; }

void Animator::Play(std::string_view state, float normalizedTime) {
    Sync();
    // Checked here only so that the warning can show the name; a missing controller falls through
    // to the id version, which reports it.
    if (controller && controller->FindState(StringToHash(state)) < 0) {
        if (FirstWarning(StringToHash(state)))
            Log::WarningF("[Animator]: {}: state \"{}\" could not be found", gameObject().name, state);
        return;
    }
    Play(StringToHash(state), normalizedTime);
}

void Animator::Play(int stateHash, float normalizedTime) {
    Sync();
    const int s = controller ? controller->FindState(stateHash) : -1;
    if (s < 0) {
        if (FirstWarning(stateHash))
            Log::WarningF("[Animator]: {}: state with id {} could not be found", gameObject().name, stateHash);
        return;
    }
    // Drops a transition in progress. Entering restarts the state even if it is already playing,
    // and the pose changes only at the next Advance.
    next = -1;
    Enter(current, s, normalizedTime);
}

std::string_view Animator::GetCurrentStateName() const {
    Sync();
    if (!controller || current.state < 0) return {};
    return controller->states[static_cast<size_t>(current.state)].name;
}

std::string_view Animator::GetNextStateName() const {
    if (!controller || next < 0 || nextPlaying.state < 0) return {};
    return controller->states[static_cast<size_t>(nextPlaying.state)].name;
}

float Animator::GetCurrentNormalizedTime() const {
    if (!controller || current.state < 0) return 0.0f;
    // Not wrapped: a looping one-second clip that has played for 2.5 seconds returns 2.5.
    return current.time / StateLength(current.state);
}

namespace {
// Depth first, starting with the node itself, so the first match in that order wins when names
// repeat.
Transform* FindDeep(Transform& t, std::string_view name) {
    if (t.gameObject().name == name) return &t;
    for (Transform* c : t.Children())
        if (Transform* f = FindDeep(*c, name)) return f;
    return nullptr;
}
}  // namespace

Transform* Animator::GetBoneTransform(std::string_view nodeName) const { return FindDeep(transform(), nodeName); }

void Animator::Rebind() { bound = false; EnsureBound(); }

// Resolves clip tracks to nodes once per controller. States that animate the same property of the
// same path share one binding, which is what lets two states be blended slot by slot. The rest
// values are read from the nodes as they stand at this moment, so binding again takes whatever
// pose they then have as the rest pose.
void Animator::EnsureBound() {
    Sync();
    if (bound || !controller) return;
    bound = true;
    bindings.clear();
    trackBinding.assign(controller->states.size(), {});
    std::vector<std::pair<std::string, AnimatedProperty>> keys;
    for (size_t s = 0; s < controller->states.size(); ++s) {
        const AnimationClip* clip = controller->states[s].clip;
        if (!clip) continue;
        for (const auto& track : clip->tracks) {
            int index = -1;
            for (size_t k = 0; k < keys.size(); ++k)
                if (keys[k].first == track.path && keys[k].second == track.property) index = static_cast<int>(k);
            if (index < 0) {
                Transform* node = track.path.empty() ? &transform() : transform().Find(track.path);
                if (!node) {
                    // Remembered as missing so that the message comes once.
                    Log::WarningF("[Animator]: {}: {}: no node \"{}\" to animate", gameObject().name, clip->path, track.path);
                    keys.emplace_back(track.path, track.property);
                    bindings.push_back({});
                    index = static_cast<int>(bindings.size()) - 1;
                } else {
                    Binding b;
                    b.node = &node->gameObject();
                    b.property = track.property;
                    b.restVector = track.property == AnimatedProperty::Scale ? node->localScale() : node->localPosition();
                    b.restRotation = node->localRotation();
                    b.restActive = node->gameObject().activeSelf();
                    keys.emplace_back(track.path, track.property);
                    bindings.push_back(b);
                    index = static_cast<int>(bindings.size()) - 1;
                }
            }
            // Entry k belongs to the clip's track k, so a missing node must still add its -1 or
            // later tracks would be shifted.
            trackBinding[s].push_back(bindings[static_cast<size_t>(index)].node ? index : -1);
        }
    }
    poseA.resize(bindings.size());
    poseB.resize(bindings.size());
}

// A state without a clip lasts one second. The lower bound keeps divisions by the length valid for
// clips of length 0.
float Animator::StateLength(int state) const {
    const AnimationClip* clip = controller->states[static_cast<size_t>(state)].clip;
    if (!clip) return 1.0f;
    return std::max(clip->length, 1.0f / 60.0f);
}

float Animator::StateSpeed(int state) const {
    const auto& s = controller->states[static_cast<size_t>(state)];
    float v = s.speed;
    // The parameter multiplies the state's own speed: 1.5 with a parameter of 2 plays at 3. A
    // non-finite result stops the state, as it would otherwise spoil its time for good.
    if (s.speedParameterIndex >= 0 && static_cast<size_t>(s.speedParameterIndex) < params.size())
        v *= params[static_cast<size_t>(s.speedParameterIndex)].f;
    return std::isfinite(v) ? v : 0.0f;
}

void Animator::Enter(Playing& p, int state, float normalized) const {
    p.state = state;
    p.time = std::max(0.0f, normalized) * StateLength(state);
    p.cursor = p.time;
    // Marks the entry time itself as not yet checked for events. Without it an event at time 0
    // would be missed, because later checks leave out their starting point.
    p.inclusive = true;
}

// Queues the events between the last check and the current time. The start is excluded after the
// first check, so an event on a frame boundary fires once. The cursor moves even when nothing is
// queued, and time that runs backwards queues nothing.
void Animator::CollectEvents(Playing& p) {
    const float from = p.cursor, to = p.time;
    const bool inclusive = p.inclusive;
    p.cursor = to;
    p.inclusive = false;
    const AnimationClip* clip = controller->states[static_cast<size_t>(p.state)].clip;
    if (!clip || clip->events.empty() || to < from) return;
    auto due = [&](float t) { return (inclusive ? t >= from : t > from) && t <= to; };
    const float L = clip->length;
    if (!clip->loop || L <= 0.0f) {
        for (const auto& e : clip->events)
            if (due(e.time)) pendingEvents.push_back(&e);
        return;
    }
    // Playing time is not wrapped, so event times are shifted by whole cycles. With L = 1, from =
    // 0.95 and to = 1.05, cycles 0 and 1 are tried and an event at 0 falls due at 1.0. The limit
    // of 64 further cycles bounds the work when a very short clip takes a large step.
    const double k0 = std::floor(double(from) / L), k1 = std::min(std::floor(double(to) / L), k0 + 64.0);
    for (double k = k0; k <= k1; k += 1.0)
        for (const auto& e : clip->events)
            if (due(static_cast<float>(k * L) + e.time)) pendingEvents.push_back(&e);
}

// Conditions must hold together, and an empty list holds. Equals and NotEqual compare whole
// numbers with the threshold cut to an int, so a threshold of 2.9 matches 2.
bool Animator::ConditionsHold(const AnimatorTransitionDef& t) const {
    for (const auto& c : t.conditions) {
        const Param& p = params[static_cast<size_t>(c.parameterIndex)];
        const float value = p.type == AnimatorParameterType::Int ? static_cast<float>(p.i) : p.f;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = p.b; break;
            case AnimatorConditionMode::IfNot: ok = !p.b; break;
            case AnimatorConditionMode::Greater: ok = value > c.threshold; break;
            case AnimatorConditionMode::Less: ok = value < c.threshold; break;
            case AnimatorConditionMode::Equals: ok = p.i == static_cast<int>(c.threshold); break;
            case AnimatorConditionMode::NotEqual: ok = p.i != static_cast<int>(c.threshold); break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::ExitTimeReached(const AnimatorTransitionDef& t, float prevTime) const {
    const float L = StateLength(current.state);
    const float prevN = prevTime / L, curN = current.time / L;
    const AnimationClip* clip = controller->states[static_cast<size_t>(current.state)].clip;
    const bool looping = clip && clip->loop;
    // A state that does not loop keeps offering the exit once it is past exitTime. A looping state
    // with exitTime of 1 or more offers it only in the step that crosses that time.
    if (!looping || t.exitTime >= 1.0f) return curN >= t.exitTime && (!looping || prevN < t.exitTime);
    // A looping state offers an exit each time its cycle passes exitTime.
    return curN >= t.exitTime && std::floor(curN - t.exitTime) > std::floor(prevN - t.exitTime);
}

// Returns the first transition that qualifies, or -1. Those from any state come before the current
// state's own, so the order in the lists is their priority.
int Animator::PickTransition(float prevTime) const {
    const auto& ts = controller->transitions;
    for (int i : controller->anyStateTransitions) {
        const auto& t = ts[static_cast<size_t>(i)];
        // Without this, a condition that stays true would restart the target state again and
        // again.
        if (!t.canTransitionToSelf && t.toIndex == current.state) continue;
        if (t.hasExitTime && !ExitTimeReached(t, prevTime)) continue;
        if (ConditionsHold(t)) return i;
    }
    for (int i : controller->stateTransitions[static_cast<size_t>(current.state)]) {
        const auto& t = ts[static_cast<size_t>(i)];
        if (t.hasExitTime && !ExitTimeReached(t, prevTime)) continue;
        if (ConditionsHold(t)) return i;
    }
    return -1;
}

void Animator::StartTransition(int index) {
    const auto& t = controller->transitions[static_cast<size_t>(index)];
    // Triggers named in the conditions are used up by the transition taken; bools and numbers stay
    // as they are.
    for (const auto& c : t.conditions) {
        Param& p = params[static_cast<size_t>(c.parameterIndex)];
        if (p.type == AnimatorParameterType::Trigger) p.b = false;
    }
    // With no duration there is nothing to blend: the new state replaces the current one at once
    // and its pose is written in this same Advance.
    if (t.duration <= 0.0f) {
        Enter(current, t.toIndex, t.offset);
        CollectEvents(current);  // events at the entry time fire now
        return;
    }
    next = index;
    transitionElapsed = 0.0f;
    Enter(nextPlaying, t.toIndex, t.offset);
    CollectEvents(nextPlaying);
}

// The order matters: events are queued while times move, and handlers run only after the pose is
// written, because a handler may disable or destroy this animator.
void Animator::Advance(float dt) {
    Sync();
    if (!controller || controller->states.empty() || controller->defaultStateIndex < 0) return;
    EnsureBound();
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    if (current.state < 0) Enter(current, controller->defaultStateIndex, 0.0f);

    // Kept so that exit times can be tested against the step just made, not only its end.
    const float prev = current.time;
    current.time = std::max(0.0f, current.time + dt * StateSpeed(current.state));
    CollectEvents(current);
    // Both states advance and queue events during a blend, and no other transition is considered
    // until it ends. In the step that ends it the next state becomes current, with its event
    // cursor, so no event is queued twice.
    if (next >= 0) {
        nextPlaying.time = std::max(0.0f, nextPlaying.time + dt * StateSpeed(nextPlaying.state));
        CollectEvents(nextPlaying);
        transitionElapsed += dt;
        if (transitionElapsed >= controller->transitions[static_cast<size_t>(next)].duration) {
            current = nextPlaying;
            next = -1;
        }
    } else if (int t = PickTransition(prev); t >= 0) {
        StartTransition(t);
    }
    WritePose();
    FireEvents();
}

void Animator::Sample(const Playing& p, std::vector<Value>& out) const {
    // Starts from the rest pose, so nodes that this state does not animate return to rest and do
    // not keep what another state left on them.
    for (size_t i = 0; i < bindings.size(); ++i) out[i] = {bindings[i].restVector, bindings[i].restRotation, bindings[i].restActive};
    if (p.state < 0) return;
    const AnimationClip* clip = controller->states[static_cast<size_t>(p.state)].clip;
    if (!clip) return;
    const float L = clip->length;
    // Looping time is wrapped and other time is held at the end: with a length of 1.5 and a time
    // of 4.0, a looping clip samples 1.0 and any other samples 1.5.
    const float t = clip->loop && L > 0.0f ? std::fmod(p.time, L) : std::min(p.time, std::max(L, 0.0f));
    const auto& map = trackBinding[static_cast<size_t>(p.state)];
    for (size_t k = 0; k < clip->tracks.size() && k < map.size(); ++k) {
        const int b = map[k];
        if (b < 0) continue;
        const AnimationTrack& tr = clip->tracks[k];
        Value& v = out[static_cast<size_t>(b)];
        switch (tr.property) {
            case AnimatedProperty::Position:
            case AnimatedProperty::Scale: v.v = tr.SampleVector(t); break;
            case AnimatedProperty::Rotation: v.q = tr.SampleRotation(t); break;
            case AnimatedProperty::Active: v.active = tr.SampleActive(t); break;
        }
    }
}

void Animator::WritePose() {
    if (bindings.empty()) return;
    Sample(current, poseA);
    if (next >= 0) {
        Sample(nextPlaying, poseB);
        const float d = controller->transitions[static_cast<size_t>(next)].duration;
        const float w = d > 0.0f ? std::clamp(transitionElapsed / d, 0.0f, 1.0f) : 1.0f;
        for (size_t i = 0; i < poseA.size(); ++i) {
            poseA[i].v = math::LerpUnclamped(poseA[i].v, poseB[i].v, w);
            poseA[i].q = math::Slerp(poseA[i].q, poseB[i].q, w);
            // A flag cannot be blended, so it switches halfway: with a duration of 0.5 the new
            // state's value applies from 0.25 s.
            if (w >= 0.5f) poseA[i].active = poseB[i].active;
        }
    }
    // Writes only what changed, so that still nodes keep their transform versions.
    for (size_t i = 0; i < bindings.size(); ++i) {
        GameObject* node = bindings[i].node.Get();
        if (!node) continue;
        Transform& tr = node->transform();
        const Value& v = poseA[i];
        switch (bindings[i].property) {
            case AnimatedProperty::Position:
                if (tr.localPosition() != v.v) tr.SetLocalPosition(v.v);
                break;
            case AnimatedProperty::Scale:
                if (tr.localScale() != v.v) tr.SetLocalScale(v.v);
                break;
            case AnimatedProperty::Rotation:
                if (tr.localRotation() != v.q) tr.SetLocalRotation(v.q);
                break;
            case AnimatedProperty::Active:
                if (node->activeSelf() != v.active) node->SetActive(v.active);
                break;
        }
    }
}

void Animator::FireEvents() {
    if (pendingEvents.empty()) return;
    // A handler may destroy this animator, so the reference is tested after each call and before
    // any member is touched again.
    const Ref<Animator> self(this);
    GameObject& target = gameObject();
    for (size_t i = 0; i < pendingEvents.size(); ++i) {
        const AnimationEventDef* e = pendingEvents[i];
        if (AnimationEvents::Invoke(target, e->function) == 0)
            if (FirstWarning(StringToHash(e->function) ^ 0x5bd1e995))
                Log::ErrorF("[Animator]: {}: animation event \"{}\" has no receiver on this object", target.name, e->function);
        if (!self) return;  // destroyed by the handler
        // If a handler disables the animator, the events still queued are dropped by the clear
        // below and do not fire when it is enabled again.
        if (!isActiveAndEnabled()) break;
    }
    pendingEvents.clear();
}

}  // namespace engine
