#pragma once
// The tween runner: one component on the persistent initialiser object. Each channel keeps its
// active tweens in a preallocated array (grown by 50 slots, with a warning, only when full);
// removal empties a slot and the array is compacted lazily before the next pass or addition,
// so a frame allocates nothing.
//
// Channels run in the runner's own hooks: FixedStep in FixedUpdate, Frame in Update, LateFrame
// in LateUpdate. Static operations use the live runner; without one they log an error once and
// do nothing.

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "framework/tween/tween_case.h"

#include <vector>

namespace Orvanta {

class Tween : public engine::Component {
public:
    static constexpr int DEFAULT_CAPACITY = 300;
    static constexpr int CAPACITY_STEP = 50;

    Tween() = default;
    ~Tween() override;

    // Sizes the three channels and sets whether growth is logged. Makes this the live runner.
    void Init(int frameCapacity, int fixedStepCapacity, int lateFrameCapacity, bool systemLogs);

    // The live runner, or null.
    static Tween* Instance() { return instance; }

    // Runs callback after delay seconds and returns the tween; a delay <= 0 runs it at once and
    // returns none.
    static TweenHandle DelayedCall(float delay, TweenCallback callback, bool unscaledTime = false,
                                   TweenType tweenType = TweenType::Frame);
    // Runs callback in the pass of tweenType framesOffset frames from now (1: the next frame's
    // pass, whether or not this frame's pass has run yet). None for an unknown channel.
    static TweenHandle NextFrame(TweenCallback callback, int framesOffset = 1, bool unscaledTime = false,
                                 TweenType tweenType = TweenType::Frame);
    // Calls callback with start + (end - start) * e over time seconds, and with end at the finish.
    static TweenHandle DoFloat(float startValue, float resultValue, float time, engine::Delegate<float> callback,
                               bool unscaledTime = false, TweenType tweenType = TweenType::Frame);
    // Runs a routine hosted by the runner, so it outlives the scene that started it.
    static engine::RoutineHandle InvokeRoutine(engine::Routine routine);
    static void StopInvokedRoutine(engine::RoutineHandle& handle);

    // A fresh tween object of kind T from its free list; null (logged once) without a live runner.
    template <typename T>
    static T* NewCase() {
        if (!Live()) return nullptr;
        return TweenCasePool<T>::Acquire();
    }

    // Inspection (tests, debug overlay).
    static int ActiveCount(TweenType channel);
    // Running tweens on unscaled time in every channel: what still moves while the game's
    // time stands (an interface animating over a paused game).
    static int ActiveUnscaledCount();
    static int Capacity(TweenType channel);
    // Passes the channel has run.
    static int FramesCount(TweenType channel);

    void Awake() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    friend class TweenCase;

    struct Channel {
        std::vector<TweenCase*> tweens;   // length = capacity; null = empty slot
        std::vector<TweenCase*> killingTweens;
        std::vector<TweenCase*> removing;  // scratch for the end of a pass
        int count = 0;
        bool hasActiveTweens = false;
        bool requiresReorganization = false;
        int reorganizeFromId = -1;        // lowest hole
        int maxActiveLastIndex = -1;      // highest used slot
        int framesCount = 0;
        // When this channel last ran, to tell whether this frame's (or step's) pass is still due.
        int lastPassFrame = 0;
        float lastPassFixedTime = -1.0f;
    };

    // The live runner; logs once when there is none.
    static Tween* Live();
    void Allocate(int frameCapacity, int fixedStepCapacity, int lateFrameCapacity);
    void Add(TweenCase& tween);
    void MarkForKill(TweenCase& tween);
    void Run(int channelIndex, float deltaTime, float unscaledDeltaTime);
    void Reorganize(Channel& ch);
    void RemoveKilled(Channel& ch);
    void Detach(TweenCase& tween);
    void ReleaseAll();
    int PassFrameBase(int channelIndex) const;

    Channel channels[TWEEN_CHANNEL_COUNT];
    bool allocated = false;
    bool systemLogs = true;

    static Tween* instance;
    static bool missingLogged;
};

}  // namespace Orvanta
