/*
 * Makes the game's UI classes known by name and connects the pages to the framework. Component
 * registrations pair a class with a string, and action registrations pair a button handler with
 * one. The last calls pass page types and a callback the other way, so that the UI controller and
 * the pause page can reach pages they are not told of elsewhere here.
 */
#include "game/ui/register.h"

#include "engine/assets/reflection.h"
#include "engine/ui/ui_actions.h"
#include "framework/ui/ui_controller.h"
#include "game/ui/ui_complete.h"
#include "game/ui/ui_game.h"
#include "game/ui/ui_game_over.h"
#include "game/ui/ui_level_selector.h"
#include "game/ui/ui_main_menu.h"
#include "game/ui/ui_pause.h"
#include "game/ui/store_items.h"
#include "game/ui/ui_settings.h"
#include "game/ui/ui_store.h"
#include "game/ui/world_follow_button.h"

namespace Orvanta::Portivo {

void RegisterHudTypes() {
    engine::ComponentRegistry::Register<UIGame>("UIGame");
    // The action string is separate from the method pointer, so renaming the method leaves the
    // string as it was. Anything that looks the action up by name depends on the string.
    engine::UIActions::Register<UIGame>("AddMoneyButton", &UIGame::AddMoneyButton);
    engine::UIActions::Register<UIGame>("Test", &UIGame::Test);
    engine::UIActions::Register<UIGame>("OnSeagullButtonClicked", &UIGame::OnSeagullButtonClicked);
    engine::UIActions::Register<UIGame>("CloseSeagullPanel", &UIGame::CloseSeagullPanel);
    engine::UIActions::Register<UIGame>("GetSeagullMoneyButton", &UIGame::GetSeagullMoneyButton);
    engine::UIActions::Register<UIGame>("OpenTreasureChest", &UIGame::OpenTreasureChest);
    engine::UIActions::Register<UIGame>("ReceiveTreasureRewardButton", &UIGame::ReceiveTreasureRewardButton);
    engine::UIActions::Register<UIGame>("CloseTreasurePanel", &UIGame::CloseTreasurePanel);
    engine::ComponentRegistry::Register<WorldFollowButtonBehaviour>("WorldFollowButtonBehaviour");
    engine::UIActions::Register<WorldFollowButtonBehaviour>("OnButtonClick", &WorldFollowButtonBehaviour::OnButtonClick);
    engine::ComponentRegistry::Register<UIMainMenu>("UIMainMenu");
    engine::UIActions::Register<UIMainMenu>("TapToPlayButton", &UIMainMenu::TapToPlayButton);
    engine::UIActions::Register<UIMainMenu>("StoreButton", &UIMainMenu::StoreButton);
    engine::UIActions::Register<UIMainMenu>("SettingsButton", &UIMainMenu::SettingsButton);
    engine::ComponentRegistry::Register<UISettings>("UISettings");
    engine::UIActions::Register<UISettings>("CloseButton", &UISettings::CloseButton);
    engine::UIActions::Register<UISettings>("OpenSettings", &UISettings::OpenSettings);
    engine::ComponentRegistry::Register<UIComplete>("UIComplete");
    engine::UIActions::Register<UIComplete>("MultiplyRewardButton", &UIComplete::MultiplyRewardButton);
    engine::UIActions::Register<UIComplete>("NoThanksButton", &UIComplete::NoThanksButton);
    engine::UIActions::Register<UIComplete>("HomeButton", &UIComplete::HomeButton);
    engine::ComponentRegistry::Register<UIGameOver>("UIGameOver");
    engine::UIActions::Register<UIGameOver>("ContinueButton", &UIGameOver::ContinueButton);
    // UIComplete registers the same action name above. The type argument decides whose method is
    // bound, so it must match the class in the method pointer; SettingsButton, CloseButton and
    // OnClick repeat in the same way.
    engine::UIActions::Register<UIGameOver>("NoThanksButton", &UIGameOver::NoThanksButton);
    engine::ComponentRegistry::Register<UIPause>("UIPause");
    engine::UIActions::Register<UIPause>("ResumeButton", &UIPause::ResumeButton);
    engine::UIActions::Register<UIPause>("SettingsButton", &UIPause::SettingsButton);
    engine::UIActions::Register<UIPause>("QuitButton", &UIPause::QuitButton);
    engine::ComponentRegistry::Register<UILevelSelector>("UILevelSelector");
    engine::UIActions::Register<UILevelSelector>("CloseButton", &UILevelSelector::CloseButton);
    // Cells are registered as components of their own, with their own click action, apart from the
    // selector page.
    engine::ComponentRegistry::Register<LevelCellBehavior>("LevelCellBehavior");
    engine::UIActions::Register<LevelCellBehavior>("OnClick", &LevelCellBehavior::OnClick);
    engine::ComponentRegistry::Register<UIStore>("UIStore");
    engine::ComponentRegistry::Register<StorePage>("StorePage");
    engine::ComponentRegistry::Register<StoreTab>("StoreTab");
    engine::ComponentRegistry::Register<StoreItemUI>("StoreItemUI");
    // ProductSetting needs no entry of its own here: ProductPreview holds it as a member and
    // reflects it as the field productSettings.
    engine::ComponentRegistry::Register<ProductPreview>("ProductPreview");
    engine::UIActions::Register<UIStore>("UnlockRandomButton", &UIStore::UnlockRandomButton);
    engine::UIActions::Register<UIStore>("GetCoinsForAdsButton", &UIStore::GetCoinsForAdsButton);
    engine::UIActions::Register<UIStore>("CloseStoreButton", &UIStore::CloseStoreButton);
    engine::UIActions::Register<UIStore>("OpenStoreButtonDev", &UIStore::OpenStoreButtonDev);
    engine::UIActions::Register<StoreTab>("OnClick", &StoreTab::OnClick);
    engine::UIActions::Register<StoreItemUI>("OnClick", &StoreItemUI::OnClick);
    // Store, settings and pause each have a dedicated binding call, which hands over the page type
    // as a value.
    UIController::BindStorePageClass(PageType::Of<UIStore>());
    UIController::BindSettingsPageClass(PageType::Of<UISettings>());
    UIController::BindPausePageClass(PageType::Of<UIPause>());
    // The pause page gets a function for opening settings. The lambda captures nothing, so it can
    // be kept after this function returns.
    UIPause::SetSettingsOpener([] { UISettings::Open(); });
    // The remaining four pages are bound together. UILevelSelector is registered above but is not
    // among the pages bound here.
    UIController::BindPageClasses<UIGame, UIMainMenu, UIComplete, UIGameOver>();
}

}  // namespace Orvanta::Portivo
