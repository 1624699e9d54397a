// The page-table rows of the shop: the backpack page and its tool grid,
// the auction and the purchase of a painting.
#include "pages/AuctionPage.h"
#include "pages/BuyAuctionPage.h"
#include "pages/LoadBackpackPage.h"
#include "pages/PickerGridPage.h"
#include "shell/PageTable.h"
#include "shell/gameShell.h"

LoadBackpackPage *loadBackpackPage = nullptr;
AuctionPage *auctionPage = nullptr;
BuyAuctionPage *buyAuctionPage = nullptr;

namespace {

// The rows name pages through these; set when the rows are added, after
// the pages are built.
GamePage *backpackSlot = nullptr;
GamePage *toolGridSlot = nullptr;
GamePage *auctionSlot = nullptr;
GamePage *buyAuctionSlot = nullptr;

void addRow(GamePage **inFrom, bool (*inCondition)(), GamePage **inTo,
            void (*inHandOver)() = nullptr) {
    pageTable.addRow({inFrom, inCondition, inTo, inHandOver, QUIT_UNCHANGED, nullptr, false});
}

}  // namespace

void addShopPageRows() {
    backpackSlot = loadBackpackPage;
    toolGridSlot = toolPickerGridPage;
    auctionSlot = auctionPage;
    buyAuctionSlot = buyAuctionPage;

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
            if (selected != -1) {
                loadBackpackPage->getToolPicker()->setSelectedObject(selected);
            }
        });
}
