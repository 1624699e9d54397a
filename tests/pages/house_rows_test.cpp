// The page-table rows of the player's own house, through the whole shell:
// the login against a scripted server, the check-out, the pages between,
// and what each row hands on.
#include <stdlib.h>
#include <unistd.h>

#include "fakePlatform.h"
#include "houseTestSupport.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "pages/CheckoutHousePage.h"
#include "pages/LiveHousePage.h"
#include "pages/LoginPage.h"
#include "protocol/loginState.h"
#include "shell/gameShell.h"
#include "shell/shellState.h"

namespace {

class HouseRowsTest : public HousePageTest {
  protected:
    void SetUp() override {
        HousePageTest::SetUp();
        // The shell builds its own fonts and finds the shipped elements.
        delete mainFont;
        delete mainFontFixed;
        mainFont = nullptr;
        mainFontFixed = nullptr;
        linkGameData();
        delete[] serverURL;
        serverURL = nullptr;
        userID = -1;
        mServer->answer("reflect", mServer->base() + "/server.php");
        mServer->answer("check_user", "30 7 100 0 OK");
        mServer->answer("check_hmac", "OK");
        mDir->writeSetting("reflectorURL", mServer->base() + "/reflector.php");
        mDir->writeSetting("email", "me@example.com");
        mDir->writeSetting("downloadCode", "ABCD-EFGH");
    }
    void TearDown() override {
        if (initDone) {
            freeFrameDrawer();
        }
        freeDrawString();
        blockQuitting(false);
        HousePageTest::TearDown();
    }
    void start() {
        initDrawString(640, 480);
        initFrameDrawer(640, 480, 60, "", false);
    }
    // Frames until inDone() holds; false when it never did.
    template <class F> bool runUntil(F inDone, int inMaxFrames = 6000) {
        for (int i = 0; i < inMaxFrames && !inDone(); i++) {
            drawFrame(true);
            usleep(300);
        }
        return inDone();
    }
};

}  // namespace

TEST_F(HouseRowsTest, LoginLeadsToTheCheckout) {
    mServer->hold("start_edit_house", true);
    start();
    ASSERT_EQ(currentGamePage, (GamePage *)loginPage);
    ASSERT_TRUE(runUntil([] { return currentGamePage == (GamePage *)checkoutHousePage; }));
    EXPECT_TRUE(loginPage->getLoginDone());
    ASSERT_TRUE(runUntil([this] { return mServer->count("start_edit_house") == 1; }));
    EXPECT_EQ(fieldOf(mServer->requests().back().fields, "user_id"), "7");
    EXPECT_TRUE(checkoutHousePage->isRequestOpen());
    mServer->hold("start_edit_house", false);
}
