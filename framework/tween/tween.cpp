/*
 * Drives time-based callbacks in three separate channels, one for each of the fixed, frame and
 * late update hooks. A tween is taken from its free list, configured through chained setters and
 * placed in a channel slot by StartTween; from then on Run advances its state, calls Invoke, and
 * on completion runs its callbacks and kills it. Killing only marks a tween: the slot is emptied
 * after the pass, and the holes are closed before the next pass or addition. The channel holds one
 * counted reference to a listed tween, given back by Detach, and the last Release hands the object
 * back for reuse. Static calls reach the channels through the one live runner.
 */
#include "framework/tween/tween.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "framework/tween/tween_cases.h"

#include <algorithm>

namespace Orvanta {

// Set by Init or Awake, and cleared only by the runner it points to, so destroying a refused
// second runner leaves the live one in place.
Tween* Tween::instance = nullptr;
// Keeps the missing-runner error to one log; cleared when a runner becomes live, so a later loss
// is reported again.
bool Tween::missingLogged = false;

namespace {
// Gives -1 for a value outside the channels, and callers differ on it: Add falls back to the frame
// channel, NextFrame starts nothing and the inspection calls return 0.
int ChannelIndex(TweenType type) {
    auto i = static_cast<int>(type);
    return (i >= 0 && i < TWEEN_CHANNEL_COUNT) ? i : -1;
}
const char* ChannelLogName(int channel) {
    switch (channel) {
        case 1: return "fixed";
        case 2: return "late";
        default: return "update";
    }
}
}  // namespace

// ---- TweenCase ----

TweenHandle TweenCase::StartTween() {
    TweenHandle handle(this);
    // The channel index covers a listed tween; isKilling covers one already detached, whose
    // channel is -1 again.
    if (channel >= 0 || isKilling) return handle;  // already started (or ended): never listed twice
    Tween* runner = Tween::Live();
    if (!runner) return {};
    runner->Add(*this);
    return handle;
}

// A tween without a target is always valid. One whose target is gone is killed by Run without its
// completion callbacks.
bool TweenCase::Validate() { return !hasTarget || parentObject.Get() != nullptr; }

TweenCase& TweenCase::SetEasing(Ease::Type ease) {
    easeFunction = Ease::GetFunction(ease);
    return *this;
}

TweenCase& TweenCase::OnComplete(TweenCallback callback) {
    // A callback added while the list is running is dropped, because growing the vector could move
    // the very callback being executed.
    if (!runningCallbacks && callback) onCompleteCallback.push_back(std::move(callback));
    return *this;
}

// Does not run the completion callbacks. The isKilling guard queues a tween for removal only once,
// and a tween killed before its start can no longer be started.
TweenCase& TweenCase::Kill() {
    if (isKilling) return *this;
    isActive = false;
    isKilling = true;
    if (Tween* runner = Tween::instance; runner && channel >= 0) runner->MarkForKill(*this);
    return *this;
}

// Only sets flags: the last Invoke and the callbacks come in the channel's next pass that
// processes this tween, so a scaled tween still waits while time is frozen.
TweenCase& TweenCase::Complete() {
    isPaused = false;
    state = 1.0f;
    isCompleted = true;
    return *this;
}

TweenCase& TweenCase::Pause() {
    isPaused = true;
    return *this;
}

TweenCase& TweenCase::Resume() {
    isPaused = false;
    return *this;
}

TweenCase& TweenCase::SetTime(float duration) {
    // The whole length of the tween in seconds: Run adds delta / delay to the state.
    delay = duration;
    return *this;
}

TweenCase& TweenCase::SetUnscaledMode(bool unscaled) {
    isUnscaled = unscaled;
    return *this;
}

TweenCase& TweenCase::SetType(TweenType type) {
    // Add reads this once to choose the channel, so a change after the start does not move the
    // tween.
    tweenType = type;
    return *this;
}

void TweenCase::Clear() {
    onCompleteCallback.clear();
    parentObject.Reset();
}

void TweenCase::RunCompleteCallbacks() {
    runningCallbacks = true;
    // Index loop over a list nobody appends to meanwhile (see OnComplete).
    for (size_t i = 0; i < onCompleteCallback.size(); ++i) onCompleteCallback[i]();
    runningCallbacks = false;
}

// Sets the reference count to zero outright, so it must not be called while anything still holds
// the tween.
void TweenCase::ResetForReuse() {
    activeId = -1;
    delay = 0.0f;
    isActive = isPaused = isUnscaled = isCompleted = isKilling = false;
    tweenType = TweenType::Frame;
    state = 0.0f;
    easeFunction = Ease::Linear;
    parentObject.Reset();
    onCompleteCallback.clear();
    refs = 0;
    channel = -1;
    hasTarget = false;
    runningCallbacks = false;
}

void TweenCase::Release() {
    if (--refs != 0) return;
    Clear();  // a tween that never reached a channel may still hold callbacks
    // Must stay last: once recycled, the object may be handed out again.
    if (recycle) recycle(this);
}

void TweenCaseUpdateNextFrame::Invoke(float) {
    // Run raises the count before it invokes tweens, so the current pass is already included in
    // this comparison.
    if (Tween::FramesCount(static_cast<TweenType>(std::clamp(static_cast<int>(tweenType), 0, 2))) >= resultFrame) {
        state = 1.0f;
        isCompleted = true;
    }
}

// ---- runner ----

Tween::~Tween() {
    // Finds nothing left if OnDestroy has already run, since ReleaseAll empties the slots.
    ReleaseAll();
    if (instance == this) instance = nullptr;
}

void Tween::Init(int frameCapacity, int fixedStepCapacity, int lateFrameCapacity, bool logs) {
    // Init may be repeated on the live runner, for example to replace the default sizes given by
    // Awake; a second runner is refused and keeps its own state unchanged.
    if (instance && instance != this) {
        engine::Log::Error("[Tween]: Another tween runner is already initialised!");
        return;
    }
    instance = this;
    missingLogged = false;
    systemLogs = logs;
    Allocate(frameCapacity, fixedStepCapacity, lateFrameCapacity);
}

void Tween::Awake() {
    if (!instance) {
        instance = this;
        missingLogged = false;
    }
    // Skipped when Init came first, so its sizes are not overwritten by the defaults.
    if (!allocated) Allocate(DEFAULT_CAPACITY, DEFAULT_CAPACITY, DEFAULT_CAPACITY);
}

void Tween::Allocate(int frameCapacity, int fixedStepCapacity, int lateFrameCapacity) {
    const int caps[TWEEN_CHANNEL_COUNT] = {frameCapacity, fixedStepCapacity, lateFrameCapacity};
    for (int i = 0; i < TWEEN_CHANNEL_COUNT; ++i) {
        Channel& ch = channels[i];
        // Packs the running tweens into slots 0 to count - 1, so the resize below cannot cut one
        // off even when it shrinks the array.
        if (ch.requiresReorganization) Reorganize(ch);
        // Never below what is already running.
        int size = std::max({caps[i], ch.count, 1});
        ch.tweens.resize(static_cast<size_t>(size), nullptr);
        ch.killingTweens.reserve(static_cast<size_t>(size));
        ch.removing.reserve(static_cast<size_t>(size));
        // Only the first call sets these marks. A later resize must keep them, or PassFrameBase
        // would misjudge whether this frame's pass has run.
        if (!allocated) {
            ch.lastPassFrame = engine::Time::frameCount;
            ch.lastPassFixedTime = engine::Time::fixedTime;
        }
    }
    allocated = true;
}

Tween* Tween::Live() {
    if (instance) {
        if (!instance->allocated) instance->Allocate(DEFAULT_CAPACITY, DEFAULT_CAPACITY, DEFAULT_CAPACITY);
        return instance;
    }
    if (!missingLogged) {
        missingLogged = true;
        engine::Log::Error("[Tween]: There is no tween runner! Add the Tween component and call Init first.");
    }
    return nullptr;
}

void Tween::Add(TweenCase& tween) {
    int index = ChannelIndex(tween.tweenType);
    if (index < 0) index = 0;  // an unknown channel runs with the frame updates
    Channel& ch = channels[index];

    // Growth is needed only when no slot is free: a full channel of 300 goes to 350. The two kill
    // lists grow along with it so that removal need not allocate during a pass.
    if (ch.count == static_cast<int>(ch.tweens.size())) {
        size_t size = ch.tweens.size() + CAPACITY_STEP;
        ch.tweens.resize(size, nullptr);
        ch.killingTweens.reserve(size);
        ch.removing.reserve(size);
        if (systemLogs)
            engine::Log::WarningF(
                "[Tween]: The amount of the tweens ({}) was adjusted. Current size - {}. Change the default amount to "
                "prevent performance leak!",
                ChannelLogName(index), size);
    }
    // With holes, slot count may still be occupied. If slots 0 to 4 are used and slot 1 is
    // emptied, count is 4 but slot 4 holds a tween; compaction moves it to 3 and frees 4.
    if (ch.requiresReorganization) Reorganize(ch);

    tween.AddRef();  // the channel's reference
    tween.channel = index;
    tween.isActive = true;
    tween.activeId = ch.count;
    ch.tweens[static_cast<size_t>(ch.count)] = &tween;
    ch.maxActiveLastIndex = ch.count;
    ch.count += 1;
    ch.hasActiveTweens = true;
}

// The slot stays filled until RemoveKilled, so indices do not shift under a running pass and
// ActiveCount still includes the tween until then.
void Tween::MarkForKill(TweenCase& tween) {
    if (tween.channel < 0 || tween.activeId < 0) return;
    channels[tween.channel].killingTweens.push_back(&tween);
}

// Makes a frame offset mean the same before and after this frame's pass. With a count of 10 and
// the pass still due, the base is 11; once the pass has run, the count itself is 11. Either way an
// offset of 1 gives 12, the next frame's pass. Outside a fixed step no fixed pass is due.
int Tween::PassFrameBase(int index) const {
    const Channel& ch = channels[index];
    bool passDue;
    if (index == static_cast<int>(TweenType::FixedStep))
        passDue = engine::Time::inFixedTimeStep && ch.lastPassFixedTime != engine::Time::fixedTime;
    else
        passDue = ch.lastPassFrame != engine::Time::frameCount;
    // A pass still due this frame counts as the current one.
    return passDue ? ch.framesCount + 1 : ch.framesCount;
}

void Tween::Run(int index, float deltaTime, float unscaledDeltaTime) {
    Channel& ch = channels[index];
    // Count and marks advance before the early return, so an empty channel keeps counting passes,
    // and a NextFrame made from a callback sees this pass as already run.
    ch.framesCount += 1;
    ch.lastPassFrame = engine::Time::frameCount;
    ch.lastPassFixedTime = engine::Time::fixedTime;
    if (!ch.hasActiveTweens) return;
    if (ch.requiresReorganization) Reorganize(ch);

    const bool frozen = engine::Time::timeScale <= 0.0f;
    // Count re-read every step: tweens started by callbacks join this pass.
    for (int i = 0; i < ch.count; ++i) {
        // Slots do not move during the loop: kills leave them filled until RemoveKilled, and
        // additions go at the end.
        TweenCase* t = ch.tweens[static_cast<size_t>(i)];
        if (!t) continue;
        if (!t->Validate()) {
            t->Kill();
            continue;
        }
        if (!t->isActive || t->isPaused) continue;

        float delta;
        if (t->isUnscaled) {
            delta = unscaledDeltaTime;
        } else {
            // Skips the tween entirely, so at time scale 0 even a zero-length or completed scaled
            // tween does not finish.
            if (frozen) continue;
            delta = deltaTime;
        }
        // A zero duration finishes at once rather than dividing by zero.
        t->state = t->delay > 0.0f ? t->state + delta / t->delay : 1.0f;
        if (t->state < 0.0f) {
            t->state = 0.0f;
        } else {
            t->state = std::min(t->state, 1.0f);
            // Set before Invoke, so the final Invoke sees a state of exactly 1. With a delay of 2
            // seconds and deltas of 0.5, the state goes 0.25, 0.5, 0.75, 1 and finishes in the
            // fourth pass.
            if (t->state >= 1.0f) t->isCompleted = true;
        }

        t->Invoke(delta);

        // Checked after Invoke, which may itself complete the tween, as the next-frame case does,
        // or kill it, in which case no callbacks run.
        if (t->isCompleted && t->isActive) {
            t->DefaultComplete();
            t->RunCompleteCallbacks();
            // Does nothing if a callback already killed the tween; the remaining callbacks have
            // run all the same.
            t->Kill();
        }
    }
    RemoveKilled(ch);
}

void Tween::RemoveKilled(Channel& ch) {
    if (ch.killingTweens.empty()) return;
    ch.removing.clear();
    for (size_t k = ch.killingTweens.size(); k-- > 0;) {
        TweenCase* t = ch.killingTweens[k];
        int slot = t->activeId;
        // Already removed from its slot, so it must not lower the count a second time.
        if (slot < 0) continue;
        ch.tweens[static_cast<size_t>(slot)] = nullptr;
        t->activeId = -1;
        ch.count -= 1;
        ch.reorganizeFromId = ch.reorganizeFromId < 0 ? slot : std::min(ch.reorganizeFromId, slot);
        ch.requiresReorganization = true;
        ch.removing.push_back(t);
    }
    ch.hasActiveTweens = ch.count > 0;
    // Emptied before Detach, so that a Kill made while callbacks are being destroyed stays queued
    // for the next pass instead of being lost.
    ch.killingTweens.clear();
    // Last: dropping callbacks may release other handles.
    for (TweenCase* t : ch.removing) Detach(*t);
    ch.removing.clear();
}

// Closes the holes while keeping the order of the tweens, so that slots 0 to count - 1 are filled.
// Moving starts at the lowest hole, as everything below it is already packed.
void Tween::Reorganize(Channel& ch) {
    if (ch.count == 0) {
        ch.reorganizeFromId = -1;
        ch.maxActiveLastIndex = -1;
    } else if (ch.reorganizeFromId == ch.maxActiveLastIndex) {
        // The lowest hole is also the highest used slot, so it is the only one and nothing has to
        // move.
        ch.maxActiveLastIndex -= 1;
    } else if (ch.reorganizeFromId >= 0) {
        int write = ch.reorganizeFromId;
        for (int read = ch.reorganizeFromId; read <= ch.maxActiveLastIndex; ++read) {
            TweenCase* t = ch.tweens[static_cast<size_t>(read)];
            if (!t) continue;
            if (read != write) {
                ch.tweens[static_cast<size_t>(write)] = t;
                ch.tweens[static_cast<size_t>(read)] = nullptr;
                // RemoveKilled empties the slot named by activeId, so it must follow every move.
                t->activeId = write;
            }
            ++write;
        }
        ch.maxActiveLastIndex = write - 1;
    }
    ch.requiresReorganization = false;
    ch.reorganizeFromId = -1;
}

void Tween::Detach(TweenCase& tween) {
    tween.isActive = false;
    // Stays set so that a handle outliving the pass cannot start the tween again.
    tween.isKilling = true;
    tween.activeId = -1;
    tween.channel = -1;
    tween.Clear();
    tween.Release();  // the channel's reference
}

void Tween::ReleaseAll() {
    for (Channel& ch : channels) {
        ch.removing.clear();
        for (TweenCase*& t : ch.tweens) {
            if (t) ch.removing.push_back(t);
            t = nullptr;
        }
        // Tweens waiting here still sit in their slots, so the loop above has already collected
        // them.
        ch.killingTweens.clear();
        ch.count = 0;
        ch.hasActiveTweens = false;
        ch.requiresReorganization = false;
        ch.reorganizeFromId = ch.maxActiveLastIndex = -1;
        // Runs after the channel is reset, so code triggered by the destroyed callbacks meets an
        // empty channel. Completion callbacks are dropped, not run.
        for (TweenCase* t : ch.removing) Detach(*t);
        ch.removing.clear();
    }
}

void Tween::FixedUpdate() {
    float scaled = engine::Time::fixedDeltaTime;
    // At scale 0.5 a step of 0.02 stands for 0.04 real seconds. A scale of 0 uses the step as it
    // is, to avoid dividing by zero.
    float scale = engine::Time::timeScale;
    // Real seconds one fixed step stands for.
    float unscaled = scale > 0.0f ? scaled / scale : scaled;
    Run(static_cast<int>(TweenType::FixedStep), scaled, unscaled);
}

void Tween::Update() { Run(static_cast<int>(TweenType::Frame), engine::Time::deltaTime, engine::Time::unscaledDeltaTime); }

void Tween::LateUpdate() {
    Run(static_cast<int>(TweenType::LateFrame), engine::Time::deltaTime, engine::Time::unscaledDeltaTime);
}

void Tween::OnDestroy() {
    ReleaseAll();
    if (instance == this) instance = nullptr;
}

// ---- static operations ----

TweenHandle Tween::DelayedCall(float delay, TweenCallback callback, bool unscaledTime, TweenType tweenType) {
    // This path needs no runner. With a positive delay and no runner, the callback is dropped
    // without being run.
    if (delay <= 0.0f) {
        callback();
        return {};
    }
    auto* t = NewCase<TweenCaseDefault>();
    if (!t) return {};
    t->OnComplete(std::move(callback));
    return t->SetTime(delay).SetUnscaledMode(unscaledTime).SetType(tweenType).StartTween();
}

TweenHandle Tween::NextFrame(TweenCallback callback, int framesOffset, bool unscaledTime, TweenType tweenType) {
    int index = ChannelIndex(tweenType);
    if (index < 0) return {};
    Tween* runner = Live();
    if (!runner) return {};
    auto* t = TweenCasePool<TweenCaseUpdateNextFrame>::Acquire();
    // The target is a pass count of the channel rather than a time.
    t->Setup(std::move(callback), runner->PassFrameBase(index) + framesOffset);
    t->SetUnscaledMode(unscaledTime).SetType(tweenType);
    return t->StartTween();
}

TweenHandle Tween::DoFloat(float startValue, float resultValue, float time, engine::Delegate<float> callback,
                           bool unscaledTime, TweenType tweenType) {
    // Unlike DelayedCall, a time of 0 or less is not handled at once: the tween is listed and
    // finishes in a pass.
    auto* t = NewCase<TweenCaseFloat>();
    if (!t) return {};
    t->Setup(startValue, resultValue, std::move(callback));
    return t->SetTime(time).SetUnscaledMode(unscaledTime).SetType(tweenType).StartTween();
}

engine::RoutineHandle Tween::InvokeRoutine(engine::Routine routine) {
    Tween* runner = Live();
    if (!runner) return {};
    return runner->StartRoutine(std::move(routine));
}

void Tween::StopInvokedRoutine(engine::RoutineHandle& handle) {
    // Uses instance rather than Live, so stopping a routine after the runner is gone logs nothing;
    // the handle is emptied either way.
    if (instance) instance->StopRoutine(handle);
    handle = {};
}

int Tween::ActiveCount(TweenType channel) {
    int i = ChannelIndex(channel);
    // Includes paused tweens and killed ones not yet removed.
    return (instance && i >= 0) ? instance->channels[i].count : 0;
}

int Tween::ActiveUnscaledCount() {
    if (!instance) return 0;
    // Scans up to the highest used slot instead of count, because holes may be waiting for
    // compaction. Killed and paused tweens are left out.
    int n = 0;
    for (const Channel& ch : instance->channels)
        for (int i = 0; i <= ch.maxActiveLastIndex && i < static_cast<int>(ch.tweens.size()); ++i)
            if (const TweenCase* t = ch.tweens[static_cast<size_t>(i)]; t && t->isActive && !t->isPaused && t->isUnscaled) ++n;
    return n;
}

int Tween::Capacity(TweenType channel) {
    int i = ChannelIndex(channel);
    return (instance && i >= 0) ? static_cast<int>(instance->channels[i].tweens.size()) : 0;
}

int Tween::FramesCount(TweenType channel) {
    int i = ChannelIndex(channel);
    // Without a runner this is 0, the same as for a channel that has not run yet.
    return (instance && i >= 0) ? instance->channels[i].framesCount : 0;
}

}  // namespace Orvanta
