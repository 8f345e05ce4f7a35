#pragma once
// The skins page: a tab per product kind, each kind laid out as horizontally swiped screens of
// cells (one per store page name holding products of that kind), page dots, the character's 3D
// preview wearing the selected hat, a button that unlocks a random locked skin of the screen
// after a short roulette, and a button that plays a rewarded video for coins.
//
// Opened by OpenStoreButtonDev (the HUD's store button, or the F key); closed by its close
// button, which returns to the main menu. The panel is laid out for the screen it opens on:
// preview beside the grid on wide screens, above it on tall ones.
//
// Money: an unlock costs the kind's price (StoreDatabase::GetProductPrice), taken when the
// roulette starts and given back if the unlock fails; the video pays coinsForAdsAmount.

#include "engine/assets/assets.h"
#include "engine/assets/reflection.h"
#include "engine/core/routine.h"
#include "engine/ui/event_system.h"
#include "framework/currency/currency_type.h"
#include "framework/store/store_product.h"
#include "framework/tween/tween_case.h"
#include "framework/ui/ui_page.h"

#include <map>
#include <string>
#include <vector>

namespace engine {
class Button;
class Canvas;
class GridLayoutGroup;
class HorizontalLayoutGroup;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace Orvanta {
class Pool;
}

namespace Orvanta::Portivo {

class ProductPreview;
class StoreItemUI;

// One screen of cells.
class StorePage : public engine::Component {
public:
    engine::GridLayoutGroup* gridLayourGroup = nullptr;

    const std::vector<StoreItemUI*>& StoreItemsList() const { return storeItemsList; }
    void Init(const std::vector<StoreProduct*>& products);
    void UpdatePage();

    static void Reflect(engine::TypeBuilder<StorePage>& t);

private:
    std::vector<StoreItemUI*> storeItemsList;
    Pool* storeItemPool = nullptr;
    TweenHandle gridCase;
};

// One tab (hats, colours).
class StoreTab : public engine::Component {
public:
    StoreProductType type = StoreProductType::HatSkin;
    std::string tabName;
    std::string tabNameKey;   // the string tables' key of the tab's name (empty: tabName)
    engine::Color frontSelectedColor{1, 1, 1, 1}, frontNeutralColor{0.8f, 0.8f, 0.8f, 1};
    engine::Color backSelectedColor{0, 0, 0, 0.5f}, backNeutralColor{0, 0, 0, 0.25f};
    engine::Image* frontPanelImage = nullptr;
    engine::Image* shadow = nullptr;
    engine::Text* tabText = nullptr;

    StoreProductType Type() const { return type; }
    void SetActiveState(bool active);
    void OnClick();

    void Start() override;
    static void Reflect(engine::TypeBuilder<StoreTab>& t);
};

class UIStore : public UIPage,
                public engine::IBeginDragHandler,
                public engine::IDragHandler,
                public engine::IEndDragHandler {
public:
    static constexpr float HIDDED_PAGE_DELAY = 0.52f;
    static constexpr const char* STORE_ITEM_POOL_NAME = "StoreItem";
    static constexpr const char* PAGES_POOL_NAME = "StorePage";
    static constexpr const char* PAGE_DOT_POOL_NAME = "PageDot";
    static constexpr const char* GET_COINS_FOR_AD_TEXT_KEY = "store.get_coins";   // "GET\n{0}"
    static constexpr const char* COINS_PLACEMENT = "rewarded_store";
    static constexpr float PANEL_BOTTOM_OFFSET_Y = -2000.0f;
    static constexpr float BANNER_HIDE_TIME = 12.0f;  // seconds of real time after start
    static constexpr float DRAG_FOLLOW = 0.8f;        // the screens follow the finger at 80 %
    static constexpr float PAGE_MOVE_TIME = 0.1f;
    static constexpr float LAYOUT_ENABLE_DELAY = 0.1f;
    static constexpr float ROULETTE_START_DELAY = 0.05f, ROULETTE_END_DELAY = 0.5f, ROULETTE_TIME = 3.0f;
    // Layout in canvas units: the content block (tabs, grid, dots, buttons) and the panel around it.
    static constexpr float CONTENT_WIDTH = 1000.0f, CONTENT_HEIGHT = 960.0f;
    static constexpr float WIDE_PANEL_WIDTH = 1760.0f, WIDE_PANEL_HEIGHT = 1000.0f, WIDE_PREVIEW_WIDTH = 640.0f;
    static constexpr float TALL_MIN_PREVIEW = 480.0f, TALL_MAX_PREVIEW = 1100.0f;
    static constexpr float PREVIEW_TEXT_HEIGHT = 180.0f;
    static constexpr float WIDE_ASPECT = 1.2f;  // canvas width / height from which the preview sits beside

    float swipeThereshold = 0.2f;  // fraction of the reference width
    StoreProductType defaultStoreProductType = StoreProductType::HatSkin;
    engine::Canvas* backgroundCanvas = nullptr;
    engine::Text* coinsText = nullptr;
    const engine::Template* storeItemTemplate = nullptr;
    const engine::Template* pageDotTemplate = nullptr;
    const engine::Template* pageTemplate = nullptr;
    engine::RectTransform* pagesHolderTransform = nullptr;
    engine::Transform* pageDotsHolderTransform = nullptr;
    ProductPreview* productPreview = nullptr;
    engine::RectTransform* storeAnimatedPanelRect = nullptr;
    engine::Button* unlockRandomButton = nullptr;
    engine::Text* unlockRandomPriceText = nullptr;
    engine::Button* getCoinsButton = nullptr;
    engine::Text* coinsForAdsText = nullptr;
    std::vector<StoreTab*> tabsList;
    // Layout and labels.
    engine::RectTransform* previewAreaRect = nullptr;
    engine::RectTransform* previewImageRect = nullptr;
    engine::RectTransform* contentRect = nullptr;
    engine::Text* productNameText = nullptr;
    engine::Text* productDescriptionText = nullptr;

    static StoreProductType CurrentProductType() { return currentProductType; }
    bool IsAnimationRunning() const { return isAnimationRunning; }
    int CurrentPageIndex() const { return currentPageIndex; }
    int PagesAmount() const { return pagesAmount; }
    const std::vector<StorePage*>& PagesList() const { return pagesList; }
    const std::vector<StoreProduct*>& SkinsOnCurrentPage() const { return skinsOnCurrentPageList; }
    const std::vector<int>& ClosedSkinsOnCurrentPageIndexes() const { return closedSkinsOnCurrentPageIndexes; }
    const std::vector<engine::Image*>& PageDots() const { return pageDotsImagesList; }
    engine::Vector2 PagesHolderLocalPosition() const { return pagesHolderLocalPosition; }
    float CanvasWidth() const { return canvasWidth; }
    // The screens' spacing: the canvas's width, at least the reference width.
    float ScreenWidth() const;

    void Init() override;
    void Show() override;
    void ShowImmediately() override;
    void Hide() override;
    void HideImmediately() override;

    // Buttons.
    void UnlockRandomButton();
    void GetCoinsForAdsButton();
    void CloseStoreButton();
    void OpenStoreButtonDev();
    void OnTabPressed(StoreProductType productType);

    void OnBeginDrag(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;

    void InitStoreUI(StoreProductType type);
    void InitPages();
    void InitPage(int pageIndex);
    void UpdateCurrentPage(bool redrawStorePage);
    void UpdatePagePoints();
    void UpdateTabsState();
    void InitUnlockRandomButton(int price);
    void UpdateUnlockRandomButton(bool isEnoughtMoney, bool isActive);
    void InitGetCoinsButton(const std::string& text);
    void UpdateGetCoinsButton();
    void OnNewSkinSelected(StoreProduct* product);
    void OnCoinsAmountChanged();
    // Places the panel, the preview and the content for the canvas's current size.
    void ApplyLayout();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<UIStore>& t);

private:
    engine::Routine RandomUnlockAnimation();
    void OnCurrencyChanged(CurrencyType type, int amount, int difference);
    void RestoreButtons();
    void ShowSelectedName();
    void OnLanguageChanged();
    int Price() const;
    float CanvasScale() const;
    void MoveHolder(engine::Vector2 to, bool rest);

    static StoreProductType currentProductType;

    std::map<StorePageName, std::vector<StoreProduct*>> productsByGroupDictionary;
    std::vector<engine::Image*> pageDotsImagesList;
    std::vector<StorePage*> pagesList;
    std::vector<StoreProduct*> skinsOnCurrentPageList;
    std::vector<int> closedSkinsOnCurrentPageIndexes;
    std::vector<int32_t> pagesAmountForEachProductType;
    engine::HorizontalLayoutGroup* pageDotsLayout = nullptr;
    Pool* storeItemPool = nullptr;
    Pool* pagesPool = nullptr;
    Pool* pageDotsPool = nullptr;
    engine::Vector2 pagesHolderLocalPosition{0.0f};
    bool isAnimationRunning = false;
    float canvasWidth = 1920.0f;
    float startedStorePanelRectPositionY = 0.0f;
    int currentPageIndex = 0;
    int pagesAmount = 0;
    float rouletteDelay = 0.0f;
    bool moneyReserved = false;
    bool subscribed = false;
    TweenHandle panelCase, holderCase, dotsCase, showMenuCase, rouletteCase;
    engine::RoutineHandle rouletteRoutine;
};

}  // namespace Orvanta::Portivo
