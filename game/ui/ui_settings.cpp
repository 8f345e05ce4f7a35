/*
 * Builds one row of controls per setting and keeps the rows and Prefs in step. A control only
 * writes its setting; Prefs then reports the key to OnPrefChanged, which redraws that row, so a
 * change made elsewhere shows up the same way. The refreshing flag marks redraws, so that setting
 * a control does not write the value back. Opening the panel runs BuildRows, ApplyLayout and
 * Refresh in that order, because texts are fitted to the widths the layout has set.
 */
#include "game/ui/ui_settings.h"

#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus_navigation.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/localization/localization.h"
#include "framework/prefs/prefs.h"
#include "framework/tween/tween.h"
#include "framework/ui/ui_controller.h"

#include <algorithm>
#include <cmath>

namespace Orvanta::Portivo {

namespace {

using engine::Vector2;

constexpr float TOP = 170.0f, SIDE = 70.0f, BOTTOM = 60.0f;
constexpr float POP_SCALE = 1.05f;
// Rows in the first column on wide screens; the rest go in the second.
constexpr size_t LEFT_COLUMN_ROWS = 5;

const engine::Color SWITCH_ON{0.3f, 0.68f, 0.42f, 1.0f};
const engine::Color SWITCH_OFF{0.7f, 0.74f, 0.8f, 1.0f};

// Both lists must stay ascending: Choose takes the next index to be the next larger value.
// RefreshRow shows 0 as the automatic choice.
constexpr int FRAME_CAPS[] = {0, 30, 60, 90, 120, 144};
constexpr float UI_SCALES[] = {0.75f, 1.0f, 1.25f, 1.5f, 2.0f};

// The texts of the panel, by key.
constexpr const char* MUSIC_TEXT_KEY = "settings.music";
constexpr const char* EFFECTS_TEXT_KEY = "settings.effects";
constexpr const char* MUTE_TEXT_KEY = "settings.mute";
constexpr const char* VIBRATION_TEXT_KEY = "settings.vibration";
constexpr const char* LANGUAGE_TEXT_KEY = "settings.language";
constexpr const char* FULLSCREEN_TEXT_KEY = "settings.fullscreen";
constexpr const char* VSYNC_TEXT_KEY = "settings.vsync";
constexpr const char* FRAME_RATE_TEXT_KEY = "settings.frame_rate";
constexpr const char* UI_SIZE_TEXT_KEY = "settings.ui_size";
constexpr const char* ON_TEXT_KEY = "settings.on";
constexpr const char* OFF_TEXT_KEY = "settings.off";
constexpr const char* AUTO_TEXT_KEY = "settings.auto";
constexpr const char* SYSTEM_TEXT_KEY = "settings.system_language";

constexpr float ARROW_WIDTH = 90.0f;
constexpr int LABEL_FONT_SIZE = 48, VALUE_FONT_SIZE = 44, MIN_FONT_SIZE = 24;

struct LanguageChoice {
    std::string code;
    std::string name;
};

// The system's language first (as at a first start), then every table the game ships; the
// stored tag is on the list even when no table has it.
std::vector<LanguageChoice> LanguageChoices() {
    std::vector<LanguageChoice> out{{"", Tr(SYSTEM_TEXT_KEY)}};
    for (const Localization::Language& l : Localization::Languages()) out.push_back({l.code, l.name});
    // Without an entry for the stored tag the row would show no name, and Choose would step from
    // the first entry instead.
    const std::string stored = Prefs::GetString(Prefs::LANGUAGE);
    if (std::none_of(out.begin(), out.end(), [&](const auto& l) { return l.code == stored; }))
        out.push_back({stored, stored});
    return out;
}

// Rounds to the nearest whole number: 0.756 reads 76%, where a plain cast would give 75%.
std::string Percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100.0f))) + "%"; }

// Null when the root, the path or the component is missing, so callers test what they get.
template <typename T>
T* Child(engine::GameObject* root, std::string_view path) {
    engine::Transform* t = root ? root->transform().Find(path) : nullptr;
    return t ? t->gameObject().GetComponent<T>() : nullptr;
}

// Index of the entry nearest to VALUE in a sorted list.
template <typename T, size_t N>
int Nearest(const T (&list)[N], double value) {
    int best = 0;
    for (int i = 1; i < int(N); ++i)
        if (std::abs(double(list[i]) - value) < std::abs(double(list[best]) - value)) best = i;
    return best;
}

}  // namespace

engine::Event<> UISettings::OnClosed;

void UISettings::Reflect(engine::TypeBuilder<UISettings>& t) {
    t.Field("frameRect", &UISettings::frameRect)
        .Field("panel", &UISettings::panel)
        .Field("rowsRect", &UISettings::rowsRect)
        .Field("titleText", &UISettings::titleText)
        .Field("sliderRowTemplate", &UISettings::sliderRowTemplate)
        .Field("toggleRowTemplate", &UISettings::toggleRowTemplate)
        .Field("choiceRowTemplate", &UISettings::choiceRowTemplate);
}

void UISettings::Open() { UIController::ShowPage<UISettings>(false); }

void UISettings::Close() {
    // Closing a closed panel raises no OnClosed. When it is raised, the closing animation may
    // still be running.
    if (!IsOpen()) return;
    UIController::HidePage<UISettings>(false);
    OnClosed.Invoke();
}

bool UISettings::IsOpen() {
    UISettings* s = UIController::GetPage<UISettings>();
    return s && s->IsPageDisplayed();
}

void UISettings::Init() {
    UIPage::Init();
    BuildRows();
    if (!subscribed) {
        Prefs::OnPrefChanged += engine::Bind(this, &UISettings::OnPrefChanged);
        Localization::OnLanguageChanged() += engine::Bind(this, &UISettings::OnLanguageChanged);
        subscribed = true;
    }
}

// The events are static and outlive the page, so its handlers must come off before it goes.
void UISettings::OnDestroy() {
    if (subscribed) {
        Prefs::OnPrefChanged -= engine::Bind(this, &UISettings::OnPrefChanged);
        Localization::OnLanguageChanged() -= engine::Bind(this, &UISettings::OnLanguageChanged);
    }
    subscribed = false;
    hideCase.Kill();
}

// Copies a template into rowsRect, looks up its controls by child name and wires them to the
// setting key. Returns null when the template, rowsRect or the copy is missing; the panel then
// does without that row. The pointer returned points into rows and holds only until the vector
// grows.
UISettings::Row* UISettings::AddRow(Row::Kind kind, std::string_view key, std::string_view labelKey) {
    const engine::Template* source = kind == Row::Kind::Slider   ? sliderRowTemplate
                                     : kind == Row::Kind::Toggle ? toggleRowTemplate
                                                                 : choiceRowTemplate;
    if (!source || !rowsRect) {
        engine::Log::ErrorF("[UI Settings]: no row template for {}", key);
        return nullptr;
    }
    engine::GameObject* object = engine::Instantiate(source, &rowsRect->transform());
    if (!object) return nullptr;
    Row row;
    row.key = std::string(key);
    row.kind = kind;
    row.object = object;
    row.value = Child<engine::Text>(object, kind == Row::Kind::Toggle ? "State" : "Value");
    row.label = Child<engine::Text>(object, "Label");
    if (row.label) row.label->SetTextKey(labelKey);
    // The callbacks outlive the string view, so they capture their own copy of the key. They do
    // not capture the row, which is a local here and is copied into the vector.
    const std::string k(key);
    switch (kind) {
        case Row::Kind::Slider:
            row.slider = Child<engine::Slider>(object, "Slider");
            if (row.slider) {
                row.slider->onValueChanged += [this, k](float v) {
                    if (!refreshing) Prefs::SetFloat(k, v);
                };
            }
            break;
        case Row::Kind::Toggle:
            row.toggle = object->GetComponent<engine::Button>();
            row.switchImage = Child<engine::Image>(object, "Switch");
            row.knob = Child<engine::RectTransform>(object, "Switch/Knob");
            if (row.toggle) row.toggle->onClick += [this, k] { Toggle(k); };
            break;
        case Row::Kind::Choice:
            row.previous = Child<engine::Button>(object, "Previous");
            row.next = Child<engine::Button>(object, "Next");
            if (row.previous) row.previous->onClick += [this, k] { Choose(k, -1); };
            if (row.next) row.next->onClick += [this, k] { Choose(k, +1); };
            break;
    }
    rows.push_back(row);
    return &rows.back();
}

void UISettings::BuildRows() {
    if (built) return;
    built = true;
    rows.reserve(9);
    // The order here is the order on screen: on a wide screen the first five rows fill the left
    // column and the other four the right.
    AddRow(Row::Kind::Slider, Prefs::MUSIC_VOLUME, MUSIC_TEXT_KEY);
    AddRow(Row::Kind::Slider, Prefs::EFFECTS_VOLUME, EFFECTS_TEXT_KEY);
    AddRow(Row::Kind::Toggle, Prefs::MUTE, MUTE_TEXT_KEY);
    AddRow(Row::Kind::Toggle, Prefs::VIBRATION, VIBRATION_TEXT_KEY);
    AddRow(Row::Kind::Choice, Prefs::LANGUAGE, LANGUAGE_TEXT_KEY);
    AddRow(Row::Kind::Toggle, Prefs::FULLSCREEN, FULLSCREEN_TEXT_KEY);
    AddRow(Row::Kind::Toggle, Prefs::VSYNC, VSYNC_TEXT_KEY);
    AddRow(Row::Kind::Choice, Prefs::FRAME_CAP, FRAME_RATE_TEXT_KEY);
    AddRow(Row::Kind::Choice, Prefs::UI_SCALE, UI_SIZE_TEXT_KEY);
    // Keys and pads start on the first slider.
    if (auto* scope = gameObject().GetComponent<engine::FocusScope>(); scope && !rows.empty() && rows[0].slider)
        scope->firstSelected = rows[0].slider;
}

const UISettings::Row* UISettings::FindRow(std::string_view key) const {
    for (const Row& r : rows)
        if (r.key == key) return &r;
    return nullptr;
}

// Sizes the frame around the rows, scales it to the screen and places each row. With nine rows on
// a 1920 by 1080 canvas the ratio is 1.78, so there are two columns: the rows take 1720 by 600,
// the frame 1860 by 830, and the scale is the smaller of 0.97 and 1.20.
void UISettings::ApplyLayout() {
    const engine::RectTransform* own = gameObject().GetComponent<engine::RectTransform>();
    if (!own || !frameRect || !rowsRect) return;
    // At least 1 on each side, so a rect that has no size yet cannot cause a division by zero.
    const float cw = std::max(own->size().x, 1.0f), ch = std::max(own->size().y, 1.0f);
    const bool wide = cw / ch >= WIDE_ASPECT;
    const size_t perColumn = wide ? LEFT_COLUMN_ROWS : rows.size();
    // Kept for FitLabels, which has to group the rows into the same columns.
    columnRows = perColumn;
    const int columns = wide ? 2 : 1;
    const float rowsW = columns * COLUMN_WIDTH + (columns - 1) * COLUMN_GAP;
    const float rowsH = static_cast<float>(perColumn) * ROW_HEIGHT;
    const Vector2 size{rowsW + 2.0f * SIDE, TOP + rowsH + BOTTOM};
    frameRect->SetSizeDelta(size);
    frameRect->transform().SetLocalScale(std::min(cw * 0.94f / size.x, ch * 0.92f / size.y));
    rowsRect->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    rowsRect->SetPivot({0.5f, 1.0f});
    rowsRect->SetAnchoredPosition({0.0f, -TOP});
    rowsRect->SetSizeDelta({-2.0f * SIDE, rowsH});
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* r = rows[i].object ? rows[i].object->GetComponent<engine::RectTransform>() : nullptr;
        if (!r) continue;
        const size_t column = i / perColumn, line = i % perColumn;
        r->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
        r->SetPivot({0.0f, 1.0f});
        r->SetSizeDelta({COLUMN_WIDTH, ROW_HEIGHT});
        r->SetAnchoredPosition(
            {static_cast<float>(column) * (COLUMN_WIDTH + COLUMN_GAP), -static_cast<float>(line) * ROW_HEIGHT});
    }
}

void UISettings::Refresh() {
    refreshing = true;
    for (Row& r : rows) RefreshRow(r);
    refreshing = false;
    FitLabels();
}

// A long word in some language shrinks its text rather than run into the control beside it.
void UISettings::FitLabels() {
    auto fit = [](engine::Text* text, int size, float margin) {
        if (!text) return;
        const auto* rect = text->gameObject().GetComponent<engine::RectTransform>();
        const float room = rect ? rect->size().x - margin : 0.0f;
        // Starts from the full size every time, so a text that was shrunk for one language grows
        // back in the next. With size 48, room 300 and width 400 it gets 36; at width 800 the
        // result of 18 is raised to 24.
        text->SetFontSize(size);
        const float width = text->preferredWidth();
        if (room > 0.0f && width > room)
            text->SetFontSize(std::max(MIN_FONT_SIZE, static_cast<int>(size * room / width)));
    };
    // Labels are fitted first, because the start of the arrows below depends on their final width.
    for (Row& r : rows) fit(r.label, LABEL_FONT_SIZE, 30.0f);
    // Language names are long: the arrows of a column's choices start where its longest
    // choice label ends, all at one place so they line up.
    const size_t perColumn = std::max<size_t>(columnRows, 1);
    // perColumn is at least 1 even before the first layout, or this loop would not advance.
    for (size_t first = 0; first < rows.size(); first += perColumn) {
        const size_t last = std::min(rows.size(), first + perColumn);
        float start = 0.3f * COLUMN_WIDTH;
        for (size_t i = first; i < last; ++i)
            if (rows[i].kind == Row::Kind::Choice && rows[i].label)
                start = std::max(start, rows[i].label->preferredWidth() + 24.0f);
        // Keeps the start between 246 and 410: a label 300 wide puts it at 324, while one of 500
        // would give 524 and is held at 410.
        start = std::min(start, 0.5f * COLUMN_WIDTH);
        for (size_t i = first; i < last; ++i) {
            Row& r = rows[i];
            if (r.kind != Row::Kind::Choice || !r.previous || !r.value) continue;
            if (auto* prev = r.previous->gameObject().GetComponent<engine::RectTransform>()) {
                prev->SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
                prev->SetAnchoredPosition({start, 0.0f});
            }
            if (auto* value = r.value->gameObject().GetComponent<engine::RectTransform>()) {
                value->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
                value->SetAnchoredPosition({start * 0.5f, 0.0f});
                // Leaves an arrow's width free on both sides. With start 300 in a row of 820 the
                // value is 340 wide and, with a centred pivot, spans 390 to 730.
                value->SetSizeDelta({-(2.0f * ARROW_WIDTH + start), 0.0f});
            }
            fit(r.value, VALUE_FONT_SIZE, 16.0f);
        }
    }
}

void UISettings::OnLanguageChanged() {
    // A hidden panel needs nothing, since ShowPage refreshes it on opening.
    if (isPageDisplayed) Refresh();
}

void UISettings::RefreshRow(Row& r) {
    switch (r.kind) {
        case Row::Kind::Slider: {
            const float v = Prefs::GetFloat(r.key, 1.0f);
            if (r.slider) r.slider->SetValueWithoutNotify(v);
            if (r.value) r.value->SetText(Percent(v));
            break;
        }
        case Row::Kind::Toggle: {
            // Vsync is stored as text, and whatever is not "off" counts as on.
            const bool on = r.key == Prefs::VSYNC ? Prefs::GetString(r.key) != "off" : Prefs::GetBool(r.key);
            if (r.switchImage) r.switchImage->color = on ? SWITCH_ON : SWITCH_OFF;
            if (r.knob) {
                r.knob->SetAnchors({on ? 1.0f : 0.0f, 0.5f}, {on ? 1.0f : 0.0f, 0.5f});
                r.knob->SetAnchoredPosition({on ? -40.0f : 40.0f, 0.0f});
            }
            if (r.value) r.value->SetText(Tr(on ? ON_TEXT_KEY : OFF_TEXT_KEY));
            break;
        }
        case Row::Kind::Choice: {
            std::string shown;
            if (r.key == Prefs::FRAME_CAP) {
                const int cap = Prefs::GetInt(r.key);
                shown = cap == 0 ? Tr(AUTO_TEXT_KEY) : std::to_string(cap);
            } else if (r.key == Prefs::UI_SCALE) {
                shown = Percent(Prefs::GetFloat(r.key, 1.0f));
            } else if (r.key == Prefs::LANGUAGE) {
                const std::string code = Prefs::GetString(r.key);
                for (const LanguageChoice& l : LanguageChoices())
                    if (l.code == code) shown = l.name;
            }
            if (r.value) r.value->SetText(shown);
            break;
        }
    }
}

void UISettings::OnPrefChanged(std::string_view key) {
    if (refreshing) return;
    for (Row& r : rows)
        if (r.key == key) {
            refreshing = true;
            RefreshRow(r);
            refreshing = false;
        }
}

// Vsync switches between "off" and "adaptive", so some other stored mode does not come back after
// it has been switched off. The row itself is redrawn through OnPrefChanged.
void UISettings::Toggle(std::string_view key) {
    if (key == Prefs::VSYNC)
        Prefs::SetString(key, Prefs::GetString(key) == "off" ? "adaptive" : "off");
    else
        Prefs::SetBool(key, !Prefs::GetBool(key));
}

void UISettings::Choose(std::string_view key, int direction) {
    if (key == Prefs::FRAME_CAP) {
        const int cap = Prefs::GetInt(key);
        // When the nearest entry already lies in the direction asked for, it is taken as it is.
        // From 80 the nearest is 90: up gives 90, down moves on to 60. The ends stop rather than
        // wrap, so up from 144 stays at 144.
        int i = Nearest(FRAME_CAPS, cap);
        // A cap from the command line between two steps moves to the neighbour in that direction.
        if (FRAME_CAPS[i] == cap || (direction > 0) == (FRAME_CAPS[i] < cap)) i += direction;
        Prefs::SetInt(key, FRAME_CAPS[std::clamp(i, 0, int(std::size(FRAME_CAPS)) - 1)]);
    } else if (key == Prefs::UI_SCALE) {
        const float s = Prefs::GetFloat(key, 1.0f);
        int i = Nearest(UI_SCALES, s);
        // Scales are floats, so a small tolerance stands in for equality. From 1.1, up gives 1.25
        // and down gives 1.0.
        if (std::abs(UI_SCALES[i] - s) < 1e-3f || (direction > 0) == (UI_SCALES[i] < s)) i += direction;
        Prefs::SetFloat(key, UI_SCALES[std::clamp(i, 0, int(std::size(UI_SCALES)) - 1)]);
    } else if (key == Prefs::LANGUAGE) {
        const std::vector<LanguageChoice> list = LanguageChoices();
        const std::string code = Prefs::GetString(key);
        int i = 0;
        for (int k = 0; k < int(list.size()); ++k)
            if (list[size_t(k)].code == code) i = k;
        const int n = int(list.size());
        // Languages wrap around. Adding n keeps the index from going negative, as % keeps the
        // sign: with four entries, one step back from 0 gives (-1 + 4) % 4 = 3.
        Prefs::SetString(key, list[size_t(((i + direction) % n + n) % n)].code);
    }
}

// ---- page ----

void UISettings::Show() { ShowPage(false); }
void UISettings::ShowImmediately() { ShowPage(true); }

void UISettings::ShowPage(bool immediately) {
    if (isPageDisplayed) return;
    hideCase.Kill();
    isPageDisplayed = true;
    if (engine::Canvas* c = canvas()) c->SetEnabled(true);
    BuildRows();
    // The layout is worked out for the canvas size at this moment and is not redone while the
    // panel stays open.
    ApplyLayout();
    Refresh();
    panel.Show(immediately, POP_SCALE);
}

void UISettings::Hide() {
    if (!isPageDisplayed) return;
    isPageDisplayed = false;
    panel.Hide(false, POP_SCALE);
    engine::Ref<UISettings> self(this);
    // Real time, as the panel's pop: it also closes over the paused game.
    hideCase = Tween::DelayedCall(
        panel.ShowHideDuration(),
        [self] {
            // The page may be gone or open again by the time this fires; then the canvas is left
            // alone.
            if (UISettings* s = self.Get(); s && !s->isPageDisplayed)
                if (engine::Canvas* c = s->canvas()) c->SetEnabled(false);
        },
        true);
    if (!hideCase)  // no tween runner: done at once
        if (engine::Canvas* c = canvas()) c->SetEnabled(false);
}

// Has no early return, so it also finishes a panel that is still closing, whose isPageDisplayed is
// already false.
void UISettings::HideImmediately() {
    hideCase.Kill();
    panel.Hide(true, POP_SCALE);
    if (engine::Canvas* c = canvas()) c->SetEnabled(false);
    isPageDisplayed = false;
}

void UISettings::CloseButton() { Close(); }

}  // namespace Orvanta::Portivo
