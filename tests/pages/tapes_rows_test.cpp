// The tapes' rows through the whole shell against a scripted server: from
// the edit page's tapes button to the replay menu (home leads back to the
// check-out), a tape fetched and watched and done; from the menu to the
// replay list and back; an administrator's self-test tape; a refused
// fetch leading back to the menu.
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "ostrakit/util/stringUtils.h"
#include "pages/CheckoutHousePage.h"
#include "pages/EditHousePage.h"
#include "pages/FetchReplayPages.h"
#include "pages/LiveHousePage.h"
#include "pages/MenuPage.h"
#include "pages/ReplayRobHousePage.h"
#include "pages/RobberyReplayMenuPage.h"
#include "protocol/loginState.h"
#include "protocol/sharedServerSecret.h"
#include "robPagesTestSupport.h"
#include "shell/gameShell.h"
#include "shell/shellState.h"
#include "shellRowsSupport.h"
#include "shellTestSupport.h"
#include "simTestHouses.h"

namespace {

// The own house: the vault east of the start, the family beside it.
std::string ownHouse() {
    // A cell number is its row times 13 plus its column, counted from zero, so the vault at (11,
    // 6) is cell 89. The tapes played on this house hold m79 and m80, two steps east from the
    // start cell 78, and stop well short of it.
    TestHouse h;
    h.put(11, 6, oVault).put(11, 7, oWife).put(11, 5, oSon).put(10, 7, oDaughter);
    return h.map();
}

// A start_edit_house answer with inTapes recorded robberies.
std::string editCheckout(int inTapes) {
    // The count of recorded robberies goes last before OK: editCheckout(2) ends in "0 0 0 2 OK".
    // The lone # tokens stand for empty lists, so that the number of tokens stays the same.
    return ownHouse() + " # # # 1:2@10:ff 900 0 5 Wilma Sonny Dotty 0 0 0 " +
           std::to_string(inTapes) + " OK";
}

class TapesRows : public ShellRowsTest<ShellTest> {
  protected:
    void SetUp() override {
        ShellRowsTest::SetUp();
        ASSERT_EQ(0, symlink(BRICKLORE_ELEMENTS_DIR, "gameElements"));
        setSharedServerSecret("rows secret");
        LiveHousePage::resetSharedState();
        mServer.reset(new ScriptedGameServer());
        std::string base = mServer->base();
        answerLogin(*mServer, base.substr(0, base.rfind('/')), base);
        mServer->answer("ping_house", "OK");
        fakePlatform::translations["nameYou"] = "You";
        fakePlatform::translations["nameSelf"] = "own house";
        fakePlatform::translations["replayDescription"] = "Tape of %s robbing %s##Loot: $%d";
        fakePlatform::translations["replayDescriptionBounty"] = "Bounty %s robbing %s##$%d";
        fakePlatform::translations["replayYourHouse"] = "your house";
        fakePlatform::translations["toggleVisibility"] = "Show All";
        fakePlatform::translations["toggleVisibilityOn"] = "All Shown";
    }
    void TearDown() override {
        stopShell();
        LiveHousePage::resetSharedState();
        mServer.reset();
        setSharedServerSecret(nullptr);
        playerIsAdmin = 0;
        ShellRowsTest::TearDown();
    }
    // From the refused own check-out to the menu.
    void reachMenu() {
        mServer->answer("start_edit_house", "DENIED");
        start();
        ASSERT_TRUE(runUntil([] { return currentGamePage == (GamePage *)checkoutHousePage; }));
        ASSERT_TRUE(runUntil([] { return checkoutHousePage->getMenuButton()->isVisible(); }));
        click(4, -4);
        ASSERT_EQ(currentGamePage, (GamePage *)menuPage);
    }
    bool rowsArrived(RobPickList *inList, int inRows) {
        bool ok =
            runUntil([&] { return inList->getNumRows() == inRows && !inList->isRequestOpen(); });
        for (int i = 0; i < 20; i++) drawFrame(true);
        return ok;
    }
    std::unique_ptr<ScriptedGameServer> mServer;
};

}  // namespace

TEST_F(TapesRows, FromTheEditPagesTapesButtonToATapeAndHome) {
    mServer->answer("start_edit_house", editCheckout(2));
    mServer->answer("list_logged_robberies", "9#You#Rob_Roy#b40#4#0#1\n0#0\nOK");
    mServer->answer("get_robbery_log",
                    "Rob_Roy You " + ownHouse() + " # m79#m80 b40 0 91 Wilma Sonny Dotty OK");
    start();
    ASSERT_TRUE(runUntil([] { return currentGamePage == (GamePage *)editHousePage; }));
    ASSERT_TRUE(runUntil([] { return editHousePage->getJumpToTapesButton()->isVisible(); }));
    doublePair tapes = editHousePage->getJumpToTapesButton()->getPosition();
    click(tapes.x, tapes.y);
    ASSERT_EQ(currentGamePage, (GamePage *)robberyReplayMenuPage);
    // Home, not the menu, leads back.
    EXPECT_TRUE(robberyReplayMenuPage->getEditHouseButton()->isVisible());
    EXPECT_FALSE(robberyReplayMenuPage->getMenuButton()->isVisible());

    ASSERT_TRUE(rowsArrived(robberyReplayMenuPage->getPickList(), 1));
    // Play shows only once a tape is picked.
    EXPECT_FALSE(robberyReplayMenuPage->getReplayButton()->isVisible());
    click(-4, -4);
    EXPECT_EQ(currentGamePage, (GamePage *)robberyReplayMenuPage);
    click(0, 2.625);
    ASSERT_TRUE(robberyReplayMenuPage->getReplayButton()->isVisible());
    click(-4, -4);
    ASSERT_EQ(currentGamePage, (GamePage *)fetchRobberyReplayPage);
    ASSERT_TRUE(runUntil([] { return currentGamePage == (GamePage *)replayRobHousePage; }));
    EXPECT_EQ("9", mServer->last("get_robbery_log").fields["log_id"]);
    // The player's own house is "your house", not "You".
    EXPECT_STREQ("Bounty Rob Roy robbing your house##$40", replayRobHousePage->getDescription());
    EXPECT_EQ(91, replayRobHousePage->getMusicSeed());

    // Watched to the end with the shroud lifted: the label says so, and
    // the end is the end of the tape.
    ReplayRobHouseGridDisplay *grid = replayRobHousePage->getGrid();
    EXPECT_STREQ("Show All", grid->getVisibilityButton()->getLabelText());
    click(-8, 5);
    EXPECT_STREQ("All Shown", grid->getVisibilityButton()->getLabelText());
    EXPECT_FALSE(grid->getTapeEnded());
    grid->playAtFullSpeed();
    ASSERT_TRUE(runUntil([&] { return grid->getMoveListExhausted(); }));
    EXPECT_TRUE(grid->getTapeEnded());
    // Done returns to the tapes, and home to the house's check-out.
    click(8, -5);
    ASSERT_EQ(currentGamePage, (GamePage *)robberyReplayMenuPage);
    EXPECT_TRUE(robberyReplayMenuPage->getEditHouseButton()->isVisible());
    ASSERT_TRUE(rowsArrived(robberyReplayMenuPage->getPickList(), 1));

    // The same tape again starts shrouded, from its first move.
    click(0, 2.625);
    click(-4, -4);
    ASSERT_TRUE(runUntil([] { return currentGamePage == (GamePage *)replayRobHousePage; }));
    EXPECT_FALSE(grid->getTapeEnded());
    EXPECT_STREQ("Show All", grid->getVisibilityButton()->getLabelText());
    click(8, -5);
    ASSERT_EQ(currentGamePage, (GamePage *)robberyReplayMenuPage);
    ASSERT_TRUE(rowsArrived(robberyReplayMenuPage->getPickList(), 1));
    click(4, -4);
    EXPECT_EQ(currentGamePage, (GamePage *)checkoutHousePage);
}

TEST_F(TapesRows, FromTheMenuToTheTapesAndBack) {
    mServer->answer("list_houses", "42#Ann_Lee#Nobody#900#0#0#0\n0#0\nOK");
    mServer->answer("list_logged_robberies", "0#0\nOK");
    reachMenu();
    click(-4, -6);
    ASSERT_EQ(currentGamePage, (GamePage *)robberyReplayMenuPage);
    EXPECT_TRUE(robberyReplayMenuPage->getMenuButton()->isVisible());
    EXPECT_FALSE(robberyReplayMenuPage->getEditHouseButton()->isVisible());
    // The list answer holds nothing but its closing 0#0 line, which does not count as a row.
    ASSERT_TRUE(rowsArrived(robberyReplayMenuPage->getPickList(), 0));
    click(4, -4);
    EXPECT_EQ(currentGamePage, (GamePage *)menuPage);
}

TEST_F(TapesRows, AnAdministratorWatchesASelfTest) {
    mServer->answer("check_user", "30 7 100 1 OK");
    mServer->answer("list_houses", "42#Ann_Lee#Nobody#900#0#0#0\n0#0\nOK");
    mServer->answer("get_self_test_log", "Ann_Lee " + ownHouse() + " m79#m80 0 91 W S D OK");
    reachMenu();
    ASSERT_TRUE(rowsArrived(menuPage->getPickList(), 1));
    click(0, 2.625);
    ASSERT_TRUE(menuPage->getProofReplayButton()->isVisible());
    click(4, 6);
    ASSERT_EQ(currentGamePage, (GamePage *)fetchSelfTestReplayPage);
    ASSERT_TRUE(runUntil([] { return currentGamePage == (GamePage *)replayRobHousePage; }));
    SeenRequest sent = mServer->last("get_self_test_log");
    EXPECT_EQ("42", sent.fields["house_owner_id"]);
    EXPECT_EQ("Ann_Lee", sent.fields["house_owner_character_name"]);
    EXPECT_STREQ("Tape of Ann Lee robbing own house##Loot: $0",
                 replayRobHousePage->getDescription());
    // Opened from the menu, the self-test tape returns there.
    click(8, -5);
    ASSERT_EQ(currentGamePage, (GamePage *)menuPage);

    // A refused fetch offers only the way to the menu.
    mServer->answer("get_self_test_log", "DENIED");
    ASSERT_TRUE(rowsArrived(menuPage->getPickList(), 1));
    click(0, 2.625);
    click(4, 6);
    ASSERT_EQ(currentGamePage, (GamePage *)fetchSelfTestReplayPage);
    ASSERT_TRUE(runUntil([] { return fetchSelfTestReplayPage->getMenuButton()->isVisible(); }));
    EXPECT_STREQ("robberyLogNotFound", fetchSelfTestReplayPage->getStatusKey());
    click(4, -4);
    EXPECT_EQ(currentGamePage, (GamePage *)menuPage);
}
