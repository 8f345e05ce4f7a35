#pragma once
// Keyboard and gamepad use of the interface.
//
// A FocusScope on a panel's root makes the panel navigable while it is shown (active, every
// canvas above it enabled, not faded out or scaled away). While one is shown the arrow keys, the d-pad and the
// stick stop walking the character (Input::SetUINavigation) and instead move a highlight
// between the panel's buttons and sliders, to the geometric nearest one in the pressed
// direction; Confirm (Enter, Space, A) presses the highlighted button, Left and Right step a
// highlighted slider, and Back (Esc, B) presses the first of the scope's backButtons that can
// be pressed (a panel with two faces has two) and raises its onBack.
// When several scopes are shown the one shown last has the focus (a settings panel over the
// pause overlay).
//
//   auto& scope = panel.AddComponent<engine::FocusScope>();
//   scope.firstSelected = resumeButton;   // highlighted when the panel opens
//   scope.backButtons = {closeButton};    // Esc and B press it
//
// An OfferedButton marks a button the game offers during play (the coffee cup, the seagull):
// while no scope is shown, Confirm presses the one that appeared last. A FocusFrame beside a
// selectable names the rectangle to frame and steer from instead of its own (a full-screen
// "tap to play" button frames its label).
//
// The highlight shows only while the keys or a pad are in use: a mouse click or a touch hides
// it, the next move brings it back where it was (without moving), and Confirm while it is
// hidden presses the panel's default control (firstSelected), as Enter does on a dialog.
// The navigator runs in the input phase right after the pointer events.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

#include <vector>

namespace engine {

class Batch2D;
class Button;
class Selectable;

class FocusScope : public Component {
public:
    Selectable* firstSelected = nullptr;   // else the first focusable in hierarchy order
    std::vector<Button*> backButtons;      // Back presses the first pressable one
    Event<> onBack;                        // raised by Back after that press

    // Shown: active in the hierarchy, every canvas above enabled, the groups' alpha above 0 and
    // not scaled away to nothing.
    bool IsShown() const;
    int shownFrame = -1;                   // the frame it was last seen to open (navigator's)

    void OnEnable() override;
    void OnDisable() override;
    ~FocusScope() override;
    static void Reflect(TypeBuilder<FocusScope>& t);
};

class FocusFrame : public Component {
public:
    RectTransform* target = nullptr;
    static void Reflect(TypeBuilder<FocusFrame>& t) { t.Field("target", &FocusFrame::target); }
};

class OfferedButton : public Component {
public:
    int shownFrame = -1;   // the navigator's: when it was last seen to appear
    void OnEnable() override;
    void OnDisable() override;
    ~OfferedButton() override;
    static void Reflect(TypeBuilder<OfferedButton>&) {}
};

enum class FocusDirection { Up, Down, Left, Right };

class FocusNavigator {
public:
    static constexpr float REPEAT_DELAY = 0.45f;    // unscaled seconds a held move waits
    static constexpr float REPEAT_PERIOD = 0.14f;   // then one move per period
    static constexpr float SLIDER_STEP = 0.1f;      // of a slider's range per step

    // Index in CANDIDATES of the nearest rectangle from FROM in DIRECTION (screen pixels, y up),
    // or -1 when none lies that way. Candidates are weighed by their distance along the
    // direction plus twice how far their span misses FROM's across it; those missing by more
    // than their distance along count only when nothing else lies that way. SKIP is ignored.
    static int FindNeighbour(const UIRect& from, FocusDirection direction, const std::vector<UIRect>& candidates,
                             int skip = -1);
    // Screen rectangle (pixels, y up) of a UI object, or of its FocusFrame's target; false
    // without a RectTransform.
    static bool ScreenRect(const GameObject& object, UIRect& out);
    // Is the selectable one the focus may land on (shown, interactable, of some size)?
    static bool IsFocusable(const Selectable& selectable);

    // One frame of navigation (the event system calls it after the pointer events).
    static void Update();
    // Draws the highlight round the focused control into the UI batch (y down, pixels).
    static void DrawHighlight(Batch2D& batch, int width, int height);

    static FocusScope* ActiveScope();
    static Selectable* Focused();
    static bool HighlightVisible();
    // Moves the focus there (it must be in the active scope) and shows the highlight.
    static void SetFocus(Selectable* selectable);
    static void Reset();   // tests

    // Registries kept by the components.
    static void Add(FocusScope* s);
    static void Remove(FocusScope* s);
    static void Add(OfferedButton* b);
    static void Remove(OfferedButton* b);

private:
    static void UpdateFocus();
};

}  // namespace engine
