// The tutorial's pointers seen through a camera: the arrow's tip comes down just over what it
// points at whatever the window's shape and the camera's distance, and a target off screen
// gets a pointer on the border of the safe area, turned toward it.

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "game/tutorial/edge_pointer_behavior.h"
#include "game/tutorial/tutorial_arrow_behavior.h"
#include "tests/support/world_fixture.h"

#include <string>

namespace {

using namespace Orvanta::Portivo;
using engine::Vector2;
using engine::Vector3;

// Checks the tutorial arrow and the edge pointer by projecting world points through a real camera
// and measuring in pixels. A test sets the screen size, aims the camera, and then points and
// places the arrow; the edge pointer is placed last, because it works from the arrow's target. The
// order matters, since each step uses what the one before it set. The screen size is shared by the
// whole program, so the fixture saves it and puts it back.
struct ScreenSize {
    int width, height;
};

class PointersTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        savedWidth = engine::Screen::width;
        savedHeight = engine::Screen::height;
        camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
        engine::GameObject* a = engine::GameObject::Create("Arrow");
        arrow = a->AddComponent<TutorialArrowBehavior>();
        arrow->model = &engine::GameObject::Create("Model", &a->transform())->transform();
    }
    void TearDown() override {
        engine::Screen::width = savedWidth;
        engine::Screen::height = savedHeight;
        WorldTest::TearDown();
    }
    void Use(ScreenSize s) {
        engine::Screen::width = s.width;
        engine::Screen::height = s.height;
    }
    // The game camera's angle: 25 up and 20 back from what it looks at, times distance.
    void Look(const Vector3& at, float distance = 1.0f) {
        // Distance scales the whole offset, so the viewing angle stays the same: 0.6 puts the
        // camera 15 up and 12 back, 1.8 puts it 45 up and 36 back.
        camera->transform().SetPosition(at + Vector3(0.0f, 25.0f, -20.0f) * distance);
        camera->transform().LookAt(at);
    }
    // The arrow as a tutorial puts it: high over the target, then scaled in.
    void PointAt(const Vector3& target, float height, float radius, float shown = 1.0f) {
        arrow->transform().SetPosition(target + Vector3(0.0f, 7.0f, 0.0f));
        arrow->transform().SetLocalScale(shown);
        arrow->Point(target, height, radius);
        // Place needs the camera already aimed, because it fits the arrow to the current view. The
        // time step is one frame at 60 per second.
        arrow->Place(*camera, 1.0f / 60.0f);
    }
    Vector2 Seen(const Vector3& world) const {
        const Vector3 p = camera->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    // Both test screens have a shorter side of 720 pixels, so limits given as a share of it come
    // out the same in landscape and portrait.
    float ShorterSide() const { return float(std::min(engine::Screen::width, engine::Screen::height)); }

    engine::Camera* camera = nullptr;
    TutorialArrowBehavior* arrow = nullptr;
    int savedWidth = 0, savedHeight = 0;
};

const ScreenSize LANDSCAPE{1280, 720}, PORTRAIT{720, 1560};

TEST_F(PointersTest, TheTipComesDownJustOverTheTargetInBothShapesAndAtAnyDistance) {
    struct Case {
        ScreenSize screen;
        float distance, height, radius;
    };
    const Case cases[] = {
        {LANDSCAPE, 1.0f, 0.0f, 1.2f}, {LANDSCAPE, 1.0f, 1.4f, 0.8f}, {LANDSCAPE, 0.6f, 0.0f, 1.2f},
        {LANDSCAPE, 1.8f, 0.6f, 0.6f}, {PORTRAIT, 1.0f, 0.0f, 1.2f},  {PORTRAIT, 1.6f, 1.4f, 0.8f},
    };
    float lengthShare[2] = {0.0f, 0.0f};  // the arrow's length on screen at the nearest and farthest camera
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height) + " at " +
                     std::to_string(c.distance));
        Use(c.screen);
        const Vector3 target(12.0f, 0.0f, -30.0f);
        Look(target, c.distance);
        PointAt(target, c.height, c.radius);

        const Vector2 tip = Seen(arrow->model->position());
        const Vector2 top = Seen(arrow->PointedAt());
        EXPECT_NEAR(glm::distance(arrow->model->position(), arrow->TipPosition()), 0.0f, 1e-3f)
            << "the model stands where the tip rests";
        EXPECT_NEAR(tip.x, top.x, 3.0f) << "straight over it";
        // Screen y grows upwards, so a tip above the target has the larger value. The next check
        // bounds the gap from the other side, with 3 pixels to spare.
        EXPECT_GE(tip.y, top.y) << "the tip must not sink into the target";
        EXPECT_LE(tip.y - top.y, arrow->screenGap * ShorterSide() + 3.0f) << "a few pixels above, not floating";
        EXPECT_LT(Seen(arrow->TargetTop()).y, top.y + 1.0f) << "over the far side, which is higher on screen";

        // Its length on screen holds whatever the camera's distance.
        const float scale = arrow->model->lossyScale().y;
        // The tail is the tip raised by the model's length times its world scale. Both ends are
        // projected, which gives the length as the player sees it.
        const Vector2 tail = Seen(arrow->model->position() + Vector3(0.0f, arrow->modelLength * scale, 0.0f));
        const float share = glm::distance(tip, tail) / ShorterSide();
        // From 25 up and 20 back the camera looks down at about 51 degrees, so an upright arrow
        // appears at roughly 0.62 of its length, inside this band.
        EXPECT_GT(share, arrow->screenLength * 0.4f);
        EXPECT_LT(share, arrow->screenLength * 1.05f);
        // Comparing floats exactly works here because the value is the same literal copied from
        // the table. Just one case has each of these distances.
        if (c.distance == 0.6f) lengthShare[0] = share;
        if (c.distance == 1.8f) lengthShare[1] = share;
    }
    // The camera is three times farther away in the second case, so an arrow of fixed world size
    // would shrink to about a third. Only 15 percent of difference is allowed.
    EXPECT_NEAR(lengthShare[0], lengthShare[1], 0.15f * lengthShare[0]);
}

TEST_F(PointersTest, WhileScalingInTheModelAlreadyStandsAtTheTip) {
    Use(LANDSCAPE);
    const Vector3 target(0.0f, 0.0f, 0.0f);
    Look(target);
    // The scale is set before Place runs, so the model must reach the tip even when its parent is
    // at a twentieth of its size.
    for (float shown : {0.05f, 0.5f, 1.0f}) {
        PointAt(target, 0.0f, 1.2f, shown);
        EXPECT_NEAR(glm::distance(arrow->model->position(), arrow->TipPosition()), 0.0f, 1e-3f) << shown;
    }
}

class EdgePointerTest : public PointersTest {
protected:
    void SetUp() override {
        PointersTest::SetUp();
        engine::GameObject* g = engine::GameObject::Create("Edge");
        g->AddComponent<engine::RectTransform>();
        edge = g->AddComponent<EdgePointerBehavior>();
        edge->arrow = arrow;
        edge->margin = 50.0f;  // pixels here: no canvas scales this object
        edge->topMargin = 150.0f;
    }
    EdgePointerBehavior* edge = nullptr;
};

TEST_F(EdgePointerTest, AnOffScreenTargetIsPointedToFromTheSafeAreasBorder) {
    struct Case {
        const char* name;
        Vector3 target;  // the camera looks at the origin; none: on the ground under the HUD's top band
        bool pointing;
    };
    const Case cases[] = {
        {"in view", {3.0f, 0.0f, 2.0f}, false},   {"far left", {-80.0f, 0.0f, 0.0f}, true},
        {"far right", {80.0f, 0.0f, 5.0f}, true}, {"far ahead", {0.0f, 0.0f, 140.0f}, true},
        {"behind", {4.0f, 0.0f, -60.0f}, true},   {"under the top band", {0.0f, -1.0f, 0.0f}, true},
    };
    for (ScreenSize screen : {LANDSCAPE, PORTRAIT}) {
        Use(screen);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(screen.width) + "x" + std::to_string(screen.height));
            Look(Vector3(0.0f));
            Vector3 target = c.target;
            // A negative height is only a marker in the table. The real target is found by casting
            // a ray through the middle of the top band: on the 1280 x 720 screen with a top margin
            // of 150, that is the pixel (640, 645).
            if (target.y < 0.0f) {
                const engine::Ray ray =
                    camera->ScreenPointToRay({screen.width * 0.5f, screen.height - edge->topMargin * 0.5f});
                // Solves origin.y + t * direction.y = 0 for the ground plane. A height of 25 and a
                // direction.y of -0.5 would give t = 50. The ray must slope downwards, or the
                // point would not lie ahead of the camera.
                target = ray.GetPoint(-ray.origin.y / ray.direction.y);
            }
            PointAt(target, 0.0f, 0.0f);
            edge->Place(*camera);
            EXPECT_EQ(edge->IsPointing(), c.pointing);
            if (!c.pointing) continue;

            // The area holds its lower left corner in x and y, and its width and height in z and
            // w.
            const engine::Vector4 area = edge->SafeArea(*camera);
            const Vector2 at = edge->ScreenPosition();
            EXPECT_GE(at.x, area.x - 0.5f);
            EXPECT_LE(at.x, area.x + area.z + 0.5f);
            EXPECT_GE(at.y, area.y - 0.5f);
            EXPECT_LE(at.y, area.y + area.w + 0.5f);
            // Being inside the area is not enough: the pointer must lie within a pixel of at least
            // one of its four sides.
            const bool onBorder = std::abs(at.x - area.x) < 1.0f || std::abs(at.x - area.x - area.z) < 1.0f ||
                                  std::abs(at.y - area.y) < 1.0f || std::abs(at.y - area.y - area.w) < 1.0f;
            EXPECT_TRUE(onBorder) << at.x << ", " << at.y;

            // Turned toward the target: its side of the screen, or down for one behind.
            const Vector3 seen = camera->WorldToScreenPoint(target);
            const Vector2 centre(area.x + area.z * 0.5f, area.y + area.w * 0.5f);
            // A point behind the camera projects mirrored through the centre, so the direction is
            // reversed when its depth is not positive.
            const Vector2 toward = seen.z > 0.0f ? Vector2(seen.x, seen.y) - centre : centre - Vector2(seen.x, seen.y);
            // For unit vectors a dot product above 0.99 means they differ by less than about 8
            // degrees.
            EXPECT_GT(glm::dot(edge->Direction(), glm::normalize(toward)), 0.99f);
            if (target.z < 0.0f) {
                EXPECT_LT(edge->Direction().y, 0.0f);
            }
        }
    }
}

TEST_F(EdgePointerTest, NoPointerForAHiddenArrowOrOneTheTutorialLetGo) {
    Use(LANDSCAPE);
    Look(Vector3(0.0f));
    // The same target is pointed at with full scale just below, so the small scale of 0.2 is the
    // one thing that keeps the pointer away here.
    PointAt({-80.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.2f);
    edge->Place(*camera);
    EXPECT_FALSE(edge->IsPointing()) << "still scaling in";
    PointAt({-80.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    arrow->SetPointsOffScreen(false);
    edge->Place(*camera);
    EXPECT_FALSE(edge->IsPointing()) << "let go";
    // Point turns the off-screen wish back on, so a tutorial that lets go must do so after its
    // last call to Point.
    arrow->Point({-80.0f, 0.0f, 0.0f});
    edge->Place(*camera);
    EXPECT_TRUE(edge->IsPointing()) << "pointing anew asks for it again";
    arrow->gameObject().SetActive(false);
    edge->Place(*camera);
    EXPECT_FALSE(edge->IsPointing());
}

}  // namespace
