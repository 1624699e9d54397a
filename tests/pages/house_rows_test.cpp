// The page-table rows of the player's own house, through the whole shell:
// the login against a scripted server, the check-out, the pages between,
// and what each row hands on.
#include <stdlib.h>
#include <unistd.h>

#include "fakePlatform.h"
#include "houseTestSupport.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "pages/AuctionPage.h"
#include "pages/CheckinHousePage.h"
#include "pages/CheckoutHousePage.h"
#include "pages/EditHousePage.h"
#include "pages/LiveHousePage.h"
#include "pages/LoadBackpackPage.h"
#include "pages/LoginPage.h"
#include "pages/MenuPage.h"
#include "pages/PaymentReportPage.h"
#include "pages/PickerGridPage.h"
#include "pages/RobHousePage.h"
#include "pages/RobberyReplayMenuPage.h"
#include "pages/StaleHousePage.h"
#include "protocol/loginState.h"
#include "shell/gameShell.h"
#include "shell/shellState.h"
#include "shellRowsSupport.h"
#include "widgets/HouseObjectPicker.h"

namespace {

// Drives the real shell through page changes by clicks, frames and a fake clock. The tests read
// the outcome from currentGamePage and from the requests the scripted server has recorded.
class HouseRowsTest : public ShellRowsTest<HousePageTest> {
  protected:
    void SetUp() override {
        ShellRowsTest::SetUp();
        // The shell finds the shipped elements.
        linkGameData();
        answerLogin(*mServer, mServer->base(), mServer->base() + "/server.php");
    }
    // Logs in and checks out; true once the edit page is current.
    bool reachEditPage(const std::string &inCheckout) {
        // The answer must be in place before start(), because the login runs on to the check-out
        // without a click.
        mServer->answer("start_edit_house", inCheckout);
        start();
        return runUntil([] { return currentGamePage == (GamePage *)editHousePage; });
    }
    // Turns an index into the full grid into the tile's position and clicks there, which places
    // the object selected in the picker.
    void clickCell(int inFullIndex) {
        doublePair p = editHousePage->getGrid()->getTilePosFull(inFullIndex);
        click(p.x, p.y);
    }
};

}  // namespace

TEST_F(HouseRowsTest, LoginLeadsToTheCheckout) {
    // Holding the answer keeps the check-out page current with its request open; otherwise the
    // shell could move on before the checks.
    mServer->hold("start_edit_house", true);
    start();
    ASSERT_EQ(currentGamePage, (GamePage *)loginPage);
    ASSERT_TRUE(runUntil([] { return currentGamePage == (GamePage *)checkoutHousePage; }));
    EXPECT_TRUE(loginPage->getLoginDone());
    // The page changes before its request has reached the server, so the test waits for the count
    // before reading the last request.
    ASSERT_TRUE(runUntil([this] { return mServer->count("start_edit_house") == 1; }));
    EXPECT_EQ(fieldOf(mServer->requests().back().fields, "user_id"), "7");
    EXPECT_TRUE(checkoutHousePage->isRequestOpen());
    mServer->hold("start_edit_house", false);
}

// A check-out the server never answers: the words under the waiting icon,
// inside the window, then the way back to a login page that waits for the
// player (no automatic login into the same silence), from which a login by
// hand works again.
TEST_F(HouseRowsTest, ALongCheckoutWaitLeadsBackToTheLogin) {
    // The pattern is filled with the server's address and the number of the try, so the drawn
    // words can be predicted.
    fakePlatform::translations["waitingForServer"] = "Waiting for the game server at %s (try %d)";
    mServer->hold("start_edit_house", true);
    start();
    ASSERT_TRUE(runUntil([this] { return mServer->count("start_edit_house") == 1; }));
    ASSERT_EQ(currentGamePage, (GamePage *)checkoutHousePage);

    // Six seconds on the fake clock are enough for the waiting words to appear, with no real
    // waiting.
    fakePlatform::clockSeconds += 6;
    frame();
    clearRecordedDraws();
    drawFrame(true);
    std::string words = "Waitingforthegameserverat" + mServer->base().substr(7) + "(try1)";
    const DrawnText *drawn = findText(drawnTexts(), words);
    ASSERT_NE(drawn, nullptr);
    EXPECT_GT(drawn->firstX, -viewWidth / 2);
    EXPECT_LT(drawn->lastX, viewWidth / 2);
    EXPECT_LT(drawn->y, 7.5);

    // Together with the six seconds before, the request has now been silent for 31 seconds, and
    // the click at (-4, -4) leads back.
    fakePlatform::clockSeconds += 25;
    frame();
    // Taken before leaving the page; the same count after 30 frames on the login page proves that
    // no login started by itself.
    int checks = mServer->count("check_user");
    click(-4, -4);
    EXPECT_EQ(currentGamePage, (GamePage *)loginPage);
    for (int i = 0; i < 30; i++) {
        frame();
    }
    EXPECT_EQ(currentGamePage, (GamePage *)loginPage);
    EXPECT_FALSE(loginPage->getLoginDone());
    EXPECT_FALSE(loginPage->isRequestOpen());
    EXPECT_TRUE(loginPage->getLoginButton()->isVisible());
    EXPECT_EQ(mServer->count("check_user"), checks);
    // The user id is forgotten with the failed check-out, while the e-mail stays in its field, so
    // logging in by hand takes a single click.
    EXPECT_EQ(userID, -1);
    EXPECT_FALSE(fakePlatform::quittingBlocked);
    EXPECT_EQ(loginPage->getEmailField()->getText(), "me@example.com");

    // Both the hold and the answer are changed before the click, as the new login runs straight on
    // to the check-out.
    mServer->hold("start_edit_house", false);
    mServer->answer("start_edit_house", checkoutAnswer(newHouse()));
    click(4, -4);
    ASSERT_TRUE(runUntil([] { return currentGamePage == (GamePage *)editHousePage; }));
    // One request that was never answered and one from the login by hand.
    EXPECT_EQ(mServer->count("start_edit_house"), 2);
}

// A check-out that counts payments puts the report page in front of the edit page, and the
// checked-out house has to survive that detour.
TEST_F(HouseRowsTest, PaymentsAreReportedBeforeEditing) {
    mServer->answer("start_edit_house",
                    checkoutAnswer(newHouse(), "#", "#", "#", "1:2@10#30@40:ff", 500, 0, 5, "Anne",
                                   "Bob", "Cleo", 2, 200, 100, 0));
    start();
    ASSERT_TRUE(runUntil([] { return currentGamePage == (GamePage *)paymentReportPage; }));
    // Filled in with the wife's name and her 100 from the check-out answer; the lookup below again
    // leaves out the blanks.
    fakePlatform::translations["wifeEarnReport"] = "%s got $%d";
    clearRecordedDraws();
    drawFrame(true);
    EXPECT_NE(findText(drawnTexts(), "Annegot$100"), nullptr);
    // A further frame changes nothing: the report stays until the player clicks.
    drawFrame(true);
    EXPECT_EQ(currentGamePage, (GamePage *)paymentReportPage);
    click(4, -4);
    EXPECT_EQ(currentGamePage, (GamePage *)editHousePage);
    EXPECT_EQ(editHousePage->getLootValue(), 500);
}

TEST_F(HouseRowsTest, CheckoutToEditToPickerAndCheckinUnchanged) {
    // No payment counted: no report, whatever the totals say.
    std::string map = newHouse({{72, "2"}});
    // The price list offers object 2 at 10 and object 30 at 40. The costs and the picker slots
    // below follow from this order.
    ASSERT_TRUE(reachEditPage(checkoutAnswer(map, "3:1", "#", "12#13", "1:2@10#30@40:ff", 900, 0, 5,
                                             "Anne", "Bob", "Cleo", 0, 100, 0, 1)));
    // These values have travelled from the server's answer through the check-out page to the edit
    // page, and the check-in form further down must send them back unaltered.
    EXPECT_EQ(editHousePage->getHouseMap(), map);
    EXPECT_EQ(editHousePage->getVaultContents(), "3:1");
    EXPECT_EQ(editHousePage->getGalleryContents(), "12#13");
    EXPECT_EQ(editHousePage->getPriceList(), "1:2@10#30@40:ff");
    EXPECT_EQ(editHousePage->getPurchaseList(), "#");
    EXPECT_EQ(editHousePage->getWifeName(), "Anne");
    EXPECT_EQ(editHousePage->getLootValue(), 900);
    EXPECT_TRUE(editHousePage->getJumpToTapesButton()->isVisible());

    // Place and undo: the map is as checked out again.
    clickCell(70);
    // The picker starts on the first object offered, number 2, so placing it costs 10.
    EXPECT_EQ(editHousePage->getChangesCost(), 10);
    click(8, -0.5);
    EXPECT_EQ(editHousePage->getChangesCost(), 0);

    // The picker's box opens the grid page; its pick comes back.
    click(8, 5);
    ASSERT_EQ(currentGamePage, (GamePage *)objectPickerGridPage);
    EXPECT_EQ(objectPickerGridPage->getLootValue(), 900);
    // Slots follow the price list, so object 30 is in the second one. The click at (-1.5, 5) needs
    // that slot to be showing.
    ASSERT_TRUE(objectPickerGridPage->getSlot(1)->isVisible());
    EXPECT_EQ(objectPickerGridPage->getSlot(1)->getSelectedObject(), 30);
    click(-1.5, 5);
    ASSERT_EQ(currentGamePage, (GamePage *)editHousePage);
    EXPECT_EQ(editHousePage->getObjectPicker()->getSelectedObject(), 30);
    // Back without a pick keeps the selection.
    click(8, 5);
    ASSERT_EQ(currentGamePage, (GamePage *)objectPickerGridPage);
    // The grid page's back button reports -1 as its selection, and that must not reach the edit
    // page's picker.
    click(8, -4);
    ASSERT_EQ(currentGamePage, (GamePage *)editHousePage);
    EXPECT_EQ(editHousePage->getObjectPicker()->getSelectedObject(), 30);

    mServer->answer("end_edit_house", "OK");
    // Set by the test so that there is a block to lift; the check after the menu appears would
    // otherwise pass without any work by the shell.
    blockQuitting(true);
    click(8, -5);
    ASSERT_EQ(currentGamePage, (GamePage *)checkinHousePage);
    ASSERT_TRUE(runUntil([] { return checkinHousePage->getReturnToMenu(); }));
    // Checked in: on to the menu, quitting allowed again.
    ASSERT_TRUE(runUntil([] { return currentGamePage == (GamePage *)menuPage; }));
    EXPECT_FALSE(isQuittingBlocked());
    RecordedRequest form = mServer->requests().back();
    EXPECT_EQ(form.action, "end_edit_house");
    // An unchanged house goes back with "2" and an empty move list, since no self test was run; a
    // suicide sends "1".
    EXPECT_EQ(fieldOf(form.fields, "died"), "2");
    EXPECT_EQ(decodedFieldOf(form.fields, "self_test_move_list"), "#");
    EXPECT_EQ(decodedFieldOf(form.fields, "house_map"), map);
    EXPECT_EQ(decodedFieldOf(form.fields, "price_list"), "1:2@10#30@40:ff");
    EXPECT_EQ(decodedFieldOf(form.fields, "gallery_contents"), "12#13");
    EXPECT_EQ(decodedFieldOf(form.fields, "vault_contents"), "3:1");
    EXPECT_EQ(decodedFieldOf(form.fields, "purchase_list"), "#");
    // The two separators alone would stand for no path at all, so the page must have worked out
    // paths for the family.
    EXPECT_NE(decodedFieldOf(form.fields, "family_exit_paths"), "##");
}

TEST_F(HouseRowsTest, AChangedMapWaitsForTheSelfTest) {
    ASSERT_TRUE(reachEditPage(checkoutAnswer(newHouse(), "#", "#", "#", "1:2@10:ff", 900)));
    // Placing one object is enough to make the map differ from the one checked out, which sends
    // Done to the self test instead of the check-in.
    clickCell(70);
    click(8, -5);
    EXPECT_TRUE(editHousePage->getDone());
    EXPECT_TRUE(editHousePage->houseMapChanged());
    // Not checked in: the self test must prove the changed house first.
    EXPECT_EQ(currentGamePage, (GamePage *)selfHouseTestPage);
    // Another frame gives the shell the chance to send a check-in too early; the count must still
    // be 0.
    drawFrame(true);
    EXPECT_EQ(mServer->count("end_edit_house"), 0);
}

// With several of the edit page's flags up in one frame, the first of
// stale, tapes, backpack, grid picker, auctions, self test and check-in
// decides.
TEST_F(HouseRowsTest, TheEditPageFlagsDecideInTheirOrder) {
    ASSERT_TRUE(reachEditPage(checkoutAnswer(newHouse(), "#", "#", "#", "1:2@10#30@40:ff", 900)));
    EditHousePage *e = editHousePage;
    // One bit for each request the page can make. ALL is 1 + 2 + 4 + 8 + 16 = 31, so ALL - TAPES
    // leaves the other four.
    enum { TAPES = 1, BACKPACK = 2, PICKER = 4, AUCTIONS = 8, DONE = 16, ALL = 31 };
    // Raises flags without letting a frame run in between. Buttons are reported straight to the
    // page and the picker gets bare pointer events, because click() lets the shell change pages at
    // once.
    auto raise = [e](int inFlags) {
        if (inFlags & TAPES) e->actionPerformed(e->getJumpToTapesButton());
        if (inFlags & BACKPACK) e->actionPerformed(e->getBackpackButton());
        if (inFlags & PICKER) {
            // The picker's box, with two items, asks for the grid page.
            pointerMove(8, 5);
            pointerDown(8, 5);
            pointerUp(8, 5);
            ASSERT_TRUE(e->showGridObjectPicker());
        }
        if (inFlags & AUCTIONS) e->actionPerformed(e->getAuctionButton());
        if (inFlags & DONE) e->actionPerformed(e->getDoneButton());
    };
    // Makes the edit page current again by hand. Activation has to clear the flags of the previous
    // case, or an earlier flag would win again.
    auto reopen = [e] {
        currentGamePage = e;
        e->base_makeActive(true);
    };

    // A lost checkout, seen by the page's own step before the rows run.
    mServer->answer("ping_house", "DENIED");
    // A last ping 241 seconds ago makes the next one due at once, without moving the clock.
    LiveHousePage::setLastPingTime((int)fakePlatform::clockSeconds - 241);
    // Steps the page alone, not the shell, so the stale flag is up but not yet acted on when the
    // others are raised. The answer comes over a real connection, hence the short sleeps and a
    // limit on the steps.
    for (int i = 0; i < 6000 && !e->isStale(); i++) {
        e->base_step();
        usleep(300);
    }
    ASSERT_TRUE(e->isStale());
    raise(ALL);
    drawFrame(true);
    EXPECT_EQ(currentGamePage, (GamePage *)staleHousePage);

    // Later pings must succeed, or the reopened page would go stale again and hide the order of
    // the other flags.
    mServer->answer("ping_house", "OK");
    // Going down the table, the flag that won is left out, so the next in line shows. Done alone
    // splits on whether the map changed. The changed cases come last because the placed object
    // stays on the map.
    struct Case {
        int flags;
        bool changed;
        GamePage *to;
    } cases[] = {
        {ALL, false, robberyReplayMenuPage},
        {ALL - TAPES, false, loadBackpackPage},
        {PICKER | AUCTIONS | DONE, false, objectPickerGridPage},
        {AUCTIONS | DONE, false, auctionPage},
        {DONE, false, checkinHousePage},
        {AUCTIONS | DONE, true, auctionPage},
        {DONE, true, selfHouseTestPage},
    };
    for (const Case &c : cases) {
        reopen();
        // The first changed case places an object and the second finds it still there. Another
        // click on the tile could alter the map again.
        if (c.changed && !e->houseMapChanged()) {
            clickCell(70);
            ASSERT_TRUE(e->houseMapChanged());
            ASSERT_EQ(currentGamePage, (GamePage *)e);
        }
        raise(c.flags);
        // Exactly one frame, so a single pass over the rows decides between all the raised flags.
        drawFrame(true);
        EXPECT_EQ(currentGamePage, c.to) << "flags " << c.flags << (c.changed ? ", changed" : "");
    }
}

TEST_F(HouseRowsTest, SuicideChecksInDeadAndStartsOver) {
    ASSERT_TRUE(reachEditPage(checkoutAnswer(newHouse(), "#", "#", "#", "1:2@10:ff", 0)));
    // The clicks below go to fixed positions and would miss if the button were hidden.
    ASSERT_TRUE(editHousePage->getSuicideButton()->isVisible());
    click(8, 0.375);
    mServer->answer("end_edit_house", "OK");
    blockQuitting(true);
    // The spot that undid a placement in the check-out test. Here nothing was placed, and after
    // the click at (8, 0.375) it checks the house in as dead.
    click(8, -0.5);
    ASSERT_EQ(currentGamePage, (GamePage *)checkinHousePage);
    // The button to start over shows once the server has answered, so the test waits for it before
    // clicking.
    ASSERT_TRUE(runUntil([] { return checkinHousePage->getStartOverButton()->isVisible(); }));
    EXPECT_EQ(fieldOf(mServer->requests().back().fields, "died"), "1");
    click(4, -4);
    // Starting over asks for a new house directly, without a stop at the menu or the login.
    EXPECT_EQ(currentGamePage, (GamePage *)checkoutHousePage);
    EXPECT_FALSE(isQuittingBlocked());
}

TEST_F(HouseRowsTest, LostCheckoutsEndOnTheStalePages) {
    ASSERT_TRUE(reachEditPage(checkoutAnswer(newHouse(), "#", "#", "#", "1:2@10#30@40:ff", 9)));
    mServer->answer("ping_house", "OUT_OF_TIME");
    // A noted action and 241 seconds on the clock bring a ping, and its OUT_OF_TIME answer makes
    // the page stale.
    editHousePage->actionHappened();
    fakePlatform::clockSeconds += 241;
    ASSERT_TRUE(runUntil([] { return currentGamePage == (GamePage *)staleHousePage; }));
    EXPECT_TRUE(staleHousePage->isStatusShowing());
    // Its button leads to the menu.
    click(4, -4);
    EXPECT_EQ(currentGamePage, (GamePage *)menuPage);

    // From the grid page too.
    staleHouseDeadPage->base_makeActive(true);
    // Puts the edit page back without a new login; it still holds the checked-out house and the
    // two objects the picker needs to open the grid.
    currentGamePage = editHousePage;
    editHousePage->base_makeActive(true);
    click(8, 5);
    ASSERT_EQ(currentGamePage, (GamePage *)objectPickerGridPage);
    // The grid page pings on its own account while it covers the edit page, so a long stay there
    // notices the loss too.
    objectPickerGridPage->actionHappened();
    fakePlatform::clockSeconds += 241;
    ASSERT_TRUE(runUntil([] { return currentGamePage == (GamePage *)staleHousePage; }));

    // The dead kind starts a new check-out.
    currentGamePage = staleHouseDeadPage;
    // The same click led from the other stale page to the menu; from this one it leads to a
    // check-out.
    staleHouseDeadPage->base_makeActive(true);
    click(4, -4);
    EXPECT_EQ(currentGamePage, (GamePage *)checkoutHousePage);
}

TEST_F(HouseRowsTest, ALostRobberyEndsOnTheDeadStalePage) {
    ASSERT_TRUE(reachEditPage(checkoutAnswer(newHouse(), "#", "#", "#", "1:2@10:ff", 9)));
    mServer->answer("ping_house", "OUT_OF_TIME");
    // A robbery under way (the shell blocks quitting for it).
    blockQuitting(true);
    // The robbery page is made current directly, since only its ping and the way out of it matter
    // here.
    currentGamePage = robHousePage;
    robHousePage->base_makeActive(true);
    robHousePage->actionHappened();
    fakePlatform::clockSeconds += 241;
    // The answer that led from the edit page to the plain stale page leads to the dead one from a
    // robbery.
    ASSERT_TRUE(runUntil([] { return currentGamePage == (GamePage *)staleHouseDeadPage; }));
    EXPECT_STREQ(staleHouseDeadPage->getStatusKey(), "houseStaleOutOfTime");
    // The block belonged to the robbery, so it must go when the robbery is lost, or the player
    // could not quit from the stale page.
    EXPECT_FALSE(isQuittingBlocked());
    click(4, -4);
    EXPECT_EQ(currentGamePage, (GamePage *)checkoutHousePage);
}
