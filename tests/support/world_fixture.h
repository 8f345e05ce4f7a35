#pragma once
// A fresh world and clock per test; frames are stepped explicitly.

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::Reset();
        engine::Random::InitState(1);
        previous = engine::World::CurrentOrNull();
        world = std::make_unique<engine::World>();
        engine::World::SetCurrent(world.get());
    }
    void TearDown() override {
        world.reset();
        engine::World::SetCurrent(previous);
    }
    // Steps n frames of dt seconds.
    void Step(int n = 1, float dt = 1.0f / 60.0f) { world->StepFrames(n, dt); }

    std::unique_ptr<engine::World> world;
    engine::World* previous = nullptr;
};

}  // namespace testing_support
