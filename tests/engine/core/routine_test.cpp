/*
 * Checks when coroutines run. The routines in Host write to its log around their waits, and the
 * tests step the world and compare the log. StartRoutine runs a body at once up to its first wait,
 * and the rest follows as frames pass. A routine depends on its host: switching the object off or
 * destroying it ends the routine.
 */
#include "engine/core/routine.h"

#include "tests/support/world_fixture.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

struct Host : Component {
    std::vector<std::string> log;
    bool flag = false;

    Routine Seconds() {
        log.push_back("start");
        co_await WaitForSeconds(0.5f);
        log.push_back("scaled");
    }
    Routine Realtime() {
        co_await WaitForSecondsRealtime(0.5f);
        log.push_back("real");
    }
    Routine Frames() {
        log.push_back("f0");
        co_await NextFrame();
        log.push_back("f1");
        co_await NextFrame(2);
        log.push_back("f3");
    }
    Routine Until() {
        co_await WaitUntil([this] { return flag; });
        log.push_back("until");
        co_await WaitWhile([this] { return flag; });
        log.push_back("while");
    }
    Routine Child() {
        log.push_back("child-in");
        co_await NextFrame();
        log.push_back("child-out");
    }
    Routine Parent() {
        log.push_back("parent-in");
        co_await Child();
        log.push_back("parent-out");
    }
    Routine Forever() {
        for (;;) {
            log.push_back("tick");
            co_await NextFrame();
        }
    }
    // Set by the test from what StartRoutine returns. The body runs up to its first wait before
    // that return, so the handle may only be used after the first co_await.
    RoutineHandle self;
    Routine StopsItself() {
        log.push_back("a");
        co_await NextFrame();
        StopRoutine(self);
        log.push_back("b");  // runs to the next suspension, then the frame is dropped
        co_await NextFrame();
        log.push_back("never");
    }
};

class Routines : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        host = GameObject::Create("host")->AddComponent<Host>();
    }
    Host* host = nullptr;
};

TEST_F(Routines, ScaledWaitFreezesAtTimeScaleZeroButRealtimeGoesOn) {
    host->StartRoutine(host->Seconds());
    host->StartRoutine(host->Realtime());
    Time::timeScale = 0.0f;
    // Six seconds of real time but none of scaled time, so only the realtime wait of 0.5 s can
    // end.
    Step(60, 0.1f);
    EXPECT_EQ(host->log, (std::vector<std::string>{"start", "real"}));
    Time::timeScale = 1.0f;
    Step(4, 0.1f);
    EXPECT_EQ(host->log.size(), 2u);  // 0.4 s scaled so far
    // Brings the scaled time to 0.6 s. Stopping at 0.5 s exactly would leave the result to
    // rounding.
    Step(2, 0.1f);
    EXPECT_EQ(host->log.back(), "scaled");
}

TEST_F(Routines, FrameWaitsCountFrames) {
    host->StartRoutine(host->Frames());
    EXPECT_EQ(host->log, (std::vector<std::string>{"f0"}));  // ran at once up to its first wait
    Step();
    EXPECT_EQ(host->log.back(), "f1");
    Step();
    // NextFrame(2) lets this frame pass and resumes in the one after.
    EXPECT_EQ(host->log.back(), "f1");
    Step();
    EXPECT_EQ(host->log.back(), "f3");
}

TEST_F(Routines, UntilAndWhileFollowTheirPredicates) {
    host->StartRoutine(host->Until());
    Step(3);
    // Until writes nothing before its first wait, so an empty log means the predicate is holding
    // it back.
    EXPECT_TRUE(host->log.empty());
    host->flag = true;
    Step();
    EXPECT_EQ(host->log, (std::vector<std::string>{"until"}));
    host->flag = false;
    Step();
    EXPECT_EQ(host->log.back(), "while");
}

TEST_F(Routines, AwaitedRoutineRunsInlineAndParentContinuesAfter) {
    host->StartRoutine(host->Parent());
    EXPECT_EQ(host->log, (std::vector<std::string>{"parent-in", "child-in"}));
    Step();
    EXPECT_EQ(host->log, (std::vector<std::string>{"parent-in", "child-in", "child-out", "parent-out"}));
    // Neither the parent nor the awaited child may stay behind in the scheduler.
    EXPECT_EQ(world->routines().Count(), 0);
}

TEST_F(Routines, StopOnDeactivationAndDestroy) {
    host->StartRoutine(host->Forever());
    Step(2);
    // The count so far; any later tick would raise it.
    size_t n = host->log.size();
    host->gameObject().SetActive(false);
    Step(3);
    EXPECT_EQ(host->log.size(), n);
    EXPECT_EQ(world->routines().Count(), 0);
    host->gameObject().SetActive(true);
    Step(2);
    EXPECT_EQ(host->log.size(), n);  // not restarted

    host->StartRoutine(host->Forever());
    // Destroys the host and its log with it, so only the world's routine count can be checked from
    // here on.
    DestroyImmediate(&host->gameObject());
    Step(2);
    EXPECT_EQ(world->routines().Count(), 0);
}

TEST_F(Routines, StartOnInactiveObjectFailsWithMessage) {
    // Has to exist before StartRoutine is called, or the message would be missed.
    LogCapture capture;
    host->gameObject().SetActive(false);
    RoutineHandle h = host->StartRoutine(host->Forever());
    EXPECT_FALSE(h);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "inactive"));
}

TEST_F(Routines, StoppingItselfWhileRunningIsSafe) {
    host->self = host->StartRoutine(host->StopsItself());
    // The second step would already log "never" if the stopped routine were resumed, so three are
    // enough to show it is not.
    Step(3);
    EXPECT_EQ(host->log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(world->routines().Count(), 0);
}

}  // namespace
