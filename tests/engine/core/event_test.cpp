/*
 * Checks what an Event does with its handlers: the order it calls them in, which one a removal
 * takes, and what happens when the list changes during a raise or a handler's component is
 * destroyed. Listener writes its tag to a vector owned by the test, so calls can be compared as a
 * list of strings.
 */
#include "engine/core/event.h"

#include "tests/support/world_fixture.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

struct Listener {
    std::vector<std::string>* out;
    std::string tag;
    void On() { out->push_back(tag); }
    void OnOther() { out->push_back(tag + "'"); }
    void OnValue(int v) { out->push_back(tag + std::to_string(v)); }
};

// A plain function has no object to carry the vector, so the test sets this pointer before it
// raises the event.
std::vector<std::string>* freeOut = nullptr;
void FreeHandler() { freeOut->push_back("free"); }

TEST(Event, RaisesInSubscriptionOrderAndRemovesLastEqualHandler) {
    std::vector<std::string> out;
    Listener a{&out, "a"}, b{&out, "b"};
    freeOut = &out;
    Event<> e;
    e += Bind(&a, &Listener::On);
    e += Bind(&b, &Listener::On);
    e += Bind(&a, &Listener::On);
    e += Bind(&a, &Listener::OnOther);
    e += FreeHandler;
    e.Invoke();
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b", "a", "a'", "free"}));

    out.clear();
    e -= Bind(&a, &Listener::On);  // the last "a.On" goes, the first stays
    e -= FreeHandler;
    e -= Bind(&b, &Listener::OnOther);  // not subscribed: nothing happens
    e.Invoke();
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b", "a'"}));
}

TEST(Event, RemovalDuringRaiseTakesEffectFromTheNextRaise) {
    std::vector<std::string> out;
    Event<int> e;
    Listener b{&out, "b"};
    e += [&](int) {
        out.push_back("first");
        // Runs while b is still waiting for its turn: b gets the 1 all the same, and is gone for
        // the 2.
        e -= Bind(&b, &Listener::OnValue);
    };
    e += Bind(&b, &Listener::OnValue);
    e.Invoke(1);
    e.Invoke(2);
    EXPECT_EQ(out, (std::vector<std::string>{"first", "b1", "first"}));
}

TEST(Event, AdditionDuringRaiseDoesNotRunInThatRaise) {
    int calls = 0;
    Event<> e;
    e += [&] {
        ++calls;
        // Would make calls 11 if the new handler ran in the same raise.
        e += [&] { calls += 10; };
    };
    e.Invoke();
    EXPECT_EQ(calls, 1);
}

struct Target : Component {
    int hits = 0;
    void Hit() { ++hits; }
};

class EventWorld : public testing_support::WorldTest {};

TEST_F(EventWorld, HandlersOfDestroyedComponentsAreSkipped) {
    Event<> e;
    GameObject* g = GameObject::Create("t");
    Target* t = g->AddComponent<Target>();
    e += Bind(t, &Target::Hit);
    e.Invoke();
    EXPECT_EQ(t->hits, 1);
    // From here t points to a destroyed component, so the test cannot read hits again.
    DestroyImmediate(g);
    e.Invoke();  // must not touch freed memory
    SUCCEED();
}

}  // namespace
