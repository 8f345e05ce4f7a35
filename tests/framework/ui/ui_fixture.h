/*
 * Sets up and restores the shared state that UI tests need around a test world. Screen size, UI
 * scale, density and input are process-wide statics, so SetUp saves the screen values before
 * changing them and TearDown puts them back. Tests then build a main canvas, hang rects under it
 * and step the world, which drives the tween runner made here. A test may call SetScreen again at
 * any time, since the saved values are taken only once.
 */
#pragma once
// A world with a tween runner, a main canvas on a phone-sized screen and an event system.

#include "engine/core/game_object.h"
#include "engine/input/display_metrics.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "framework/tween/tween.h"
#include "tests/support/world_fixture.h"

namespace testing_support {

class PagesTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Input::Reset();
        // Must come before SetScreen, or TearDown would restore the test values instead of the
        // original ones.
        saved = {engine::Screen::width, engine::Screen::height, engine::Screen::uiScale, engine::DisplayMetrics::dpi};
        SetScreen(1080, 1920, 400);
        // Tweens advance only while a runner lives in the world, so it exists before any test
        // starts one.
        engine::GameObject::Create("Tween")->AddComponent<Orvanta::Tween>();
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    }
    void TearDown() override {
        // The world goes first, while the screen values it was built with still hold.
        WorldTest::TearDown();
        engine::Input::Reset();
        engine::Screen::width = saved.w;
        engine::Screen::height = saved.h;
        engine::Screen::uiScale = saved.scale;
        engine::DisplayMetrics::dpi = saved.dpi;
    }
    static void SetScreen(int w, int h, float dpi) {
        engine::Screen::width = w;
        engine::Screen::height = h;
        engine::Screen::uiScale = 1.0f;
        engine::DisplayMetrics::dpi = dpi;
    }
    // A main canvas scaled from a 1080 × 1920 reference.
    engine::GameObject* MainCanvas() {
        auto* g = engine::GameObject::Create("Canvas");
        g->AddComponent<engine::Canvas>();
        auto* s = g->AddComponent<engine::CanvasScaler>();
        // The mode is set explicitly because the reference resolution matters only when scaling
        // with the screen size.
        s->uiScaleMode = engine::ScaleMode::ScaleWithScreenSize;
        s->referenceResolution = {1080, 1920};
        return g;
    }
    engine::RectTransform* Rect(const char* name, engine::GameObject* parent, engine::Vector2 size = {100, 100}) {
        auto* g = engine::GameObject::Create(name, &parent->transform());
        auto* r = g->AddComponent<engine::RectTransform>();
        r->SetSizeDelta(size);
        return r;
    }

    struct Saved {
        int w, h;
        float scale, dpi;
    } saved{};
};

}  // namespace testing_support
