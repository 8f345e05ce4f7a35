// When the running game writes its save: after a purchase, after a level change, every 30 s of
// play when something changed, and at quit, where a failure is reported.

#include "tests/game/flow/flow_fixture.h"

#include "engine/core/time.h"
#include "framework/save/save_codec.h"
#include "framework/save/save_writer.h"
#include "framework/save/string_hash.h"

#include <mutex>

namespace flow_test {
namespace {

// A SaveWriter of the fixture's own stands between SaveController and the disk, so a test can
// count and decode what was written and can make writing fail. Tests read the result through
// Written(), which drains the writer before it looks at the recorded bytes.
class SavePointsTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        SaveController::SetWriter(&writer);
    }
    void TearDown() override {
        // The order matters: pending writes finish first, then the base fixture tears the world
        // down with this writer still in place, and the static controller lets go of the pointer
        // last, before the member it points to is destroyed.
        writer.Drain();
        FlowTest::TearDown();
        SaveController::SetWriter(nullptr);
    }

    // The writes that reached the disk so far, each decoded.
    std::vector<GlobalSave> Written() {
        // Drained before the lock is taken: the write function locks the same mutex, so waiting
        // for it with the mutex held could hang.
        writer.Drain();
        std::lock_guard lock(mutex);
        std::vector<GlobalSave> saves;
        for (const auto& bytes : writes) {
            GlobalSave s;
            std::string error;
            EXPECT_TRUE(DecodeGlobalSave(bytes, s, error)) << error;
            s.Init();
            saves.push_back(std::move(s));
        }
        return saves;
    }
    size_t WriteCount() { return Written().size(); }
    static int Level(GlobalSave& s, UpgradeType type) {
        return s.GetSaveObject<UpgradeSavableObject>(UpgradesController::SaveKey(type))->upgradeLevel;
    }
    static bool HasKey(const GlobalSave& s, std::string_view key) {
        const int32_t hash = StringHash(key);
        for (const auto& c : s.saveObjectsList)
            if (c->Hash() == hash) return true;
        return false;
    }
    // Frames until game time reaches `t` seconds.
    void RunUntil(float t) {
        while (engine::Time::time < t) Frames();
    }

    std::mutex mutex;
    std::vector<std::vector<uint8_t>> writes;
    bool failing = false;
    // Declared after the members its function captures, so it is destroyed before them. A refused
    // write returns before the bytes are recorded, which keeps failed attempts out of the count.
    SaveWriter writer{[this](const std::string& path, std::span<const uint8_t> bytes) {
        std::lock_guard lock(mutex);
        if (failing) return false;
        writes.emplace_back(bytes.begin(), bytes.end());
        return Serializer::WriteFile(path, bytes);
    }};
};

// Two stages paid in one frame must give one write: with n writes before, the count is still n
// after the first payment and n + 1 after the frame, and that one save holds level 2.
TEST_F(SavePointsTest, PurchasesAreSavedAtTheEndOfTheirFrameOnceAFrame) {
    BuildScene();
    Frames();
    ASSERT_TRUE(WaitForAgent());
    const size_t before = WriteCount();

    PayInFull(pierZone);
    EXPECT_EQ(WriteCount(), before) << "the owners of the upgrade react first";
    PayInFull(pierZone);  // a second stage in the same frame
    Frames();
    std::vector<GlobalSave> saves = Written();
    ASSERT_EQ(saves.size(), before + 1);
    EXPECT_EQ(Level(saves.back(), UpgradeType::SeaportProgress1), 2);
    Frames(10);
    EXPECT_EQ(WriteCount(), before + 1) << "nothing more without a purchase";
}

// The two waits bracket the change of level: no second write 1.4 s after the purchase frame, one
// more after 1.55 s, when level 2 stands.
TEST_F(SavePointsTest, ALevelChangeIsSavedAgainOnceTheNextLevelIsBuilt) {
    WriteSavedLevels({{UpgradeType::SeaportProgress1, 4}});
    BuildScene(false);
    Frames();
    ASSERT_TRUE(WaitForAgent());
    PayInFull(nextZonePurchase);
    Frames();
    std::vector<GlobalSave> saves = Written();
    ASSERT_FALSE(saves.empty());
    EXPECT_EQ(Level(saves.back(), UpgradeType::GameProgress), 1) << "the purchase itself";
    const size_t atPurchase = saves.size();

    Seconds(1.4f);  // the old level is still standing
    EXPECT_EQ(WriteCount(), atPurchase);
    Seconds(0.15f);
    ASSERT_EQ(seaport->LevelNumber(), 2);
    ASSERT_TRUE(WaitForAgent());
    Frames();
    saves = Written();
    ASSERT_EQ(saves.size(), atPurchase + 1) << "written once the second level was built";
    EXPECT_EQ(Level(saves.back(), UpgradeType::GameProgress), 1);
}

// With a delay of 30 s the checks fall 29.5, 30.5, 60.5 and 90.5 s after the start, and the writes
// added by then are 0, 1, 1 and 2.
TEST_F(SavePointsTest, PlayIsSavedEveryThirtySecondsWhenSomethingChanged) {
    BuildScene();
    Frames();
    const float start = engine::Time::time;  // the periodic routine started on this frame
    ASSERT_TRUE(WaitForAgent());
    const size_t before = WriteCount();

    CurrenciesController::Add(Currency::Type::Money, 5);
    RunUntil(start + SaveController::SAVE_DELAY - 0.5f);
    EXPECT_EQ(WriteCount(), before);
    RunUntil(start + SaveController::SAVE_DELAY + 0.5f);
    ASSERT_EQ(WriteCount(), before + 1);

    RunUntil(start + 2 * SaveController::SAVE_DELAY + 0.5f);
    EXPECT_EQ(WriteCount(), before + 1) << "nothing changed";

    // A money stack changes its record without marking the save; the bytes tell.
    SaveController::GetSaveObject<SimpleIntSave>("Pier 0:moneyStack")->SetValue(12);
    RunUntil(start + 3 * SaveController::SAVE_DELAY + 0.5f);
    EXPECT_EQ(WriteCount(), before + 2);
}

TEST_F(SavePointsTest, AFailedSaveIsWrittenAtTheNextSavePointAndAFailedQuitIsReported) {
    BuildScene();
    Frames();
    ASSERT_TRUE(WaitForAgent());
    {
        std::lock_guard lock(mutex);
        failing = true;
    }
    PayInFull(pierZone);
    Frames(2);
    // Waits for the write to fail. The next frame is the one that picks the result up, so without
    // the drain the required mark might not be set yet.
    writer.Drain();
    Frames();  // collected: marked as required again
    EXPECT_TRUE(SaveController::IsSaveRequired());
    world->BroadcastApplicationQuit();
    EXPECT_TRUE(GameController::QuitSaveFailed());

    {
        std::lock_guard lock(mutex);
        failing = false;
    }
    // Failed writes were not recorded, so this counts successful ones alone, and the next save
    // point has to add exactly one with the purchase in it.
    const size_t before = WriteCount();
    world->BroadcastApplicationFocus(false);  // the next save point
    Frames();
    std::vector<GlobalSave> saves = Written();
    ASSERT_EQ(saves.size(), before + 1);
    EXPECT_EQ(Level(saves.back(), UpgradeType::SeaportProgress1), 1);
    world->BroadcastApplicationQuit();
    EXPECT_FALSE(GameController::QuitSaveFailed());
}

}  // namespace
}  // namespace flow_test
