// The page-table rows of the shop: the backpack page and its tool grid,
// the auction and the purchase of a painting.
#include "pages/AuctionPage.h"
#include "pages/BuyAuctionPage.h"
#include "pages/EditHousePage.h"
#include "pages/LoadBackpackPage.h"
#include "pages/PickerGridPage.h"
#include "pages/StaleHousePage.h"
#include "shell/PageTable.h"
#include "shell/gameShell.h"

// Nothing here creates or frees these pages; they must be set before addShopPageRows copies them.
LoadBackpackPage *loadBackpackPage = nullptr;
AuctionPage *auctionPage = nullptr;
BuyAuctionPage *buyAuctionPage = nullptr;

namespace {

// The rows name pages through these; set when the rows are added, after
// the pages are built.
GamePage *editSlot = nullptr;
// A slot like this has the exact type GamePage * that a row's address needs, which the typed page
// pointers lack.
GamePage *staleSlot = nullptr;
GamePage *backpackSlot = nullptr;
GamePage *toolGridSlot = nullptr;
GamePage *auctionSlot = nullptr;
GamePage *buyAuctionSlot = nullptr;

// Shop rows leave quit blocking as it is, run nothing after activation and do not let later rows
// override them.
void addRow(GamePage **inFrom, bool (*inCondition)(), GamePage **inTo,
            void (*inHandOver)() = nullptr) {
    pageTable.addRow({inFrom, inCondition, inTo, inHandOver, QUIT_UNCHANGED, nullptr, false});
}

// Every string a getter gives is the shell's to free once handed on.
template <class P>
void handString(char *inValue, P *inPage, void (P::*inSetter)(const char *)) {
    (inPage->*inSetter)(inValue);
    // The setter must have made its own copy by now.
    delete[] inValue;
}

// Gives the backpack page the loot, the stored items and the running purchase, sell and price
// lists, so it continues from the editor's state.
void handEditToBackpack() {
    loadBackpackPage->setLootValue(editHousePage->getLootValue());
    handString(editHousePage->getVaultContents(), loadBackpackPage,
               &LoadBackpackPage::setVaultContents);
    handString(editHousePage->getBackpackContents(), loadBackpackPage,
               &LoadBackpackPage::setBackpackContents);
    handString(editHousePage->getPurchaseList(), loadBackpackPage,
               &LoadBackpackPage::setPurchaseList);
    handString(editHousePage->getSellList(), loadBackpackPage, &LoadBackpackPage::setSellList);
    handString(editHousePage->getPriceList(), loadBackpackPage, &LoadBackpackPage::setPriceList);
}

void handBackpackToEdit() {
    // The flag is only ever raised here, so a visit without changes does not undo an earlier one.
    if (loadBackpackPage->getChangeHappened()) {
        editHousePage->setBackpackOrVaultChanged();
    }
    handString(loadBackpackPage->getVaultContents(), editHousePage,
               &EditHousePage::setVaultContents);
    handString(loadBackpackPage->getBackpackContents(), editHousePage,
               &EditHousePage::setBackpackContents);
    // The purchase and sell lists return to the editor along with the loot. The price list is not
    // handed back; it only travels towards the backpack page.
    handString(loadBackpackPage->getPurchaseList(), editHousePage, &EditHousePage::setPurchaseList);
    handString(loadBackpackPage->getSellList(), editHousePage, &EditHousePage::setSellList);
    editHousePage->setLootValue(loadBackpackPage->getLootValue());
}

// The loot is read from the editor, not from the auction page, which received its figure from
// there on entry.
void handAuctionToBuy() {
    buyAuctionPage->setObject(auctionPage->getBoughtObject());
    buyAuctionPage->setLootValue(editHousePage->getLootValue());
    char *gallery = editHousePage->getGalleryContents();
    buyAuctionPage->setGalleryContents(gallery);
    delete[] gallery;
}

// Brings back the gallery and the loot together, so the editor sees the painting and its cost at
// the same time.
void handBuyToEdit() {
    char *gallery = buyAuctionPage->getGalleryContents();
    editHousePage->setGalleryContents(gallery);
    delete[] gallery;
    editHousePage->setLootValue(buyAuctionPage->getLootValue());
}

}  // namespace

// The pages must exist before this runs, since the slots take their pointers here. The lambdas
// capture nothing, which lets them convert to the plain function pointers a row stores; they reach
// the pages through globals.
void addShopPageRows() {
    editSlot = editHousePage;
    staleSlot = staleHousePage;
    backpackSlot = loadBackpackPage;
    toolGridSlot = toolPickerGridPage;
    auctionSlot = auctionPage;
    buyAuctionSlot = buyAuctionPage;

    addRow(
        &editSlot, [] { return (bool)editHousePage->showLoadBackpack(); }, &backpackSlot,
        handEditToBackpack);
    addRow(
        &editSlot, [] { return (bool)editHousePage->showAuctions(); }, &auctionSlot,
        [] { auctionPage->setLootValue(editHousePage->getLootValue()); });

    // Comes before the picker and done rows, whose conditions do not look at staleness.
    addRow(
        &backpackSlot, [] { return (bool)loadBackpackPage->isStale(); }, &staleSlot);

    // The grid works from the backpack page's own tool picker, and the choice goes back to that
    // same picker when the grid closes.
    addRow(
        &backpackSlot, [] { return (bool)loadBackpackPage->showGridToolPicker(); }, &toolGridSlot,
        [] {
            toolPickerGridPage->setLootValue(loadBackpackPage->getLootValue());
            toolPickerGridPage->pullFromPicker(loadBackpackPage->getToolPicker());
        });

    addRow(
        &toolGridSlot, [] { return (bool)toolPickerGridPage->getDone(); }, &backpackSlot,
        [] {
            int selected = toolPickerGridPage->getSelectedObject();
            // -1 means nothing was chosen, and the picker then keeps its earlier selection.
            if (selected != -1) {
                loadBackpackPage->getToolPicker()->setSelectedObject(selected);
            }
        });
    addRow(
        &backpackSlot, [] { return (bool)loadBackpackPage->getDone(); }, &editSlot,
        handBackpackToEdit);

    addRow(
        &auctionSlot, [] { return (bool)auctionPage->isStale(); }, &staleSlot);
    // Leaving without buying hands nothing over, so the editor keeps its own loot and gallery.
    addRow(
        &auctionSlot, [] { return (bool)auctionPage->getDone(); }, &editSlot);
    addRow(
        &auctionSlot, [] { return (bool)auctionPage->getBuy(); }, &buyAuctionSlot,
        handAuctionToBuy);
    // This is the step that makes the editor take over the results of the purchase page.
    addRow(
        &buyAuctionSlot, [] { return (bool)buyAuctionPage->getReturnToHome(); }, &editSlot,
        handBuyToEdit);
}
