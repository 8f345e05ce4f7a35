/*
 * Turns queued pointer samples into press, drag, release and click calls on UI objects. In the
 * input phase Process refreshes the canvas layout, feeds each sample to the slot of its pointer
 * and then updates focus navigation. Down raycasts and stores the press and drag targets in the
 * slot; Move and Up work from those stored targets, so a drag keeps going to its object wherever
 * the pointer is. Raycast walks the canvases in drawing order and keeps the last hit.
 */
#include "engine/ui/event_system.h"

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus_navigation.h"
#include "engine/ui/graphic.h"

namespace engine {
namespace {

// The system enabled last wins; when it goes away this becomes null, not an earlier system.
EventSystem* currentSystem = nullptr;
constexpr size_t MAX_POINTERS = 16;

// Passing state by value keeps siblings independent. With blocksRaycasts off the graphics here are
// skipped but the walk goes on, since a child group with ignoreParentGroups can turn hits back on.
void RaycastNode(Transform& t, Vector2 sp, const Camera* cam, CanvasGroup::State state, RaycastResult& best) {
    GameObject& g = t.gameObject();
    if (!g.activeInHierarchy()) return;
    if (const Canvas* c = g.GetComponent<Canvas>(); c && !c->enabled()) return;
    state = CanvasGroup::Combine(state, g.GetComponent<CanvasGroup>());
    if (state.blocksRaycasts) {
        for (const auto& comp : g.components()) {
            auto* graphic = dynamic_cast<const Graphic*>(comp.get());
            if (!graphic || !graphic->enabled() || !graphic->raycastTarget) continue;
            if (!graphic->IsRaycastLocationValid(sp, cam)) continue;
            // Later in the walk is drawn later: on top.
            best.gameObject = &g;
            best.graphic = graphic;
            best.camera = cam;
            best.screenPosition = sp;
            break;
        }
    }
    for (Transform* child : t.Children()) RaycastNode(*child, sp, cam, state, best);
}

}  // namespace

void EventSystem::Reflect(TypeBuilder<EventSystem>& t) { t.Field("pixelDragThreshold", &EventSystem::pixelDragThreshold); }

EventSystem* EventSystem::current() { return currentSystem; }

void EventSystem::OnEnable() {
    currentSystem = this;
    pointers.reserve(MAX_POINTERS);
    if (!hookId) hookId = world().AddPhaseHook(Phase::Input, [this] { Process(); });
}

void EventSystem::OnDisable() {
    if (hookId) world().RemovePhaseHook(hookId);
    hookId = 0;
    if (currentSystem == this) currentSystem = nullptr;
}

EventSystem::~EventSystem() {
    if (currentSystem == this) currentSystem = nullptr;
}

RaycastResult EventSystem::Raycast(Vector2 screenPoint) const {
    static std::vector<Canvas*> roots;
    Canvas::GetRootCanvases(roots);
    RaycastResult best;
    // World-space canvases lie under the screen overlay.
    for (int pass = 0; pass < 2; ++pass)
        for (Canvas* c : roots) {
            bool world = c->renderMode == RenderMode::WorldSpace;
            // Pass 0 takes the world-space canvases and pass 1 the others, so a screen hit
            // overwrites a world hit.
            if (world != (pass == 0)) continue;
            const Camera* cam = world ? c->eventCamera() : nullptr;
            if (world && !cam) continue;
            RaycastNode(c->transform(), screenPoint, cam, CanvasGroup::State{}, best);
        }
    return best;
}

// A pressed pointer is tested at its last recorded position. Without a press the mouse is still
// tested, while a touch counts as over nothing.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    for (const Pointer& p : pointers)
        if (p.pressed && p.data.pointerId == pointerId) return Raycast(p.data.position).isValid();
    if (pointerId == Input::MOUSE_POINTER_ID) return Raycast(Input::mousePosition()).isValid();
    return false;
}

void EventSystem::Process() {
    // Layout runs first so that the raycasts below see current rectangles.
    Canvas::ForceUpdateCanvases();
    Input::TakePointerEvents(samples);
    for (const PointerSample& s : samples) ProcessSample(s);
    FocusNavigator::Update();
}

EventSystem::Pointer& EventSystem::PointerFor(int id) {
    if (pointers.capacity() < MAX_POINTERS) pointers.reserve(MAX_POINTERS);   // references stay valid
    // Prefers the slot that last had this id, then a released one, then a new one.
    for (Pointer& p : pointers)
        if (p.data.pointerId == id) return p;
    for (Pointer& p : pointers)
        if (!p.pressed) {
            p.data = PointerEventData{};
            p.data.pointerId = id;
            return p;
        }
    if (pointers.size() >= MAX_POINTERS) {
        // More fingers than anyone has: reuse the first slot.
        pointers.front().data = PointerEventData{};
        pointers.front().data.pointerId = id;
        pointers.front().pressed = false;
        return pointers.front();
    }
    pointers.push_back(Pointer{});
    pointers.back().data.pointerId = id;
    return pointers.back();
}

void EventSystem::ProcessSample(const PointerSample& s) {
    Pointer& p = PointerFor(s.pointerId);
    switch (s.phase) {
        case PointerPhase::Down:
            // A second press without a release ends the first as cancelled, so no click is sent
            // for it.
            if (p.pressed) Up(p, p.data.position, true);
            Down(p, s.position);
            break;
        case PointerPhase::Move:
            if (p.pressed) Move(p, s.position);
            break;
        case PointerPhase::Up:
        case PointerPhase::Cancel:
            if (p.pressed) Up(p, s.position, s.phase == PointerPhase::Cancel);
            break;
    }
}

void EventSystem::Down(Pointer& p, Vector2 pos) {
    int id = p.data.pointerId;
    p.data = PointerEventData{};
    PointerEventData& d = p.data;
    d.pointerId = id;
    d.position = d.pressPosition = pos;
    d.eligibleForClick = true;
    p.pressed = true;
    RaycastResult hit = Raycast(pos);
    d.pointerCurrentRaycast = d.pointerPressRaycast = hit;
    GameObject* go = hit.gameObject.Get();
    d.rawPointerPress = go;
    d.pointerDrag = GetEventHandler<IDragHandler>(go);
    GameObject* pressed = GetEventHandler<IPointerDownHandler>(go);
    // Without a press handler the click handler becomes the press target, so Up can still match
    // it.
    d.pointerPress = pressed ? pressed : GetEventHandler<IPointerClickHandler>(go);
    if (pressed) Execute<IPointerDownHandler>(pressed, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
}

void EventSystem::Move(Pointer& p, Vector2 pos) {
    PointerEventData& d = p.data;
    d.delta = pos - d.position;
    d.position = pos;
    // What lies under a moving pointer only matters on release: no raycast per move.
    GameObject* drag = d.pointerDrag.Get();
    // Distance is measured from the press point, not per move: with a threshold of 10, moves of 4,
    // 4 and 4 in one direction start the drag on the third, at 12. OnBeginDrag still sees dragging
    // as false.
    if (drag && !d.dragging && glm::length(pos - d.pressPosition) >= pixelDragThreshold) {
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        d.dragging = true;
        GameObject* press = d.pointerPress.Get();
        // The drag takes over from a different press target, which gets its release now and no
        // click later. When both are one object, it stays eligible for a click.
        if (press && press != drag) {
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            d.eligibleForClick = false;
            d.pointerPress = nullptr;
            d.rawPointerPress = nullptr;
        }
    }
    // Fetched again, since the handlers just called can change the scene, including the target.
    drag = d.pointerDrag.Get();
    if (drag && d.dragging) Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(d); });
}

void EventSystem::Up(Pointer& p, Vector2 pos, bool cancelled) {
    PointerEventData& d = p.data;
    // Catches up first, so a release far from the last sample can still start a drag.
    if (pos != d.position) Move(p, pos);
    d.pointerCurrentRaycast = Raycast(pos);
    GameObject* press = d.pointerPress.Get();
    if (press) Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    press = d.pointerPress.Get();
    GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(d.pointerCurrentRaycast.gameObject.Get());
    // Pressing one button and releasing over another gives the first its OnPointerUp but no click.
    // A click comes after OnPointerUp and before OnEndDrag.
    if (!cancelled && press && press == clickHandler && d.eligibleForClick)
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    GameObject* drag = d.pointerDrag.Get();
    if (drag && d.dragging) Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    p.pressed = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    d.pointerDrag = nullptr;
    d.dragging = false;
    d.eligibleForClick = false;
}

}  // namespace engine
