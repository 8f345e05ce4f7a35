#pragma once
// The base of every page. A page is shown while its own canvas (nested in the main canvas) is
// enabled; isPageDisplayed says whether it counts as shown. Every page keeps one contract:
//   Show / ShowImmediately   nothing when already displayed; else set displayed, enable the
//                            canvas and bring the widgets in
//   Hide                     nothing when not displayed; else animate out, then disable the canvas
//   HideImmediately          disable the canvas at once and clear displayed
// Pages are shown and hidden through UIController (or by themselves).

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <typeinfo>

namespace engine {
class Canvas;
}

namespace Orvanta {

// Identifies a concrete page class.
struct PageType {
    const std::type_info* info = nullptr;

    template <typename T>
    static PageType Of() {
        return PageType{&typeid(T)};
    }
    static PageType Of(const std::type_info& t) { return PageType{&t}; }
    explicit operator bool() const { return info != nullptr; }
    bool operator==(const PageType& o) const { return info == o.info || (info && o.info && *info == *o.info); }
    const char* name() const { return info ? info->name() : "none"; }
};

class UIPage : public engine::Component {
public:
    bool IsPageDisplayed() const { return isPageDisplayed; }
    engine::Canvas* canvas() const { return pageCanvas.Get(); }

    // Takes the canvas of the page's own object. Overrides call the base first.
    virtual void Init();
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void ShowImmediately() = 0;
    virtual void HideImmediately() = 0;

protected:
    bool isPageDisplayed = false;
    engine::Ref<engine::Canvas> pageCanvas;
};

}  // namespace Orvanta
