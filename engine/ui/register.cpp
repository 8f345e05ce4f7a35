/*
 * Pairs the UI component classes with the names they are registered under, in one call.
 */
#include "engine/ui/register.h"

#include "engine/assets/reflection.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/focus_navigation.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine {

// A name here is the key its type is registered by, so renaming one affects whatever looks the
// type up by that string. Graphic and LayoutGroup are left out because they have pure virtual
// methods and can't be created; their concrete subclasses stand here instead. A new component
// needs its own line to be registered by this function.
void RegisterUITypes() {
    ComponentRegistry::Register<RectTransform>("RectTransform");
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<CanvasScaler>("CanvasScaler");
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<RawImage>("RawImage");
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<Slider>("Slider");
    ComponentRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
    ComponentRegistry::Register<GridLayoutGroup>("GridLayoutGroup");
    ComponentRegistry::Register<LayoutElement>("LayoutElement");
    ComponentRegistry::Register<EventSystem>("EventSystem");
    ComponentRegistry::Register<FocusScope>("FocusScope");
    ComponentRegistry::Register<OfferedButton>("OfferedButton");
    ComponentRegistry::Register<FocusFrame>("FocusFrame");
}

}  // namespace engine
