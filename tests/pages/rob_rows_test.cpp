// The robbery rows through the whole shell: from the house check-out to the
// menu, a picked house checked out (quitting blocked), robbed to the vault
// with the arrow keys, checked in, and home again (quitting unblocked); the
// map handed on once and the robbery's results passed to the check-in.
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "ostrakit/util/stringUtils.h"
#include "pages/CheckoutHousePage.h"
#include "pages/LiveHousePage.h"
#include "pages/LoginPage.h"
#include "pages/MenuPage.h"
#include "pages/RobCheckinHousePage.h"
#include "pages/RobCheckoutHousePage.h"
#include "pages/RobHousePage.h"
#include "pages/StaleHousePage.h"
#include "protocol/loginState.h"
#include "protocol/sha1Encryption.h"
#include "protocol/ticketHash.h"
#include "robPagesTestSupport.h"
#include "shell/gameShell.h"
#include "shell/shellState.h"
#include "shellRowsSupport.h"
#include "shellTestSupport.h"
#include "simTestHouses.h"

namespace {

std::string takeString(char *inText) {
    std::string s = inText != nullptr ? inText : "<null>";
    delete[] inText;
    return s;
}

class RobRows : public ShellRowsTest<ShellTest> {
  protected:
    void SetUp() override {
        ShellRowsTest::SetUp();
        ASSERT_EQ(0, symlink(BRICKLORE_ELEMENTS_DIR, "gameElements"));
        setSharedServerSecret("rows secret");
        LiveHousePage::resetSharedState();
        mServer.reset(new ScriptedGameServer());
        std::string base = mServer->base();
        answerLogin(*mServer, base.substr(0, base.rfind('/')), base);
    }
    void TearDown() override {
        stopShell();
        LiveHousePage::resetSharedState();
        mServer.reset();
        setSharedServerSecret(nullptr);
        ShellRowsTest::TearDown();
    }
    // The own house is being robbed, so its check-out offers only the
    // menu, where Ann_Lee's house is listed.
    void answerOwnHouseRobbedAndOneListed() {
        mServer->answer("start_edit_house", "DENIED");
        mServer->answer("list_houses", "42#Ann_Lee#Nobody#900#0#0#0\n0#0\nOK");
    }
    // Robbing the listed house hands out inMap under the robbery's key,
    // then inRest of the answer.
    void answerRobbery(const std::string &inMap, const std::string &inRest) {
        mServer->respond("start_rob_house", [inMap, inRest](const SeenRequest &inRequest) {
            std::string key = inRequest.fields.at("map_encryption_key");
            std::string cipher = takeString(sha1Encrypt(key.c_str(), inMap.c_str()));
            return "Ann_Lee " + cipher + " " + inRest;
        });
    }
    // The shell started and taken from the refused check-out to the menu.
    void toTheMenu() {
        start();
        ASSERT_TRUE(runUntil([] { return currentGamePage == (GamePage *)checkoutHousePage; }));
        ASSERT_TRUE(runUntil([] { return checkoutHousePage->getMenuButton()->isVisible(); }));
        click(4, -4);
    }
    // The list's one row selected once it has been revealed.
    void selectTheListedHouse() {
        ASSERT_TRUE(runUntil([] { return menuPage->getPickList()->getNumRows() == 1; }));
        for (int i = 0; i < 10; i++) drawFrame(true);
        click(0, 2.625);
    }
    std::unique_ptr<ScriptedGameServer> mServer;
};

}  // namespace

TEST_F(RobRows, FromTheMenuThroughARobberyAndHome) {
    TestHouse house;
    house.put(4, 6, oVault);
    const std::string plain = house.map();
    answerOwnHouseRobbedAndOneListed();
    answerRobbery(plain, "300:1 # 120 5 Wilma Sonny Dotty 300 OK");
    mServer->answer("end_rob_house", "450 # # OK");

    ASSERT_NO_FATAL_FAILURE(toTheMenu());
    ASSERT_EQ(currentGamePage, (GamePage *)menuPage);

    // The list arrives and reveals its row; select it and rob it.
    ASSERT_NO_FATAL_FAILURE(selectTheListedHouse());
    ASSERT_TRUE(menuPage->getRobHouseButton()->isVisible());
    EXPECT_FALSE(fakePlatform::quittingBlocked);
    click(-4, -4);
    ASSERT_EQ(currentGamePage, (GamePage *)robCheckoutHousePage);
    EXPECT_TRUE(fakePlatform::quittingBlocked);
    // The map is handed on once: the robbery page has it, the check-out
    // page no longer.
    ASSERT_TRUE(runUntil([] { return currentGamePage == (GamePage *)robHousePage; }));
    SeenRequest start = mServer->last("start_rob_house");
    EXPECT_EQ("42", start.fields["to_rob_home_id"]);
    EXPECT_EQ("Ann_Lee", start.fields["to_rob_character_name"]);
    EXPECT_FALSE(robCheckoutHousePage->hasHouseMap());
    EXPECT_EQ(plain, robHousePage->getGrid()->getHouseMap());
    EXPECT_STREQ("robDescription", robHousePage->getDescription());
    EXPECT_EQ(300, robHousePage->getPackSlot(0)->getObject());
    EXPECT_EQ(300, robHousePage->getRemainingSeconds());
    EXPECT_TRUE(fakePlatform::quittingBlocked);

    // Four steps east reach the vault.
    for (int i = 0; i < 4; i++) {
        specialKeyDown(102);
        specialKeyUp(102);
        drawFrame(true);
    }
    ASSERT_EQ(currentGamePage, (GamePage *)robCheckinHousePage);
    EXPECT_TRUE(fakePlatform::quittingBlocked);
    ASSERT_TRUE(runUntil([] { return robCheckinHousePage->getHomeButton()->isVisible(); }));
    SeenRequest end = mServer->last("end_rob_house");
    EXPECT_EQ("1", end.fields["success"]);
    EXPECT_EQ("m79#m80#m81#m82", end.fields["move_list"]);
    EXPECT_EQ("300:1", end.fields["backpack_contents"]);
    std::string key = end.fields["map_encryption_key"];
    std::string finalMap =
        takeString(sha1Decrypt(key.c_str(), urlDecode(end.fields["encrypted_house_map"]).c_str()));
    EXPECT_EQ(finalMap, robHousePage->getHouseMap());
    EXPECT_FALSE(fakePlatform::quittingBlocked);
    EXPECT_EQ(450, robCheckinHousePage->getMoneyTaken());

    // Home: a new check-out of the own house.
    int checkouts = 0;
    for (const SeenRequest &r : mServer->requests()) checkouts += r.action() == "start_edit_house";
    click(4, -4);
    EXPECT_EQ(currentGamePage, (GamePage *)checkoutHousePage);
    ASSERT_TRUE(runUntil([&] {
        int n = 0;
        for (const SeenRequest &r : mServer->requests()) n += r.action() == "start_edit_house";
        return n == checkouts + 1;
    }));
}

TEST_F(RobRows, ARefusedRobberyGoesBackToTheMenuAndUnblocksQuitting) {
    answerOwnHouseRobbedAndOneListed();
    mServer->answer("start_rob_house", "CHILLING");
    ASSERT_NO_FATAL_FAILURE(toTheMenu());
    ASSERT_NO_FATAL_FAILURE(selectTheListedHouse());
    click(-4, -4);
    ASSERT_EQ(currentGamePage, (GamePage *)robCheckoutHousePage);
    ASSERT_TRUE(runUntil([] { return robCheckoutHousePage->getMenuButton()->isVisible(); }));
    EXPECT_STREQ("houseChilling", robCheckoutHousePage->getStatusKey());
    EXPECT_FALSE(fakePlatform::quittingBlocked);
    click(4, -4);
    EXPECT_EQ(currentGamePage, (GamePage *)menuPage);
    // The menu's "Home" button leads to the own house's check-out.
    click(4, -6);
    EXPECT_EQ(currentGamePage, (GamePage *)checkoutHousePage);
}

TEST_F(RobRows, ARobberyOutOfTimeEndsOnTheDeadStalePage) {
    TestHouse house;
    house.put(11, 11, oVault);
    const std::string plain = house.map();
    answerOwnHouseRobbedAndOneListed();
    answerRobbery(plain, "# # 0 5 Wilma Sonny Dotty 60 OK");
    mServer->answer("ping_house", "OUT_OF_TIME");
    fakePlatform::clockSeconds = 100000;
    ASSERT_NO_FATAL_FAILURE(toTheMenu());
    ASSERT_NO_FATAL_FAILURE(selectTheListedHouse());
    click(-4, -4);
    ASSERT_TRUE(runUntil([] { return currentGamePage == (GamePage *)robHousePage; }));

    // Past the limit the clock shows zero and the robbery goes on...
    fakePlatform::clockSeconds += 100;
    EXPECT_EQ(0, robHousePage->getRemainingSeconds());
    drawFrame(true);
    EXPECT_EQ(currentGamePage, (GamePage *)robHousePage);
    // ...until the server says so: the next ping, due after four minutes
    // of a player who keeps moving, answers OUT_OF_TIME.
    fakePlatform::clockSeconds += 200;
    specialKeyDown(102);
    specialKeyUp(102);
    ASSERT_TRUE(runUntil([] { return currentGamePage == (GamePage *)staleHouseDeadPage; }));
    EXPECT_STREQ("houseStaleOutOfTime", staleHouseDeadPage->getStatusKey());
    EXPECT_FALSE(fakePlatform::quittingBlocked);
    EXPECT_EQ(0, mServer->last("end_rob_house").fields.size());
    // Start over: a new check-out of the own house.
    click(4, -4);
    EXPECT_EQ(currentGamePage, (GamePage *)checkoutHousePage);
}
