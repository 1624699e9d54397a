// The edit page on the shipped objects: placing for money, the change
// cost and the done button, undo, the suicide confirmation, the tapes and
// auction buttons, the diff toggle, the grid picker request, and what the
// page hands on.
#include <string>
#include <vector>

#include "fakePlatform.h"
#include "houseTestSupport.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "pages/EditHousePage.h"
#include "shell/shellState.h"

namespace {

// Brick wall 10, dining table 40.
const char *prices = "5:2@10#30@40:ff";

class EditPageTest : public HouseElementsTest {
  protected:
    void TearDown() override {
        mPage.reset();
        blockQuitting(false);
        diffHighlightsOff = 0;
        HouseElementsTest::TearDown();
    }
    EditHousePage *open(const std::string &inMap, int inMoney, int inTapes = 0,
                        char inMustSelfTest = false) {
        mPage.reset(new EditHousePage());
        mPage->setWifeName("Anne");
        mPage->setSonName("Bob");
        mPage->setDaughterName("Cleo");
        mPage->setPurchaseList("#");
        mPage->setSellList("#");
        mPage->setHouseMap(inMap.c_str());
        mPage->setVaultContents("3:1");
        mPage->setBackpackContents("#");
        mPage->setGalleryContents("#");
        mPage->setPriceList(prices);
        mPage->setNumberOfTapes(inTapes);
        mPage->setLootValue(inMoney);
        mPage->setMustSelfTest(inMustSelfTest);
        mPage->base_makeActive(true);
        return mPage.get();
    }
    void clickAt(doublePair inP) {
        mPage->base_pointerMove((float)inP.x, (float)inP.y);
        mPage->base_pointerDown((float)inP.x, (float)inP.y);
        mPage->base_pointerUp((float)inP.x, (float)inP.y);
    }
    void clickCell(int inFullIndex) { clickAt(mPage->getGrid()->getTilePosFull(inFullIndex)); }
    void clickButton(PageComponent *inButton) { clickAt(inButton->getPosition()); }
    std::unique_ptr<EditHousePage> mPage;
};

}  // namespace

TEST_F(EditPageTest, PlacingCostsMoneyAndUndoGivesItBack) {
    std::string map = newHouse();
    open(map, 1000);
    EXPECT_TRUE(mPage->getDoneButton()->isVisible());
    EXPECT_FALSE(mPage->getUndoButton()->isVisible());
    EXPECT_FALSE(mPage->getSuicideButton()->isVisible());
    EXPECT_TRUE(mPage->getAuctionButton()->isVisible());
    EXPECT_FALSE(mPage->houseMapChanged());
    EXPECT_EQ(mPage->getObjectPicker()->getSelectedObject(), 2);

    clickCell(70);
    EXPECT_EQ(mPage->getGrid()->getCellID(70), 2);
    EXPECT_EQ(mPage->getChangesCost(), 10);
    EXPECT_TRUE(mPage->getUndoButton()->isVisible());
    EXPECT_TRUE(mPage->getDoneButton()->isVisible());
    EXPECT_TRUE(mPage->houseMapChanged());
    EXPECT_EQ(mPage->getEditList(), "2@70");
    clickCell(71);
    EXPECT_EQ(mPage->getChangesCost(), 20);

    // The balance line shows the money and the pending cost.
    clearRecordedDraws();
    mPage->base_draw({0, 0}, 20);
    EXPECT_NE(findText(drawnTexts(), "$1000"), nullptr);
    EXPECT_NE(findText(drawnTexts(), "-$20"), nullptr);

    clickButton(mPage->getUndoButton());
    EXPECT_EQ(mPage->getChangesCost(), 10);
    clickButton(mPage->getUndoButton());
    EXPECT_EQ(mPage->getChangesCost(), 0);
    EXPECT_FALSE(mPage->getUndoButton()->isVisible());
    EXPECT_FALSE(mPage->houseMapChanged());
    EXPECT_EQ(mPage->getHouseMap(), map);

    // What the shell hands on: copies, the price list as received.
    EXPECT_EQ(mPage->getPriceList(), prices);
    EXPECT_EQ(mPage->getVaultContents(), "3:1");
    EXPECT_EQ(mPage->getBackpackContents(), "#");
    EXPECT_EQ(mPage->getPurchaseList(), "#");
    EXPECT_EQ(mPage->getSellList(), "#");
    EXPECT_EQ(mPage->getGalleryContents(), "#");
    EXPECT_EQ(mPage->getWifeName(), "Anne");
    EXPECT_EQ(mPage->getSonName(), "Bob");
    EXPECT_EQ(mPage->getDaughterName(), "Cleo");
    EXPECT_TRUE(mPage->getWifeLiving());
    EXPECT_NE(mPage->getFamilyExitPaths(), "##");
    EXPECT_EQ(mPage->getLootValue(), 1000);

    clickButton(mPage->getDoneButton());
    EXPECT_TRUE(mPage->getDone());
    EXPECT_FALSE(mPage->getDead());
}

TEST_F(EditPageTest, TooExpensiveHidesDoneAndUnpricedIdsCostNothing) {
    // A wall the player may erase; erasing has no price here.
    open(newHouse({{72, "2"}}), 15);
    EXPECT_TRUE(mPage->getDoneButton()->isVisible());
    clickCell(70);
    EXPECT_TRUE(mPage->getDoneButton()->isVisible());
    clickCell(71);
    EXPECT_EQ(mPage->getChangesCost(), 20);
    EXPECT_FALSE(mPage->getDoneButton()->isVisible());
    // The map did not start out empty: the diff toggle appears.
    EXPECT_TRUE(mPage->getDiffHighlightToggleButton()->isVisible());
    clickButton(mPage->getUndoButton());
    EXPECT_TRUE(mPage->getDoneButton()->isVisible());

    // The brick wall selected, clicking the old wall erases it: id 0 is
    // not priced, so the cost stays and does not drop.
    clickCell(72);
    EXPECT_EQ(mPage->getGrid()->getCellID(72), 0);
    EXPECT_EQ(mPage->getChangesCost(), 10);
    EXPECT_TRUE(mPage->getDoneButton()->isVisible());

    // Money set again (from the backpack page, say) re-checks.
    mPage->setLootValue(5);
    clickCell(73);
    EXPECT_FALSE(mPage->getDoneButton()->isVisible());
}

// Done shows while the money covers the whole change cost, to the dollar.
TEST_F(EditPageTest, DoneNeedsMoneyForTheWholeChangeCost) {
    struct Case {
        int money, walls;
        bool done;
    } cases[] = {
        {20, 2, true}, {19, 2, false}, {21, 2, true}, {10, 1, true},
        {9, 1, false}, {0, 0, true},   {0, 1, false},
    };
    for (const Case &c : cases) {
        open(newHouse(), c.money);
        for (int i = 0; i < c.walls; i++) {
            clickCell(70 + i);
        }
        ASSERT_EQ(mPage->getChangesCost(), 10 * c.walls) << c.money;
        EXPECT_EQ((bool)mPage->getDoneButton()->isVisible(), c.done)
            << "$" << c.money << " for " << c.walls << " walls";
    }
    // Money handed back by another page re-checks at the next action.
    open(newHouse(), 5);
    clickCell(70);
    EXPECT_FALSE(mPage->getDoneButton()->isVisible());
    mPage->setLootValue(20);
    clickCell(71);
    EXPECT_TRUE(mPage->getDoneButton()->isVisible());
}

TEST_F(EditPageTest, SuicideNeedsTheTickAndStaysHiddenAfterAnUndo) {
    fakePlatform::translations["unconfirmedSuicideTip"] = "tick first";
    fakePlatform::translations["suicideTip"] = "new life";
    open(newHouse(), 0);
    ASSERT_TRUE(mPage->getSuicideButton()->isVisible());
    ASSERT_TRUE(mPage->getSuicideConfirmCheckbox()->isVisible());
    EXPECT_FALSE(mPage->getSuicideConfirmCheckbox()->getToggled());

    clickButton(mPage->getSuicideButton());
    EXPECT_FALSE(mPage->getDone());
    EXPECT_FALSE(mPage->getDead());
    mPage->base_pointerMove(20, 20);
    mPage->base_pointerMove((float)mPage->getSuicideButton()->getPosition().x,
                            (float)mPage->getSuicideButton()->getPosition().y);
    EXPECT_STREQ(mPage->getToolTip(), "tick first");

    clickButton(mPage->getSuicideConfirmCheckbox());
    EXPECT_TRUE(mPage->getSuicideConfirmCheckbox()->getToggled());
    mPage->base_pointerMove(20, 20);
    mPage->base_pointerMove((float)mPage->getSuicideButton()->getPosition().x,
                            (float)mPage->getSuicideButton()->getPosition().y);
    EXPECT_STREQ(mPage->getToolTip(), "new life");
    clickButton(mPage->getSuicideButton());
    EXPECT_TRUE(mPage->getDone());
    EXPECT_TRUE(mPage->getDead());

    // An undo blocks the button until the money is set again.  Erasing a
    // wall costs nothing, so it can be done without money.
    open(newHouse({{72, "2"}}), 0);
    clickCell(72);
    EXPECT_TRUE(mPage->getUndoButton()->isVisible());
    EXPECT_FALSE(mPage->getSuicideButton()->isVisible());
    clickButton(mPage->getUndoButton());
    EXPECT_FALSE(mPage->getUndoButton()->isVisible());
    EXPECT_FALSE(mPage->getSuicideButton()->isVisible());
    mPage->setLootValue(0);
    EXPECT_TRUE(mPage->getSuicideButton()->isVisible());
}

TEST_F(EditPageTest, SelfTestDemandTapesAndTheDiffToggle) {
    open(newHouse(), 100, 0, true);
    EXPECT_TRUE(mPage->houseMapChanged());
    EXPECT_FALSE(mPage->getAuctionButton()->isVisible());

    open(newHouse({{72, "2"}}), 100, 2);
    EXPECT_TRUE(mPage->getJumpToTapesButton()->isVisible());
    clickCell(70);
    EXPECT_FALSE(mPage->getJumpToTapesButton()->isVisible());
    clickButton(mPage->getUndoButton());
    EXPECT_TRUE(mPage->getJumpToTapesButton()->isVisible());
    clickButton(mPage->getJumpToTapesButton());
    EXPECT_TRUE(mPage->shouldJumpToTapes());
    mPage->setBackpackOrVaultChanged();
    mPage->base_step();
    EXPECT_FALSE(mPage->getJumpToTapesButton()->isVisible());

    // The toggle saves its setting.
    clickCell(70);
    ASSERT_TRUE(mPage->getDiffHighlightToggleButton()->isVisible());
    clickButton(mPage->getDiffHighlightToggleButton());
    EXPECT_EQ(diffHighlightsOff, 1);
    EXPECT_EQ(mDir->readSetting("diffHighlightsOff"), "1");
    clickButton(mPage->getDiffHighlightToggleButton());
    EXPECT_EQ(diffHighlightsOff, 0);
    EXPECT_EQ(mDir->readSetting("diffHighlightsOff"), "0");

    // The other ways on.
    clickButton(mPage->getBackpackButton());
    EXPECT_TRUE(mPage->showLoadBackpack());
    clickButton(mPage->getAuctionButton());
    EXPECT_TRUE(mPage->showAuctions());
    // The picker's box, with two items, asks for the grid page.
    clickAt({8, 5});
    EXPECT_TRUE(mPage->showGridObjectPicker());
    // A fresh activation clears every result.
    mPage->base_makeActive(true);
    EXPECT_FALSE(mPage->showGridObjectPicker() || mPage->showAuctions() ||
                 mPage->showLoadBackpack() || mPage->shouldJumpToTapes() || mPage->getDone());
}

TEST_F(EditPageTest, QuittingBlockedWhileARequestIsPending) {
    mServer->answer("ping_house", "OK");
    mServer->hold("ping_house", true);
    open(newHouse(), 100);
    EXPECT_FALSE(isQuittingBlocked());
    LiveHousePage::setLastPingTime((int)fakePlatform::clockSeconds - 241);
    mPage->base_step();
    EXPECT_TRUE(isQuittingBlocked());
    mServer->hold("ping_house", false);
    stepUntil(mPage.get(), [] { return !LiveHousePage::areRequestsPending(); });
    mPage->base_step();
    EXPECT_FALSE(isQuittingBlocked());
    EXPECT_FALSE(mPage->isStale());
}

TEST_F(EditPageTest, UnknownIdsTravelThroughUnchanged) {
    // An object, a tool and a painting this client does not know.
    std::string map = newHouse({{72, "4242"}});
    open(map, 100);
    mPage->setVaultContents("4242:3#3:1");
    mPage->setGalleryContents("4242");
    EXPECT_FALSE(mPage->houseMapChanged());
    EXPECT_EQ(mPage->getHouseMap(), map);
    EXPECT_EQ(mPage->getVaultContents(), "4242:3#3:1");
    EXPECT_EQ(mPage->getGalleryContents(), "4242");
    // Drawing the page with them does not fail.
    mPage->base_draw({0, 0}, 20);
}

TEST_F(EditPageTest, AWalledInFamilyMemberHidesDoneAndTheMessageStaysInTheWindow) {
    // The wife (102) and the daughter (101) beside the vault, walled in.
    open(newHouse({{88, "2"}, {100, "2"}, {114, "2"}, {115, "2"}}), 1000);
    EXPECT_FALSE(mPage->getGrid()->doAllFamilyObjectsHaveExitPath());
    EXPECT_FALSE(mPage->getDoneButton()->isVisible());

    // Where a line drawn from x = 0 puts its first glyph: with the font's
    // width of a line it gives the line's ends.
    clearRecordedDraws();
    mainFont->drawString("T", {0, 0}, alignLeft);
    ASSERT_EQ(drawnTexts().size(), 1u);
    const double firstGlyph = drawnTexts()[0].firstX;

    // Texts long enough to run out of the window when centred on the done
    // button: one line, and lines of which the middle one is the widest.
    const std::vector<std::vector<std::string>> messages = {
        {"The family needs a way out"},
        {"No", "way out for the family, none at all", "!"},
    };
    for (const auto &lines : messages) {
        std::string text;
        for (const auto &l : lines) text += (text.empty() ? "" : "##") + l;
        fakePlatform::translations["familyExitMessage"] = text;
        for (double viewWidth : {20.0, 16.0}) {
            clearRecordedDraws();
            mPage->base_draw({0, 0}, viewWidth);
            for (const auto &l : lines) {
                std::string inked;
                for (char c : l)
                    if (c != ' ') inked += c;
                const DrawnText *line = findText(drawnTexts(), inked);
                ASSERT_NE(line, nullptr) << l << " at " << viewWidth;
                EXPECT_GT(line->color[0], 0.9f);
                EXPECT_LT(line->color[1], 0.1f);
                double left = line->firstX - firstGlyph;
                EXPECT_LE(left + mainFont->measureString(l.c_str()), viewWidth / 2)
                    << l << " at " << viewWidth;
                EXPECT_GE(left, -viewWidth / 2) << l << " at " << viewWidth;
            }
        }
    }
    // Opening the way out brings the done button back and the message goes.
    clickCell(115);
    EXPECT_TRUE(mPage->getDoneButton()->isVisible());
    clearRecordedDraws();
    mPage->base_draw({0, 0}, 20);
    EXPECT_EQ(findText(drawnTexts(), "!"), nullptr);
}
