// The page-table rows of the shop through the whole shell: the backpack
// page and its tool grid, the edit page to the backpack and the auction
// and back, with what each row hands on.
#include <unistd.h>

#include "houseTestSupport.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "pages/AuctionPage.h"
#include "pages/BuyAuctionPage.h"
#include "pages/CheckinHousePage.h"
#include "pages/EditHousePage.h"
#include "pages/LoadBackpackPage.h"
#include "pages/PickerGridPage.h"
#include "protocol/loginState.h"
#include "shell/gameShell.h"
#include "shell/shellState.h"
#include "shellRowsSupport.h"
#include "widgets/HouseObjectPicker.h"

namespace {

const char *shopPrices = "k:300@100#301@80#302@40:sig";

class ShopRowsTest : public ShellRowsTest<HousePageTest> {
  protected:
    void SetUp() override {
        ShellRowsTest::SetUp();
        // The shell finds the shipped elements.
        linkGameData();
        // Some rows start with the player logged in already: no saved
        // account until a test logs in.
        answerLogin(*mServer, mServer->base(), mServer->base() + "/server.php", false);
        mServer->answer("ping_house", "OK");
    }
    // Logs in and checks out; true once the edit page is current.
    bool reachEditPage(const std::string &inCheckout) {
        saveAccount();
        mServer->answer("start_edit_house", inCheckout);
        start();
        return runUntil([] { return currentGamePage == (GamePage *)editHousePage; });
    }
    void show(GamePage *inPage) {
        currentGamePage = inPage;
        inPage->base_makeActive(true);
    }
    // A click, then a frame with the pause for the server.
    void click(double inX, double inY) {
        ShellRowsTest::click(inX, inY);
        usleep(300);
    }
};

}  // namespace

TEST_F(ShopRowsTest, TheToolGridOpensFromTheBackpackAndHandsTheChoiceBack) {
    start();
    // Logged in already; the rows under test start later.
    userID = 7;
    serverSequenceNumber = 100;
    loadBackpackPage->setLootValue(350);
    loadBackpackPage->setVaultContents("#");
    loadBackpackPage->setBackpackContents("#");
    loadBackpackPage->setPurchaseList("#");
    loadBackpackPage->setSellList("#");
    loadBackpackPage->setPriceList(shopPrices);
    show(loadBackpackPage);
    ASSERT_EQ(loadBackpackPage->getToolPicker()->getSelectedObject(), 300);

    // The picker's box asks for the grid.
    click(8, 5);
    frame();
    ASSERT_EQ(currentGamePage, (GamePage *)toolPickerGridPage);
    EXPECT_EQ(toolPickerGridPage->getLootValue(), 350);
    EXPECT_EQ(toolPickerGridPage->getSlot(2)->getSelectedObject(), 302);

    // Clicking the third tool picks it for the backpack page.
    click(1.5, 5);
    frame();
    ASSERT_EQ(currentGamePage, (GamePage *)loadBackpackPage);
    EXPECT_EQ(loadBackpackPage->getToolPicker()->getSelectedObject(), 302);
    EXPECT_FALSE(loadBackpackPage->showGridToolPicker());

    // Leaving the grid with its back button keeps the choice.
    click(8, 5);
    frame();
    ASSERT_EQ(currentGamePage, (GamePage *)toolPickerGridPage);
    click(8, -4);
    frame();
    ASSERT_EQ(currentGamePage, (GamePage *)loadBackpackPage);
    EXPECT_EQ(loadBackpackPage->getToolPicker()->getSelectedObject(), 302);
}

TEST_F(ShopRowsTest, EditToBackpackAndAuctionAndBackToTheCheckin) {
    ASSERT_TRUE(reachEditPage(checkoutAnswer(newHouse(), "301:2", "302:1", "5",
                                             "k:2@10#300@100#301@80#302@40:sig", 2000)));
    mServer->answer("list_auctions", "300 1#700 2#900 OK");
    mServer->answer("buy_auction", "700 OK");
    mServer->answer("end_edit_house", "OK");

    // The backpack page gets the edit page's lists.
    click(8, -3);
    ASSERT_EQ(currentGamePage, (GamePage *)loadBackpackPage);
    EXPECT_EQ(loadBackpackPage->getLootValue(), 2000);
    EXPECT_EQ(loadBackpackPage->getVaultContents(), "301:2");
    EXPECT_EQ(loadBackpackPage->getBackpackContents(), "302:1");
    EXPECT_EQ(loadBackpackPage->getToolPicker()->getSelectedObject(), 300);
    click(5, 5);   // buy a saw
    click(-8, 2);  // a crowbar from the vault into the backpack
    click(8, -5);
    ASSERT_EQ(currentGamePage, (GamePage *)editHousePage);
    EXPECT_EQ(editHousePage->getLootValue(), 1900);
    EXPECT_EQ(editHousePage->getBackpackContents(), "302:1#300:1#301:1");
    EXPECT_EQ(editHousePage->getVaultContents(), "301:1");
    EXPECT_EQ(editHousePage->getPurchaseList(), "300:1");
    EXPECT_EQ(editHousePage->getSellList(), "#");

    // The auction gets the money after the tools; the purchase the gallery.
    click(-8, -5);
    ASSERT_EQ(currentGamePage, (GamePage *)auctionPage);
    ASSERT_TRUE(runUntil([] { return !auctionPage->isRequestOpen(); }));
    frame();
    EXPECT_EQ(auctionPage->getSlotPrice(1), 900);
    click(-4.5, 5);
    ASSERT_TRUE(auctionPage->getSlot(0)->getRingOn());
    click(5, -5);
    ASSERT_EQ(currentGamePage, (GamePage *)buyAuctionPage);
    ASSERT_TRUE(runUntil([] { return !buyAuctionPage->isRequestOpen(); }));
    EXPECT_EQ(buyAuctionPage->getLootValue(), 1200);
    click(4, -4);
    ASSERT_EQ(currentGamePage, (GamePage *)editHousePage);
    EXPECT_EQ(editHousePage->getGalleryContents(), "1#5");
    EXPECT_EQ(editHousePage->getLootValue(), 1200);

    // Coming back to the auction within the period asks for fresh prices
    // only because a purchase was made.
    click(-8, -5);
    ASSERT_EQ(currentGamePage, (GamePage *)auctionPage);
    ASSERT_TRUE(runUntil([] { return !auctionPage->isRequestOpen(); }));
    EXPECT_EQ(mServer->count("list_auctions"), 2);
    click(8, -5);
    ASSERT_EQ(currentGamePage, (GamePage *)editHousePage);

    // Done with an unchanged map: the check-in carries the shop's lists.
    click(8, -5);
    ASSERT_EQ(currentGamePage, (GamePage *)checkinHousePage);
    ASSERT_TRUE(runUntil([this] { return mServer->count("end_edit_house") == 1; }));
    std::string form = mServer->requests().back().fields;
    EXPECT_EQ(decodedFieldOf(form, "backpack_contents"), "302:1#300:1#301:1");
    EXPECT_EQ(decodedFieldOf(form, "vault_contents"), "301:1");
    EXPECT_EQ(decodedFieldOf(form, "purchase_list"), "300:1");
    EXPECT_EQ(decodedFieldOf(form, "sell_list"), "#");
    EXPECT_EQ(decodedFieldOf(form, "gallery_contents"), "1#5");
    EXPECT_EQ(decodedFieldOf(form, "died"), "2");
}
