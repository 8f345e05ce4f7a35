#pragma once
// The base of a level's guided tutorial: it owns the tutorial's record (finished, and the step to
// run next), so a tutorial cut short by closing the game resumes where it was, and offers a hint
// text that fades in and out.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "framework/core/simple_callback.h"
#include "framework/tween/tween_case.h"

#include <string>

namespace engine {
class Text;
}
namespace Orvanta {
class TutorialLevelSave;
}

namespace Orvanta::Portivo {

class LevelTutorial : public engine::Component {
public:
    static constexpr const char* SAVE_KEY = "Tutorial:{0}";
    static constexpr float TEXT_TIME = 0.5f;

    int levelId = 0;                       // the zero-based level this tutorial belongs to
    engine::Text* tutorialText = nullptr;  // handed over by the controller

    int LevelId() const { return levelId; }
    TutorialLevelSave* Save() const { return save; }
    bool IsFinished() const;

    // Runs the tutorial from the step in its record.
    virtual void StartTutorial() = 0;
    // Called instead of StartTutorial when the tutorial is already finished.
    virtual void Abort() = 0;

    // Fetches the record; true when the tutorial is finished.
    bool Init();
    void InjectTutorialText(engine::Text* text) { tutorialText = text; }
    void ShowTutoriaText(const std::string& description);
    void AppeatText(const std::string& description);
    void HideText(SimpleHandler onComplete = {});

    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<LevelTutorial>& t);

protected:
    TutorialLevelSave* save = nullptr;
    TweenHandle textFadeCase;
    TweenHandle textMoveCase;
};

}  // namespace Orvanta::Portivo
