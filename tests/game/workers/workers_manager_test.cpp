// A pier's crew from its workers upgrade: who stands where at each stage, who is hired or
// retired when a stage is bought, the preview vehicle, and the sweep at the end of a level.
// Workers come from pools of the shipped worker and trolley templates.

#include "tests/game/pier/pier_fixture.h"

#include "game/workers/simple_worker.h"
#include "game/workers/trolley_worker.h"
#include "game/workers/worker_behavior.h"
#include "game/workers/workers_manager.h"

#include <algorithm>
#include <utility>

namespace workers_test {
namespace {

using namespace pier_test;
using W = WorkerType;

// Buys stages of the workers upgrade and checks the crew that the manager makes of each roster.
// SetUp registers the worker pools and five default rosters; a test that wants other rosters or a
// later level sets them before MakePier, because the pier takes its first crew from them. After
// that UpgradeStage changes the crew in place. The manager's workers list holds waiting and
// working members alike, while a vehicle still for sale is kept apart in trolley or drone until
// its stage is bought.
class WorkersManagerTest : public PierTest {
protected:
    void SetUp() override {
        PierTest::SetUp();
        // The pools have to exist before a pier is built, since its crew is drawn from them. A
        // template that fails to load ends SetUp and skips the test.
        for (const auto& [name, file] : {std::pair<const char*, const char*>{"Workers", "templates/workers/worker.json"},
                                         {"Trolley", "templates/workers/trolley.json"},
                                         {"Drone", "templates/workers/drone.json"}}) {
            const engine::Template* source = engine::Assets::LoadTemplate(file);
            ASSERT_NE(source, nullptr) << file;
            ASSERT_NE(PoolManager::AddPool(PoolSettings(name, source, 2, true, poolContainer)), nullptr);
        }
        // One list per stage. An Idle entry is a hand standing by unhired, a Simple entry a hand
        // at work, so the first stage has nobody working and the third has two.
        SetRosters({{W::Idle, W::Idle}, {W::Simple, W::Idle}, {W::Simple, W::Simple}, {W::Trolley, W::Simple}, {W::Trolley, W::Trolley}});
    }

    void SetRosters(const std::vector<std::vector<WorkerType>>& rosters) {
        // Resizing also shrinks, so a test can call this again to replace the five default stages
        // with two. Prices follow the index: 0, 100, 200 and so on.
        workers->upgrades.resize(rosters.size());
        for (size_t i = 0; i < rosters.size(); ++i) {
            workers->upgrades[i].price = static_cast<int>(i) * 100;
            workers->upgrades[i].workers = rosters[i];
        }
    }

    // Returns null, with a failure recorded, when the pier or its manager is missing, so callers
    // assert on the result before using it.
    WorkersManager* Manager(PierBehavior* pier) {
        auto* m = pier ? pier->workerManager->gameObject().GetComponent<WorkersManager>() : nullptr;
        EXPECT_NE(m, nullptr) << "the pier template carries a workers manager";
        return m;
    }

    // Looks only at the crew list, so a preview vehicle or a retired hand is not counted.
    static int Count(const WorkersManager& m, WorkerType type, WorkerState state) {
        return static_cast<int>(std::count_if(m.workers.begin(), m.workers.end(), [&](const WorkerBehavior* w) {
            return w->Type() == type && w->State() == state;
        }));
    }
};

TEST_F(WorkersManagerTest, TheFirstStageStandsTwoHandsAtTheirSpawnPointsOnlyTheSecondMaySit) {
    PierBehavior* pier = MakePier(true);
    WorkersManager* m = Manager(pier);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->workers.size(), 2u);
    Step();
    // Guards the indexing in the loop below, where hand i is compared with spawn point i.
    ASSERT_GE(m->workerSpawnerPoints.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        auto* hand = dynamic_cast<SimpleWorkerBehavior*>(m->workers[i]);
        ASSERT_NE(hand, nullptr);
        EXPECT_EQ(hand->State(), WorkerState::Idle);
        EXPECT_LT(engine::math::Distance(hand->transform().position(), m->workerSpawnerPoints[i]->position()), 0.01f) << i;
        EXPECT_EQ(hand->CanSit(), i == 1) << i;
        // A waiting hand hangs under the manager; hiring moves it to the pool container, as the
        // next test checks.
        EXPECT_EQ(hand->transform().parent(), &m->transform());
    }
    EXPECT_EQ(m->trolley, nullptr) << "the next stage only hires a hand: no preview";
    // Waiting hands are in the crew list but not in this amount, so two members still give 0.
    EXPECT_EQ(m->GetWorkersAmount(), 0);
    EXPECT_EQ(pier->WorkersAmount(), 0);
}

TEST_F(WorkersManagerTest, BuyingEachStageHiresHandsAndTrolleysReplaceHands) {
    PierBehavior* pier = MakePier(true);
    WorkersManager* m = Manager(pier);
    ASSERT_NE(m, nullptr);
    Step();
    // Kept to follow this one hand through the stages, from waiting to hired to retired, while the
    // crew list changes around it.
    WorkerBehavior* first = m->workers[0];

    workers->UpgradeStage();  // [Simple, Idle]
    EXPECT_EQ(m->GetWorkersAmount(), 1);
    EXPECT_EQ(first->State(), WorkerState::Working) << "the first waiting hand is hired";
    EXPECT_EQ(first->transform().parent(), poolContainer);
    EXPECT_EQ(Count(*m, W::Simple, WorkerState::Idle), 1);
    EXPECT_EQ(m->trolley, nullptr);

    workers->UpgradeStage();  // [Simple, Simple]; the next stage brings a trolley
    EXPECT_EQ(m->GetWorkersAmount(), 2);
    ASSERT_NE(m->trolley, nullptr) << "the trolley for sale waits beside the pier";
    WorkerBehavior* preview = m->trolley;
    EXPECT_EQ(preview->Type(), W::Trolley);
    // The preview must stay out of the crew list, or it would be taken for a member before it is
    // bought.
    EXPECT_TRUE(std::find(m->workers.begin(), m->workers.end(), preview) == m->workers.end());
    // No hand is waiting any more, so the spawn points are switched off; clearing the pier brings
    // them back.
    for (engine::Transform* p : m->workerSpawnerPoints) EXPECT_FALSE(p->gameObject().activeSelf());
    Step();
    auto* trolley = dynamic_cast<TrolleyWorkerBehavior*>(preview);
    ASSERT_NE(trolley, nullptr);
    ASSERT_NE(trolley->WorkerObject(), nullptr);
    EXPECT_FALSE(trolley->WorkerObject()->activeSelf()) << "a preview has no driver";

    workers->UpgradeStage();  // [Trolley, Simple]
    // The vehicle that stood as the preview is itself put to work, with its driver now shown, and
    // no second trolley is fetched for the place.
    EXPECT_EQ(preview->State(), WorkerState::Working);
    EXPECT_TRUE(trolley->WorkerObject()->activeSelf());
    // Still 2: the two hands gain a trolley and lose the first hand.
    EXPECT_EQ(m->GetWorkersAmount(), 2);
    EXPECT_EQ(Count(*m, W::Trolley, WorkerState::Working), 1);
    EXPECT_EQ(Count(*m, W::Simple, WorkerState::Working), 1);
    EXPECT_FALSE(first->gameObject().activeSelf()) << "the first hand made way for the trolley";
    ASSERT_NE(m->trolley, nullptr) << "the last stage's trolley is for sale now";
    // The trolley for the last stage has to be another object, as the earlier preview is now in
    // the crew.
    EXPECT_NE(m->trolley, preview);

    workers->UpgradeStage();  // [Trolley, Trolley], the last stage
    EXPECT_EQ(Count(*m, W::Trolley, WorkerState::Working), 2);
    EXPECT_EQ(Count(*m, W::Simple, WorkerState::Working), 0);
    EXPECT_EQ(m->GetWorkersAmount(), 2);
    EXPECT_EQ(m->trolley, nullptr) << "nothing more to preview";
}

TEST_F(WorkersManagerTest, ALaterStageLoadsWorkingLinedUpAlongTheQuayWithTheNextTrolleyShown) {
    // Set before the pier is built, so the crew is spawned already working and no purchase takes
    // place.
    workers->SetUpgradeLevel(3);  // [Trolley, Simple] bought before the restart
    PierBehavior* pier = MakePier(true);
    WorkersManager* m = Manager(pier);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->workers.size(), 2u);
    EXPECT_EQ(m->workers[0]->Type(), W::Trolley);
    EXPECT_EQ(m->workers[1]->Type(), W::Simple);
    const Vector3 origin = m->transform().position();
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(m->workers[k]->State(), WorkerState::Working);
        // Member k stands 10 + 5k along x from the manager: the trolley at 10 and the hand at 15.
        const Vector3 expected = origin + Vector3(10.0f + 5.0f * static_cast<float>(k), 0, 0);
        EXPECT_LT(engine::math::Distance(m->workers[k]->transform().position(), expected), 0.5f) << k;
    }
    EXPECT_EQ(m->GetWorkersAmount(), 2);
    EXPECT_NE(m->trolley, nullptr);
}

// One hand waits and the next stage lists two. The first entry hires him, the second finds nobody
// and creates no one, so both the amount and the list stay at 1.
TEST_F(WorkersManagerTest, AHandEntryWithoutAWaitingHandHiresNobody) {
    SetRosters({{W::Idle}, {W::Simple, W::Simple}});
    PierBehavior* pier = MakePier(true);
    WorkersManager* m = Manager(pier);
    ASSERT_NE(m, nullptr);
    Step();
    workers->UpgradeStage();
    EXPECT_EQ(m->GetWorkersAmount(), 1);
    EXPECT_EQ(m->workers.size(), 1u);
}

TEST_F(WorkersManagerTest, ClearPutsEveryoneAwayAndTheReusedPierCountsOnlyItsNewCrew) {
    workers->SetUpgradeLevel(2);  // [Simple, Simple], a trolley for sale
    PierBehavior* pier = MakePier(true);
    WorkersManager* m = Manager(pier);
    ASSERT_NE(m, nullptr);
    Step(5);
    // Copied before Clear empties the list. The Refs also show that the workers went back to their
    // pools and were not destroyed, as a destroyed one would fail the check below.
    std::vector<engine::Ref<WorkerBehavior>> before(m->workers.begin(), m->workers.end());
    before.emplace_back(m->trolley);
    pier->Clear();
    Step();
    EXPECT_TRUE(m->workers.empty());
    EXPECT_EQ(m->GetWorkersAmount(), 0);
    for (auto& w : before) {
        ASSERT_TRUE(w);
        EXPECT_FALSE(w->gameObject().activeSelf());
        EXPECT_EQ(w->CurrentState(), nullptr) << "its states are ended";
    }
    for (engine::Transform* p : m->workerSpawnerPoints) EXPECT_TRUE(p->gameObject().activeSelf());

    workers->SetUpgradeLevel(1);  // the next level's stage on this pier
    // The same pier object is initialised again. Level 1 is one working and one waiting hand, so
    // the list holds 2 and the amount is 1, with nothing carried over from the two hands before.
    pier->Init(&stage, true, false);
    EXPECT_EQ(m->workers.size(), 2u);
    EXPECT_EQ(m->GetWorkersAmount(), 1);
    // A ship change reaches only the new crew: nothing of the old one listens any more.
    ships->UpgradeStage();
    Step(30);
    EXPECT_EQ(m->GetWorkersAmount(), 1);
}

// The first stage already shows the drone, because the stage after it lists one.
TEST_F(WorkersManagerTest, ADroneWaitsAsAPreviewThenJoinsTheTrolleysWithoutRetiringThem) {
    SetRosters({{W::Trolley, W::Trolley}, {W::Trolley, W::Trolley, W::Drone}});
    PierBehavior* pier = MakePier(true);
    WorkersManager* m = Manager(pier);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->drone, nullptr) << "the drone for sale waits beside the pier";
    WorkerBehavior* drone = m->drone;
    EXPECT_EQ(drone->Type(), W::Drone);
    EXPECT_EQ(m->GetWorkersAmount(), 2);
    Step();
    EXPECT_EQ(drone->State(), WorkerState::Idle);

    workers->UpgradeStage();
    EXPECT_EQ(drone->State(), WorkerState::Working);
    // A drone adds to the crew, 2 + 1 = 3, where a bought trolley took the place of a hand and
    // left the amount unchanged.
    EXPECT_EQ(m->GetWorkersAmount(), 3) << "no forklift to replace: both trolleys stay";
    EXPECT_EQ(Count(*m, W::Trolley, WorkerState::Working), 2);
    EXPECT_EQ(m->drone, nullptr);
}

}  // namespace
}  // namespace workers_test
