/*
 * Runs the store: a panel that slides in from below, screens of product cells swiped sideways,
 * tabs for the product kinds, a roulette that spends money on a random locked skin, and a button
 * that pays coins for a video. Init builds the object pools and page counts and has to come before
 * the page is shown. Showing the page or pressing another tab goes through InitStoreUI, which
 * refills pages, dots and buttons from the database. currentProductType is shared with the pages,
 * and isAnimationRunning keeps taps, drags and button refreshes out while the roulette turns.
 */
#include "game/ui/ui_store.h"

#include "framework/localization/localization.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/ads/ads_manager.h"
#include "framework/currency/currencies_controller.h"
#include "framework/currency/money_ledger.h"
#include "framework/currency/currencies_helper.h"
#include "framework/pool/pool_manager.h"
#include "framework/store/store_controller.h"
#include "framework/tween/tween.h"
#include "framework/tween/ui_tweens.h"
#include "framework/ui/ui_controller.h"
#include "game/store/store_products.h"
#include "game/ui/store_items.h"

#include <algorithm>
#include <cmath>

namespace Orvanta::Portivo {

using engine::Vector2;

// Static because StorePage reads it too, to find which skin is selected. InitStoreUI therefore
// sets it before any page is filled.
StoreProductType UIStore::currentProductType = StoreProductType::HatSkin;

// ---- StorePage ----

void StorePage::Reflect(engine::TypeBuilder<StorePage>& t) { t.Field("gridLayourGroup", &StorePage::gridLayourGroup); }

// Fills one screen with a cell per product, in the order given. The roulette addresses cells by
// their product's index, so that order has to be kept.
void StorePage::Init(const std::vector<StoreProduct*>& products) {
    // The pool is looked up by name, so UIStore::Init must have made it first; without a pool the
    // screen simply stays empty.
    storeItemPool = PoolManager::GetPoolByName(UIStore::STORE_ITEM_POOL_NAME);
    // Only the list is emptied here. The cells themselves went back to the pool in InitStoreUI,
    // before the pages were refilled.
    storeItemsList.clear();
    if (gridLayourGroup) gridLayourGroup->SetEnabled(true);
    const int32_t selected = StoreController::GetSelectedProductSkinID(UIStore::CurrentProductType());
    for (StoreProduct* product : products) {
        engine::GameObject* cell =
            storeItemPool ? storeItemPool->GetPooledObject(PooledObjectSettings().SetParrent(&transform())) : nullptr;
        StoreItemUI* item = cell ? cell->GetComponent<StoreItemUI>() : nullptr;
        if (!item) continue;
        storeItemsList.push_back(item);
        cell->transform().SetLocalScale(1.0f);
        cell->transform().SetParent(&transform(), false);
        item->Init(product, product && product->id == selected);
    }
    // The cells keep the places the grid gave them; it does not run every frame.
    engine::Ref<StorePage> self(this);
    // A timer left from the previous fill would otherwise switch the grid off before the new cells
    // have been placed.
    gridCase.Kill();
    gridCase = Tween::DelayedCall(UIStore::LAYOUT_ENABLE_DELAY, [self] {
        // The page may be gone by the time the delay ends, hence the weak reference instead of a
        // captured this.
        if (StorePage* p = self.Get(); p && p->gridLayourGroup) p->gridLayourGroup->SetEnabled(false);
    });
}

// Refreshes the existing cells after a selection or a purchase without taking new ones from the
// pool; cells that hold no product are passed over.
void StorePage::UpdatePage() {
    const int32_t selected = StoreController::GetSelectedProductSkinID(UIStore::CurrentProductType());
    for (StoreItemUI* item : storeItemsList)
        if (item && item->ProductRef()) item->UpdateItem(item->ProductRef()->id == selected);
}

// ---- StoreTab ----

void StoreTab::Reflect(engine::TypeBuilder<StoreTab>& t) {
    t.Field("type", &StoreTab::type)
        .Field("tabName", &StoreTab::tabName)
        .Field("tabNameKey", &StoreTab::tabNameKey)
        .Field("frontSelectedColor", &StoreTab::frontSelectedColor)
        .Field("frontNeutralColor", &StoreTab::frontNeutralColor)
        .Field("backSelectedColor", &StoreTab::backSelectedColor)
        .Field("backNeutralColor", &StoreTab::backNeutralColor)
        .Field("frontPanelImage", &StoreTab::frontPanelImage)
        .Field("shadow", &StoreTab::shadow)
        .Field("tabText", &StoreTab::tabText);
}

// A tab with a text key hands the key to the label; one without shows its plain tabName.
void StoreTab::Start() {
    if (!tabText) return;
    if (tabNameKey.empty())
        tabText->SetText(tabName);
    else
        tabText->SetTextKey(tabNameKey);
}

void StoreTab::SetActiveState(bool active) {
    if (frontPanelImage) frontPanelImage->color = active ? frontSelectedColor : frontNeutralColor;
    if (shadow) shadow->color = active ? backSelectedColor : backNeutralColor;
}

// The tab holds no reference to the store: it looks the page up on each tap and does nothing if
// there is none.
void StoreTab::OnClick() {
    if (UIStore* store = UIController::GetPage<UIStore>()) store->OnTabPressed(type);
}

// ---- UIStore ----

void UIStore::Reflect(engine::TypeBuilder<UIStore>& t) {
    t.Field("swipeThereshold", &UIStore::swipeThereshold)
        .Field("defaultStoreProductType", &UIStore::defaultStoreProductType)
        .Field("backgroundCanvas", &UIStore::backgroundCanvas)
        .Field("coinsText", &UIStore::coinsText)
        .Field("storeItemTemplate", &UIStore::storeItemTemplate)
        .Field("pageDotTemplate", &UIStore::pageDotTemplate)
        .Field("pageTemplate", &UIStore::pageTemplate)
        .Field("pagesHolderTransform", &UIStore::pagesHolderTransform)
        .Field("pageDotsHolderTransform", &UIStore::pageDotsHolderTransform)
        .Field("productPreview", &UIStore::productPreview)
        .Field("storeAnimatedPanelRect", &UIStore::storeAnimatedPanelRect)
        .Field("unlockRandomButton", &UIStore::unlockRandomButton)
        .Field("unlockRandomPriceText", &UIStore::unlockRandomPriceText)
        .Field("getCoinsButton", &UIStore::getCoinsButton)
        .Field("coinsForAdsText", &UIStore::coinsForAdsText)
        .Field("tabsList", &UIStore::tabsList)
        .Field("previewAreaRect", &UIStore::previewAreaRect)
        .Field("previewImageRect", &UIStore::previewImageRect)
        .Field("contentRect", &UIStore::contentRect)
        .Field("productNameText", &UIStore::productNameText)
        .Field("productDescriptionText", &UIStore::productDescriptionText);
}

namespace {

// Returns the pool of that name, creating it on first use. When the pool already exists, the
// template, size and container passed in are ignored. Without a template the result is null, which
// callers have to check before taking objects.
Pool* EnsurePool(const char* name, const engine::Template* source, int size, engine::Transform* container) {
    if (PoolManager::PoolExists(name)) return PoolManager::GetPoolByName(name);
    if (!source) {
        engine::Log::ErrorF("[UI Store] No template for the pool \"{}\"", name);
        return nullptr;
    }
    return PoolManager::AddPool(PoolSettings(name, source, size, true, container));
}

StoreDatabase* Database() { return StoreController::Database(); }

}  // namespace

// The unlock price of the kind now shown, so it changes with the tab; 0 when there is no database.
int UIStore::Price() const { return Database() ? Database()->GetProductPrice(currentProductType) : 0; }

// Screen pixels per canvas unit, from the page's own canvas or else the main one. The drag code
// divides by it, so a scale of zero or less is replaced by 1.
float UIStore::CanvasScale() const {
    engine::Canvas* c = canvas() ? canvas() : UIController::MainCanvas();
    const float s = c ? c->scaleFactor() : 1.0f;
    return s > 0.0f ? s : 1.0f;
}

// The distance between neighbouring screens: the page's width, but at least canvasWidth. With a
// page 1400 wide and a canvasWidth of 1080 the screens stand 1400 apart; with a page 900 wide,
// 1080.
float UIStore::ScreenWidth() const {
    const engine::RectTransform* own = gameObject().GetComponent<engine::RectTransform>();
    const float width = own ? own->size().x : 0.0f;
    return std::max(width, canvasWidth);
}

void UIStore::Init() {
    UIPage::Init();
    Localization::OnLanguageChanged() += engine::Bind(this, &UIStore::OnLanguageChanged);
    if (engine::CanvasScaler* scaler = UIController::CanvasScaler()) canvasWidth = scaler->referenceResolution.x;
    pageDotsLayout = pageDotsHolderTransform
                         ? pageDotsHolderTransform->gameObject().GetComponent<engine::HorizontalLayoutGroup>()
                         : nullptr;
    // Run before the panel's height is read below. ApplyLayout returns early when the page has no
    // RectTransform, and the authored height then serves as the resting place.
    ApplyLayout();
    if (storeAnimatedPanelRect) startedStorePanelRectPositionY = storeAnimatedPanelRect->anchoredPosition().y;

    // Cells get no container of their own, as StorePage::Init parents each one to its screen.
    // Pages and dots stay under their holders.
    storeItemPool = EnsurePool(STORE_ITEM_POOL_NAME, storeItemTemplate, 10, nullptr);
    pagesPool =
        EnsurePool(PAGES_POOL_NAME, pageTemplate, 3, pagesHolderTransform ? &pagesHolderTransform->transform() : nullptr);
    pageDotsPool = EnsurePool(PAGE_DOT_POOL_NAME, pageDotTemplate, 3, pageDotsHolderTransform);

    // Indexed by the numeric value of StoreProductType. Without a database each kind counts zero
    // pages, and the store opens empty.
    pagesAmountForEachProductType =
        Database() ? Database()->GetPagesAmountPerProducts() : std::vector<int32_t>(STORE_PRODUCT_TYPES, 0);
    if (productPreview) productPreview->HidePreviewMode(true);
    // A nested canvas is drawn (and catches taps) on its own: off until the page opens.
    if (backgroundCanvas && !isPageDisplayed) backgroundCanvas->SetEnabled(false);
}

// Chooses between two arrangements by the page's shape, preview beside the grid or above it, then
// scales the whole panel to fit and centres it. It runs again on each opening, so a changed screen
// size is picked up then.
void UIStore::ApplyLayout() {
    const engine::RectTransform* own = gameObject().GetComponent<engine::RectTransform>();
    if (!own || !storeAnimatedPanelRect) return;
    // At least 1 each, so a page that has no size yet gives a usable ratio instead of a division
    // by zero.
    const float cw = std::max(own->size().x, 1.0f), ch = std::max(own->size().y, 1.0f);
    const bool wide = cw / ch >= WIDE_ASPECT;
    float scale = 1.0f, panelW = WIDE_PANEL_WIDTH, panelH = WIDE_PANEL_HEIGHT;
    Vector2 previewSize{WIDE_PREVIEW_WIDTH, WIDE_PANEL_HEIGHT - 60.0f};
    if (wide) {
        // The smaller ratio wins, so the panel stays within 95% of the width and 94% of the height
        // at once.
        scale = std::min(cw * 0.95f / panelW, ch * 0.94f / panelH);
        if (previewAreaRect) {
            previewAreaRect->SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
            previewAreaRect->SetPivot({0.0f, 0.5f});
            previewAreaRect->SetAnchoredPosition({40.0f, 0.0f});
        }
        if (contentRect) {
            contentRect->SetAnchors({1.0f, 0.5f}, {1.0f, 0.5f});
            contentRect->SetPivot({1.0f, 0.5f});
            contentRect->SetAnchoredPosition({-40.0f, 0.0f});
        }
    } else {
        // Tall screens: the preview above the grid takes the height the grid leaves.
        panelW = CONTENT_WIDTH + 40.0f;
        // Scaled so that the grid, the smallest allowed preview and 60 units of margin fit in 96%
        // of the height, unless the width is the tighter limit.
        scale = std::min(cw * 0.96f / panelW, ch * 0.96f / (CONTENT_HEIGHT + TALL_MIN_PREVIEW + 60.0f));
        // The usable height in the panel's own units: 2000 high at a scale of 0.5 gives 1880 / 0.5
        // = 3760. When the height set the scale, this falls just short of the needed sum (0.94
        // against 0.96), and the clamp below holds the preview at its minimum.
        const float available = ch * 0.94f / scale;
        previewSize = {CONTENT_WIDTH - 20.0f,
                       std::clamp(available - CONTENT_HEIGHT - 60.0f, TALL_MIN_PREVIEW, TALL_MAX_PREVIEW)};
        // The 60 units are 30 above the preview, 24 below the grid and the 6 left between them;
        // the two anchored offsets below have to agree with this sum.
        panelH = CONTENT_HEIGHT + previewSize.y + 60.0f;
        if (previewAreaRect) {
            previewAreaRect->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
            previewAreaRect->SetPivot({0.5f, 1.0f});
            previewAreaRect->SetAnchoredPosition({0.0f, -30.0f});
        }
        if (contentRect) {
            contentRect->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
            contentRect->SetPivot({0.5f, 0.0f});
            contentRect->SetAnchoredPosition({0.0f, 24.0f});
        }
    }
    if (previewAreaRect) previewAreaRect->SetSizeDelta(previewSize);
    if (contentRect) contentRect->SetSizeDelta({CONTENT_WIDTH, CONTENT_HEIGHT});
    // A texture without height has no aspect ratio to divide by, so the picture then keeps its
    // authored size.
    if (previewImageRect && productPreview && productPreview->textureSize.y > 0.0f) {
        // The camera's picture keeps its shape inside the area.
        const float aspect = productPreview->textureSize.x / productPreview->textureSize.y;
        // Room under it for the hat's name and line.
        const float h = std::min(previewSize.y - PREVIEW_TEXT_HEIGHT, (previewSize.x - 40.0f) / aspect);
        // Sized by whichever side runs out first. A 512 by 1024 texture has aspect 0.5; in an area
        // 400 wide with 800 of height left above the text, h is min(800, 360 / 0.5) = 720 and the
        // picture is 360 by 720.
        previewImageRect->SetSizeDelta({h * aspect, h});
    }
    // Anchored to the screen's bottom with the pivot at the panel's top, so the anchored y is the
    // height of its top edge. On a page 1000 high, a panel of scaled height 800 rests at (1000 +
    // 800) / 2 = 900, leaving 100 above and below.
    storeAnimatedPanelRect->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    storeAnimatedPanelRect->SetPivot({0.5f, 1.0f});
    storeAnimatedPanelRect->SetSizeDelta({panelW, panelH});
    storeAnimatedPanelRect->transform().SetLocalScale(scale);
    // The pivot is the panel's top: centred on the canvas.
    const float restY = (ch + panelH * scale) * 0.5f;
    const Vector2 at = storeAnimatedPanelRect->anchoredPosition();
    // An open page keeps its current height, since a slide may be moving it; Show and
    // ShowImmediately place it themselves after this call.
    storeAnimatedPanelRect->SetAnchoredPosition({0.0f, isPageDisplayed ? at.y : restY});
    startedStorePanelRectPositionY = restY;
}

// Opens with a slide in two legs: up from below the screen to 100 units past the resting height in
// 0.4 seconds, then back down to it in 0.2.
void UIStore::Show() {
    // The flag stays up until Hide has finished its slide, so a call made during closing returns
    // here as well.
    if (isPageDisplayed) return;
    isPageDisplayed = true;
    if (pageCanvas) pageCanvas->SetEnabled(true);
    if (backgroundCanvas) backgroundCanvas->SetEnabled(true);
    // Needs to come before the slide, which aims at the resting height this call works out.
    ApplyLayout();
    InitStoreUI(defaultStoreProductType);
    if (storeAnimatedPanelRect) {
        engine::RectTransform& panel = *storeAnimatedPanelRect;
        const float x = panel.anchoredPosition().x, y = startedStorePanelRectPositionY;
        panel.SetAnchoredPosition({x, PANEL_BOTTOM_OFFSET_Y});
        panelCase.Kill();
        engine::Ref<UIStore> self(this);
        panelCase = DOAnchoredPosition(panel, {x, y + 100.0f}, 0.4f).SetEasing(Ease::Type::SineInOut);
        // The second leg replaces the first in panelCase, so a Kill reaches whichever one is
        // running.
        panelCase.OnComplete([self, x, y] {
            if (UIStore* s = self.Get(); s && s->storeAnimatedPanelRect)
                s->panelCase = DOAnchoredPosition(*s->storeAnimatedPanelRect, {x, y}, 0.2f).SetEasing(Ease::Type::SineInOut);
        });
    }
    if (productPreview) productPreview->Init();
    ShowSelectedName();
}

void UIStore::ShowImmediately() {
    if (isPageDisplayed) return;
    isPageDisplayed = true;
    if (pageCanvas) pageCanvas->SetEnabled(true);
    if (backgroundCanvas) backgroundCanvas->SetEnabled(true);
    ApplyLayout();
    InitStoreUI(defaultStoreProductType);
    // A slide still under way would go on moving the panel after it has been put in place.
    panelCase.Kill();
    if (storeAnimatedPanelRect)
        storeAnimatedPanelRect->SetAnchoredPosition(
            {storeAnimatedPanelRect->anchoredPosition().x, startedStorePanelRectPositionY});
    if (productPreview) productPreview->Init();
    ShowSelectedName();
}

// Plays the opening backwards: 100 units up in 0.2 seconds, then down out of sight in 0.4. The
// page counts as displayed for those 0.6 seconds, and its canvases stay on so the slide can be
// seen.
void UIStore::Hide() {
    if (!isPageDisplayed) return;
    if (productPreview) productPreview->HidePreviewMode(false);
    // With no panel to slide, no completion would ever come to switch the page off, so it is done
    // at once.
    if (!storeAnimatedPanelRect) {
        HideImmediately();
        return;
    }
    engine::RectTransform& panel = *storeAnimatedPanelRect;
    const float x = panel.anchoredPosition().x, y = startedStorePanelRectPositionY;
    panelCase.Kill();
    engine::Ref<UIStore> self(this);
    panelCase = DOAnchoredPosition(panel, {x, y + 100.0f}, 0.2f).SetEasing(Ease::Type::SineInOut);
    panelCase.OnComplete([self, x] {
        UIStore* s = self.Get();
        if (!s || !s->storeAnimatedPanelRect) return;
        s->panelCase = DOAnchoredPosition(*s->storeAnimatedPanelRect, {x, PANEL_BOTTOM_OFFSET_Y}, 0.4f)
                           .SetEasing(Ease::Type::SineInOut)
                           .OnComplete([self] {
                               UIStore* page = self.Get();
                               if (!page) return;
                               // Cleared only after the second leg; from here on Show works again
                               // and currency changes are ignored.
                               page->isPageDisplayed = false;
                               if (page->pageCanvas) page->pageCanvas->SetEnabled(false);
                               if (page->backgroundCanvas) page->backgroundCanvas->SetEnabled(false);
                           });
    });
}

void UIStore::HideImmediately() {
    if (!isPageDisplayed) return;
    panelCase.Kill();
    isPageDisplayed = false;
    if (pageCanvas) pageCanvas->SetEnabled(false);
    if (backgroundCanvas) backgroundCanvas->SetEnabled(false);
    if (productPreview) productPreview->HidePreviewMode(true);
}

// Rebuilds the page for one product kind. Work from the last kind is stopped first, then the cells
// go back to the pool, and only then are the pages filled and the buttons set.
void UIStore::InitStoreUI(StoreProductType type) {
    currentProductType = type;
    // A routine left waiting would wake up holding cells that are about to be handed to other
    // products.
    if (rouletteRoutine) StopRoutine(rouletteRoutine);
    rouletteCase.Kill();
    if (moneyReserved) {
        // A roulette cut short (the page object went away) takes nothing.
        CurrenciesController::Add(CurrencyType::Money, Price());
        MoneyLedger::SpendInStore(-Price());
        moneyReserved = false;
    }
    if (storeItemPool) storeItemPool->ReturnToPoolEverything(false);
    pageDotsImagesList.clear();
    // A stopped roulette never reaches its own reset of this flag, and tabs, swipes and buttons
    // would stay locked.
    isAnimationRunning = false;
    if (Database()) InitGetCoinsButton(Localization::Format(GET_COINS_FOR_AD_TEXT_KEY, Database()->coinsForAdsAmount));

    // The store opens on the screen that holds the selected product, or on the first one if
    // nothing is selected.
    currentPageIndex = 0;
    if (StoreProduct* selected = StoreController::GetProduct(StoreController::GetSelectedProductSkinID(type)))
        currentPageIndex = static_cast<int>(selected->page);
    const int pages = static_cast<size_t>(type) < pagesAmountForEachProductType.size()
                          ? pagesAmountForEachProductType[static_cast<size_t>(type)]
                          : 0;
    if (currentPageIndex >= pages) currentPageIndex = 0;  // the selection is of no screen of this kind

    // InitPages loads the products by page, which UpdateCurrentPage then reads, so the two cannot
    // be swapped.
    InitPages();
    UpdateCurrentPage(false);
    UpdateTabsState();
    InitUnlockRandomButton(Price());
    // Needed even though UpdateCurrentPage does the same: for a kind without pages it returns
    // before getting that far.
    RestoreButtons();
    engine::Ref<UIStore> self(this);
    dotsCase.Kill();
    dotsCase = Tween::DelayedCall(LAYOUT_ENABLE_DELAY, [self] {
        if (UIStore* s = self.Get(); s && s->pageDotsLayout) s->pageDotsLayout->SetEnabled(true);
    });
}

// Takes one screen per page from the pool and sets them side by side in the holder, with a dot for
// each when there is more than one.
void UIStore::InitPages() {
    if (pagesPool) pagesPool->ReturnToPoolEverything(false);
    if (pageDotsPool) pageDotsPool->ReturnToPoolEverything(false);
    pagesList.clear();
    pageDotsImagesList.clear();
    const auto kind = static_cast<size_t>(currentProductType);
    pagesAmount = kind < pagesAmountForEachProductType.size() ? pagesAmountForEachProductType[kind] : 0;
    productsByGroupDictionary =
        Database() ? Database()->GetProductsByPageDictionary(currentProductType) : decltype(productsByGroupDictionary){};

    const float w = ScreenWidth();
    // Screen i stands at i * w inside the holder, so moving the holder by -index * w brings it
    // into view. With w = 1000 and page 2, the holder sits at -2000, the screen at 2000, and the
    // two cancel out.
    pagesHolderLocalPosition = {-w * static_cast<float>(currentPageIndex), 0.0f};
    // A swipe still moving the holder would carry it on to a place that belonged to the previous
    // kind.
    holderCase.Kill();
    if (pagesHolderTransform) pagesHolderTransform->SetAnchoredPosition(pagesHolderLocalPosition);

    for (int i = 0; i < pagesAmount; ++i) {
        engine::GameObject* screen =
            pagesPool && pagesHolderTransform
                ? pagesPool->GetPooledObject(PooledObjectSettings().SetParrent(&pagesHolderTransform->transform()))
                : nullptr;
        StorePage* page = screen ? screen->GetComponent<StorePage>() : nullptr;
        // pagesList can end up shorter than pagesAmount, which is why indexing into it is checked
        // against its own size elsewhere.
        if (!page) break;
        if (auto* rect = screen->GetComponent<engine::RectTransform>())
            rect->SetAnchoredPosition({w * static_cast<float>(i), rect->anchoredPosition().y});
        pagesList.push_back(page);
        if (pagesAmount > 1 && pageDotsPool) {
            if (pageDotsLayout) pageDotsLayout->SetEnabled(true);
            engine::GameObject* dot =
                pageDotsPool->GetPooledObject(PooledObjectSettings().SetParrent(pageDotsHolderTransform));
            if (engine::Image* image = dot ? dot->GetComponent<engine::Image>() : nullptr) {
                pageDotsImagesList.push_back(image);
                image->color = {1.0f, 1.0f, 1.0f, i == currentPageIndex ? 1.0f : 0.4f};
            }
        }
        // Comes after the page has joined pagesList, because InitPage finds it there by index.
        InitPage(i);
    }
}

// The page index doubles as the StorePageName value, so the pages of a kind have to be numbered
// from 0 without gaps.
void UIStore::InitPage(int pageIndex) {
    if (pageIndex < 0 || pageIndex >= static_cast<int>(pagesList.size())) return;
    pagesList[static_cast<size_t>(pageIndex)]->Init(productsByGroupDictionary[static_cast<StorePageName>(pageIndex)]);
}

void UIStore::UpdatePagePoints() {
    for (size_t i = 0; i < pageDotsImagesList.size(); ++i)
        pageDotsImagesList[i]->color = {1.0f, 1.0f, 1.0f, static_cast<int>(i) == currentPageIndex ? 1.0f : 0.4f};
}

// Works out what the visible screen offers. closedSkinsOnCurrentPageIndexes holds positions in
// skinsOnCurrentPageList, not product ids: with three products of which the first is unlocked, it
// becomes {1, 2}. Pass true when the cells must be redrawn, as after a purchase.
void UIStore::UpdateCurrentPage(bool redrawStorePage) {
    UpdatePagePoints();
    skinsOnCurrentPageList.clear();
    closedSkinsOnCurrentPageIndexes.clear();
    if (pagesAmount <= 0) return;  // a kind without products has no screen
    skinsOnCurrentPageList = productsByGroupDictionary[static_cast<StorePageName>(currentPageIndex)];
    for (size_t i = 0; i < skinsOnCurrentPageList.size(); ++i) {
        const StoreProduct* p = skinsOnCurrentPageList[i];
        // Dummy products are left out, so the roulette can't land on one and they don't keep the
        // unlock button visible.
        if (p && !p->IsUnlocked() && p->behaviourType != BehaviourType::Dummy)
            closedSkinsOnCurrentPageIndexes.push_back(static_cast<int>(i));
    }
    if (redrawStorePage && currentPageIndex < static_cast<int>(pagesList.size()))
        pagesList[static_cast<size_t>(currentPageIndex)]->UpdatePage();
    // During the roulette the buttons stay disabled; RandomUnlockAnimation restores them when it
    // ends.
    if (!isAnimationRunning) RestoreButtons();
}

void UIStore::UpdateTabsState() {
    for (StoreTab* tab : tabsList)
        if (tab) tab->SetActiveState(tab->Type() == currentProductType);
}

void UIStore::InitUnlockRandomButton(int price) {
    if (unlockRandomPriceText) unlockRandomPriceText->SetText(CurrenciesHelper::Format(price));
}

// Two separate conditions: too little money greys the button out, while a screen with nothing left
// to unlock hides it.
void UIStore::UpdateUnlockRandomButton(bool isEnoughtMoney, bool isActive) {
    if (!unlockRandomButton) return;
    unlockRandomButton->SetInteractable(isEnoughtMoney);
    unlockRandomButton->gameObject().SetActive(isActive);
}

void UIStore::InitGetCoinsButton(const std::string& text) {
    if (coinsForAdsText) coinsForAdsText->SetText(text);
}

// Also called when a video finishes loading, which can happen in the middle of a roulette, so it
// checks the flag itself.
void UIStore::UpdateGetCoinsButton() {
    if (getCoinsButton) getCoinsButton->SetInteractable(!isAnimationRunning && AdsManager::IsRewardBasedVideoLoaded());
}

// The buttons as the money and the screen allow: an unlock needs the price and a locked skin.
void UIStore::RestoreButtons() {
    UpdateUnlockRandomButton(CurrenciesController::HasAmount(CurrencyType::Money, Price()),
                             !closedSkinsOnCurrentPageIndexes.empty());
    UpdateGetCoinsButton();
    if (coinsText) coinsText->SetText(CurrenciesHelper::Format(CurrenciesController::Get(CurrencyType::Money)));
}

void UIStore::OnTabPressed(StoreProductType productType) {
    // Changing kind while the roulette runs would recycle the cells it is highlighting.
    if (isAnimationRunning || productType == currentProductType) return;
    engine::Log::Debug(fmt::format("productType = {}", engine::EnumName(productType)));
    InitStoreUI(productType);
}

void UIStore::OnNewSkinSelected(StoreProduct* product) {
    (void)product;
    // The skin that has just lost its selection may be on another screen, so all of them are
    // refreshed.
    for (StorePage* page : pagesList)
        if (page) page->UpdatePage();
    ShowSelectedName();
}

// Shows the name and line of the selected hat, whichever tab is open. Both texts are blank while
// the store controller isn't initialised or no hat is selected.
void UIStore::ShowSelectedName() {
    auto* hat = StoreController::IsInitialized()
                    ? StoreController::GetSelectedProduct<HatSkinProduct>(StoreProductType::HatSkin)
                    : nullptr;
    auto shown = [](const std::string& key, const std::string& written) {
        // Falls back to the written text both when there is no key and when the language has no
        // entry for it.
        return key.empty() ? written : Localization::Find(key).value_or(written);
    };
    if (productNameText) productNameText->SetText(hat ? shown(hat->nameKey, hat->productName) : "");
    if (productDescriptionText) productDescriptionText->SetText(hat ? shown(hat->descriptionKey, hat->description) : "");
}

// Texts the page writes itself: names, the coin button, and amounts in the language's format.
void UIStore::OnLanguageChanged() {
    ShowSelectedName();
    if (Database()) InitGetCoinsButton(Localization::Format(GET_COINS_FOR_AD_TEXT_KEY, Database()->coinsForAdsAmount));
    InitUnlockRandomButton(Price());
    if (coinsText) coinsText->SetText(CurrenciesHelper::Format(CurrenciesController::Get(CurrencyType::Money)));
}

void UIStore::OnCoinsAmountChanged() {}

void UIStore::OnCurrencyChanged(CurrencyType type, int, int) {
    // Money changes during the roulette as well, when the price is taken; refreshing then would
    // enable buttons that have to stay off.
    if (type != CurrencyType::Money || !isPageDisplayed || isAnimationRunning) return;
    RestoreButtons();
}

void UIStore::OnBeginDrag(engine::PointerEventData&) {}

void UIStore::OnDrag(engine::PointerEventData& data) {
    if (isAnimationRunning || !pagesHolderTransform) return;
    // Pointer travel is in pixels; the holder moves in the panel's units.
    const float panelScale = storeAnimatedPanelRect ? storeAnimatedPanelRect->transform().localScale().x : 1.0f;
    // Measured from the press, not from the last event, so the holder cannot drift. 100 pixels at
    // a canvas scale of 2 and a panel scale of 0.5 make 100 / 2 / 0.5 = 100 units, of which the
    // holder follows DRAG_FOLLOW.
    const float dx = (data.position.x - data.pressPosition.x) / CanvasScale() / std::max(panelScale, 0.01f);
    holderCase.Kill();
    pagesHolderTransform->SetAnchoredPosition(pagesHolderLocalPosition + Vector2(DRAG_FOLLOW * dx, 0.0f));
}

// Turns the page if the swipe covered enough of canvasWidth; leftward travel is positive and leads
// to the next page. 300 pixels left at a canvas scale of 1 and a width of 1000 gives 0.3, which
// turns the page when swipeThereshold is 0.3 or less. The first and last pages don't turn
// outwards.
void UIStore::OnEndDrag(engine::PointerEventData& data) {
    if (isAnimationRunning || !pagesHolderTransform) return;
    const float d = (data.pressPosition.x - data.position.x) / CanvasScale() / canvasWidth;
    int direction = 0;
    if (d >= swipeThereshold && currentPageIndex < pagesAmount - 1)
        direction = 1;
    else if (d <= -swipeThereshold && currentPageIndex > 0)
        direction = -1;
    if (direction != 0) {
        currentPageIndex += direction;
        UpdateCurrentPage(false);
        // The new resting place counts at once, so a second swipe during the move starts from it.
        pagesHolderLocalPosition -= Vector2(static_cast<float>(direction) * ScreenWidth(), 0.0f);
    }
    // Also runs when no page was turned, to bring the dragged holder back to where it rested.
    MoveHolder(pagesHolderLocalPosition, direction != 0);
}

// Uses pagesHolderTransform without a check, so callers must have made sure it is set.
void UIStore::MoveHolder(Vector2 to, bool) {
    holderCase.Kill();
    holderCase = DOAnchoredPosition(*pagesHolderTransform, to, PAGE_MOVE_TIME);
}

void UIStore::UnlockRandomButton() {
    // The draw in the roulette needs at least one locked skin, so an empty list has to stop here.
    if (closedSkinsOnCurrentPageIndexes.empty() || isAnimationRunning) return;
    if (!CurrenciesController::HasAmount(CurrencyType::Money, Price())) return;
    rouletteRoutine = StartRoutine(RandomUnlockAnimation());
}

// Takes the price, runs the highlight over the locked cells ever more slowly, then buys the skin
// it stopped on, or gives the money back if the purchase fails. The waits let other code run in
// between, which is why isAnimationRunning goes up first.
engine::Routine UIStore::RandomUnlockAnimation() {
    isAnimationRunning = true;
    if (getCoinsButton) getCoinsButton->SetInteractable(false);
    if (unlockRandomButton) unlockRandomButton->SetInteractable(false);
    rouletteDelay = ROULETTE_START_DELAY;
    const int price = Price();
    // The price is taken as the roulette starts, so nothing spent meanwhile can leave it unpaid.
    if (price > 0) {
        CurrenciesController::Substract(CurrencyType::Money, price);
        MoneyLedger::SpendInStore(price);
        moneyReserved = true;
    }

    // Returns an entry of the list, which is a cell's position on the screen. The list must not be
    // empty.
    auto draw = [this] {
        return closedSkinsOnCurrentPageIndexes[static_cast<size_t>(
            engine::Random::Range(0, static_cast<int>(closedSkinsOnCurrentPageIndexes.size())))];
    };
    int pick = draw();
    const std::vector<StoreItemUI*> cells = currentPageIndex < static_cast<int>(pagesList.size())
                                                ? pagesList[static_cast<size_t>(currentPageIndex)]->StoreItemsList()
                                                : std::vector<StoreItemUI*>{};
    // With a single locked skin there is nothing to choose between, so it is bought without a
    // spin.
    if (closedSkinsOnCurrentPageIndexes.size() >= 2) {
        for (StoreItemUI* cell : cells) cell->SetHighlightState(false);
        engine::Ref<UIStore> self(this);
        // The tween raises the delay between steps, so the highlight slows down, and the loop
        // below ends once the value reaches ROULETTE_END_DELAY.
        rouletteCase =
            Tween::DoFloat(ROULETTE_START_DELAY, ROULETTE_END_DELAY, ROULETTE_TIME, engine::Delegate<float>([self](float v) {
                               if (UIStore* s = self.Get()) s->rouletteDelay = v;
                           }));
        while (rouletteDelay < ROULETTE_END_DELAY) {
            auto& closed = closedSkinsOnCurrentPageIndexes;
            const int old = pick;
            // The current pick is taken out before the draw, so the highlight moves at each step.
            // From {1, 3, 4} with 3 lit, the draw is from {1, 4}; 3 then goes back at the end,
            // giving {1, 4, 3}. The draw needs something left in the list, hence the minimum of
            // two.
            closed.erase(std::find(closed.begin(), closed.end(), old));
            pick = draw();
            closed.push_back(old);
            for (size_t i = 0; i < cells.size(); ++i) cells[i]->SetHighlightState(static_cast<int>(i) == pick);
            co_await engine::WaitForSeconds(rouletteDelay);
        }
        co_await engine::WaitForSeconds(rouletteDelay * 0.5f);
    }

    StoreProduct* product =
        pick < static_cast<int>(skinsOnCurrentPageList.size()) ? skinsOnCurrentPageList[static_cast<size_t>(pick)] : nullptr;
    const bool bought = StoreController::TryToBuyProduct(product);
    // Returns the amount noted at the start instead of asking for the price again. The negative
    // spend cancels the earlier ledger entry. With a price of 0 nothing was reserved, so nothing
    // is returned.
    if (moneyReserved && !bought) {
        CurrenciesController::Add(CurrencyType::Money, price);
        MoneyLedger::SpendInStore(-price);
    }
    moneyReserved = false;
    // Has to be cleared before the updates below, which leave the buttons alone while it is set.
    isAnimationRunning = false;
    // Rebuilds the list of locked skins, so RestoreButtons hides the unlock button if that was the
    // last one.
    if (bought) UpdateCurrentPage(true);
    if (getCoinsButton) getCoinsButton->SetInteractable(true);
    RestoreButtons();
}

void UIStore::GetCoinsForAdsButton() {
    if (isAnimationRunning) return;
    engine::Ref<UIStore> self(this);
    AdsManager::ShowRewardBasedVideo(
        COINS_PLACEMENT,
        [self](bool hasReward) {
            UIStore* s = self.Get();
            // A video that ends without a reward pays nothing.
            if (!s || !hasReward) return;
            if (StoreDatabase* db = Database()) {
                CurrenciesController::Add(CurrencyType::Money, db->coinsForAdsAmount);
                // The payment is entered in the ledger as well as the wallet, so both have to
                // change together.
                MoneyLedger::Earn(MoneyLedger::Source::Bonus, db->coinsForAdsAmount);
            }
            s->RestoreButtons();
        },
        true);
}

void UIStore::CloseStoreButton() {
    if (!isPageDisplayed) return;
    Hide();
    // The page still counts as displayed while it slides out, so a second tap gets this far;
    // killing the first timer keeps the menu from being opened twice.
    showMenuCase.Kill();
    showMenuCase = Tween::DelayedCall(HIDDED_PAGE_DELAY, [] {
        // Without a main menu the harbour underneath is simply uncovered.
        if (PageType menu = UIController::MainMenuPageClass()) UIController::ShowPage(menu, false);
    });
}

void UIStore::OpenStoreButtonDev() { UIController::ShowPage<UIStore>(false); }

// These listeners live only while the component is enabled, and the flag keeps a repeated call
// from adding them twice. The language listener is separate: it is added in Init and stays until
// OnDestroy.
void UIStore::OnEnable() {
    if (subscribed) return;
    StoreController::OnProductSelected += engine::Bind(this, &UIStore::OnNewSkinSelected);
    AdsManager::OnRewardedVideoLoaded() += engine::Bind(this, &UIStore::UpdateGetCoinsButton);
    CurrenciesController::OnCurrencyAmountChanged += engine::Bind(this, &UIStore::OnCurrencyChanged);
    subscribed = true;
}

void UIStore::OnDisable() {
    if (!subscribed) return;
    StoreController::OnProductSelected -= engine::Bind(this, &UIStore::OnNewSkinSelected);
    AdsManager::OnRewardedVideoLoaded() -= engine::Bind(this, &UIStore::UpdateGetCoinsButton);
    CurrenciesController::OnCurrencyAmountChanged -= engine::Bind(this, &UIStore::OnCurrencyChanged);
    subscribed = false;
}

void UIStore::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::F)) OpenStoreButtonDev();
    // Hides the banner on each frame the page is visible, but only during the first
    // BANNER_HIDE_TIME seconds after startup.
    if (pageCanvas && pageCanvas->enabled() && engine::Time::realtimeSinceStartup < BANNER_HIDE_TIME)
        AdsManager::HideBanner();
}

// The language event outlives the page, so its listener has to be removed here, and the page's
// pending tweens and timers are stopped with it.
void UIStore::OnDestroy() {
    Localization::OnLanguageChanged() -= engine::Bind(this, &UIStore::OnLanguageChanged);
    panelCase.Kill();
    holderCase.Kill();
    dotsCase.Kill();
    showMenuCase.Kill();
    rouletteCase.Kill();
}

}  // namespace Orvanta::Portivo
