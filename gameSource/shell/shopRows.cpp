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

// Every string a getter gives is the shell's to free once handed on.
template <class P>
void handString(char *inValue, P *inPage, void (P::*inSetter)(const char *)) {
    (inPage->*inSetter)(inValue);
    delete[] inValue;
}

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
    if (loadBackpackPage->getChangeHappened()) {
        editHousePage->setBackpackOrVaultChanged();
    }
    handString(loadBackpackPage->getVaultContents(), editHousePage,
               &EditHousePage::setVaultContents);
    handString(loadBackpackPage->getBackpackContents(), editHousePage,
               &EditHousePage::setBackpackContents);
    handString(loadBackpackPage->getPurchaseList(), editHousePage, &EditHousePage::setPurchaseList);
    handString(loadBackpackPage->getSellList(), editHousePage, &EditHousePage::setSellList);
    editHousePage->setLootValue(loadBackpackPage->getLootValue());
}

void handAuctionToBuy() {
    buyAuctionPage->setObject(auctionPage->getBoughtObject());
    buyAuctionPage->setLootValue(editHousePage->getLootValue());
    char *gallery = editHousePage->getGalleryContents();
    buyAuctionPage->setGalleryContents(gallery);
    delete[] gallery;
}

void handBuyToEdit() {
    char *gallery = buyAuctionPage->getGalleryContents();
    editHousePage->setGalleryContents(gallery);
    delete[] gallery;
    editHousePage->setLootValue(buyAuctionPage->getLootValue());
}

}  // namespace

void addShopPageRows() {
    addPageRow(
        &editHousePage, [] { return (bool)editHousePage->showLoadBackpack(); }, &loadBackpackPage,
        handEditToBackpack);
    addPageRow(
        &editHousePage, [] { return (bool)editHousePage->showAuctions(); }, &auctionPage,
        [] { auctionPage->setLootValue(editHousePage->getLootValue()); });

    addPageRow(
        &loadBackpackPage, [] { return (bool)loadBackpackPage->isStale(); }, &staleHousePage);

    addPageRow(
        &loadBackpackPage, [] { return (bool)loadBackpackPage->showGridToolPicker(); }, &toolPickerGridPage,
        [] {
            toolPickerGridPage->setLootValue(loadBackpackPage->getLootValue());
            toolPickerGridPage->pullFromPicker(loadBackpackPage->getToolPicker());
        });

    addPageRow(
        &toolPickerGridPage, [] { return (bool)toolPickerGridPage->getDone(); }, &loadBackpackPage,
        [] {
            int selected = toolPickerGridPage->getSelectedObject();
            if (selected != -1) {
                loadBackpackPage->getToolPicker()->setSelectedObject(selected);
            }
        });
    addPageRow(
        &loadBackpackPage, [] { return (bool)loadBackpackPage->getDone(); }, &editHousePage,
        handBackpackToEdit);

    addPageRow(
        &auctionPage, [] { return (bool)auctionPage->isStale(); }, &staleHousePage);
    addPageRow(
        &auctionPage, [] { return (bool)auctionPage->getDone(); }, &editHousePage);
    addPageRow(
        &auctionPage, [] { return (bool)auctionPage->getBuy(); }, &buyAuctionPage,
        handAuctionToBuy);
    addPageRow(
        &buyAuctionPage, [] { return (bool)buyAuctionPage->getReturnToHome(); }, &editHousePage,
        handBuyToEdit);
}
