/*
 * Drives the tween runner through simulated frames of fixed length and checks when values and
 * callbacks arrive in its three channels: Frame, FixedStep and LateFrame. A test first makes a
 * runner, then starts tweens through the static Tween calls or the DO helpers, steps the world and
 * reads the result through a TweenHandle. The runner is shared static state, so calls made without
 * one create no tween. The cases also pin down how slots are compacted, how ended tween objects
 * are reused, and what pausing, killing, completing and destroying do to a running tween.
 */
#include "framework/tween/register.h"
#include "framework/tween/tween.h"
#include "framework/tween/tween_cases.h"
#include "framework/tween/tween_extensions.h"

#include "engine/core/log.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Orvanta;
using engine::GameObject;
using engine::Time;
using engine::Vector3;

namespace {

constexpr float DT = 0.125f;  // exact in binary, so progress sums land on 1 exactly

// SetUp registers the tween types but makes no runner, so a test can choose the capacity or check
// what happens without one.
class TweenTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        RegisterTweenTypes();
    }
    // Gives all three channels the same starting capacity. Tests that don't care about growth use
    // the default of 8, more than they fill.
    Tween* MakeRunner(int capacity = 8) {
        GameObject* g = GameObject::Create("Initialiser");
        Tween* t = g->AddComponent<Tween>();
        t->Init(capacity, capacity, capacity, true);
        return t;
    }
    // Eight frames make one second of game time at time scale 1, so a one-second tween stands at
    // 0.25 after Frames(2) and ends on the eighth frame.
    void Frames(int n) { Step(n, DT); }
};

// Calls NextFrame from its own Update once, recording the frame of the call and of the callback.
class NextFrameCaller : public engine::Component {
public:
    TweenType channel = TweenType::Frame;
    int offset = 1;
    // -1 means not yet. calledAt also serves as the guard that limits Update to a single NextFrame
    // call.
    int calledAt = -1;
    int firedAt = -1;
    void Update() override {
        if (calledAt >= 0) return;
        calledAt = Time::frameCount;
        // The callback writes through this, so the component has to live until the callback has
        // fired.
        Tween::NextFrame([this] { firedAt = Time::frameCount; }, offset, false, channel);
    }
};

}  // namespace

// A delay of zero or less never becomes a tween: the callback runs inside DelayedCall, the handle
// is empty and the channel stays unused.
TEST_F(TweenTest, DelayedCallWithoutDelayRunsAtOnceAndReturnsNone) {
    MakeRunner();
    for (float delay : {0.0f, -1.0f}) {
        int calls = 0;
        TweenHandle h = Tween::DelayedCall(delay, [&] { ++calls; });
        EXPECT_EQ(calls, 1) << delay;
        EXPECT_FALSE(h) << delay;
        EXPECT_EQ(Tween::ActiveCount(TweenType::Frame), 0);
    }
}

TEST_F(TweenTest, DelayedCallFiresWhenItsTimeIsUpInItsChannel) {
    MakeRunner();
    for (TweenType type : {TweenType::Frame, TweenType::FixedStep, TweenType::LateFrame}) {
        int calls = 0;
        TweenHandle h = Tween::DelayedCall(0.5f, [&] { ++calls; }, false, type);
        ASSERT_TRUE(h);
        EXPECT_TRUE(h.isActive());
        EXPECT_EQ(Tween::ActiveCount(type), 1);
        // Three frames are 0.375 s, short of the 0.5 s delay in any channel.
        Frames(3);
        EXPECT_EQ(calls, 0) << static_cast<int>(type);
        Frames(2);  // fixed steps of 0.02 s need a little more than four frames to reach 0.5 s
        EXPECT_EQ(calls, 1) << static_cast<int>(type);
        EXPECT_TRUE(h.isCompleted());
        EXPECT_FALSE(h.isActive());
        EXPECT_EQ(Tween::ActiveCount(type), 0);
    }
}

// The count takes in tweens that run on unscaled time, in any channel, and leaves out scaled,
// paused and finished ones.
TEST_F(TweenTest, OnlyRunningUnscaledTweensCountAsMovingWhileGameTimeStands) {
    MakeRunner();
    EXPECT_EQ(Tween::ActiveUnscaledCount(), 0);
    Tween::DelayedCall(5.0f, [] {}, false, TweenType::Frame);   // game time: frozen by a pause
    TweenHandle late = Tween::DelayedCall(0.1f, [] {}, true, TweenType::LateFrame);
    TweenHandle held = Tween::DelayedCall(5.0f, [] {}, true, TweenType::Frame);
    EXPECT_EQ(Tween::ActiveUnscaledCount(), 2) << "unscaled ones in any channel";
    held.Pause();
    EXPECT_EQ(Tween::ActiveUnscaledCount(), 1) << "a paused tween moves nothing";
    // Ten frames are 1.25 s, enough to end the 0.1 s tween. The paused one is still unfinished but
    // does not count.
    Frames(10);
    EXPECT_FALSE(late.isActive());
    EXPECT_EQ(Tween::ActiveUnscaledCount(), 0) << "a finished one neither";
}

// Unlike DelayedCall with no delay, a tween of zero duration waits for a pass. It must then
// deliver the exact end value without dividing by its duration going wrong.
TEST_F(TweenTest, ZeroDurationCompletesInItsFirstPass) {
    MakeRunner();
    std::vector<float> values;
    TweenHandle h = Tween::DoFloat(2.0f, 5.0f, 0.0f, [&](float v) { values.push_back(v); });
    Frames(1);
    EXPECT_TRUE(h.isCompleted());
    ASSERT_FALSE(values.empty());
    EXPECT_FLOAT_EQ(values.back(), 5.0f);
}

// Two equal one-second tweens differ only in their clock. Both reach 0.25, then the scaled one
// must hold that value while the other goes on.
TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweensOnly) {
    MakeRunner();
    float scaledValue = -1, unscaledValue = -1;
    bool scaledDone = false, unscaledDone = false;
    Tween::DoFloat(0, 1, 1.0f, [&](float v) { scaledValue = v; }).OnComplete([&] { scaledDone = true; });
    Tween::DoFloat(0, 1, 1.0f, [&](float v) { unscaledValue = v; }, true).OnComplete([&] { unscaledDone = true; });
    Frames(2);
    EXPECT_FLOAT_EQ(scaledValue, 0.25f);
    EXPECT_FLOAT_EQ(unscaledValue, 0.25f);

    Time::timeScale = 0.0f;
    // Six more frames bring the unscaled tween from 0.25 to exactly 1. The scaled one gets no time
    // here and needs the same six frames after the scale is restored.
    Frames(6);
    EXPECT_FLOAT_EQ(scaledValue, 0.25f);
    EXPECT_FALSE(scaledDone);
    EXPECT_TRUE(unscaledDone);
    EXPECT_FLOAT_EQ(unscaledValue, 1.0f);

    Time::timeScale = 1.0f;
    Frames(6);
    EXPECT_TRUE(scaledDone);
}

// One combination of creation order, channel and frame offset for NextFrameTest.
struct NextFrameCase {
    bool callerBeforeRunner;
    TweenType channel;
    int offset;
};

// Joins the tween fixture with a parameter, so each combination runs in a fresh world.
class NextFrameTest : public TweenTest, public ::testing::WithParamInterface<NextFrameCase> {};

// The offset counts frames, not passes. A caller that updates before the runner would otherwise
// get its callback in the same frame, and a FixedStep pass runs about six times in a 0.125 s frame
// (0.125 / 0.02 = 6.25).
TEST_P(NextFrameTest, RunsInTheFollowingPassWhateverTheUpdateOrder) {
    const NextFrameCase& c = GetParam();
    NextFrameCaller* caller = nullptr;
    auto makeCaller = [&] {
        caller = GameObject::Create("Caller")->AddComponent<NextFrameCaller>();
        caller->channel = c.channel;
        caller->offset = c.offset;
    };
    // Components update in creation order, so this puts the call before or after the Frame pass.
    if (c.callerBeforeRunner) makeCaller();
    MakeRunner();
    if (!c.callerBeforeRunner) makeCaller();
    // The spare frames leave room for the first Update and for a callback that comes late, which
    // the equality below would then catch.
    Frames(c.offset + 3);
    // A caller that never ran would leave calledAt at -1 and make the comparison meaningless.
    ASSERT_GE(caller->calledAt, 1);
    EXPECT_EQ(caller->firedAt, caller->calledAt + c.offset);
}

INSTANTIATE_TEST_SUITE_P(Channels, NextFrameTest,
                         ::testing::Values(NextFrameCase{true, TweenType::Frame, 1}, NextFrameCase{false, TweenType::Frame, 1},
                                           NextFrameCase{true, TweenType::LateFrame, 1},
                                           NextFrameCase{false, TweenType::LateFrame, 1},
                                           NextFrameCase{true, TweenType::FixedStep, 1},
                                           NextFrameCase{false, TweenType::FixedStep, 1},
                                           NextFrameCase{true, TweenType::Frame, 3},
                                           NextFrameCase{false, TweenType::LateFrame, 2}));

// Tweens started by a callback normally join the running pass, as a later test shows. NextFrame
// has to hold its callback back even so.
TEST_F(TweenTest, NextFrameFromInsideAPassWaitsForTheNextPass) {
    MakeRunner();
    int calledAt = -1, firedAt = -1;
    Tween::DelayedCall(DT, [&] {
        calledAt = Time::frameCount;
        Tween::NextFrame([&] { firedAt = Time::frameCount; });
    });
    Frames(3);
    EXPECT_EQ(firedAt, calledAt + 1);
}

TEST_F(TweenTest, NextFrameWithUnknownChannelCreatesNothing) {
    MakeRunner();
    bool fired = false;
    // 7 names none of the three channels, so the call returns an empty handle and drops the
    // callback.
    TweenHandle h = Tween::NextFrame([&] { fired = true; }, 1, false, static_cast<TweenType>(7));
    EXPECT_FALSE(h);
    Frames(3);
    EXPECT_FALSE(fired);
}

// The tween's own callback comes first, then the OnComplete callbacks in the order they were
// added. Killing the tween from the first one must not drop the second.
TEST_F(TweenTest, CompletionCallbacksRunInOrderAndKillInsideOneIsHarmless) {
    MakeRunner();
    std::vector<std::string> order;
    auto handle = std::make_shared<TweenHandle>();
    *handle = Tween::DelayedCall(0.25f, [&] { order.push_back("call"); });
    // The shared handle lets the callback act on the tween that is completing at that moment. The
    // second Kill checks that repeating it there changes nothing.
    handle->OnComplete([&order, handle] {
        order.push_back("first");
        handle->Kill();
        handle->Kill();
    });
    handle->OnComplete([&] { order.push_back("second"); });
    // A neighbour in the same channel must keep running.
    int neighbour = 0;
    Tween::DelayedCall(0.5f, [&] { ++neighbour; });
    // The tween under test ends on frame 2 and its neighbour on frame 4, so the neighbour must
    // survive the removal to fire.
    Frames(4);
    EXPECT_EQ(order, (std::vector<std::string>{"call", "first", "second"}));
    EXPECT_EQ(neighbour, 1);
    EXPECT_EQ(Tween::ActiveCount(TweenType::Frame), 0);
    handle.reset();
}

// DelayedCall has already started the tween. A second entry in the channel would advance it twice
// per pass and raise the active count to 2.
TEST_F(TweenTest, StartingATweenAgainDoesNotListItTwice) {
    MakeRunner();
    int calls = 0;
    TweenHandle h = Tween::DelayedCall(0.25f, [&] { ++calls; });
    EXPECT_EQ(h->StartTween(), h);
    EXPECT_EQ(Tween::ActiveCount(TweenType::Frame), 1);
    Frames(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, KillStopsWithoutCallbacksAndIsSafeToRepeat) {
    MakeRunner();
    int calls = 0;
    TweenHandle h = Tween::DelayedCall(0.25f, [&] { ++calls; });
    Frames(1);
    // Kill returns the handle, which allows the chain. The tween stops counting as active at once.
    h.Kill().Kill();
    EXPECT_FALSE(h.isActive());
    Frames(4);
    // By now the tween has left its channel, so this Kill finds nothing to remove and must not
    // disturb other slots.
    h.Kill();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(h.isCompleted());
    EXPECT_EQ(Tween::ActiveCount(TweenType::Frame), 0);
}

TEST_F(TweenTest, CompletePauseAndResume) {
    MakeRunner();
    float value = -1;
    TweenHandle h = Tween::DoFloat(0, 10, 1.0f, [&](float v) { value = v; });
    Frames(2);
    h.Pause();
    Frames(4);
    // Two frames of a one-second tween from 0 to 10 give 2.5. The four paused frames add nothing,
    // and two more after Resume give 5.
    EXPECT_FLOAT_EQ(value, 2.5f);
    h.Resume();
    Frames(2);
    EXPECT_FLOAT_EQ(value, 5.0f);
    // Completing a paused tween also clears the pause, so the next pass can bring the value to its
    // end and retire the tween.
    h.Pause().Complete();
    EXPECT_FALSE(h.isPaused());
    Frames(1);
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_FALSE(h.isActive());
}

// Starting at 4, the fifth tween makes the channel grow by 50 to 54. That holds all ten, so
// exactly one warning is expected per channel.
TEST_F(TweenTest, FullChannelGrowsByFiftyWithAWarningAndKeepsEveryTween) {
    MakeRunner(4);
    const struct {
        TweenType type;
        const char* name;
    } channels[] = {{TweenType::Frame, "(update)"}, {TweenType::FixedStep, "(fixed)"}, {TweenType::LateFrame, "(late)"}};
    for (const auto& c : channels) {
        // A fresh capture for each channel keeps the warning count from adding up across the loop.
        engine::LogCapture log;
        int fired = 0;
        // Delays cycle through 0.125, 0.25 and 0.375 s, so the tweens end on different passes and
        // all are done within four frames.
        for (int i = 0; i < 10; ++i) Tween::DelayedCall(0.125f * static_cast<float>(1 + i % 3), [&] { ++fired; }, false, c.type);
        EXPECT_EQ(Tween::Capacity(c.type), 54);
        EXPECT_EQ(Tween::ActiveCount(c.type), 10);
        EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(std::string("[Tween]: The amount of the tweens ") + c.name +
                                 " was adjusted. Current size - 54. Change the default amount to prevent "
                                 "performance leak!"));
        Frames(4);
        EXPECT_EQ(fired, 10) << c.name;
    }
}

TEST_F(TweenTest, RemovalCompactsTheChannelAndKeepsOrder) {
    MakeRunner();
    std::vector<TweenHandle> hs;
    std::vector<int> ran;
    // Ten seconds is far longer than the test, so only Kill can take a tween out of the channel.
    for (int i = 0; i < 6; ++i) hs.push_back(Tween::DoFloat(0, 1, 10.0f, [&ran, i](float) { ran.push_back(i); }));
    hs[0].Kill();
    hs[3].Kill();
    Frames(1);  // the killed ones leave at the end of this pass
    hs.push_back(Tween::DoFloat(0, 1, 10.0f, [&ran](float) { ran.push_back(6); }));
    EXPECT_EQ(Tween::ActiveCount(TweenType::Frame), 5);
    // activeId is the tween's slot in its channel, or -1 once it has left. With 0 and 3 gone,
    // tweens 1, 2, 4 and 5 move to slots 0 to 3, and the new one takes slot 4.
    const int expectedIds[] = {-1, 0, 1, -1, 2, 3, 4};
    for (size_t i = 0; i < hs.size(); ++i) EXPECT_EQ(hs[i]->activeId, expectedIds[i]) << i;
    ran.clear();
    Frames(1);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 4, 5, 6}));
}

// The outer call fires in the first frame, and the tween it starts must finish in that same frame.
// A pass that fixed its length at the start would deliver the value one frame late.
TEST_F(TweenTest, TweensStartedByACallbackJoinTheSamePass) {
    MakeRunner();
    float value = -1;
    int frameOfValue = -1;
    Tween::DelayedCall(DT, [&] {
        Tween::DoFloat(0, 3, 0.0f, [&](float v) {
            value = v;
            frameOfValue = Time::frameCount;
        });
    });
    Frames(1);
    EXPECT_FLOAT_EQ(value, 3.0f);
    EXPECT_EQ(frameOfValue, 1);
}

// A handle keeps its tween object out of reuse for as long as it is held. That is why an old
// handle can't kill or report on a newer tween.
TEST_F(TweenTest, AStaleHandleNeverReachesATweenThatReusedItsObject) {
    MakeRunner();
    TweenHandle old = Tween::DelayedCall(DT, [] {});
    Frames(1);
    ASSERT_TRUE(old.isCompleted());
    // The old object is still held, so new tweens get other objects.
    int newer = 0;
    TweenHandle fresh = Tween::DelayedCall(0.5f, [&] { ++newer; });
    EXPECT_NE(fresh.Get(), old.Get());
    old.Kill();
    EXPECT_TRUE(old.isCompleted());
    EXPECT_TRUE(fresh.isActive());
    Frames(4);
    EXPECT_EQ(newer, 1);

    // Once nobody holds it, an ended tween's object is reused.
    TweenCase* oldObject = old.Get();
    // This was the last handle to the ended tween. Its object goes back to the pool, and the next
    // tween of the same kind gets the same address with its state cleared.
    old.Reset();
    TweenHandle reused = Tween::DelayedCall(1.0f, [] {});
    EXPECT_EQ(reused.Get(), oldObject);
    EXPECT_TRUE(reused.isActive());
    EXPECT_FALSE(reused.isCompleted());
}

TEST_F(TweenTest, ACallbackHoldingItsOwnHandleDoesNotPinTheObject) {
    MakeRunner();
    // The pool's counters are static and may already be above zero from earlier tests, so only the
    // change is checked.
    int freeBefore = TweenCasePool<TweenCaseDefault>::Free();
    int createdBefore = TweenCasePool<TweenCaseDefault>::Created();
    {
        // The callback holds a handle to the tween that owns the callback, which makes a cycle.
        // Unless the tween lets go of its callback when it ends, the object can never return to
        // the pool.
        auto h = std::make_shared<TweenHandle>();
        *h = Tween::DelayedCall(DT, [h] { (void)h; });
    }
    Frames(1);
    // Back on the free list once it ended, although its callback held a handle to it.
    int made = TweenCasePool<TweenCaseDefault>::Created() - createdBefore;
    // If the tween took a free object, made is 0 and the free count returns to its old value. If
    // it had to create one, made is 1 and the count ends one higher.
    EXPECT_EQ(TweenCasePool<TweenCaseDefault>::Free(), freeBefore + made);
    EXPECT_EQ(Tween::ActiveCount(TweenType::Frame), 0);
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedIsKilledSilently) {
    MakeRunner();
    GameObject* box = GameObject::Create("Box");
    bool completed = false;
    TweenHandle h = DOMove(box->transform(), Vector3(4, 0, 0), 1.0f).OnComplete([&] { completed = true; });
    Frames(1);
    engine::Destroy(box);
    // Ten frames go past the one-second duration, so a tween that merely lost its target would
    // have completed by now and called back.
    Frames(10);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(h.isActive());
    EXPECT_EQ(Tween::ActiveCount(TweenType::Frame), 0);
}

// The parent stands at x = 10, which tells world from local moves: DOMove to x = 14 passes 12
// halfway, while DOLocalMove starts from a local 0.
TEST_F(TweenTest, TransformTweensInterpolateFromTheStartValueAndEndExactly) {
    MakeRunner();
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetPosition(Vector3(10, 0, 0));
    GameObject* g = GameObject::Create("Thing", &parent->transform());
    engine::Transform& t = g->transform();

    // start launches the tween and read fetches the property it changes, so one loop can check
    // every kind at its halfway point and at its end.
    struct Case {
        const char* name;
        std::function<TweenHandle()> start;
        std::function<Vector3()> read;
        Vector3 half, end;
    };
    const Case cases[] = {
        {"DOScale", [&] { return DOScale(t, 3.0f, 1.0f); }, [&] { return t.localScale(); }, Vector3(2), Vector3(3)},
        {"DOMove", [&] { return DOMove(t, Vector3(14, 2, 0), 1.0f); }, [&] { return t.position(); },
         Vector3(12, 1, 0), Vector3(14, 2, 0)},
        {"DOLocalMove", [&] { return DOLocalMove(t, Vector3(0, 0, 8), 1.0f); }, [&] { return t.localPosition(); },
         Vector3(0, 0, 4), Vector3(0, 0, 8)},
        {"DOMoveY", [&] { return DOMoveY(t, 6.0f, 1.0f); }, [&] { return t.position(); }, Vector3(10, 3, 0),
         Vector3(10, 6, 0)},
        {"DORotate euler", [&] { return DORotate(t, Vector3(0, 90, 0), 1.0f); }, [&] { return t.eulerAngles(); },
         Vector3(0, 45, 0), Vector3(0, 90, 0)},
        {"DORotate quaternion", [&] { return DORotate(t, engine::math::Euler(0, 0, 90), 1.0f); },
         [&] { return t.eulerAngles(); }, Vector3(0, 0, 45), Vector3(0, 0, 90)},
    };
    for (const Case& c : cases) {
        // All rows share one transform, so it is reset before each start. Otherwise a row would
        // begin from where the last one ended.
        t.SetLocalPosition(Vector3(0));
        t.SetLocalRotation(engine::math::Identity());
        t.SetLocalScale(Vector3(1));
        TweenHandle h = c.start();
        Frames(4);
        Vector3 half = c.read();
        EXPECT_NEAR(half.x, c.half.x, 1e-3f) << c.name;
        EXPECT_NEAR(half.y, c.half.y, 1e-3f) << c.name;
        EXPECT_NEAR(half.z, c.half.z, 1e-3f) << c.name;
        Frames(4);
        Vector3 end = c.read();
        EXPECT_NEAR(end.x, c.end.x, 1e-3f) << c.name;
        EXPECT_NEAR(end.y, c.end.y, 1e-3f) << c.name;
        EXPECT_NEAR(end.z, c.end.z, 1e-3f) << c.name;
        EXPECT_TRUE(h.isCompleted()) << c.name;
    }
}

// BackOut overshoots before it settles, so at progress 0.75 the object is already past its target.
// Clamping the eased value to 1 would lose this.
TEST_F(TweenTest, EasingIsAppliedWithoutClamping) {
    MakeRunner();
    GameObject* g = GameObject::Create("Thing");
    DOMove(g->transform(), Vector3(1, 0, 0), 1.0f).SetEasing(Ease::Type::BackOut);
    Frames(6);  // progress 0.75
    EXPECT_NEAR(g->transform().position().x, Ease::BackOut(0.75f), 1e-5f);
    EXPECT_GT(g->transform().position().x, 1.0f);
}

TEST_F(TweenTest, PushScaleRunsTwoPhasesAndEndsAtTheSecondScale) {
    MakeRunner();
    GameObject* g = GameObject::Create("Zone");
    engine::Transform& t = g->transform();
    TweenHandle h = DOPushScale(t, 2.0f, 0.5f, 0.5f, 0.5f, Ease::Type::Linear, Ease::Type::Linear);
    // The tween's delay covers both phases, 0.5 + 0.5 s.
    EXPECT_FLOAT_EQ(h->delay, 1.0f);
    Frames(2);  // elapsed 0.25 of the first 0.5
    EXPECT_NEAR(t.localScale().x, 1.5f, 1e-5f);
    Frames(2);  // end of the first phase
    EXPECT_NEAR(t.localScale().x, 2.0f, 1e-5f);
    Frames(2);  // halfway through the second
    // The second phase goes from 2.0 to 0.5, so halfway is 1.25.
    EXPECT_NEAR(t.localScale().x, 1.25f, 1e-5f);
    Frames(2);
    EXPECT_NEAR(t.localScale().x, 0.5f, 1e-5f);
    EXPECT_TRUE(h.isCompleted());

    // No first phase: straight into the second.
    TweenHandle k = DOPushScale(t, 3.0f, 1.0f, 0.0f, 0.5f);
    // Halfway from 3.0 to 1.0 is 2.0. Starting from the scale left by the first tween, 0.5, would
    // give 0.75 here.
    Frames(2);
    EXPECT_NEAR(t.localScale().x, 2.0f, 1e-5f);
    Frames(2);
    EXPECT_TRUE(k.isCompleted());
    EXPECT_NEAR(t.localScale().x, 1.0f, 1e-5f);
}

TEST_F(TweenTest, PingPongScaleOscillatesUntilKilledAndCompletesAtTheMinimum) {
    MakeRunner();
    GameObject* g = GameObject::Create("Arrow");
    engine::Transform& t = g->transform();
    TweenHandle h = DOPingPongScale(t, 1.0f, 2.0f, 0.5f);
    // Each direction lasts 0.5 s, or four frames, so the scale changes by 0.25 per frame between 1
    // and 2.
    const float expected[] = {1.25f, 1.5f, 1.75f, 2.0f, 1.75f, 1.5f, 1.25f, 1.0f, 1.25f};
    // At m = L the falling half starts from the maximum: 4 frames in shows 2.0.
    for (float e : expected) {
        Frames(1);
        EXPECT_NEAR(t.localScale().x, e, 1e-4f);
    }
    // Fifty more seconds show that the tween does not end by itself. Complete then settles it at
    // the minimum, whatever its phase.
    Frames(400);
    EXPECT_TRUE(h.isActive());
    h.Complete();
    Frames(1);
    EXPECT_FLOAT_EQ(t.localScale().x, 1.0f);
    EXPECT_FALSE(h.isActive());
}

// Three failed starts must log a single error between them, so a scene without a runner does not
// flood the log.
TEST_F(TweenTest, WithoutARunnerOperationsLogOnceAndDoNothing) {
    engine::LogCapture log;
    int calls = 0;
    GameObject* g = GameObject::Create("Thing");
    EXPECT_FALSE(Tween::DelayedCall(1.0f, [&] { ++calls; }));
    EXPECT_FALSE(DOScale(g->transform(), 2.0f, 1.0f));
    EXPECT_FALSE(Tween::NextFrame([&] { ++calls; }));
    Frames(10);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1);
    // A delay of zero still runs synchronously.
    Tween::DelayedCall(0.0f, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, DestroyingTheRunnerEndsEveryTweenAndLeavesHandlesReadable) {
    Tween* runner = MakeRunner();
    int calls = 0;
    TweenHandle h = Tween::DelayedCall(1.0f, [&] { ++calls; });
    // The runner goes away at once, not at the end of the frame. The handle still holds its tween
    // object, so it can be read and killed afterwards.
    engine::DestroyImmediate(&runner->gameObject());
    EXPECT_EQ(Tween::Instance(), nullptr);
    EXPECT_FALSE(h.isActive());
    h.Kill();
    EXPECT_EQ(calls, 0);
}

TEST_F(TweenTest, InvokeRoutineRunsOnTheRunner) {
    MakeRunner();
    int stage = 0;
    // stage is passed as a parameter because a coroutine keeps its parameters in its own frame,
    // while a lambda's captures stay in the lambda object.
    auto routine = [](int& s) -> engine::Routine {
        s = 1;
        co_await engine::WaitForSeconds(0.25f);
        s = 2;
    };
    engine::RoutineHandle r = Tween::InvokeRoutine(routine(stage));
    EXPECT_TRUE(r);
    // The routine runs up to its first wait inside InvokeRoutine, before any frame.
    EXPECT_EQ(stage, 1);
    Frames(3);
    EXPECT_EQ(stage, 2);
}
