/*
 * Keeps one keyboard and gamepad focus for the whole interface and draws the ring around it.
 * Scopes and offered buttons register themselves in one shared state when enabled. Each frame that
 * state is refreshed in a fixed order: stamp what has appeared, pick the newest scope, list its
 * focusable controls, settle the focus, then act on moves, Confirm and Back. Later steps read the
 * stamps and lists left by earlier ones, so the order matters. Drawing happens separately and only
 * reads the outcome.
 */
#include "engine/ui/focus_navigation.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "engine/render/batch2d.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/selectable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace engine {
namespace {

// Same order as FocusDirection: UpdateFocus uses one index for this table, for repeatAt and, by a
// cast, for the direction.
constexpr InputAction MOVES[4] = {InputAction::Up, InputAction::Down, InputAction::Left, InputAction::Right};
constexpr float NEVER = std::numeric_limits<float>::infinity();

struct NavState {
    // Raw pointers: each component takes itself out in OnDisable and again in its destructor.
    // Registration order also breaks ties between entries shown in the same frame, where the later
    // one wins.
    std::vector<FocusScope*> scopes;
    std::vector<OfferedButton*> offers;
    Ref<FocusScope> active;
    Ref<Selectable> focused;
    bool highlight = false;
    bool chosen = false;   // the player moved the focus (else it follows the panel's default)
    bool keyMode = false;  // keys or a pad were in use before this frame
    float repeatAt[4] = {NEVER, NEVER, NEVER, NEVER};
    // Scratch lists reused every frame.
    std::vector<Selectable*> found;
    std::vector<Selectable*> focusables;
    std::vector<UIRect> rects;
};

NavState& N() {
    static NavState n;
    return n;
}

// Drawn: active, every canvas up the parents enabled, and not faded out.
bool IsDrawn(const GameObject& g) {
    if (!g.activeInHierarchy()) return false;
    for (const Transform* t = &g.transform(); t; t = t->parent())
        if (const Canvas* c = t->gameObject().GetComponent<Canvas>(); c && !c->enabled()) return false;
    return CanvasGroup::Resolve(g).alpha > 0.0f;
}

template <typename T>
void Erase(std::vector<T*>& v, T* x) {
    // A pointer that is not in the list leaves it unchanged, which lets Add call Remove first and
    // a destructor repeat what OnDisable did.
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

// Rebuilds the shared list that InFocusables, DefaultFocus and Move read. The list describes the
// scope last passed here, so this must run before them in the frame.
void CollectFocusables(FocusScope& scope) {
    auto& n = N();
    n.found.clear();
    n.focusables.clear();
    scope.gameObject().GetComponentsInChildren<Selectable>(n.found);
    for (Selectable* s : n.found)
        if (FocusNavigator::IsFocusable(*s)) n.focusables.push_back(s);
}

bool InFocusables(Selectable* s) {
    const auto& f = N().focusables;
    return s && std::find(f.begin(), f.end(), s) != f.end();
}

Selectable* DefaultFocus(FocusScope& scope) {
    if (InFocusables(scope.firstSelected)) return scope.firstSelected;
    return N().focusables.empty() ? nullptr : N().focusables.front();
}

// Steps a focused slider on Left and Right, and otherwise hands the focus to a neighbour. Up and
// Down leave a slider like any other control, so it does not hold on to the focus.
void Move(FocusDirection d) {
    auto& n = N();
    Selectable* from = n.focused.Get();
    if (auto* slider = dynamic_cast<Slider*>(from); slider && (d == FocusDirection::Left || d == FocusDirection::Right)) {
        float span = slider->maxValue - slider->minValue;
        // A tenth of the range, but at least 1 on whole numbers: a range of 4 gives round(0.4) =
        // 0, raised to 1, where a range of 30 gives 3.
        float step = slider->wholeNumbers ? std::max(1.0f, std::round(std::fabs(span) * FocusNavigator::SLIDER_STEP))
                                          : std::fabs(span) * FocusNavigator::SLIDER_STEP;
        bool reverse = slider->direction == SliderDirection::RightToLeft;
        // Right raises the value unless the slider runs right to left. A range whose maximum lies
        // below its minimum flips the sign once more, so that the step still heads for the same
        // end.
        float sign = (d == FocusDirection::Right) != reverse ? 1.0f : -1.0f;
        if (span < 0) sign = -sign;
        slider->SetValue(slider->value() + sign * step);
        return;
    }
    UIRect fromRect;
    if (!from || !FocusNavigator::ScreenRect(from->gameObject(), fromRect)) return;
    n.rects.clear();
    int self = -1;
    for (size_t i = 0; i < n.focusables.size(); ++i) {
        UIRect r;
        FocusNavigator::ScreenRect(n.focusables[i]->gameObject(), r);
        n.rects.push_back(r);
        if (n.focusables[i] == from) self = int(i);
    }
    int next = FocusNavigator::FindNeighbour(fromRect, d, n.rects, self);
    if (next >= 0) n.focused = n.focusables[size_t(next)];
    // Set even when no neighbour was found: a press at the panel's edge also counts as the
    // player's choice and stops the return to the default.
    n.chosen = true;
}

// Stamps the frame in which an entry goes from hidden to shown and keeps that stamp while it stays
// shown. Hiding resets it to -1, so reopening makes it the newest again.
void UpdateShown() {
    const int frame = Time::frameCount;
    for (FocusScope* s : N().scopes) {
        bool shown = s->IsShown();
        if (!shown) s->shownFrame = -1;
        else if (s->shownFrame < 0) s->shownFrame = frame;
    }
    for (OfferedButton* o : N().offers) {
        const Button* b = o->gameObject().GetComponent<Button>();
        bool shown = b && FocusNavigator::IsFocusable(*b);
        if (!shown) o->shownFrame = -1;
        else if (o->shownFrame < 0) o->shownFrame = frame;
    }
}

FocusScope* TopScope() {
    FocusScope* top = nullptr;
    for (FocusScope* s : N().scopes)
        if (s->shownFrame >= 0 && (!top || s->shownFrame >= top->shownFrame)) top = s;
    return top;
}

void PressOffered() {
    OfferedButton* best = nullptr;
    for (OfferedButton* o : N().offers)
        if (o->shownFrame >= 0 && (!best || o->shownFrame >= best->shownFrame)) best = o;
    // Leaves before Confirm is consumed, so the action stays available to other readers when
    // nothing is offered.
    if (!best) return;
    if (!Input::ConsumeAction(InputAction::Confirm)) return;
    if (Button* b = best->gameObject().GetComponent<Button>()) b->Press();
}

}  // namespace

// ---- components ----

void FocusScope::Reflect(TypeBuilder<FocusScope>& t) {
    t.Field("firstSelected", &FocusScope::firstSelected).Field("backButtons", &FocusScope::backButtons);
}

bool FocusScope::IsShown() const {
    if (!isActiveAndEnabled() || !IsDrawn(gameObject())) return false;
    // A panel scaled away to nothing is closed even while its object stays active.
    UIRect r;
    // Without a RectTransform there is no size to judge, so the scope counts as shown.
    return !FocusNavigator::ScreenRect(gameObject(), r) || (r.width > 0.5f && r.height > 0.5f);
}
void FocusScope::OnEnable() { FocusNavigator::Add(this); }
void FocusScope::OnDisable() { FocusNavigator::Remove(this); }
FocusScope::~FocusScope() { FocusNavigator::Remove(this); }

void OfferedButton::OnEnable() { FocusNavigator::Add(this); }
void OfferedButton::OnDisable() { FocusNavigator::Remove(this); }
OfferedButton::~OfferedButton() { FocusNavigator::Remove(this); }

void FocusNavigator::Add(FocusScope* s) {
    // Removing first prevents a duplicate entry and moves the scope to the end of the list. The
    // cleared stamp makes UpdateShown treat it as newly opened.
    Remove(s);
    s->shownFrame = -1;
    N().scopes.push_back(s);
}
void FocusNavigator::Remove(FocusScope* s) { Erase(N().scopes, s); }
void FocusNavigator::Add(OfferedButton* b) {
    Remove(b);
    b->shownFrame = -1;
    N().offers.push_back(b);
}
void FocusNavigator::Remove(OfferedButton* b) { Erase(N().offers, b); }

// ---- geometry ----

int FocusNavigator::FindNeighbour(const UIRect& from, FocusDirection direction, const std::vector<UIRect>& candidates,
                                  int skip) {
    const bool vertical = direction == FocusDirection::Up || direction == FocusDirection::Down;
    const float sign = (direction == FocusDirection::Up || direction == FocusDirection::Right) ? 1.0f : -1.0f;
    const Vector2 c0 = from.center();
    int best = -1;
    // First within 45 degrees of FROM's edges; only when nothing lies there, anything that way
    // (a close button up in a corner is still reachable).
    for (int pass = 0; pass < 2 && best < 0; ++pass) {
        float bestCost = NEVER;
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (int(i) == skip) continue;
            const UIRect& r = candidates[i];
            const Vector2 c = r.center();
            const float along = sign * (vertical ? c.y - c0.y : c.x - c0.x);
            if (along <= 0.5f) continue;   // not that way (or level with it)
            // How far the spans across the direction miss each other: 0 when they overlap.
            const float lo0 = vertical ? from.x : from.y, hi0 = lo0 + (vertical ? from.width : from.height);
            const float lo = vertical ? r.x : r.y, hi = lo + (vertical ? r.width : r.height);
            const float miss = std::max(0.0f, std::max(lo - hi0, lo0 - hi));
            if (pass == 0 && miss > along) continue;
            // Moving right from a 100 by 40 rectangle at (0, 0): one of equal size at (200, 0) has
            // along 200, miss 0 and cost 200; one at (120, 100) has along 120, miss 100 - 40 = 60
            // and cost 240. The aligned one wins though the other is nearer.
            const float cost = along + 2.0f * miss;
            if (cost < bestCost) {
                bestCost = cost;
                best = int(i);
            }
        }
    }
    return best;
}

bool FocusNavigator::ScreenRect(const GameObject& object, UIRect& out) {
    const RectTransform* rt = object.GetComponent<RectTransform>();
    // The target replaces the object's own rectangle here, so steering, the size and screen tests
    // of IsFocusable and the drawn ring all follow it.
    if (const FocusFrame* f = object.GetComponent<FocusFrame>(); f && f->target) rt = f->target;
    if (!rt) return false;
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    const Canvas* canvas = object.GetComponentInParent<Canvas>();
    const Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
    const Camera* cam = root && root->renderMode == RenderMode::WorldSpace ? root->eventCamera() : nullptr;
    // Grows from an inverted, infinite box, so a rotated control yields the upright rectangle that
    // encloses its four corners.
    Vector2 mn(NEVER), mx(-NEVER);
    for (const Vector3& w : corners) {
        Vector2 p = RectTransformUtility::WorldToScreenPoint(cam, w);
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    out = UIRect{mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
    return true;
}

bool FocusNavigator::IsFocusable(const Selectable& s) {
    if (!s.isActiveAndEnabled() || !s.IsInteractable() || !IsDrawn(s.gameObject())) return false;
    UIRect r;
    if (!ScreenRect(s.gameObject(), r) || r.width <= 0.5f || r.height <= 0.5f) return false;
    // Off the screen (a store page scrolled aside) is out of reach.
    const Vector2 c = r.center();
    // Only the centre is tested, so a control cut by the screen's edge stays reachable while its
    // middle is on the screen.
    return c.x >= 0.0f && c.y >= 0.0f && c.x <= float(Screen::width) && c.y <= float(Screen::height);
}

// ---- the frame ----

FocusScope* FocusNavigator::ActiveScope() { return N().active.Get(); }
Selectable* FocusNavigator::Focused() { return N().focused.Get(); }
bool FocusNavigator::HighlightVisible() { return N().highlight && N().focused; }

// Marks the focus as chosen so that UpdateFocus does not put the default back. The scope must
// already be the active one: a change of scope clears the focus, and a control outside it is
// replaced by the default.
void FocusNavigator::SetFocus(Selectable* s) {
    N().focused = s;
    N().highlight = s != nullptr;
    N().chosen = s != nullptr;
}

void FocusNavigator::Reset() {
    auto& n = N();
    n.active.Reset();
    n.focused.Reset();
    n.highlight = false;
    n.chosen = false;
    n.keyMode = false;
    std::fill(std::begin(n.repeatAt), std::end(n.repeatAt), NEVER);
    Input::SetUINavigation(false);
}

void FocusNavigator::Update() {
    UpdateFocus();
    // Set after UpdateFocus, which therefore sees the mode of the previous frame. The first key
    // after the mouse then only reveals the highlight; with the current mode it would be revealed
    // early and the same press would already move it.
    N().keyMode = !Input::lastInputWasPointer();
}

void FocusNavigator::UpdateFocus() {
    auto& n = N();
    UpdateShown();
    FocusScope* top = TopScope();
    if (top != n.active.Get()) {
        n.active = top;
        n.focused.Reset();
        n.highlight = false;
        n.chosen = false;
        // A direction still held from the last panel does not repeat in the new one: with its due
        // time at NEVER it must be pressed afresh.
        std::fill(std::begin(n.repeatAt), std::end(n.repeatAt), NEVER);
    }
    if (!top) {
        Input::SetUINavigation(false);
        PressOffered();
        return;
    }
    CollectFocusables(*top);
    // A panel with nothing to focus does not claim the directions, yet Back below still works for
    // it.
    Input::SetUINavigation(!n.focusables.empty());
    if (Input::lastInputWasPointer()) n.highlight = false;
    if (!n.chosen || !InFocusables(n.focused.Get())) {
        // A new panel, or the focused control went away: the panel's default, looked up again
        // each frame until the player moves (a panel sliding in shows its controls late);
        // shown at once for keys and pads, so the first press already acts.
        if (n.focused && !InFocusables(n.focused.Get())) n.chosen = false;
        n.focused = DefaultFocus(*top);
        if (n.keyMode && !Input::lastInputWasPointer() && n.focused) n.highlight = true;
    }

    if (!n.focusables.empty()) {
        const float now = Time::unscaledTime;
        for (int d = 0; d < 4; ++d) {
            bool fire = Input::ConsumeAction(MOVES[d]);
            if (fire) n.repeatAt[d] = now + REPEAT_DELAY;
            else if (!Input::GetAction(MOVES[d])) n.repeatAt[d] = NEVER;
            else if (now >= n.repeatAt[d]) {
                fire = true;
                // A press at 10.0 s moves at once and sets the next move to 10.45, then 10.59 and
                // so on. If a stall delays the 10.59 move to 12.0, max sets the next to 12.0
                // instead of 10.73, so the missed moves are not replayed in a burst.
                n.repeatAt[d] = std::max(n.repeatAt[d] + REPEAT_PERIOD, now);
            }
            if (!fire) continue;
            if (!n.highlight) n.highlight = true;   // the first press shows where the focus is
            else Move(static_cast<FocusDirection>(d));
        }
        if (Input::ConsumeAction(InputAction::Confirm)) {
            // Unseen, the focus may sit anywhere the keys left it: Enter after the mouse
            // means the panel's own default, as on any dialog.
            if (!n.highlight) n.focused = DefaultFocus(*top);
            n.highlight = true;
            if (auto* b = dynamic_cast<Button*>(n.focused.Get())) b->Press();
        }
    }

    if (Input::GetActionDown(InputAction::Back)) {
        // Press may destroy the panel, so the scope is held by a Ref and asked for again before
        // onBack is raised.
        Ref<FocusScope> scope(top);
        Button* back = nullptr;
        for (Button* b : top->backButtons)
            if (b && b->isActiveAndEnabled() && b->IsInteractable() && IsDrawn(b->gameObject())) {
                back = b;
                break;
            }
        const bool canPress = back != nullptr;
        // Back is consumed only when a button or onBack will use it; otherwise it stays for other
        // readers.
        if (canPress || top->onBack) {
            Input::ConsumeAction(InputAction::Back);
            if (canPress) back->Press();
            if (FocusScope* s = scope.Get()) s->onBack.Invoke();
        }
    }
}

namespace {

// The highlight's ring, drawn nine-sliced: a gold band between two thin dark rims (readable on
// light panels and on gold buttons alike), with rounded corners.
constexpr int RING_SIZE = 64;
// Wider than the whole ring (2 + 8 + 2 = 12 texels), so the stretched middle slice holds no part
// of it.
constexpr float RING_CORNER = 24.0f;   // texels of the corner slices
constexpr float RIM = 2.0f, BAND = 8.0f;

std::shared_ptr<Texture> RingTexture() {
    static std::shared_ptr<Texture> ring;
    if (ring) return ring;
    std::vector<uint8_t> px(size_t(RING_SIZE * RING_SIZE * 4));
    const float half = RING_SIZE * 0.5f - 0.5f;
    auto cover = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    for (int y = 0; y < RING_SIZE; ++y)
        for (int x = 0; x < RING_SIZE; ++x) {
            // Signed distance to the rounded square's edge, negative inside.
            Vector2 q = glm::abs(Vector2(x + 0.5f, y + 0.5f) - Vector2(RING_SIZE * 0.5f)) - Vector2(half - RING_CORNER);
            float d = glm::length(glm::max(q, Vector2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - RING_CORNER;
            // Each product of two clamped ramps is a band with edges one texel soft: outer covers
            // d from -12 to 0 and gold from -10 to -2, leaving a dark rim of 2 on either side. At
            // d = -5 both are 1; at d = -1 gold is 0 and only the rim shows.
            float outer = cover(0.5f - d) * cover(d + 2 * RIM + BAND + 0.5f);
            float gold = cover(-RIM + 0.5f - d) * cover(d + RIM + BAND + 0.5f);
            uint8_t* p = &px[size_t((y * RING_SIZE + x) * 4)];
            const Vector3 dark(0.06f, 0.08f, 0.14f), light(1.0f, 0.83f, 0.2f);
            Vector3 c = glm::mix(dark, light, outer > 0 ? gold / outer : 0.0f);
            p[0] = uint8_t(c.r * 255.0f);
            p[1] = uint8_t(c.g * 255.0f);
            p[2] = uint8_t(c.b * 255.0f);
            p[3] = uint8_t(std::max(outer * 0.7f, gold) * 255.0f);
        }
    ring = std::make_shared<Texture>(RING_SIZE, RING_SIZE, Texture::Format::RGBA8, std::move(px));
    return ring;
}

}  // namespace

void FocusNavigator::DrawHighlight(Batch2D& batch, int width, int height) {
    auto& n = N();
    Selectable* s = n.focused.Get();
    if (!n.highlight || !s || !n.active || !IsFocusable(*s)) return;
    UIRect r;
    if (!ScreenRect(s->gameObject(), r)) return;
    const Canvas* canvas = s->gameObject().GetComponentInParent<Canvas>();
    const float scale = canvas ? std::max(0.3f, canvas->rootCanvas()->scaleFactor()) : 1.0f;
    const float pad = std::max(6.0f, 16.0f * scale);   // a gap of background between control and ring
    // Batch space: y down.
    float x = r.x - pad, y = float(height) - (r.y + r.height) - pad, w = r.width + 2 * pad, h = r.height + 2 * pad;
    // A control at the screen's edge keeps its whole ring on screen, tighter on that side.
    const float x1 = std::min(x + w, float(width)), y1 = std::min(y + h, float(height));
    // The far edges were taken before this clamp, so only the cut side moves: x = -6 with w = 132
    // gives x1 = 126, then x = 0 and w = 126.
    x = std::max(x, 0.0f);
    y = std::max(y, 0.0f);
    w = x1 - x;
    h = y1 - y;
    if (w <= 0.0f || h <= 0.0f) return;
    // Capped at half of each side, so that opposite corner slices at most meet and do not overlap
    // on a small control.
    const float corner = std::min({std::max(16.0f, 34.0f * scale), w * 0.5f, h * 0.5f});
    // A slow pulse draws the eye without flashing.
    const float pulse = 0.85f + 0.15f * std::sin(Time::unscaledTime * 5.0f);
    const glm::vec4 tint(1.0f, 1.0f, 1.0f, pulse);
    Texture* tex = RingTexture().get();
    const float u = RING_CORNER / RING_SIZE;
    const float xs[4] = {x, x + corner, x + w - corner, x + w}, ys[4] = {y, y + corner, y + h - corner, y + h};
    const float us[4] = {0.0f, u, 1.0f - u, 1.0f};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1) continue;   // the ring's hollow middle
            batch.Rect({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, tint, tex, glm::vec4(us[i], us[j], us[i + 1], us[j + 1]));
        }
}

}  // namespace engine
