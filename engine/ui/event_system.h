#pragma once
// Pointer events for the canvases. Each frame (in the input phase) the event system lays the
// canvases out, then takes the queued pointer samples from Input and routes them:
//   down   to the topmost raycast target under the pointer; the first object up its parents
//          with an IPointerDownHandler gets OnPointerDown (else the click handler is "pressed")
//   move   past the drag threshold begins a drag on the first IDragHandler up the parents
//          (OnBeginDrag, then OnDrag on every move); a press that is not the dragged object is
//          released (OnPointerUp) and loses its click
//   up     OnPointerUp to the pressed object, OnPointerClick when the pointer is still over
//          it, OnEndDrag to the dragged object
// Raycasts skip inactive objects, disabled graphics and canvases, non-targets and subtrees
// whose CanvasGroup does not block raycasts. Topmost: the last drawn (higher sorting order,
// then later in the hierarchy). Several pointers (mouse and fingers) are tracked at once.
// After the pointers, the keyboard and gamepad focus moves (focus_navigation.h).

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/input/input.h"

#include <vector>

namespace engine {

class Camera;
class Graphic;

struct RaycastResult {
    Ref<GameObject> gameObject;
    const Graphic* graphic = nullptr;
    const Camera* camera = nullptr;   // the event camera of its canvas (null on screen space)
    Vector2 screenPosition{0.0f};
    bool isValid() const { return static_cast<bool>(gameObject); }
};

struct PointerEventData {
    int pointerId = 0;
    Vector2 position{0.0f};        // screen pixels, origin bottom-left
    Vector2 delta{0.0f};
    Vector2 pressPosition{0.0f};
    Ref<GameObject> pointerPress;  // receives up and click
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> pointerDrag;   // receives drag events
    bool dragging = false;
    bool eligibleForClick = false;
    RaycastResult pointerCurrentRaycast;   // at the press and at the release
    RaycastResult pointerPressRaycast;
    // The camera of the pressed canvas: null on screen space.
    const Camera* pressEventCamera() const { return pointerPressRaycast.camera; }
    const Camera* enterEventCamera() const { return pointerCurrentRaycast.camera; }
};

struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

class EventSystem : public Component {
public:
    float pixelDragThreshold = 10.0f;   // pixels a pointer moves before a drag begins

    static EventSystem* current();

    // The topmost raycast target at SCREENPOINT (invalid when there is none).
    RaycastResult Raycast(Vector2 screenPoint) const;
    // Is any UI target under the pointer with this id (or at the mouse for the mouse)?
    bool IsPointerOverGameObject(int pointerId = Input::MOUSE_POINTER_ID) const;

    // Routes the samples queued in Input (runs by itself in the input phase).
    void Process();
    // Routes one sample at once (tests, tools).
    void ProcessSample(const PointerSample& sample);

    // The first object from OBJECT up its parents with an enabled component of interface I.
    template <typename I>
    static GameObject* GetEventHandler(GameObject* object);
    // Calls FN(I&) on every active and enabled component of interface I on OBJECT.
    template <typename I, typename F>
    static bool Execute(GameObject* object, F&& fn);

    void OnEnable() override;
    void OnDisable() override;
    ~EventSystem() override;
    static void Reflect(TypeBuilder<EventSystem>& t);

private:
    struct Pointer {
        PointerEventData data;
        bool pressed = false;
    };
    Pointer& PointerFor(int id);
    void Down(Pointer& p, Vector2 pos);
    void Move(Pointer& p, Vector2 pos);
    void Up(Pointer& p, Vector2 pos, bool cancelled);

    std::vector<Pointer> pointers;
    std::vector<PointerSample> samples;
    int hookId = 0;
};

template <typename I>
GameObject* EventSystem::GetEventHandler(GameObject* object) {
    for (GameObject* g = object; g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr) {
        if (!g->activeInHierarchy()) continue;
        for (const auto& c : g->components())
            if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return g;
    }
    return nullptr;
}

template <typename I, typename F>
bool EventSystem::Execute(GameObject* object, F&& fn) {
    if (!object || !object->activeInHierarchy()) return false;
    bool any = false;
    Ref<GameObject> guard(object);
    // Index loop: a handler may add components; a destroyed object ends the dispatch.
    for (size_t i = 0; guard && i < object->components().size(); ++i) {
        Component* c = object->components()[i].get();
        if (!c->isActiveAndEnabled()) continue;
        if (I* h = dynamic_cast<I*>(c)) {
            fn(*h);
            any = true;
        }
    }
    return any;
}

}  // namespace engine
