/*
 * Turns key, pointer and gamepad calls into state that game code polls, and into a queue of
 * pointer events that a consumer takes over whole. All of that sits in one static State. Presses
 * and releases are stamped with the next frame's number, and the down and up queries compare the
 * stamp with Time::frameCount, so an edge shows for one frame and needs no clearing. Keys, buttons
 * and stick directions also drive actions, each with a mask of the sources holding it. The feeding
 * calls report themselves to an observer, and Feed takes such events back in.
 */
#include "engine/input/input.h"

#include "engine/core/time.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace engine {
namespace {

constexpr int KEY_COUNT = static_cast<int>(KeyCode::Count);

// The frame fields hold the frame in which the edge shows, with -1 for none so far. They are kept
// apart from held because a key may go down and up again before the next frame.
struct KeyState {
    bool held = false;
    int downFrame = -1;
    int upFrame = -1;
};

struct PointerState {
    int id = 0;
    Vector2 position{0.0f};
};

constexpr int ACTION_COUNT = static_cast<int>(InputAction::Count);
constexpr int BUTTON_COUNT = static_cast<int>(GamepadButton::Count);

// Each thing that can hold an action down has a bit, so two keys of one action (Enter and
// Space) or a key and a button keep it held until the last of them is let go.
enum Source : uint32_t {
    SRC_ESCAPE = 1u << 0,
    SRC_RETURN = 1u << 1,
    SRC_SPACE = 1u << 2,
    SRC_ARROW = 1u << 3,    // + 0..3 for up, down, left, right
    // Bits 7 to 19 hold thirteen buttons at most; an index of 13 would give bit 20 and collide
    // with the stick.
    SRC_BUTTON = 1u << 7,   // + the GamepadButton index
    SRC_STICK = 1u << 20,   // + 0..3 for up, down, left, right
};

struct ActionState {
    uint32_t held = 0;
    int downFrame = -1;
    int consumedFrame = -1;
    int press = 0;   // which physical press raised it
};

struct State {
    std::array<KeyState, KEY_COUNT> keys{};
    std::array<ActionState, ACTION_COUNT> actions{};
    std::array<bool, BUTTON_COUNT> buttons{};
    std::array<bool, 4> stickDirections{};
    Vector2 stick{0.0f};
    bool uiNavigation = false;
    bool pointerLast = true;   // nothing pressed yet counts as a touch device
    int pressCounter = 0;
    int gamepads = 0;
    std::vector<PointerSample> queue;
    std::vector<PointerState> pressed;
    Vector2 mouse{0.0f};
};

State& S() {
    static State s;
    return s;
}

InputObserver& Observer() {
    static InputObserver o;
    return o;
}

// Reports the outermost feeding call only: ReleaseAll's own KeyUps replay by themselves.
class Observed {
public:
    explicit Observed(InputEventType t, int32_t code = 0, Vector2 value = Vector2(0.0f)) {
        // The report goes out before the call changes any state, and before it checks its
        // arguments, so the observer also sees key repeats and codes that are then ignored. The
        // depth is counted even with no observer installed.
        if (depth++ == 0 && Observer()) Observer()(InputEvent{t, code, value});
    }
    ~Observed() { --depth; }
    Observed(const Observed&) = delete;
    Observed& operator=(const Observed&) = delete;

private:
    static inline int depth = 0;
};

int Index(KeyCode key) {
    int i = static_cast<int>(key);
    // Code 0 is refused along with everything out of range, so callers need only test for a
    // negative index.
    return i > 0 && i < KEY_COUNT ? i : -1;
}

// Events fed between frames show in the frame that comes next.
int NextFrame() { return Time::frameCount + 1; }

void Queue(PointerPhase phase, int id, Vector2 pos) {
    auto& q = S().queue;
    // When the queue is full the oldest event makes room, so the newest ones, such as a closing
    // Up, are kept.
    if (static_cast<int>(q.size()) >= Input::MAX_QUEUED_EVENTS) q.erase(q.begin());
    q.push_back({phase, id, pos});
}

// The result points into the pressed list and is good only until an entry is added or removed.
PointerState* FindPressed(int id) {
    for (auto& p : S().pressed)
        if (p.id == id) return &p;
    return nullptr;
}

void RemovePressed(int id) {
    auto& v = S().pressed;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].id == id) {
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

ActionState& A(InputAction a) { return S().actions[size_t(a)]; }

void PressAction(InputAction a, uint32_t source, int press) {
    ActionState& st = A(a);
    // Only the first source starts a press. With Return held, pressing Space adds a bit but leaves
    // downFrame alone, so Confirm does not go down a second time.
    if (st.held == 0) {
        st.downFrame = NextFrame();
        st.press = press;
    }
    st.held |= source;
}

void ReleaseAction(InputAction a, uint32_t source) { A(a).held &= ~source; }

constexpr InputAction FOCUS_MOVES[4] = {InputAction::Up, InputAction::Down, InputAction::Left, InputAction::Right};

// A key press as actions; the arrows only while the interface has the focus.
void KeyActions(KeyCode key, bool down) {
    // One number covers every action this key raises. Escape gives Pause and Back the same one,
    // which lets ConsumeAction take both together.
    int press = ++S().pressCounter;
    auto apply = [&](InputAction a, uint32_t src) { down ? PressAction(a, src, press) : ReleaseAction(a, src); };
    switch (key) {
        case KeyCode::Escape:
            apply(InputAction::Pause, SRC_ESCAPE);
            apply(InputAction::Back, SRC_ESCAPE);
            break;
        case KeyCode::Return: apply(InputAction::Confirm, SRC_RETURN); break;
        case KeyCode::Space: apply(InputAction::Confirm, SRC_SPACE); break;
        case KeyCode::UpArrow:
        case KeyCode::DownArrow:
        case KeyCode::LeftArrow:
        case KeyCode::RightArrow: {
            // Counts on the four arrows following each other in KeyCode as up, down, left, right,
            // the order of FOCUS_MOVES. The D-pad buttons are used in the same way below.
            int i = static_cast<int>(key) - static_cast<int>(KeyCode::UpArrow);
            // Releases pass even with navigation off; otherwise an arrow pressed during navigation
            // and let go after it ended would hold its action down for good.
            if (!down || S().uiNavigation) apply(FOCUS_MOVES[i], SRC_ARROW << i);
            break;
        }
        default: break;
    }
}

void ButtonActions(GamepadButton b, bool down) {
    int press = ++S().pressCounter;
    // Each button has its own bit, so the button with index 2 holds bit 9, and B and Back can hold
    // the Back action independently.
    uint32_t src = SRC_BUTTON << static_cast<int>(b);
    auto apply = [&](InputAction a) { down ? PressAction(a, src, press) : ReleaseAction(a, src); };
    switch (b) {
        case GamepadButton::A: apply(InputAction::Confirm); break;
        case GamepadButton::B:
        case GamepadButton::Back: apply(InputAction::Back); break;
        case GamepadButton::Start: apply(InputAction::Pause); break;
        case GamepadButton::DPadUp:
        case GamepadButton::DPadDown:
        case GamepadButton::DPadLeft:
        case GamepadButton::DPadRight: {
            int i = static_cast<int>(b) - static_cast<int>(GamepadButton::DPadUp);
            if (!down || S().uiNavigation) apply(FOCUS_MOVES[i]);
            break;
        }
        default: break;
    }
}

}  // namespace

void Input::KeyDown(KeyCode key) {
    Observed seen(InputEventType::KeyDown, static_cast<int32_t>(key));
    int i = Index(key);
    if (i < 0) return;
    KeyState& k = S().keys[size_t(i)];
    if (k.held) return;   // key repeat
    k.held = true;
    k.downFrame = NextFrame();
    S().pointerLast = false;
    KeyActions(key, true);
}

void Input::KeyUp(KeyCode key) {
    Observed seen(InputEventType::KeyUp, static_cast<int32_t>(key));
    int i = Index(key);
    if (i < 0) return;
    KeyState& k = S().keys[size_t(i)];
    if (!k.held) return;
    k.held = false;
    k.upFrame = NextFrame();
    KeyActions(key, false);
}

void Input::PointerDown(int pointerId, Vector2 position) {
    Observed seen(InputEventType::PointerDown, pointerId, position);
    if (pointerId == MOUSE_POINTER_ID) S().mouse = position;
    if (PointerState* p = FindPressed(pointerId)) {
        // A down without its up (lost event): close the old press first.
        Queue(PointerPhase::Up, pointerId, p->position);
        // Comes after the Up is queued, because p points into the list this erases from.
        RemovePressed(pointerId);
    }
    S().pressed.push_back({pointerId, position});
    S().pointerLast = true;
    Queue(PointerPhase::Down, pointerId, position);
}

void Input::PointerMove(int pointerId, Vector2 position) {
    Observed seen(InputEventType::PointerMove, pointerId, position);
    if (pointerId == MOUSE_POINTER_ID) S().mouse = position;
    PointerState* p = FindPressed(pointerId);
    if (!p) return;   // hover moves do not matter to the UI
    p->position = position;
    Queue(PointerPhase::Move, pointerId, position);
}

void Input::PointerUp(int pointerId, Vector2 position) {
    Observed seen(InputEventType::PointerUp, pointerId, position);
    if (pointerId == MOUSE_POINTER_ID) S().mouse = position;
    // An up for a pointer that is not pressed is dropped, for example when the finger lifts after
    // ReleaseAll has already cancelled it.
    if (!FindPressed(pointerId)) return;
    RemovePressed(pointerId);
    Queue(PointerPhase::Up, pointerId, position);
}

void Input::ReleaseAll() {
    Observed seen(InputEventType::ReleaseAll);
    // KeyUp ignores keys that are not held, so only held ones get an up edge. Pointers below get
    // Cancel rather than Up, which tells the reader of the queue that the press was broken off.
    for (int i = 1; i < KEY_COUNT; ++i) KeyUp(static_cast<KeyCode>(i));
    auto& v = S().pressed;
    for (const auto& p : v) Queue(PointerPhase::Cancel, p.id, p.position);
    v.clear();
    ReleaseGamepad();
}

// Wipes the state silently, unlike ReleaseAll: no up edges, no Cancel events and no report to the
// observer. The observer stays installed and pressCounter runs on.
void Input::Reset() {
    S().keys = {};
    S().actions = {};
    S().buttons = {};
    S().stickDirections = {};
    S().stick = Vector2(0.0f);
    S().uiNavigation = false;
    S().pointerLast = true;
    S().gamepads = 0;
    S().queue.clear();
    S().pressed.clear();
    S().mouse = Vector2(0.0f);
}

bool Input::GetKey(KeyCode key) {
    int i = Index(key);
    return i >= 0 && S().keys[size_t(i)].held;
}

bool Input::GetKeyDown(KeyCode key) {
    int i = Index(key);
    // Does not ask whether the key is still held. A key tapped and let go between two frames
    // reports both down and up in the next one, while GetKey says false.
    return i >= 0 && S().keys[size_t(i)].downFrame == Time::frameCount;
}

bool Input::GetKeyUp(KeyCode key) {
    int i = Index(key);
    return i >= 0 && S().keys[size_t(i)].upFrame == Time::frameCount;
}

Vector2 Input::MovementAxis() {
    Vector2 v(0.0f);
    // While the interface has the focus the arrows move that focus, so only W, A, S and D still
    // count as movement.
    const bool arrows = !S().uiNavigation;
    if (GetKey(KeyCode::D) || (arrows && GetKey(KeyCode::RightArrow))) v.x += 1.0f;
    if (GetKey(KeyCode::A) || (arrows && GetKey(KeyCode::LeftArrow))) v.x -= 1.0f;
    if (GetKey(KeyCode::W) || (arrows && GetKey(KeyCode::UpArrow))) v.y += 1.0f;
    if (GetKey(KeyCode::S) || (arrows && GetKey(KeyCode::DownArrow))) v.y -= 1.0f;
    float len = glm::length(v);
    // Keeps diagonals from being faster: W and D give (1, 1) with length 1.41, scaled to about
    // (0.71, 0.71). Opposite keys cancel to zero, which is returned as it is, so there is no
    // division by zero.
    return len > 1.0f ? v / len : v;
}

// ---- actions ----

bool Input::GetAction(InputAction a) {
    int i = static_cast<int>(a);
    return i >= 0 && i < ACTION_COUNT && S().actions[size_t(i)].held != 0;
}

bool Input::GetActionDown(InputAction a) {
    int i = static_cast<int>(a);
    if (i < 0 || i >= ACTION_COUNT) return false;
    const ActionState& st = S().actions[size_t(i)];
    return st.downFrame == Time::frameCount && st.consumedFrame != Time::frameCount;
}

bool Input::ConsumeAction(InputAction a) {
    if (!GetActionDown(a)) return false;
    const int press = A(a).press;
    // Marks every action raised by the same physical press in this frame. If Escape closes a
    // window through Back, Pause no longer reads as down and the same key does not open the pause
    // overlay too. Held state is left alone.
    for (auto& st : S().actions)
        if (st.downFrame == Time::frameCount && st.press == press) st.consumedFrame = Time::frameCount;
    return true;
}

void Input::SetUINavigation(bool on) { S().uiNavigation = on; }
bool Input::UINavigation() { return S().uiNavigation; }
bool Input::lastInputWasPointer() { return S().pointerLast; }

// ---- gamepad ----

void Input::GamepadButtonDown(GamepadButton b) {
    Observed seen(InputEventType::GamepadDown, static_cast<int32_t>(b));
    int i = static_cast<int>(b);
    if (i < 0 || i >= BUTTON_COUNT || S().buttons[size_t(i)]) return;
    S().buttons[size_t(i)] = true;
    S().pointerLast = false;
    ButtonActions(b, true);
}

void Input::GamepadButtonUp(GamepadButton b) {
    Observed seen(InputEventType::GamepadUp, static_cast<int32_t>(b));
    int i = static_cast<int>(b);
    if (i < 0 || i >= BUTTON_COUNT || !S().buttons[size_t(i)]) return;
    S().buttons[size_t(i)] = false;
    ButtonActions(b, false);
}

void Input::SetGamepadStick(Vector2 stick) {
    Observed seen(InputEventType::GamepadStick, 0, stick);
    // Must come before the clamp, which does not turn a NaN into a number. A bad reading counts as
    // a centred stick.
    if (!std::isfinite(stick.x) || !std::isfinite(stick.y)) stick = Vector2(0.0f);
    stick = glm::clamp(stick, Vector2(-1.0f), Vector2(1.0f));
    S().stick = stick;
    // Past half way is a focus move; back under a third lets it go, so noise near the
    // threshold does not chatter.
    const float along[4] = {stick.y, -stick.y, -stick.x, stick.x};
    for (int i = 0; i < 4; ++i) {
        bool& on = S().stickDirections[size_t(i)];
        const uint32_t src = SRC_STICK << i;
        // An axis reading 0.6, 0.4 and 0.3 in turn switches on, stays on and switches off. Each
        // direction is judged alone, so (0.7, 0.7) sets both up and right.
        if (!on && along[i] > 0.5f) {
            on = true;
            S().pointerLast = false;
            // The direction is marked as on even without navigation. A stick already pushed when
            // navigation starts therefore raises no focus move until it has come back under 0.33
            // and been pushed again.
            if (S().uiNavigation) PressAction(FOCUS_MOVES[i], src, ++S().pressCounter);
        } else if (on && along[i] < 0.33f) {
            on = false;
            ReleaseAction(FOCUS_MOVES[i], src);
        }
    }
}

bool Input::GetGamepadButton(GamepadButton b) {
    int i = static_cast<int>(b);
    return i >= 0 && i < BUTTON_COUNT && S().buttons[size_t(i)];
}

Vector2 Input::GamepadStick() { return S().stick; }

Vector2 Input::GamepadMovement() {
    if (S().uiNavigation) return Vector2(0.0f);
    Vector2 pad(0.0f);
    if (GetGamepadButton(GamepadButton::DPadRight)) pad.x += 1.0f;
    if (GetGamepadButton(GamepadButton::DPadLeft)) pad.x -= 1.0f;
    if (GetGamepadButton(GamepadButton::DPadUp)) pad.y += 1.0f;
    if (GetGamepadButton(GamepadButton::DPadDown)) pad.y -= 1.0f;
    // The D-pad wins over the stick. With none of it pressed, or with opposite sides cancelling
    // out, the stick decides.
    if (pad != Vector2(0.0f)) {
        float len = glm::length(pad);
        return len > 1.0f ? pad / len : pad;
    }
    return S().stick;
}

void Input::ReleaseGamepad() {
    // Going through the normal calls clears each button's hold on its actions, and the centred
    // stick is under 0.33 in every direction, so those are let go too.
    for (int i = 0; i < BUTTON_COUNT; ++i) GamepadButtonUp(static_cast<GamepadButton>(i));
    SetGamepadStick(Vector2(0.0f));
}

int Input::gamepadCount() { return S().gamepads; }
void Input::SetGamepadCount(int count) {
    Observed seen(InputEventType::GamepadCount, count);
    S().gamepads = count < 0 ? 0 : count;
}

Vector2 Input::mousePosition() { return S().mouse; }

bool Input::IsPointerPressed(int pointerId) { return FindPressed(pointerId) != nullptr; }

int Input::pressedPointerCount() { return static_cast<int>(S().pressed.size()); }

void Input::TakePointerEvents(std::vector<PointerSample>& out) {
    out.clear();
    // The swap hands over all events at once and leaves the queue empty, with the caller's old
    // storage to fill next time. Events are therefore seen by one taker only.
    out.swap(S().queue);
}

int Input::queuedPointerEventCount() { return static_cast<int>(S().queue.size()); }

// ---- the event stream ----

void Input::SetObserver(InputObserver observer) { Observer() = std::move(observer); }

void Input::Observe(const InputEvent& event) {
    if (Observer()) Observer()(event);
}

// Uses the same public calls as live input, so fed events obey the same checks and are reported to
// the observer as well.
void Input::Feed(const InputEvent& e) {
    switch (e.type) {
        case InputEventType::KeyDown: KeyDown(static_cast<KeyCode>(e.code)); break;
        case InputEventType::KeyUp: KeyUp(static_cast<KeyCode>(e.code)); break;
        case InputEventType::PointerDown: PointerDown(e.code, e.value); break;
        case InputEventType::PointerMove: PointerMove(e.code, e.value); break;
        case InputEventType::PointerUp: PointerUp(e.code, e.value); break;
        case InputEventType::ReleaseAll: ReleaseAll(); break;
        case InputEventType::GamepadDown: GamepadButtonDown(static_cast<GamepadButton>(e.code)); break;
        case InputEventType::GamepadUp: GamepadButtonUp(static_cast<GamepadButton>(e.code)); break;
        case InputEventType::GamepadStick: SetGamepadStick(e.value); break;
        case InputEventType::GamepadCount: SetGamepadCount(e.code); break;
        // These change nothing in the state here and are only passed on to the observer.
        case InputEventType::Focus:
        case InputEventType::ScreenSize:
        case InputEventType::Count: Observe(e); break;
    }
}

}  // namespace engine
