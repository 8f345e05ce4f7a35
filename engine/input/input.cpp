#include "engine/input/input.h"

#include "engine/core/time.h"

#include <array>

namespace engine {
namespace {

constexpr int KEY_COUNT = static_cast<int>(KeyCode::Count);

struct KeyState {
    bool held = false;
    int downFrame = -1;
    int upFrame = -1;
};

struct PointerState {
    int id = 0;
    Vector2 position{0.0f};
};

struct State {
    std::array<KeyState, KEY_COUNT> keys{};
    std::vector<PointerSample> queue;
    std::vector<PointerState> pressed;
    Vector2 mouse{0.0f};
};

State& S() {
    static State s;
    return s;
}

int Index(KeyCode key) {
    int i = static_cast<int>(key);
    return i > 0 && i < KEY_COUNT ? i : -1;
}

// Events fed between frames show in the frame that comes next.
int NextFrame() { return Time::frameCount + 1; }

void Queue(PointerPhase phase, int id, Vector2 pos) {
    auto& q = S().queue;
    if (static_cast<int>(q.size()) >= Input::MAX_QUEUED_EVENTS) q.erase(q.begin());
    q.push_back({phase, id, pos});
}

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

}  // namespace

void Input::KeyDown(KeyCode key) {
    int i = Index(key);
    if (i < 0) return;
    KeyState& k = S().keys[size_t(i)];
    if (k.held) return;   // key repeat
    k.held = true;
    k.downFrame = NextFrame();
}

void Input::KeyUp(KeyCode key) {
    int i = Index(key);
    if (i < 0) return;
    KeyState& k = S().keys[size_t(i)];
    if (!k.held) return;
    k.held = false;
    k.upFrame = NextFrame();
}

void Input::PointerDown(int pointerId, Vector2 position) {
    if (pointerId == MOUSE_POINTER_ID) S().mouse = position;
    if (PointerState* p = FindPressed(pointerId)) {
        // A down without its up (lost event): close the old press first.
        Queue(PointerPhase::Up, pointerId, p->position);
        RemovePressed(pointerId);
    }
    S().pressed.push_back({pointerId, position});
    Queue(PointerPhase::Down, pointerId, position);
}

void Input::PointerMove(int pointerId, Vector2 position) {
    if (pointerId == MOUSE_POINTER_ID) S().mouse = position;
    PointerState* p = FindPressed(pointerId);
    if (!p) return;   // hover moves do not matter to the UI
    p->position = position;
    Queue(PointerPhase::Move, pointerId, position);
}

void Input::PointerUp(int pointerId, Vector2 position) {
    if (pointerId == MOUSE_POINTER_ID) S().mouse = position;
    if (!FindPressed(pointerId)) return;
    RemovePressed(pointerId);
    Queue(PointerPhase::Up, pointerId, position);
}

void Input::ReleaseAll() {
    for (int i = 1; i < KEY_COUNT; ++i) KeyUp(static_cast<KeyCode>(i));
    auto& v = S().pressed;
    for (const auto& p : v) Queue(PointerPhase::Cancel, p.id, p.position);
    v.clear();
}

void Input::Reset() {
    S().keys = {};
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
    return i >= 0 && S().keys[size_t(i)].downFrame == Time::frameCount;
}

bool Input::GetKeyUp(KeyCode key) {
    int i = Index(key);
    return i >= 0 && S().keys[size_t(i)].upFrame == Time::frameCount;
}

Vector2 Input::MovementAxis() {
    Vector2 v(0.0f);
    if (GetKey(KeyCode::D) || GetKey(KeyCode::RightArrow)) v.x += 1.0f;
    if (GetKey(KeyCode::A) || GetKey(KeyCode::LeftArrow)) v.x -= 1.0f;
    if (GetKey(KeyCode::W) || GetKey(KeyCode::UpArrow)) v.y += 1.0f;
    if (GetKey(KeyCode::S) || GetKey(KeyCode::DownArrow)) v.y -= 1.0f;
    float len = glm::length(v);
    return len > 1.0f ? v / len : v;
}

Vector2 Input::mousePosition() { return S().mouse; }

bool Input::IsPointerPressed(int pointerId) { return FindPressed(pointerId) != nullptr; }

int Input::pressedPointerCount() { return static_cast<int>(S().pressed.size()); }

void Input::TakePointerEvents(std::vector<PointerSample>& out) {
    out.clear();
    out.swap(S().queue);
}

int Input::queuedPointerEventCount() { return static_cast<int>(S().queue.size()); }

}  // namespace engine
