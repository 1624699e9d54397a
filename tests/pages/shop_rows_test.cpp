// The page-table rows of the shop through the whole shell: the backpack
// page and its tool grid, the edit page to the backpack and the auction
// and back, with what each row hands on.
#include <unistd.h>

#include "houseTestSupport.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "pages/AuctionPage.h"
#include "pages/BuyAuctionPage.h"
#include "pages/LoadBackpackPage.h"
#include "pages/PickerGridPage.h"
#include "protocol/loginState.h"
#include "shell/gameShell.h"
#include "shell/shellState.h"
#include "widgets/HouseObjectPicker.h"

namespace {

const char *shopPrices = "k:300@100#301@80#302@40:sig";

class ShopRowsTest : public HousePageTest {
  protected:
    void SetUp() override {
        HousePageTest::SetUp();
        // The shell builds its own fonts and finds the shipped elements.
        delete mainFont;
        delete mainFontFixed;
        mainFont = nullptr;
        mainFontFixed = nullptr;
        linkGameData();
        mServer->answer("ping_house", "OK");
        initDrawString(640, 480);
        initFrameDrawer(640, 480, 60, "", false);
        // Logged in already; the rows under test start later.
        userID = 7;
        serverSequenceNumber = 100;
    }
    void TearDown() override {
        if (initDone) {
            freeFrameDrawer();
        }
        freeDrawString();
        HousePageTest::TearDown();
    }
    void show(GamePage *inPage) {
        currentGamePage = inPage;
        inPage->base_makeActive(true);
    }
    void click(double inX, double inY) {
        pointerDown((float)inX, (float)inY);
        pointerUp((float)inX, (float)inY);
    }
    void frame() {
        drawFrame(true);
        usleep(300);
    }
};

}  // namespace

TEST_F(ShopRowsTest, TheToolGridOpensFromTheBackpackAndHandsTheChoiceBack) {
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
