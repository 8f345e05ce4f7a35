// The tutorial driver: which tutorial a level gets, a finished one aborted instead of started,
// and the record that makes a tutorial resumable.

#include "engine/core/game_object.h"
#include "engine/platform/application.h"
#include "framework/save/save_controller.h"
#include "framework/save/save_records.h"
#include "game/tutorial/level_tutorial.h"
#include "game/tutorial/tutorial_controller.h"
#include "tests/support/world_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using namespace Orvanta;
using namespace Orvanta::Portivo;

// Runs the tutorial controller against tutorials that merely count their starts and aborts, so a
// test can tell which of the two happened. Each test gets a fresh world and save folder, fills the
// controller's list through Add, calls InitTutorial with a level id, and then reads the counters,
// the current tutorial and the save record. A record that should influence the choice has to be
// written before InitTutorial is called.
class CountingTutorial : public LevelTutorial {
public:
    int starts = 0, aborts = 0;
    void StartTutorial() override { ++starts; }
    void Abort() override { ++aborts; }
};

class TutorialControllerTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The process id in the name keeps test programs running side by side out of each other's
        // saves.
        dir = std::filesystem::temp_directory_path() / ("portivo-tutorial-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // The path override comes before the save controller starts, so that it works in the
        // temporary folder.
        engine::Application::SetPersistentDataPathOverride(dir.string());
        SaveController::Reset();
        SaveController::Initialise(true);
        controller = engine::GameObject::Create("Tutorial")->AddComponent<TutorialController>();
    }
    void TearDown() override {
        WorldTest::TearDown();
        SaveController::Reset();
        engine::Application::SetPersistentDataPathOverride("");
        std::filesystem::remove_all(dir);
    }
    CountingTutorial* Add(int levelId) {
        auto* t = engine::GameObject::Create("Level Tutorial")->AddComponent<CountingTutorial>();
        t->levelId = levelId;
        // The order of the Add calls is the list order, which decides between two tutorials of one
        // level.
        controller->tutorials.push_back(t);
        return t;
    }

    std::filesystem::path dir;
    TutorialController* controller = nullptr;
};

TEST_F(TutorialControllerTest, ALevelWithoutATutorialStartsNoneAndCountsAsFinished) {
    Add(0);
    EXPECT_FALSE(controller->InitTutorial(3));
    EXPECT_EQ(controller->CurrentTutorial(), nullptr);
    EXPECT_TRUE(controller->IsFinished());
}

TEST_F(TutorialControllerTest, TheFirstTutorialOfTheLevelStartsAndItsRecordIsKeyedByTheLevel) {
    CountingTutorial* first = Add(1);
    CountingTutorial* twin = Add(1);
    EXPECT_TRUE(controller->InitTutorial(1));
    EXPECT_EQ(controller->CurrentTutorial(), first);
    EXPECT_EQ(first->starts, 1);
    EXPECT_EQ(twin->starts, 0) << "two tutorials of one level: the first in the list is used";
    EXPECT_FALSE(controller->IsFinished());
    ASSERT_NE(first->Save(), nullptr);
    // This compares addresses: the tutorial must hold the very record stored under the key, not an
    // equal copy.
    EXPECT_EQ(first->Save(), SaveController::GetSaveObject<TutorialLevelSave>("Tutorial:1"));
}

TEST_F(TutorialControllerTest, AFinishedTutorialIsAbortedNotStartedAndTheLevelCountsAsFinished) {
    CountingTutorial* t = Add(0);
    SaveController::GetSaveObject<TutorialLevelSave>("Tutorial:0")->isFinished = true;
    EXPECT_FALSE(controller->InitTutorial(0));
    EXPECT_EQ(t->aborts, 1);
    EXPECT_EQ(t->starts, 0);
    // The finished tutorial still becomes the current one, although it was never started.
    EXPECT_EQ(controller->CurrentTutorial(), t);
    EXPECT_TRUE(controller->IsFinished());
}

}  // namespace
