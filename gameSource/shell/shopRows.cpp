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

namespace {

// The backpack page works on its own set of these values while it is shown; handBackpackToEdit
// brings them back. A value added here that the page can change must be added there too.
void handEditToBackpack() {
    loadBackpackPage->setLootValue(editHousePage->getLootValue());
    loadBackpackPage->setVaultContents(editHousePage->getVaultContents());
    loadBackpackPage->setBackpackContents(editHousePage->getBackpackContents());
    loadBackpackPage->setPurchaseList(editHousePage->getPurchaseList());
    loadBackpackPage->setSellList(editHousePage->getSellList());
    loadBackpackPage->setPriceList(editHousePage->getPriceList());
}

// The price list is not brought back, unlike the other values handed over by handEditToBackpack.
void handBackpackToEdit() {
    // The edit page is told of a change only if there was one, so merely looking at the backpack
    // page does not mark the house as changed.
    if (loadBackpackPage->getChangeHappened()) {
        editHousePage->setBackpackOrVaultChanged();
    }
    editHousePage->setVaultContents(loadBackpackPage->getVaultContents());
    editHousePage->setBackpackContents(loadBackpackPage->getBackpackContents());
    editHousePage->setPurchaseList(loadBackpackPage->getPurchaseList());
    editHousePage->setSellList(loadBackpackPage->getSellList());
    editHousePage->setLootValue(loadBackpackPage->getLootValue());
}

// The loot and gallery come from the edit page, which still holds the current values while the
// auction is open; the auction page supplies only the chosen object.
void handAuctionToBuy() {
    buyAuctionPage->setObject(auctionPage->getBoughtObject());
    buyAuctionPage->setLootValue(editHousePage->getLootValue());
    buyAuctionPage->setGalleryContents(editHousePage->getGalleryContents());
}

// A purchase affects both the gallery and the money, so the two are brought back together.
void handBuyToEdit() {
    editHousePage->setGalleryContents(buyAuctionPage->getGalleryContents());
    editHousePage->setLootValue(buyAuctionPage->getLootValue());
}

}  // namespace

void addEditToBackpackRow() {
    addPageRow(
        &editHousePage, [] { return (bool)editHousePage->showLoadBackpack(); }, &loadBackpackPage,
        handEditToBackpack);
}

void addEditToAuctionsRow() {
    addPageRow(
        &editHousePage, [] { return (bool)editHousePage->showAuctions(); }, &auctionPage,
        [] { auctionPage->setLootValue(editHousePage->getLootValue()); });
}

// Rows of one page are tried in the order given here, so staleness comes first for both the
// backpack and the auction page: a stale page does not hand its values on to the edit page.
void addShopPageRows() {
    addPageRow(
        &loadBackpackPage, [] { return (bool)loadBackpackPage->isStale(); }, &staleHousePage);

    addPageRow(
        &loadBackpackPage, [] { return (bool)loadBackpackPage->showGridToolPicker(); },
        &toolPickerGridPage,
        [] {
            // The grid works for the picker on the backpack page: it is filled from that picker
            // here, and its choice is written back to the same picker by the next row.
            toolPickerGridPage->setLootValue(loadBackpackPage->getLootValue());
            toolPickerGridPage->pullFromPicker(loadBackpackPage->getToolPicker());
        });

    addPageRow(
        &toolPickerGridPage, [] { return (bool)toolPickerGridPage->getDone(); }, &loadBackpackPage,
        [] {
            int selected = toolPickerGridPage->getSelectedObject();
            // -1 means that nothing was chosen in the grid; the picker then keeps the selection it
            // had.
            if (selected != -1) {
                loadBackpackPage->getToolPicker()->setSelectedObject(selected);
            }
        });
    addPageRow(
        &loadBackpackPage, [] { return (bool)loadBackpackPage->getDone(); }, &editHousePage,
        handBackpackToEdit);

    addPageRow(
        &auctionPage, [] { return (bool)auctionPage->isStale(); }, &staleHousePage);
    // Leaving without buying hands nothing over, since the edit page's loot and gallery were not
    // touched.
    addPageRow(
        &auctionPage, [] { return (bool)auctionPage->getDone(); }, &editHousePage);
    addPageRow(
        &auctionPage, [] { return (bool)auctionPage->getBuy(); }, &buyAuctionPage,
        handAuctionToBuy);
    addPageRow(
        &buyAuctionPage, [] { return (bool)buyAuctionPage->getReturnToHome(); }, &editHousePage,
        handBuyToEdit);
}
