/*
 * Gives interface tests a 1000 by 500 screen at scale 1 with a canvas and an event system, so
 * positions and taps can be worked out by hand. Input and the screen values are global: SetUp
 * resets the input and saves the screen before changing it, and TearDown puts both back so later
 * tests are unaffected. A derived fixture with its own SetUp must call this one first, because Box
 * hangs its rectangles under the canvas created here.
 */
#pragma once
// A world with a screen-space canvas (and an event system) on a known screen size.

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/world_fixture.h"

namespace testing_support {

class UITest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Input::Reset();
        savedW = engine::Screen::width;
        savedH = engine::Screen::height;
        savedScale = engine::Screen::uiScale;
        engine::Screen::width = 1000;
        engine::Screen::height = 500;
        engine::Screen::uiScale = 1.0f;
        canvasObject = engine::GameObject::Create("Canvas");
        canvas = canvasObject->AddComponent<engine::Canvas>();
        events = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    }
    void TearDown() override {
        WorldTest::TearDown();
        engine::Input::Reset();
        engine::Screen::width = savedW;
        engine::Screen::height = savedH;
        engine::Screen::uiScale = savedScale;
    }
    // A child rectangle of PARENT (the canvas by default) with an Image.
    engine::RectTransform* Box(const char* name, engine::Vector2 pos, engine::Vector2 size, engine::GameObject* parent = nullptr,
                               bool image = true) {
        auto* g = engine::GameObject::Create(name, &(parent ? parent : canvasObject)->transform());
        auto* rt = g->AddComponent<engine::RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        // Passing false leaves a bare rectangle, for a caller that adds a different graphic.
        if (image) g->AddComponent<engine::Image>();
        return rt;
    }

    engine::GameObject* canvasObject = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::EventSystem* events = nullptr;
    int savedW = 0, savedH = 0;
    float savedScale = 1.0f;
};

}  // namespace testing_support
