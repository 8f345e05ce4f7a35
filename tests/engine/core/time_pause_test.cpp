// Pause holds: overlapping holders, and the time scale the game had coming back.
#include "engine/core/time.h"

#include <gtest/gtest.h>

namespace {

using engine::PauseHold;
using engine::Time;
using engine::TimePause;

class TimePauseTest : public ::testing::Test {
protected:
    void SetUp() override { Time::Reset(); }
    void TearDown() override { Time::Reset(); }
};

TEST_F(TimePauseTest, TimeRunsAgainOnlyWhenEveryHolderHasLetGoAndAtTheScaleItHad) {
    Time::timeScale = 0.5f;  // a slowed game stays slowed after a pause
    TimePause::Hold(PauseHold::Focus);
    TimePause::Hold(PauseHold::Overlay);
    EXPECT_EQ(Time::timeScale, 0.0f);
    TimePause::Hold(PauseHold::Overlay);  // a second hold by the same holder is one hold
    TimePause::Release(PauseHold::Focus);
    EXPECT_EQ(Time::timeScale, 0.0f) << "the overlay still holds";
    EXPECT_TRUE(TimePause::IsHeld(PauseHold::Overlay));
    EXPECT_FALSE(TimePause::IsHeld(PauseHold::Focus));
    TimePause::Release(PauseHold::Overlay);
    EXPECT_FALSE(TimePause::IsHeld());
    EXPECT_EQ(Time::timeScale, 0.5f);
}

TEST_F(TimePauseTest, ReleasingWhatWasNotHeldChangesNothing) {
    TimePause::Release(PauseHold::Overlay);
    EXPECT_EQ(Time::timeScale, 1.0f);
    TimePause::Hold(PauseHold::Focus);
    TimePause::Release(PauseHold::Overlay);
    EXPECT_EQ(Time::timeScale, 0.0f);
}

TEST_F(TimePauseTest, ResetLetsGoOfEveryHold) {
    TimePause::Hold(PauseHold::Overlay);
    Time::Reset();
    EXPECT_FALSE(TimePause::IsHeld());
    EXPECT_EQ(Time::timeScale, 1.0f);
    TimePause::Hold(PauseHold::Focus);
    TimePause::Release(PauseHold::Focus);
    EXPECT_EQ(Time::timeScale, 1.0f);
}

}  // namespace
