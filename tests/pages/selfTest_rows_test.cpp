// The self-test rows through the whole shell: a changed map goes from the
// edit page to the self test (quitting blocked, "start_self_test" sent);
// reaching the vault checks the house in with the test's moves; walking out
// returns to editing ("end_self_test" sent, quitting unblocked).  The
// check-in page's way to the menu, and the lost robbery's stale page.
#include <stdlib.h>
#include <unistd.h>

#include "fakePlatform.h"
#include "houseTestSupport.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "pages/CheckinHousePage.h"
#include "pages/CheckoutHousePage.h"
#include "pages/EditHousePage.h"
#include "pages/LiveHousePage.h"
#include "pages/MenuPage.h"
#include "pages/RobHousePage.h"
#include "pages/StaleHousePage.h"
#include "protocol/loginState.h"
#include "shell/gameShell.h"
#include "shell/shellState.h"
#include "shellRowsSupport.h"

namespace {

class SelfTestRows : public ShellRowsTest<HousePageTest> {
  protected:
    void SetUp() override {
        ShellRowsTest::SetUp();
        linkGameData();
        answerLogin(*mServer, mServer->base(), mServer->base() + "/server.php");
        mServer->answer("start_self_test", "OK");
        mServer->answer("end_self_test", "OK");
        mServer->answer("end_edit_house", "OK");
        mServer->answer("list_houses", "0#0\nOK");
    }
    void key(int inCode) {
        specialKeyDown(inCode);
        specialKeyUp(inCode);
        drawFrame(true);
    }
    // The edit page with one object placed, done pressed: the self test.
    void reachSelfTest() {
        mServer->answer("start_edit_house",
                        checkoutAnswer(newHouse(), "#", "#", "#", "1:2@10:ff", 900, 0, 33));
        start();
        ASSERT_TRUE(runUntil([] { return currentGamePage == (GamePage *)editHousePage; }));
        doublePair p = editHousePage->getGrid()->getTilePosFull(70);
        click(p.x, p.y);
        EXPECT_FALSE(fakePlatform::quittingBlocked);
        click(8, -5);
        ASSERT_EQ(currentGamePage, (GamePage *)selfHouseTestPage);
        EXPECT_TRUE(fakePlatform::quittingBlocked);
        ASSERT_TRUE(runUntil([this] { return mServer->count("start_self_test") == 1; }));
    }
};

}  // namespace

TEST_F(SelfTestRows, ReachingTheVaultChecksTheHouseIn) {
    reachSelfTest();
    RobHouseGridDisplay *grid = selfHouseTestPage->getGrid();
    EXPECT_EQ(grid->getHouseMap(), editHousePage->getHouseMap());
    EXPECT_STREQ("selfTestDescription", selfHouseTestPage->getDescription());
    EXPECT_EQ(-1, selfHouseTestPage->getRemainingSeconds());
    EXPECT_FALSE(selfHouseTestPage->getPackSlot(0)->isVisible());
    // The new house's vault lies east of the door on the robber's row.
    for (int i = 0; i < 20 && currentGamePage == (GamePage *)selfHouseTestPage; i++) {
        key(102);
    }
    ASSERT_EQ(currentGamePage, (GamePage *)checkinHousePage);
    EXPECT_TRUE(fakePlatform::quittingBlocked);
    ASSERT_TRUE(runUntil([this] { return mServer->count("end_edit_house") == 1; }));
    RecordedRequest form = mServer->requests().back();
    EXPECT_EQ(fieldOf(form.fields, "died"), "0");
    std::string moves = decodedFieldOf(form.fields, "self_test_move_list");
    EXPECT_EQ(0u, moves.find("m"));
    EXPECT_EQ(selfHouseTestPage->getMoveList(), moves);
    // Checked in: on to the menu, quitting allowed again.
    ASSERT_TRUE(runUntil([] { return currentGamePage == (GamePage *)menuPage; }));
    EXPECT_FALSE(fakePlatform::quittingBlocked);
}

TEST_F(SelfTestRows, WalkingOutReturnsToEditing) {
    reachSelfTest();
    key(102);  // in
    key(100);  // back on the door tile
    key(100);  // out
    ASSERT_EQ(currentGamePage, (GamePage *)editHousePage);
    ASSERT_TRUE(runUntil([this] { return mServer->count("end_self_test") == 1; }));
    // The edit page holds quitting only while its notice is on the way.
    ASSERT_TRUE(runUntil([] { return !LiveHousePage::areRequestsPending(); }));
    drawFrame(true);
    EXPECT_FALSE(fakePlatform::quittingBlocked);
    EXPECT_EQ(mServer->count("end_edit_house"), 0);
}

TEST_F(SelfTestRows, ARefusedStartEndsOnTheStalePage) {
    mServer->answer("start_self_test", "DENIED");
    reachSelfTest();
    ASSERT_TRUE(runUntil([] { return currentGamePage == (GamePage *)staleHousePage; }));
    EXPECT_FALSE(fakePlatform::quittingBlocked);
    // Done on the stale page leads to the menu.
    click(4, -4);
    EXPECT_EQ(currentGamePage, (GamePage *)menuPage);
}
