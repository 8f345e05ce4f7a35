/*
 * Runs the currency controller, its saved amounts and its on-screen panels together in a small
 * test world. The fixture points assets at the project's data and saves at a temporary folder,
 * then builds the UI and the controller but leaves initialisation to each test, which picks the
 * database. Changes go through the controller's static calls, and tests read the result from the
 * event, the save record and the panel text. Time passes only when a test steps frames, so fades
 * and hide timers are checked by counting seconds.
 */
#include "framework/currency/currencies_controller.h"
#include "framework/currency/currencies_ui_controller.h"
#include "framework/currency/currency_ui.h"
#include "framework/currency/register.h"

#include "engine/assets/assets.h"
#include "engine/platform/application.h"
#include "engine/render/scene_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register.h"
#include "engine/ui/text.h"
#include "framework/save/save_controller.h"
#include "framework/tween/tween.h"
#include "tests/support/world_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <tuple>
#include <vector>

using namespace Orvanta;
using engine::LogCapture;
using Type = Currency::Type;

namespace {

class CurrencyTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The process id in the name keeps test processes running side by side from sharing one
        // save folder.
        dir = std::filesystem::temp_directory_path() / ("portivo-currency-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::Application::SetAssetsPathOverride(PORTIVO_ASSETS_DIR);
        engine::Application::SetPersistentDataPathOverride(dir.string());
        // Assets cached by an earlier test are dropped so that this one loads its own copies,
        // unaffected by changes made to them.
        engine::Assets::Unload();
        engine::RegisterUITypes();
        // Component types have to be registered before the panel template is loaded below, since
        // it is built from their names.
        engine::RegisterRenderComponents();
        RegisterCurrencyTypes();
        SaveController::Reset();
        // The save test passes false here on its second start, to read back what was written.
        SaveController::Initialise(true);
        CurrenciesController::OnCurrencyAmountChanged.Clear();

        engine::GameObject::Create("Tween")->AddComponent<Tween>();
        panels = engine::GameObject::Create("Panels");
        panels->AddComponent<engine::RectTransform>();
        ui = engine::GameObject::Create("Currencies UI")->AddComponent<CurrenciesUIController>();
        ui->panelObject = engine::Assets::LoadTemplate("templates/economy/currency_panel.json");
        ui->parentTrasnform = &panels->transform();
        controller = engine::GameObject::Create("Currencies")->AddComponent<CurrenciesController>();
    }
    void TearDown() override {
        // The event is static and outlives the test, while its handlers may capture locals of the
        // test body, which are gone by now. They are dropped before the world is torn down, so
        // nothing can call them.
        CurrenciesController::OnCurrencyAmountChanged.Clear();
        WorldTest::TearDown();
        SaveController::Reset();
        engine::Assets::Unload();
        engine::Application::SetPersistentDataPathOverride("");
        std::filesystem::remove_all(dir);
    }
    // Kept apart from SetUp so that a test can choose the database, pass null, or start a second
    // time after the save has been reloaded.
    void Start(CurrenciesDatabase* db) {
        controller->currenciesDatabase = db;
        controller->Initialise(ui);
    }
    CurrenciesDatabase* Shipped() {
        return engine::Assets::Load<CurrenciesDatabase>("data/economy/currencies_database.json");
    }
    // A database made here: one Money entry per flag.
    CurrenciesDatabase& Made(std::vector<bool> displayAlways) {
        // Entries are added to the fixture's own database, so a second call in one test would
        // extend the first list. Add them all before Start: the controller hands out pointers into
        // this vector, and growth could move its elements.
        for (bool d : displayAlways) {
            made.currencies.emplace_back();
            made.currencies.back().displayAlways = d;
        }
        return made;
    }
    std::string PanelText(Type t) const {
        // A missing panel gives a marker text instead of a crash, so a failed comparison says what
        // is wrong.
        CurrencyUI* p = ui->GetPanel(t);
        return p && p->text ? p->text->text() : std::string("<no panel>");
    }
    // Adding 0.5 rounds to the nearest whole frame, so a product that falls just under an integer
    // does not lose a frame.
    void Seconds(float s) { Step(static_cast<int>(s * 60.0f + 0.5f)); }

    std::filesystem::path dir;
    engine::GameObject* panels = nullptr;
    CurrenciesUIController* ui = nullptr;
    CurrenciesController* controller = nullptr;
    // A member and not a local, because the controller keeps a pointer to it until the world is
    // torn down.
    CurrenciesDatabase made;
};

TEST_F(CurrencyTest, ShippedDatabaseLoadsAndMakesThePools) {
    // Capturing starts before the load, so errors from reading the database count as well as those
    // from initialisation.
    LogCapture log;
    CurrenciesDatabase* db = Shipped();
    ASSERT_NE(db, nullptr);
    Start(db);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
    Currency* money = CurrenciesController::GetCurrency(Type::Money);
    ASSERT_NE(money, nullptr);
    EXPECT_TRUE(money->DisplayAlways());
    EXPECT_EQ(money->PickUpSound().name, "coin");
    ASSERT_TRUE(money->GetPool() && money->PickablePool() && money->StoragePool());
    EXPECT_EQ(money->GetPool()->Name(), "Money");
    EXPECT_EQ(money->GetPool()->Size(), 1);
    EXPECT_EQ(money->PickablePool()->Name(), "Pickable Money");
    EXPECT_EQ(money->StoragePool()->Name(), "Money Bill");
    EXPECT_TRUE(money->StoragePool()->AutoSizeIncrement());
    // Taking an object out proves that the pool's prefab was resolved, which the pool's name alone
    // would not show; the argument true asks for it active.
    engine::GameObject* bill = money->StoragePool()->GetPooledObject(true);
    ASSERT_NE(bill, nullptr);
    EXPECT_TRUE(bill->activeSelf());
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
}

TEST_F(CurrencyTest, ChangesRaiseTheEventWithTheDifferenceAndRedraw) {
    Start(Shipped());
    std::vector<std::tuple<Type, int, int>> seen;
    CurrenciesController::OnCurrencyAmountChanged +=
        [&](Type t, int amount, int diff) { seen.emplace_back(t, amount, diff); };
    struct Op {
        char op;
        int value;
        int amount, diff;
        const char* text;
    };
    // The rows run in order on one balance: 0, 1500, 1500 - 1505 = -5, 40, 40 + 12000 = 12040. Set
    // reports a difference of 0 even though the balance moved from -5 to 40; only Add and
    // Substract report how much changed.
    const Op ops[] = {
        {'+', 0, 0, 0, "0"},  // adding nothing still tells and redraws
        {'+', 1500, 1500, 1500, "1.5K"},
        {'-', 1505, -5, -1505, "-5"},  // no bound: negative, shown plain
        {'=', 40, 40, 0, "40"},
        {'+', 12000, 12040, 12000, "12K"},
    };
    for (const Op& o : ops) {
        if (o.op == '+') CurrenciesController::Add(Type::Money, o.value, true);
        if (o.op == '-') CurrenciesController::Substract(Type::Money, o.value, true);
        if (o.op == '=') CurrenciesController::Set(Type::Money, o.value, true);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), std::make_tuple(Type::Money, o.amount, o.diff)) << o.op << o.value;
        EXPECT_EQ(CurrenciesController::Get(Type::Money), o.amount);
        EXPECT_EQ(PanelText(Type::Money), o.text);
    }
    // One event per operation, no more: the loop looks only at the last entry and would miss
    // duplicates.
    EXPECT_EQ(seen.size(), std::size(ops));

    // Without the redraw flag the panel keeps its text; the event is raised all the same.
    CurrenciesController::Add(Type::Money, 1, false);
    EXPECT_EQ(PanelText(Type::Money), "12K");
    EXPECT_EQ(std::get<1>(seen.back()), 12041);
    // The comparison includes equality: a balance of 12041 covers a price of 12041 but not 12042.
    EXPECT_TRUE(CurrenciesController::HasAmount(Type::Money, 12041));
    EXPECT_FALSE(CurrenciesController::HasAmount(Type::Money, 12042));
}

TEST_F(CurrencyTest, AmountLivesInTheRecordKeyedByTheTypeNumber) {
    Start(Shipped());
    EXPECT_EQ(CurrenciesController::SaveKey(Type::Money), "currency:0");
    auto* record = SaveController::GetSaveObject<CurrencySave>("currency:0");
    ASSERT_NE(record, nullptr);
    // Writing a known amount and saving clears the pending flag, so the flag seen after Add can
    // come only from Add.
    record->amount = 0;
    SaveController::ForceSave();
    EXPECT_FALSE(SaveController::IsSaveRequired());
    CurrenciesController::Add(Type::Money, 75);
    // The record fetched by key is the very object the controller changes, not a copy of it.
    EXPECT_EQ(record->amount, 75);
    EXPECT_TRUE(SaveController::IsSaveRequired());

    // Written, read back at the next start.
    SaveController::ForceSave();
    // The records in memory are dropped here, so the amount found after the second Start must come
    // from the file. The record pointer above belongs to the old state and is not used again.
    SaveController::Reset();
    SaveController::Initialise(false);
    Start(Shipped());
    EXPECT_EQ(CurrenciesController::Get(Type::Money), 75);
}

TEST_F(CurrencyTest, ATypeListedTwiceIsReportedAndSharesOneRecord) {
    LogCapture log;
    CurrenciesDatabase& db = Made({true, false});
    Start(&db);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "[Currency Syste]: Currency with type Money added to database twice!"));
    EXPECT_EQ(CurrenciesController::GetCurrency(Type::Money), &db.currencies[0]);  // the first wins
    // Both entries use the key made from the type number, so they get the same record, and the 9
    // added through the first shows in the second.
    EXPECT_EQ(db.currencies[0].GetSave(), db.currencies[1].GetSave());
    CurrenciesController::Add(Type::Money, 9);
    EXPECT_EQ(db.currencies[1].Amount(), 9);
}

TEST_F(CurrencyTest, AlwaysShownPanelExistsFromStartAndNeverHides) {
    Start(Shipped());
    CurrencyUI* panel = ui->GetPanel(Type::Money);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->gameObject().activeInHierarchy());
    // The panel hangs under the configured parent, beside the UI controller's own object and not
    // below it.
    EXPECT_EQ(panel->transform().parent(), &panels->transform());
    EXPECT_EQ(PanelText(Type::Money), "0");
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(panel->canvasGroup->alpha, 1.0f);  // faded in
    // Longer than the 10 seconds after which other panels hide, so a timer wrongly started for
    // this one would show.
    Seconds(12.0f);
    EXPECT_TRUE(panel->gameObject().activeInHierarchy());
    EXPECT_EQ(ui->GetPanel(Type::Money), panel);
}

TEST_F(CurrencyTest, PanelWidthFollowsTheTextLength) {
    Start(Shipped());
    CurrencyUI* panel = ui->GetPanel(Type::Money);
    ASSERT_NE(panel, nullptr);
    struct Case {
        int amount;
        float width;
    };
    // The width depends on the number of characters shown, not on the amount: "5" gives 200, "50"
    // 235, "500" 280, "1.5K" 325, "12.5K" 350 and "-99999" 380. The seven characters of "-999999"
    // stay at 380, the widest step.
    const Case cases[] = {{5, 200}, {50, 235}, {500, 280}, {1500, 325}, {12500, 350}, {-99999, 380}, {-999999, 380}};
    for (const Case& c : cases) {
        CurrenciesController::Set(Type::Money, c.amount, true);
        EXPECT_FLOAT_EQ(panel->rectTransform->size().x, c.width) << c.amount;
        EXPECT_FLOAT_EQ(panel->rectTransform->size().y, UIHelper::PANEL_HEIGHT) << c.amount;
    }
}

// A panel that is not always shown appears on a change and goes 10 seconds after the last
// activation: faded out, shrunk away, deactivated and back in the pool.
TEST_F(CurrencyTest, OtherPanelsHideTenSecondsAfterTheLastActivation) {
    Start(&Made({false}));
    // Nothing is shown at the start for a currency without the always-shown flag; the first
    // redrawn change creates the panel.
    EXPECT_EQ(ui->GetPanel(Type::Money), nullptr);
    CurrenciesController::Add(Type::Money, 5, true);
    CurrencyUI* panel = ui->GetPanel(Type::Money);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->gameObject().activeSelf());
    EXPECT_EQ(PanelText(Type::Money), "5");

    Seconds(5.0f);
    ui->ActivateCurrency(Type::Money);  // restarts the timer
    EXPECT_EQ(ui->GetPanel(Type::Money), panel);
    // 14.8 s after the first activation but 9.8 s after the second: the panel is still there only
    // because the timer was restarted.
    Seconds(9.8f);
    EXPECT_TRUE(panel->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(panel->canvasGroup->alpha, 1.0f);
    Seconds(0.4f);  // the timer ran out: fading, no longer the type's panel
    // The panel stops being the type's panel as soon as hiding begins, though its object stays
    // active until the fade and shrink are done.
    EXPECT_EQ(ui->GetPanel(Type::Money), nullptr);
    EXPECT_TRUE(panel->IsHiding());
    // Leaves time for both the fade and the shrink; the height ends at 0, which is why reuse has
    // to restore it.
    Seconds(0.7f);
    EXPECT_FALSE(panel->gameObject().activeSelf());
    EXPECT_NEAR(panel->PreferredHeight(), 0.0f, 1e-4f);

    // The next change takes the same copy from the pool, full height again.
    CurrenciesController::Add(Type::Money, 1, true);
    EXPECT_EQ(ui->GetPanel(Type::Money), panel);
    EXPECT_FLOAT_EQ(panel->PreferredHeight(), UIHelper::PANEL_HEIGHT);
    EXPECT_EQ(PanelText(Type::Money), "6");
    ASSERT_NE(ui->PanelPool(), nullptr);
    // Still one pooled object, so the second showing reused the copy and did not make another.
    EXPECT_EQ(ui->PanelPool()->PooledObjects().size(), 1u);
}

TEST_F(CurrencyTest, DoNotHideKeepsThePanelAndDisableHidesIt) {
    Start(&Made({false}));
    // The second argument keeps the hide timer from closing the panel; 15 s below is well past its
    // 10 s.
    ui->ActivateCurrency(Type::Money, true);
    CurrencyUI* panel = ui->GetPanel(Type::Money);
    ASSERT_NE(panel, nullptr);
    Seconds(15.0f);
    EXPECT_TRUE(panel->gameObject().activeSelf());
    ui->DisableCurrency(Type::Money);
    EXPECT_EQ(ui->GetPanel(Type::Money), nullptr);
    // Disabling hides with the same animation as the timer, so the object needs this time before
    // it is inactive.
    Seconds(0.7f);
    EXPECT_FALSE(panel->gameObject().activeSelf());
}

TEST_F(CurrencyTest, MissingDatabaseIsLoggedAndNothingBreaks) {
    LogCapture log;
    Start(nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "database"));
    // Reads must give 0 and changes must do nothing when no currency is known; callers are not
    // expected to check first.
    EXPECT_EQ(CurrenciesController::Get(Type::Money), 0);
    CurrenciesController::Add(Type::Money, 3);  // logged, ignored
    EXPECT_EQ(ui->GetPanel(Type::Money), nullptr);
}

}  // namespace

// The amount's ink stays inside its panel, clear of the icon and of the right edge, at every
// length the money format makes.
TEST_F(CurrencyTest, PanelFitsItsTextAtEveryLength) {
    Start(Shipped());
    CurrencyUI* panel = ui->GetPanel(Type::Money);
    ASSERT_TRUE(panel && panel->text && panel->icon);
    constexpr float MARGIN = 16.0f;  // canvas units of panel showing past the last glyph
    // The amounts cover one to six characters, with and without a decimal, a suffix or a minus
    // sign, and repeat digits such as 8 and 4 because the room needed depends on glyph widths too.
    const int amounts[] = {0,         8,          100,     888,      999,      1000,    4444,    9990,
                           1250,      10000,      99999,   91100,    888000,   1250000, 4440000, 91100000,
                           888000000, 2140000000, 1000000, 10000000, 88000000, -5,      -99999,  -999};
    for (int amount : amounts) {
        CurrenciesController::Set(Type::Money, amount, true);
        // No frame is stepped between setting the amount and measuring, so the layout is applied
        // by hand; without it the corners could be those of the previous width.
        panels->GetComponent<engine::RectTransform>()->ApplyTree();
        engine::Vector3 p[4], icon[4];
        panel->rectTransform->GetWorldCorners(p);
        panel->icon->rectTransform()->GetWorldCorners(icon);
        // Glyph bounds are in the text's own space, while the corners are in world space. Both
        // ends are transformed before they are compared, so the text's offset and scale are
        // counted.
        const engine::UIRect ink = panel->text->glyphBounds();
        const engine::Vector3 inkMin = panel->text->transform().TransformPoint(engine::Vector3(ink.min(), 0.0f));
        const engine::Vector3 inkMax = panel->text->transform().TransformPoint(engine::Vector3(ink.max(), 0.0f));
        const std::string shown = PanelText(Type::Money);
        // Corner 0 is the bottom left and corner 2 the top right, so icon[2].x is the icon's right
        // edge and p[2].x the panel's.
        EXPECT_GE(inkMin.x, icon[2].x + 4.0f) << shown;  // clear of the icon
        EXPECT_LE(inkMax.x, p[2].x - MARGIN) << shown;   // the last glyph inside
        EXPECT_GE(inkMin.y, p[0].y) << shown;
        EXPECT_LE(inkMax.y, p[2].y) << shown;
    }
}
