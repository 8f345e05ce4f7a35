#pragma once
// The settings panel: sliders for the music and effects volume, switches for mute, vibration,
// fullscreen and vsync, and choices of frame cap, interface scale and language. Each control
// writes its setting at once (Prefs), and the setting's listeners apply it: the mixer, the
// window and its frame pacer, the canvas scale, the language. The file is written a moment
// after the last change.
//
// Opened by the HUD's gear, the main menu's gear and anything else through Open(); closed by
// its cross or Back. The rows are built from three row templates and laid out for the screen
// the panel opens on: two columns on wide screens, one on tall ones.
//
// Keyboard and gamepad: the panel is a focus scope; the highlight starts on the music slider,
// Left and Right step a slider, Confirm flips a switch or presses an arrow, Back closes.

#include "engine/assets/reflection.h"
#include "framework/tween/tween_case.h"
#include "framework/ui/ui_page.h"
#include "framework/ui/ui_widgets.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Button;
class GameObject;
class RectTransform;
class Slider;
class Template;
class Text;
class Image;
}  // namespace engine

namespace Orvanta::Portivo {

class UISettings : public UIPage {
public:
    static constexpr float ROW_HEIGHT = 120.0f;
    static constexpr float COLUMN_WIDTH = 820.0f;
    static constexpr float COLUMN_GAP = 80.0f;
    static constexpr float WIDE_ASPECT = 1.2f;  // width / height from which two columns fit

    // Authored.
    engine::RectTransform* frameRect = nullptr;  // scaled to fit the screen
    UIScalableObject panel;                      // pops in and out
    engine::RectTransform* rowsRect = nullptr;
    engine::Text* titleText = nullptr;
    const engine::Template* sliderRowTemplate = nullptr;
    const engine::Template* toggleRowTemplate = nullptr;
    const engine::Template* choiceRowTemplate = nullptr;

    // Shows the panel over whatever is on screen (nothing when there is no panel in the scene).
    static void Open();
    static void Close();
    static bool IsOpen();
    // Raised when the panel has been closed (the page that opened it may come back).
    static engine::Event<> OnClosed;

    // Closes, as the cross does (Back on keys and pads presses the cross).
    void Back() { CloseButton(); }

    // Buttons.
    void CloseButton();
    void OpenSettings() { Open(); }

    void Init() override;
    void Show() override;
    void ShowImmediately() override;
    void Hide() override;
    void HideImmediately() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<UISettings>& t);

    // Tests: the row of a setting key, its controls.
    struct Row {
        std::string key;
        enum class Kind { Slider, Toggle, Choice } kind = Kind::Slider;
        engine::GameObject* object = nullptr;
        engine::Slider* slider = nullptr;
        engine::Text* label = nullptr;
        engine::Text* value = nullptr;
        engine::Button* toggle = nullptr;
        engine::Image* switchImage = nullptr;
        engine::RectTransform* knob = nullptr;
        engine::Button* previous = nullptr;
        engine::Button* next = nullptr;
    };
    const Row* FindRow(std::string_view key) const;

private:
    void BuildRows();
    Row* AddRow(Row::Kind kind, std::string_view key, std::string_view labelKey);
    void FitLabels();
    void OnLanguageChanged();
    void ApplyLayout();
    void Refresh();
    void RefreshRow(Row& row);
    void OnPrefChanged(std::string_view key);
    void Toggle(std::string_view key);
    void Choose(std::string_view key, int direction);
    void ShowPage(bool immediately);

    std::vector<Row> rows;
    size_t columnRows = 0;  // rows per column in the current layout
    bool built = false;
    bool subscribed = false;
    bool refreshing = false;
    TweenHandle hideCase;
};

}  // namespace Orvanta::Portivo
