/*
 * Builds small object trees in a test world, steps it frame by frame and checks which component
 * hooks run, in what order, and when objects are freed. Probe components append their tag and hook
 * name to one shared journal, and a test compares that list with the expected sequence. Many tests
 * clear the journal after building their objects, so that only the hooks of the action under test
 * remain. Tests about freeing hold Refs instead, which turn null once their target is gone.
 */
#include "tests/support/world_fixture.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

std::vector<std::string> journal;

struct Probe : Component {
    std::string tag;
    explicit Probe(std::string t = "p") : tag(std::move(t)) {}
    void Awake() override { journal.push_back(tag + ".Awake"); }
    void OnEnable() override { journal.push_back(tag + ".OnEnable"); }
    void Start() override { journal.push_back(tag + ".Start"); }
    void FixedUpdate() override { journal.push_back(tag + ".FixedUpdate"); }
    void Update() override { journal.push_back(tag + ".Update"); }
    void LateUpdate() override { journal.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { journal.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { journal.push_back(tag + ".OnDestroy"); }
};

// Overrides no hook, so its mask must be zero; it also serves as a plain target for a Ref.
struct Quiet : Component {};

class Lifecycle : public testing_support::WorldTest {
protected:
    // The journal outlives a single test, so it is emptied here. The fixed step is pinned to 1/60
    // s because tests count on it: a frame of one second then owes 60 fixed steps.
    void SetUp() override {
        WorldTest::SetUp();
        journal.clear();
        Time::fixedDeltaTime = 1.0f / 60.0f;
    }
};

TEST_F(Lifecycle, CreatedActiveAwakesAtOnceThenStartsBeforeFirstUpdate) {
    GameObject* g = GameObject::Create("a");
    g->AddComponent<Probe>("a");
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    journal.clear();
    // The extra 0.0001 s makes sure one whole fixed step has built up; at exactly 1/60 s, rounding
    // could leave the sum just short and FixedUpdate would be missing.
    Step(1, 1.0f / 60.0f + 1e-4f);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, CreatedInactiveWaitsForActivationAndFollowsParent) {
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("child", &parent->transform());
    child->AddComponent<Probe>("c");
    Step(2);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());

    parent->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    journal.clear();
    // No frame runs between these two calls, so the toggles themselves must fire the hooks.
    parent->SetActive(false);
    parent->SetActive(true);
    // Awake and Start run once; enable/disable each time.
    EXPECT_EQ(journal, (std::vector<std::string>{"c.OnDisable", "c.OnEnable"}));
}

TEST_F(Lifecycle, DestroyIsDeferredAndRefsReadNullAfterwards) {
    GameObject* g = GameObject::Create("doomed");
    Probe* p = g->AddComponent<Probe>("d");
    Ref<Probe> ref(p);
    Ref<GameObject> gref(g);
    // This frame gets Start over with, so that it does not show up in the list compared below.
    Step();
    journal.clear();
    Destroy(g);
    EXPECT_TRUE(ref);  // still there until the end of the frame
    Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(gref);
    EXPECT_EQ(ref.Get(), nullptr);
    // The frame still updated it, then tore it down.
    std::erase(journal, std::string("d.FixedUpdate"));
    // FixedUpdate was taken out above because the number of fixed steps in a frame depends on its
    // length and on time carried over.
    EXPECT_EQ(journal, (std::vector<std::string>{"d.Update", "d.LateUpdate", "d.OnDisable", "d.OnDestroy"}));
}

TEST_F(Lifecycle, NeverActivatedObjectGetsNoDestroyCallback) {
    GameObject* g = GameObject::Create("x");
    g->SetActive(false);
    // The object is already inactive when the probe is added, so Awake never runs and OnDestroy
    // has nothing to answer.
    g->AddComponent<Probe>("x");
    DestroyImmediate(g);
    EXPECT_TRUE(journal.empty());
}

TEST_F(Lifecycle, DestroyingParentTakesChildren) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c", &parent->transform());
    Ref<GameObject> childRef(child);
    // Counted with both objects alive, so the drop of two is the parent and its child.
    int before = world->ObjectCount();
    DestroyImmediate(parent);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(world->ObjectCount(), before - 2);
}

TEST_F(Lifecycle, DisabledComponentSkipsUpdatesAndStartWaitsForEnable) {
    GameObject* g = GameObject::Create("g");
    Probe* p = g->AddComponent<Probe>("p");
    p->SetEnabled(false);
    // Drops what the active object logged while the probe was added and then disabled.
    journal.clear();
    Step(2);
    EXPECT_TRUE(journal.empty());
    p->SetEnabled(true);
    Step();
    EXPECT_EQ(journal.front(), "p.OnEnable");
    EXPECT_EQ(journal[1], "p.Start");
}

TEST_F(Lifecycle, OnlyOverriddenHooksAreDispatched) {
    EXPECT_EQ(HookMaskOf<Quiet>(), 0u);
    // Only the per-frame hooks have a bit here; Probe also overrides Awake, Start and others, and
    // they add nothing to the mask.
    EXPECT_EQ(HookMaskOf<Probe>(), Component::HookFixedUpdate | Component::HookUpdate | Component::HookLateUpdate);
}

TEST_F(Lifecycle, ReparentingUnderInactiveParentDeactivates) {
    GameObject* off = GameObject::Create("off");
    off->SetActive(false);
    GameObject* g = GameObject::Create("g");
    g->AddComponent<Probe>("g");
    journal.clear();
    g->transform().SetParent(&off->transform());
    EXPECT_FALSE(g->activeInHierarchy());
    EXPECT_EQ(journal, (std::vector<std::string>{"g.OnDisable"}));
}

TEST_F(Lifecycle, UnloadSceneKeepsPersistentRoots) {
    GameObject* keep = GameObject::Create("keep");
    DontDestroyOnLoad(keep);
    GameObject* drop = GameObject::Create("drop");
    // After the unload the raw pointer to the dropped object dangles, so only the Refs may be
    // asked.
    Ref<GameObject> k(keep), d(drop);
    world->UnloadScene();
    EXPECT_TRUE(k);
    EXPECT_FALSE(d);
}

// A component whose OnDisable reaches an object of another tree (a pier's manager and its
// workers parked under the pools' root, held by plain pointers): clearing the world or unloading
// the scene must not free that tree first.
struct Caller : Component {
    Ref<Component> other;
    // The result goes to a variable of the test, because the component itself is gone by the time
    // the test looks.
    bool* seen = nullptr;
    void OnDisable() override {
        if (seen) *seen = static_cast<bool>(other);
    }
};

TEST_F(Lifecycle, TearingEverythingDownDisablesAllBeforeFreeingAny) {
    for (const bool unload : {false, true}) {
        SCOPED_TRACE(unload ? "UnloadScene" : "Clear");
        // Starts false in each round, so an OnDisable that never runs fails the test as well.
        bool seen = false;
        GameObject* caller = GameObject::Create("caller");
        GameObject* target = GameObject::Create("target");   // newer: torn down first
        auto* c = caller->AddComponent<Caller>();
        c->other = target->AddComponent<Quiet>();
        c->seen = &seen;
        if (unload) world->UnloadScene();
        else world->Clear();
        EXPECT_TRUE(seen) << "the other tree was freed before the caller's OnDisable";
        EXPECT_TRUE(world->roots().empty());
    }
}

TEST_F(Lifecycle, FixedStepsAreCappedPerFrame) {
    GameObject* g = GameObject::Create("g");
    g->AddComponent<Probe>("f");
    journal.clear();
    // Raised well above the one-second frame, so that the cap on fixed steps is what bounds the
    // count and not a limit on frame length.
    Time::maximumDeltaTime = 10.0f;
    Step(1, 1.0f);  // 60 steps owed
    int fixed = 0;
    for (auto& s : journal) fixed += s == "f.FixedUpdate";
    EXPECT_EQ(fixed, world->maxFixedSteps);
}

}  // namespace
