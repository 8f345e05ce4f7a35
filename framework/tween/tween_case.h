#pragma once
// A tween: something the runner advances from progress 0 to 1 over `delay` seconds in one of
// its channels, then finishes (final value, completion callbacks) and removes.
//
// Ownership and handles. Tween objects come from a free list per kind and are reused, so
// callers never hold a TweenCase* across frames; they hold a TweenHandle. A handle keeps its
// tween object out of the free list for as long as it exists (an intrusive count; the runner
// holds one reference while the tween is in a channel). A handle kept after its tween ended
// therefore still reads that tween's final state (isActive false, isCompleted as it ended) and
// its Kill() is a no-op; it can never reach a newer tween that reused the object. When a tween
// leaves its channel its callbacks are dropped, so a callback that captured its own handle does
// not keep the object alive.
//
// Adding a kind (e.g. a canvas fade in another module): derive from TweenCase, implement
// Invoke and DefaultComplete, override Clear() to drop targets and callbacks, then
//   auto* t = Tween::NewCase<MyCase>(); if (!t) return {};   // null without a live runner
//   t->Setup(...); SetTarget(object);
//   return t->SetTime(time).SetUnscaledMode(unscaled).SetType(type).StartTween();

#include "engine/assets/reflection.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "framework/tween/ease.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Orvanta {

// The update channel.
enum class TweenType : int32_t { Frame = 0, FixedStep = 1, LateFrame = 2 };
inline constexpr int TWEEN_CHANNEL_COUNT = 3;

// A completion callback: a lambda, a free function or Bind(this, &T::Method) (skipped once
// its component is destroyed).
using TweenCallback = engine::Delegate<>;

class TweenHandle;
class Tween;

class TweenCase {
public:
    TweenCase() = default;
    virtual ~TweenCase() = default;
    TweenCase(const TweenCase&) = delete;
    TweenCase& operator=(const TweenCase&) = delete;

    int32_t activeId = -1;      // index in its channel's array; -1 when not in one
    float delay = 0.0f;         // the duration in seconds
    bool isActive = false;      // running; false after Kill or completion
    bool isPaused = false;
    bool isUnscaled = false;    // advance with unscaled time
    bool isCompleted = false;   // progress reached 1
    TweenType tweenType = TweenType::Frame;
    bool isKilling = false;     // already marked for removal
    float state = 0.0f;         // progress in [0, 1]
    Ease::Function easeFunction = Ease::Linear;
    engine::Ref<engine::GameObject> parentObject;  // the animated object, for Validate

    // Adds the tween to its channel and returns a handle to it; empty without a live runner.
    virtual TweenHandle StartTween();
    // False once the animated object is gone (tweens without one are always valid).
    virtual bool Validate();
    // Applies the current progress; deltaTime is the delta that advanced it.
    virtual void Invoke(float deltaTime) = 0;
    // Applies the final value.
    virtual void DefaultComplete() = 0;

    TweenCase& SetEasing(Ease::Type ease);
    // Callbacks accumulate and run in the order added. One added while the callbacks are
    // running is not run (the tween is finishing).
    TweenCase& OnComplete(TweenCallback callback);
    // Stops the tween without callbacks; it leaves its channel at the end of the current (or
    // next) pass. Safe to call repeatedly.
    TweenCase& Kill();
    // Jumps to the end; the next pass applies the final value and runs the callbacks.
    TweenCase& Complete();
    TweenCase& Pause();
    TweenCase& Resume();
    TweenCase& SetTime(float duration);
    TweenCase& SetUnscaledMode(bool unscaled);
    TweenCase& SetType(TweenType type);
    float Interpolate(float p) const { return easeFunction(p); }

    // Marks obj as the animated object: the tween is killed once it is destroyed.
    void SetTarget(engine::GameObject& obj) {
        parentObject = &obj;
        hasTarget = true;
    }

protected:
    // Drops what the kind refers to (targets, callbacks). Called when the tween leaves its
    // channel; overrides call the base.
    virtual void Clear();

private:
    friend class TweenHandle;
    friend class Tween;
    template <typename T>
    friend class TweenCasePool;

    void RunCompleteCallbacks();
    void ResetForReuse();
    void AddRef() { ++refs; }
    void Release();

    std::vector<TweenCallback> onCompleteCallback;
    void (*recycle)(TweenCase*) = nullptr;
    int refs = 0;
    int channel = -1;          // the channel it actually sits in (SetType later does not move it)
    bool hasTarget = false;
    bool runningCallbacks = false;
};

// Free list of one tween kind. Objects are made on demand and never freed, so a pool that has
// warmed up creates tweens without allocating.
template <typename T>
class TweenCasePool {
public:
    static T* Acquire() {
        Storage& s = Get();
        T* t;
        if (s.free.empty()) {
            s.all.push_back(std::make_unique<T>());
            t = s.all.back().get();
            t->recycle = &TweenCasePool::Recycle;
        } else {
            t = s.free.back();
            s.free.pop_back();
        }
        t->ResetForReuse();
        return t;
    }
    static int Created() { return static_cast<int>(Get().all.size()); }
    static int Free() { return static_cast<int>(Get().free.size()); }

private:
    struct Storage {
        std::vector<std::unique_ptr<T>> all;
        std::vector<T*> free;
    };
    static void Recycle(TweenCase* t) { Get().free.push_back(static_cast<T*>(t)); }
    // Never destroyed: handles in other static objects may be released during exit.
    static Storage& Get() {
        static Storage* s = new Storage;
        return *s;
    }
};

// What callers keep: the running tween, or none. Every operation on none does nothing.
class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(std::nullptr_t) {}
    explicit TweenHandle(TweenCase* t) : tween(t) {
        if (tween) tween->AddRef();
    }
    TweenHandle(const TweenHandle& o) : tween(o.tween) {
        if (tween) tween->AddRef();
    }
    TweenHandle(TweenHandle&& o) noexcept : tween(o.tween) { o.tween = nullptr; }
    TweenHandle& operator=(const TweenHandle& o) {
        if (o.tween) o.tween->AddRef();
        Reset();
        tween = o.tween;
        return *this;
    }
    TweenHandle& operator=(TweenHandle&& o) noexcept {
        if (this != &o) {
            Reset();
            tween = o.tween;
            o.tween = nullptr;
        }
        return *this;
    }
    ~TweenHandle() { Reset(); }

    void Reset() {
        TweenCase* t = tween;
        tween = nullptr;
        if (t) t->Release();
    }

    explicit operator bool() const { return tween != nullptr; }
    bool operator==(const TweenHandle& o) const { return tween == o.tween; }
    TweenCase* Get() const { return tween; }
    TweenCase* operator->() const { return tween; }

    bool isActive() const { return tween && tween->isActive; }
    bool isCompleted() const { return tween && tween->isCompleted; }
    bool isPaused() const { return tween && tween->isPaused; }
    bool isKilling() const { return tween && tween->isKilling; }
    float state() const { return tween ? tween->state : 0.0f; }

    TweenHandle SetEasing(Ease::Type ease) const { return Do(&TweenCase::SetEasing, ease); }
    TweenHandle OnComplete(TweenCallback callback) const {
        if (tween) tween->OnComplete(std::move(callback));
        return *this;
    }
    TweenHandle Kill() const { return Do(&TweenCase::Kill); }
    TweenHandle Complete() const { return Do(&TweenCase::Complete); }
    TweenHandle Pause() const { return Do(&TweenCase::Pause); }
    TweenHandle Resume() const { return Do(&TweenCase::Resume); }
    TweenHandle SetTime(float duration) const { return Do(&TweenCase::SetTime, duration); }
    TweenHandle SetUnscaledMode(bool unscaled) const { return Do(&TweenCase::SetUnscaledMode, unscaled); }
    TweenHandle SetType(TweenType type) const { return Do(&TweenCase::SetType, type); }
    float Interpolate(float p) const { return tween ? tween->Interpolate(p) : p; }

private:
    template <typename... P, typename... A>
    TweenHandle Do(TweenCase& (TweenCase::*op)(P...), A&&... a) const {
        if (tween) (tween->*op)(std::forward<A>(a)...);
        return *this;
    }
    TweenCase* tween = nullptr;
};

}  // namespace Orvanta

template <>
struct engine::EnumTraits<Orvanta::TweenType> {
    static constexpr std::string_view names[] = {"Frame", "FixedStep", "LateFrame"};
};
