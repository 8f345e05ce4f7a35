#pragma once
// The level label shared by the game overlay and the main menu: one per scene, shown and hidden
// by whichever page is current; IsDisplayed keeps repeated calls from restarting the pop.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "framework/ui/ui_widgets.h"

namespace engine {
class Text;
}

namespace Orvanta {

class UILevelNumberText : public engine::Component {
public:
    static constexpr const char* LEVEL_LABEL_TEXT_KEY = "hud.level";   // "LEVEL {0}"

    UIScalableObject uIScalableObject;

    static UIScalableObject* UIScalableObjectOf();   // the live label's pop animation, or null
    static bool IsDisplayed;

    // The number the label shows (the game sets it when a level starts); 1 until then.
    static void SetLevelNumber(int number);
    static int LevelNumber() { return levelNumber; }

    static void Show(bool immediately);
    static void Hide(bool immediately);
    // Writes "LEVEL n" into the label.
    void UpdateLevelNumber();

    static UILevelNumberText* instance() { return liveInstance.Get(); }
    static engine::Text* levelNumberText() { return labelText.Get(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<UILevelNumberText>& t);

private:
    static engine::Ref<UILevelNumberText> liveInstance;
    static engine::Ref<engine::Text> labelText;
    static int levelNumber;
};

}  // namespace Orvanta
