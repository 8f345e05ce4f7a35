/*
 * Runs animators in a small world, frame by frame, and checks states, animated transforms, fired
 * events and warnings. Most tests build a car with MakeCar, set a parameter, advance with Step and
 * then read the result; the transition is taken in the first frame after a trigger, so the clip
 * time is one frame less than the number of steps. Controllers come either from the example asset
 * or from code, and those built in code need Resolve after their last change and before an
 * animator plays them. They must also outlive the objects that play them.
 */
#include "engine/anim/animation_events.h"
#include "engine/anim/animator.h"
#include "engine/anim/register.h"
#include "engine/assets/assets.h"
#include "engine/core/time.h"

#include "tests/support/world_fixture.h"

#include <deque>
#include <string>
#include <vector>

using namespace engine;

namespace {

// The step counts in the tests rest on this frame length: 30 steps are 0.5 s, 60 steps are 1 s.
constexpr float DT = 1.0f / 60.0f;

// Receives the example clip's events and notes when they came.
struct CarHelper : Component {
    // Function name and the frame's time, in the order of arrival, so tests can check order, count
    // and moment together.
    std::vector<std::pair<std::string, float>> calls;
    void ResetStorage() { calls.emplace_back("ResetStorage", Time::time); }
    void HasReturned() { calls.emplace_back("HasReturned", Time::time); }
};

// Deactivates its object from a clip event, as a zone does at the end of its hide animation.
struct Hider : Component {
    int hides = 0;
    void OnHideAnimEnded() {
        ++hides;
        // This runs while the animator is still firing the events of its round, so the object goes
        // inactive in the middle of that work.
        gameObject().SetActive(false);
    }
};

class AnimatorTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        RegisterAnimTypes();
        // A clip names its event functions as strings; these calls tie each string to a method of
        // a component type. A name without a receiver is reported, see
        // EventWithoutReceiverIsReportedOnce.
        AnimationEvents::Register<CarHelper>("ResetStorage", &CarHelper::ResetStorage);
        AnimationEvents::Register<CarHelper>("HasReturned", &CarHelper::HasReturned);
        AnimationEvents::Register<Hider>("OnHideAnimEnded", &Hider::OnHideAnimEnded);
    }

    // Car (Animator + CarHelper) / Body / Flag
    GameObject* MakeCar(AnimatorController* c) {
        car = GameObject::Create("Car");
        body = GameObject::Create("Body", &car->transform());
        // An offset that the example clip does not use: it moves Body to x = 0, so x = 1 shows
        // that the node was left alone or put back.
        body->transform().SetLocalPosition({1, 0, 0});
        flag = GameObject::Create("Flag", &body->transform());
        helper = car->AddComponent<CarHelper>();
        animator = car->AddComponent<Animator>();
        // The nodes exist before the animator gets its controller, so the tracks' paths can be
        // found below the car. Each call overwrites the pointers below, so a test that needs the
        // earlier car must deal with it first.
        animator->SetController(c);
        return car;
    }

    // Outlive the world, which still reads them while tearing down.
    std::deque<AnimatorController> controllers;
    // A deque keeps references to its elements valid when more are added at the end. Tests hold
    // such references, and states point to the clips, so a vector that regrows would leave them
    // dangling.
    std::deque<AnimationClip> clips;
    GameObject *car = nullptr, *body = nullptr, *flag = nullptr;
    CarHelper* helper = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, ClipMovesAChildAndFiresItsEventsAtTheirTimes) {
    auto* controller = Assets::Load<AnimatorController>("animations/example_car.json");
    ASSERT_NE(controller, nullptr);
    MakeCar(controller);

    Step(10, DT);
    EXPECT_EQ(animator->GetCurrentStateName(), "Parked");
    EXPECT_EQ(body->transform().localPosition(), Vector3(1, 0, 0));  // not animated here: left as it was

    animator->SetTrigger("Depart");
    // The time of the last frame before the transition. The clip therefore starts at start + DT,
    // and an event at 1 s is due at start + DT + 1 at the earliest.
    const float start = Time::time;
    Step(1, DT);  // the transition is taken in this frame's animation phase
    EXPECT_EQ(animator->GetCurrentStateName(), "Driving");
    EXPECT_FALSE(animator->GetBool("Depart")) << "the transition consumed its trigger";
    EXPECT_NEAR(body->transform().localPosition().z, 0.0f, 1e-5f);

    Step(30, DT);  // 0.5 s into the clip
    // Body covers 5 units in the first second, so 30 frames give 2.5. The later tests use the same
    // figure.
    EXPECT_NEAR(body->transform().localPosition().z, 2.5f, 1e-3f);
    EXPECT_NEAR(body->transform().localPosition().x, 0.0f, 1e-5f);
    EXPECT_TRUE(flag->activeSelf());
    EXPECT_TRUE(helper->calls.empty());

    Step(40, DT);  // past 1 s: the event has fired once, the flag is off, the body turned
    ASSERT_EQ(helper->calls.size(), 1u);
    EXPECT_EQ(helper->calls[0].first, "ResetStorage");
    const float firedAfter = helper->calls[0].second - start;
    EXPECT_GE(firedAfter, 1.0f + DT - 1e-4f);  // the clip started one frame after the trigger
    // An event fires in the first frame that reaches its time, which can be up to one frame late;
    // hence the second DT.
    EXPECT_LE(firedAfter, 1.0f + 2 * DT + 1e-4f);
    EXPECT_FALSE(flag->activeSelf());
    EXPECT_NEAR(math::Angle(body->transform().localRotation(), math::Euler(0, 180, 0)), 0.0f, 0.01f);

    // 30 + 40 + 60 frames are about 2.17 s of clip, enough to pass both the event at 2 s and the
    // exit.
    Step(60, DT);  // past 2 s: HasReturned, then back to Parked by exit time
    ASSERT_EQ(helper->calls.size(), 2u);
    EXPECT_EQ(helper->calls[1].first, "HasReturned");
    EXPECT_NEAR(helper->calls[1].second - start, 2.0f + DT, 2 * DT);
    EXPECT_EQ(animator->GetCurrentStateName(), "Parked");
    // Parked animates nothing, so the bound nodes are back at their values from before.
    EXPECT_EQ(body->transform().localPosition(), Vector3(1, 0, 0));
    EXPECT_TRUE(flag->activeSelf());
}

TEST_F(AnimatorTest, StateSpeedFromAFloatParameterAndTheAnimatorSpeed) {
    auto* controller = Assets::Load<AnimatorController>("animations/example_car.json");
    ASSERT_NE(controller, nullptr);
    struct Case {
        const char* what;
        float param, speed;
        // Both factors multiply: 5 units per second * 0.5 s * param * speed. Twice the parameter
        // gives 5 * 0.5 * 2 = 5.0, half the animator speed 5 * 0.5 * 0.5 = 1.25.
        float expectedZ;  // after the transition frame plus 30 frames
    };
    const Case cases[] = {
        {"normal", 1.0f, 1.0f, 2.5f},
        {"twice as fast by parameter", 2.0f, 1.0f, 5.0f},
        {"half speed by the animator", 1.0f, 0.5f, 1.25f},
        {"frozen", 0.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        MakeCar(controller);
        animator->SetFloat("Drive Speed", c.param);
        animator->speed = c.speed;
        animator->SetTrigger("Depart");
        Step(31, DT);
        EXPECT_NEAR(body->transform().localPosition().z, c.expectedZ, 1e-3f) << c.what;
        // Removed at once, so that the car of this case is not stepped along with the next one.
        DestroyImmediate(car);
    }
}

TEST_F(AnimatorTest, DisabledAnimatorStandsStillAndRestartsFromTheDefaultState) {
    auto* controller = Assets::Load<AnimatorController>("animations/example_car.json");
    MakeCar(controller);
    animator->SetTrigger("Depart");
    Step(31, DT);
    const float z = body->transform().localPosition().z;
    animator->SetEnabled(false);
    Step(30, DT);
    // Compared exactly: a disabled animator must not write the node at all, nor put it back to its
    // earlier value.
    EXPECT_EQ(body->transform().localPosition().z, z);
    animator->SetEnabled(true);
    Step(1, DT);
    EXPECT_EQ(animator->GetCurrentStateName(), "Parked");
    // Starting over also restores the bound nodes, because Parked does not animate Body.
    EXPECT_EQ(body->transform().localPosition(), Vector3(1, 0, 0));

    // With this set, going inactive and active again keeps the state. This half switches the whole
    // object, the first half only the component.
    animator->keepAnimatorStateOnDisable = true;
    animator->SetTrigger("Depart");
    Step(31, DT);
    car->SetActive(false);
    car->SetActive(true);
    Step(1, DT);
    EXPECT_EQ(animator->GetCurrentStateName(), "Driving");
}

// Builds a controller in code: states A and B (no clips, one second each), the given
// parameters and one transition A -> B.
struct Built {
    AnimatorController c;
    // The transition is taken by value because its ends are filled in here: an empty from becomes
    // A, and to is B whatever the caller set. Resolve comes last, as it works on the finished
    // names of states and parameters.
    Built(std::vector<AnimatorParameterDef> params, AnimatorTransitionDef t) {
        c.name = "built";
        c.parameters = std::move(params);
        c.states.resize(2);
        c.states[0].name = "A";
        c.states[1].name = "B";
        t.from = t.from.empty() ? "A" : t.from;
        t.to = "B";
        c.transitions = {t};
        c.Resolve();
    }
};

// One float holds the default of every type: 1 stands for true on a Bool, 3 for the integer 3.
AnimatorParameterDef Param(const char* name, AnimatorParameterType type, float def = 0) {
    AnimatorParameterDef p;
    p.name = name;
    p.type = type;
    p.defaultValue = def;
    return p;
}
// Makes a transition with a single condition and no ends; the caller or Built fills those in. The
// threshold matters for the comparing modes and stays 0 for If and IfNot.
AnimatorTransitionDef When(const char* param, AnimatorConditionMode mode, float threshold = 0) {
    AnimatorTransitionDef t;
    AnimatorConditionDef c;
    c.parameter = param;
    c.mode = mode;
    c.threshold = threshold;
    t.conditions = {c};
    return t;
}

TEST_F(AnimatorTest, TransitionConditions) {
    using T = AnimatorParameterType;
    using M = AnimatorConditionMode;
    struct Case {
        const char* what;
        AnimatorParameterDef param;
        AnimatorTransitionDef transition;
        // Called after one frame in state A, so it acts on a running animator. Where the defaults
        // are 1, 1 and 3 they keep the condition false during that first frame, and only this call
        // opens the transition.
        std::function<void(Animator&)> set;
        bool moves;
    };
    const Case cases[] = {
        {"trigger set", Param("Go", T::Trigger), When("Go", M::If), [](Animator& a) { a.SetTrigger("Go"); }, true},
        {"trigger set and reset", Param("Go", T::Trigger), When("Go", M::If),
         [](Animator& a) {
             a.SetTrigger("Go");
             a.ResetTrigger("Go");
         },
         false},
        {"trigger by id", Param("Go", T::Trigger), When("Go", M::If), [](Animator& a) { a.SetTrigger(Animator::StringToHash("Go")); }, true},
        {"bool true", Param("On", T::Bool), When("On", M::If), [](Animator& a) { a.SetBool("On", true); }, true},
        {"bool false", Param("On", T::Bool), When("On", M::If), [](Animator&) {}, false},
        {"bool default true, IfNot", Param("On", T::Bool, 1), When("On", M::IfNot), [](Animator& a) { a.SetBool("On", false); }, true},
        {"float above", Param("F", T::Float), When("F", M::Greater, 0.5f), [](Animator& a) { a.SetFloat("F", 0.6f); }, true},
        {"float equal is not above", Param("F", T::Float), When("F", M::Greater, 0.5f), [](Animator& a) { a.SetFloat("F", 0.5f); }, false},
        {"float below", Param("F", T::Float, 1), When("F", M::Less, 0.5f), [](Animator& a) { a.SetFloat("F", 0.1f); }, true},
        {"int equals", Param("I", T::Int), When("I", M::Equals, 3), [](Animator& a) { a.SetInteger("I", 3); }, true},
        {"int not equal", Param("I", T::Int, 3), When("I", M::NotEqual, 3), [](Animator& a) { a.SetInteger("I", 2); }, true},
        {"wrong type is ignored", Param("On", T::Bool), When("On", M::If), [](Animator& a) { a.SetTrigger("On"); }, false},
        {"unknown parameter is ignored", Param("On", T::Bool), When("On", M::If), [](Animator& a) { a.SetBool("Off", true); }, false},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Built b({c.param}, c.transition);
        GameObject* g = GameObject::Create("G");
        auto* a = g->AddComponent<Animator>();
        a->SetController(&b.c);
        Step(1, DT);
        c.set(*a);
        Step(1, DT);
        EXPECT_EQ(a->GetCurrentStateName(), c.moves ? "B" : "A") << c.what;
        // The controller lives in b, which ends with this round of the loop, so the object playing
        // it has to go first.
        DestroyImmediate(g);
    }
}

TEST_F(AnimatorTest, WrongParameterUseWarnsOnce) {
    Built b({Param("On", AnimatorParameterType::Bool)}, When("On", AnimatorConditionMode::If));
    GameObject* g = GameObject::Create("G");
    auto* a = g->AddComponent<Animator>();
    a->SetController(&b.c);
    LogCapture log;
    // The same mistake in every frame would flood the log, so five calls may leave only one
    // warning.
    for (int i = 0; i < 5; ++i) a->SetFloat("Movement Multiplier", 1.0f);
    EXPECT_EQ(log.Count("parameter \"Movement Multiplier\" does not exist"), 1);
    a->SetTrigger("On");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "parameter \"On\" is a Bool, not a Trigger"));
    a->Play("Nowhere");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "state \"Nowhere\" could not be found"));
    // No frame has run yet, so there is no current state, and the failed Play has not chosen one.
    // Play with a known name takes effect at once, without a step.
    EXPECT_EQ(a->GetCurrentStateName(), "");
    a->Play("B");
    EXPECT_EQ(a->GetCurrentStateName(), "B");

    // No controller at all: calls are ignored with one warning.
    auto* bare = GameObject::Create("Bare")->AddComponent<Animator>();
    bare->SetTrigger("X");
    bare->SetBool("Y", true);
    // Two calls with different names still give one warning, so it is counted per animator and not
    // per parameter.
    EXPECT_EQ(log.Count("has no controller"), 1);
    // Stepping must also work for the animator that has no controller.
    Step(2, DT);
    DestroyImmediate(g);  // before the controller it plays goes out of scope
}

TEST_F(AnimatorTest, ExitTimeOnALoopingClipAndEventsEveryLoop) {
    // A looping one-second clip with an event at 0.25; leaving needs "Stop" and exit time 0.5.
    AnimationClip& clip = clips.emplace_back();
    clip.path = "loop.json";
    clip.loop = true;
    // Set by hand, since a clip built in code does not go through the loading that would derive it
    // from keys and events.
    clip.length = 1.0f;
    clip.events = {{0.25f, "ResetStorage"}};
    AnimatorController& c = controllers.emplace_back();
    c.parameters = {Param("Stop", AnimatorParameterType::Bool)};
    c.states.resize(2);
    c.states[0].name = "Loop";
    c.states[0].clip = &clip;
    c.states[1].name = "End";
    AnimatorTransitionDef t = When("Stop", AnimatorConditionMode::If);
    t.from = "Loop";
    t.to = "End";
    t.hasExitTime = true;
    t.exitTime = 0.5f;
    c.transitions = {t};
    c.Resolve();
    MakeCar(&c);

    Step(160, DT);  // 2.67 loops
    EXPECT_EQ(helper->calls.size(), 3u);  // at 0.25, 1.25, 2.25
    animator->SetBool("Stop", true);
    // The exit point comes round once per loop, at 0.5, 1.5, 2.5 and so on. Stop became true after
    // 2.5, so the condition alone is not enough and the animator waits for 3.5.
    Step(18, DT);  // normalised 2.67 .. 2.97: this loop's exit point is behind us
    EXPECT_EQ(animator->GetCurrentStateName(), "Loop");
    Step(40, DT);  // passes 3.25 (event) and 3.5 (exit)
    EXPECT_EQ(animator->GetCurrentStateName(), "End");
    EXPECT_EQ(helper->calls.size(), 4u);

    // One long frame crossing several loops fires the event once per loop.
    animator->Play("Loop");
    helper->calls.clear();
    // Otherwise the animator would leave at 0.5 and the later loops would never be played.
    animator->SetBool("Stop", false);
    Step(1, 0.1f);  // 0 .. 0.1 (the time cap keeps frames short: use Advance for a long one)
    // Runs from about 0.1 to 3.1 in one go and crosses 0.25, 1.25 and 2.25, but not 3.25.
    animator->Advance(3.0f);
    EXPECT_EQ(helper->calls.size(), 3u);
}

TEST_F(AnimatorTest, CrossFadeBlendsTheTwoStates) {
    AnimationClip& here = clips.emplace_back();
    AnimationClip& there = clips.emplace_back();
    for (AnimationClip* clip : {&here, &there}) {
        AnimationTrack tr;
        tr.path = "Body";
        tr.property = AnimatedProperty::Position;
        AnimationKey k;
        k.vector = clip == &here ? Vector3(0, 0, 0) : Vector3(10, 0, 0);
        // A single key holds its value over the whole clip, so Body's x shows the blend weight
        // directly: 0 is all Here, 10 is all There.
        tr.keys = {k};
        clip->tracks = {tr};
        clip->length = 1.0f;
        clip->loop = true;
    }
    AnimatorController& c = controllers.emplace_back();
    c.parameters = {Param("Go", AnimatorParameterType::Trigger)};
    c.states.resize(2);
    c.states[0].name = "Here";
    c.states[0].clip = &here;
    c.states[1].name = "There";
    c.states[1].clip = &there;
    AnimatorTransitionDef t = When("Go", AnimatorConditionMode::If);
    t.from = std::string(AnimatorController::ANY_STATE);
    t.to = "There";
    t.duration = 0.5f;
    // A transition from any state also applies while There is playing. Without this, the second Go
    // below would start a fade from There to There.
    t.canTransitionToSelf = false;
    c.transitions = {t};
    c.Resolve();
    MakeCar(&c);
    Step(1, DT);
    animator->SetTrigger("Go");
    Step(1, DT);
    EXPECT_TRUE(animator->IsInTransition());
    EXPECT_EQ(animator->GetNextStateName(), "There");
    Step(15, DT);  // 0.25 s of 0.5
    // Half of the fade gives half of the way from 0 to 10. One frame is worth 10 / 30 = 0.33, so
    // the tolerance would show a fade that is a frame early or late.
    EXPECT_NEAR(body->transform().localPosition().x, 5.0f, 0.05f);
    // 15 + 16 frames are about 0.52 s, just past the end of the fade.
    Step(16, DT);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_EQ(animator->GetCurrentStateName(), "There");
    EXPECT_NEAR(body->transform().localPosition().x, 10.0f, 1e-5f);
    animator->SetTrigger("Go");  // no transition to itself
    Step(2, DT);
    EXPECT_FALSE(animator->IsInTransition());
}

TEST_F(AnimatorTest, EventThatDeactivatesItsObjectEndsTheRound) {
    AnimationClip& clip = clips.emplace_back();
    clip.path = "hide.json";
    clip.length = 0.5f;
    // Both events lie exactly on the end of the clip, which must still count as reached. Their
    // order matters: the first one deactivates the car, and the second must then not be delivered.
    clip.events = {{0.5f, "OnHideAnimEnded"}, {0.5f, "ResetStorage"}};
    AnimatorController& c = controllers.emplace_back();
    c.parameters = {Param("Hide", AnimatorParameterType::Trigger)};
    c.states.resize(2);
    c.states[0].name = "Shown";
    c.states[1].name = "Hiding";
    c.states[1].clip = &clip;
    AnimatorTransitionDef t = When("Hide", AnimatorConditionMode::If);
    t.from = "Shown";
    t.to = "Hiding";
    c.transitions = {t};
    c.Resolve();
    MakeCar(&c);
    auto* hider = car->AddComponent<Hider>();
    animator->SetTrigger("Hide");
    Step(40, DT);
    EXPECT_EQ(hider->hides, 1);
    EXPECT_FALSE(car->activeSelf());
    EXPECT_TRUE(helper->calls.empty()) << "the second event of that instant is dropped with the object";
    car->SetActive(true);
    Step(1, DT);
    // No transition leads out of Hiding, so only the restart on activation can bring the animator
    // back to Shown.
    EXPECT_EQ(animator->GetCurrentStateName(), "Shown");
    animator->SetTrigger("Hide");
    Step(40, DT);
    // The second round shows that an interrupted round of events does not block later ones.
    EXPECT_EQ(hider->hides, 2);
}

TEST_F(AnimatorTest, EventWithoutReceiverIsReportedOnce) {
    AnimationClip& clip = clips.emplace_back();
    clip.path = "stray.json";
    clip.loop = true;
    clip.length = 0.1f;
    clip.events = {{0.05f, "NobodyListens"}};
    AnimatorController& c = controllers.emplace_back();
    c.states.resize(1);
    c.states[0].name = "S";
    c.states[0].clip = &clip;
    c.Resolve();
    // Made before the car, so that nothing logged while it is set up is missed.
    LogCapture log;
    MakeCar(&c);
    // One second of a 0.1 s loop reaches the event about ten times, yet only one report may
    // appear.
    Step(60, DT);
    EXPECT_EQ(log.Count("animation event \"NobodyListens\" has no receiver"), 1);
}

TEST_F(AnimatorTest, AnimatorFromATemplate) {
    LogCapture log;
    Json node = Json::parse(R"({
        "name": "Car",
        "components": [
          {"type": "Animator", "fields": {"controller": "animations/example_car.json", "speed": 2}}
        ],
        "children": [{"name": "Body", "children": [{"name": "Flag"}]}]})");
    GameObject* g = InstantiateNode(node, nullptr, "car.json");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    auto* a = g->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->speed, 2.0f);
    // Set before the first frame has run: the trigger is kept, and the first step both enters the
    // default state and takes the transition.
    a->SetTrigger("Depart");
    Step(16, DT);  // 15 frames of clip at double speed: 0.5 s of clip
    EXPECT_NEAR(g->transform().Find("Body")->localPosition().z, 2.5f, 1e-3f);
}

TEST_F(AnimatorTest, AnimatorsRunAgainAfterTheWorldIsCleared) {
    auto* controller = Assets::Load<AnimatorController>("animations/example_car.json");
    MakeCar(controller);
    Step(1, DT);
    world->Clear();  // drops every object and every phase hook
    // Clear has destroyed the first car, so the old pointers must not be used; MakeCar replaces
    // them all. The controller belongs to the assets and not to the world, so it can be used
    // again. The new animator has to hook itself into the frame phases anew, or nothing would
    // move.
    MakeCar(controller);
    animator->SetTrigger("Depart");
    Step(31, DT);
    EXPECT_NEAR(body->transform().localPosition().z, 2.5f, 1e-3f);
}

TEST_F(AnimatorTest, BonesAreFoundByNameAnywhereInTheModel) {
    // The search needs no controller. It goes through all levels below the animator, includes its
    // own object and gives null for an unknown name.
    MakeCar(nullptr);
    GameObject* foot = GameObject::Create("LeftFoot", &flag->transform());
    EXPECT_EQ(animator->GetBoneTransform("LeftFoot"), &foot->transform());
    EXPECT_EQ(animator->GetBoneTransform("Car"), &car->transform());
    EXPECT_EQ(animator->GetBoneTransform("RightFoot"), nullptr);
}

TEST_F(AnimatorTest, MissingNodeIsReportedAndTheRestStillPlays) {
    auto* controller = Assets::Load<AnimatorController>("animations/example_car.json");
    LogCapture log;
    // Built by hand because MakeCar would add Flag. CarHelper is left out too: half a second of
    // clip does not reach the first event.
    car = GameObject::Create("Car");
    body = GameObject::Create("Body", &car->transform());  // no Flag under it
    animator = car->AddComponent<Animator>();
    animator->SetController(controller);
    animator->SetTrigger("Depart");
    Step(31, DT);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no node \"Body/Flag\""));
    // The track for the missing node is skipped by itself; the one for Body still plays at its
    // usual pace.
    EXPECT_NEAR(body->transform().localPosition().z, 2.5f, 1e-3f);
}

}  // namespace
