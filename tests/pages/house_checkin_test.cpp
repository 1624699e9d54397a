// The check-in, stale and payment report pages: the check-in's exact form
// behind a pending ping, every answer, the stale pages' messages, and the
// payment lines.
#include "fakePlatform.h"
#include "houseTestSupport.h"
#include "ostrakit/game/game.h"
#include "pages/CheckinHousePage.h"
#include "pages/PaymentReportPage.h"
#include "pages/StaleHousePage.h"

namespace {

// Activates the pages by hand, steps frames, and compares the recorded form, drawn text, status
// and flags with expected values. The check-in tests reuse one page object across cases: the
// answer is scripted, the values are filled in, activation opens the request, and stepping runs
// until it closes. Activation also clears results left by an earlier run, so it has to come before
// the checks. The server's log keeps growing within a test, which is why a loop over cases reads
// its last entry.
class CheckinTest : public HousePageTest {
  protected:
    void SetUp() override {
        HousePageTest::SetUp();
        mPage.reset(new CheckinHousePage());
    }
    void TearDown() override {
        mPage.reset();
        // The quit block is set through free functions, not on the page, so if left on it would
        // outlive the fixture and reach the next test.
        blockQuitting(false);
        HousePageTest::TearDown();
    }
    // Sets ten values, which with action, user_id, sequence_number and ticket_hmac make up the 14
    // fields of the form. Seven are distinct, so a mix-up between them shows; the backpack, sell
    // list and move list are all "#", so a swap among those three would go unnoticed.
    void fill(int inDied) {
        mPage->setHouseMap("1#0#2@3");
        mPage->setVaultContents("3:4#5:6");
        mPage->setBackpackContents("#");
        mPage->setGalleryContents("12#13");
        mPage->setFamilyExitPaths("1#2##");
        mPage->setPurchaseList("7:1");
        mPage->setSellList("#");
        // Exactly as the server sent it; '+' and '&' would otherwise
        // change what the server reads.
        mPage->setPriceList("17:2@10#30@40:ab+c&d=e%");
        mPage->setMoveList("#");
        mPage->setDied(inDied);
    }
    // The answer must be scripted before this call. The wait ends when isRequestOpen() turns
    // false, so the page has to report an open request even while its form is still queued behind
    // another one.
    void checkIn() {
        mPage->base_makeActive(true);
        stepUntil(mPage.get(), [this] { return !mPage->isRequestOpen(); });
    }
    std::unique_ptr<CheckinHousePage> mPage;
};

}  // namespace

TEST_F(CheckinTest, TheFormGoesOutAfterThePendingPing) {
    mServer->answer("ping_house", "OK");
    mServer->answer("end_edit_house", "OK");
    // Holding the answer keeps the ping in flight, which gives the check-in something to wait for.
    mServer->hold("ping_house", true);
    fill(2);
    // The edit page's ping is on the wire when the check-in page opens.
    LiveHousePage editing;
    editing.base_makeActive(true);
    // Puts the last ping 241 seconds back, the first whole second at which a ping is due; at 240
    // none is sent yet. The time is static, so it applies to whichever page is stepped next.
    LiveHousePage::setLastPingTime((int)fakePlatform::clockSeconds - 241);
    stepUntil(&editing, [this] { return mServer->count("ping_house") == 1; });
    mPage->base_makeActive(true);
    stepFrames(mPage.get(), 30);
    // Thirty frames have passed with the check-in page active, so a form that did not wait would
    // be a second entry here.
    EXPECT_EQ(mServer->actions(), std::vector<std::string>{"ping_house"});
    mServer->hold("ping_house", false);
    // Only the check-in page is stepped from here on, so it must also finish the ping that the
    // edit page began.
    stepUntil(mPage.get(), [this] { return !mPage->isRequestOpen(); });

    std::vector<RecordedRequest> requests = mServer->requests();
    ASSERT_EQ(requests.size(), 2u);
    // Entry 0 is the ping, so the form is entry 1.
    const RecordedRequest &form = requests[1];
    EXPECT_EQ(form.method, "POST");
    // Compares names and order together: a missing, extra or moved field fails.
    EXPECT_EQ(fieldNames(form.fields),
              (std::vector<std::string>{"action", "user_id", "sequence_number", "ticket_hmac",
                                        "died", "house_map", "vault_contents", "backpack_contents",
                                        "gallery_contents", "price_list", "purchase_list",
                                        "sell_list", "self_test_move_list", "family_exit_paths"}));
    EXPECT_EQ(fieldOf(form.fields, "action"), "end_edit_house");
    EXPECT_EQ(fieldOf(form.fields, "user_id"), "7");
    EXPECT_EQ(fieldOf(form.fields, "died"), "2");
    EXPECT_EQ(decodedFieldOf(form.fields, "house_map"), "1#0#2@3");
    EXPECT_EQ(decodedFieldOf(form.fields, "vault_contents"), "3:4#5:6");
    EXPECT_EQ(decodedFieldOf(form.fields, "backpack_contents"), "#");
    EXPECT_EQ(decodedFieldOf(form.fields, "gallery_contents"), "12#13");
    EXPECT_EQ(decodedFieldOf(form.fields, "price_list"), "17:2@10#30@40:ab+c&d=e%");
    EXPECT_EQ(decodedFieldOf(form.fields, "purchase_list"), "7:1");
    EXPECT_EQ(decodedFieldOf(form.fields, "sell_list"), "#");
    EXPECT_EQ(decodedFieldOf(form.fields, "self_test_move_list"), "#");
    EXPECT_EQ(decodedFieldOf(form.fields, "family_exit_paths"), "1#2##");

    EXPECT_STREQ(mPage->getStatusKey(), "houseCheckedIn");
    EXPECT_FALSE(mPage->isStatusError());
    EXPECT_TRUE(mPage->getReturnToMenu());
    EXPECT_FALSE(mPage->getMenuButton()->isVisible());
    // One check-in per activation.
    stepFrames(mPage.get(), 20);
    EXPECT_EQ(mServer->count("end_edit_house"), 1);
}

TEST_F(CheckinTest, ValuesGoOutAsTheyAreButForWhatWouldBreakTheForm) {
    mServer->answer("end_edit_house", "OK");
    struct Case {
        // value is what the setter gets and sent is the raw text expected in the body. For "%41"
        // the percent sign itself becomes %25, giving "%2541"; sent unchanged, it would be decoded
        // as "A".
        const char *value, *sent;
    } cases[] = {
        // Maps, lists and move lists need no encoding.
        {"1#0#2@3,80:2!#999", "1#0#2@3,80:2!#999"},
        {"17:2@10#30@40:0123456789ABCDEF", "17:2@10#30@40:0123456789ABCDEF"},
        {"m1_2/.;~*()'\"<>?[]{}|\\^`$!", "m1_2/.;~*()'\"<>?[]{}|\\^`$!"},
        // What would end the field, add one or read as an escape or a space.
        {"ab+c&d=e%", "ab%2Bc%26d%3De%25"},
        {"Ann & Bob=1", "Ann%20%26%20Bob%3D1"},
        {"%41", "%2541"},
        // Bytes outside printable ASCII.
        {"\xC3\xA9\x7F\t\n\x01", "%C3%A9%7F%09%0A%01"},
        {"", ""},
    };
    for (const Case &c : cases) {
        fill(2);
        // Replaces the price list that fill() has just set, and the next line does the same for
        // the exit paths, so two separate fields prove the same encoding.
        mPage->setPriceList(c.value);
        mPage->setFamilyExitPaths(c.value);
        checkIn();
        const RecordedRequest form = mServer->requests().back();
        // A bare '&' in a value would start another field and push the count above 14.
        EXPECT_EQ(fieldNames(form.fields).size(), 14u) << c.value;
        EXPECT_EQ(fieldOf(form.fields, "price_list"), c.sent);
        EXPECT_EQ(fieldOf(form.fields, "family_exit_paths"), c.sent);
        // The round trip: decoding what was sent must give back the exact input, control bytes
        // included.
        EXPECT_EQ(decodedFieldOf(form.fields, "price_list"), c.value);
        EXPECT_EQ(fieldOf(form.fields, "house_map"), "1#0#2@3");
    }
}

TEST_F(CheckinTest, EveryAnswer) {
    struct Case {
        const char *body;
        // The value matters only once the server accepts: "OK" with 1 ends in the death message
        // and the start-over button, while an empty answer with 1 is an ordinary failure with the
        // menu button.
        int died;
        const char *status;
        bool error, menu, startOver, returnToMenu;
    } cases[] = {
        {"OK", 0, "houseCheckedIn", false, false, false, true},
        {"OK", 1, "deathMessage", true, false, true, false},
        {"DENIED", 2, "houseCheckInFailed", true, true, false, false},
        {"OUT_OF_TIME", 2, "houseCheckInFailed", true, true, false, false},
        // "OK" only as a whole word, and never with a refusal.
        {"NOT_OK", 2, "houseCheckInFailed", true, true, false, false},
        {"BROKEN", 0, "houseCheckInFailed", true, true, false, false},
        {"DENIED OK", 2, "houseCheckInFailed", true, true, false, false},
        {"", 1, "houseCheckInFailed", true, true, false, false},
    };
    for (const Case &c : cases) {
        mServer->answer("end_edit_house", c.body);
        fill(c.died);
        // Blocked beforehand so that the check below proves the page lifts the block itself when
        // it stays up with a button to press.
        blockQuitting(true);
        checkIn();
        EXPECT_STREQ(mPage->getStatusKey(), c.status) << c.body << c.died;
        EXPECT_EQ((bool)mPage->isStatusError(), c.error) << c.body;
        EXPECT_EQ((bool)mPage->getMenuButton()->isVisible(), c.menu) << c.body;
        EXPECT_EQ((bool)mPage->getStartOverButton()->isVisible(), c.startOver) << c.body;
        EXPECT_EQ((bool)mPage->getReturnToMenu(), c.returnToMenu) << c.body;
        EXPECT_FALSE(mPage->getStartOver());
        if (!c.returnToMenu) {
            EXPECT_FALSE(isQuittingBlocked()) << c.body;
        }
        blockQuitting(false);
    }
    // The start-over button (after a death) and the menu button.
    mServer->answer("end_edit_house", "OK");
    fill(1);
    checkIn();
    // The start-over and menu buttons share this spot, and the visible one takes the click. The
    // same press therefore sets getStartOver() here and getReturnToMenu() further down.
    mPage->base_pointerDown(4, -4);
    mPage->base_pointerUp(4, -4);
    EXPECT_TRUE(mPage->getStartOver());
    EXPECT_FALSE(mPage->getReturnToMenu());
    mServer->answer("end_edit_house", "DENIED");
    // No fill() this time: the page still holds died = 1 from before, and the refusal alone must
    // bring up the menu button. Activation must also drop the start-over result of the click
    // above.
    checkIn();
    EXPECT_FALSE(mPage->getStartOver());
    mPage->base_pointerDown(4, -4);
    mPage->base_pointerUp(4, -4);
    EXPECT_TRUE(mPage->getReturnToMenu());
}

TEST_F(HousePageTest, StalePagesOfBothKinds) {
    fakePlatform::translations["doneStale"] = "Done";
    fakePlatform::translations["startOver"] = "Start Over";
    // The flag picks both the button label and the set of messages. The translations are in place
    // first because the labels are read before any activation.
    StaleHousePage alive(false), dead(true);
    EXPECT_STREQ(alive.getDoneButton()->getLabelText(), "Done");
    EXPECT_STREQ(dead.getDoneButton()->getLabelText(), "Start Over");

    // Out of time changes the message only for the dead page; the living one shows "houseStale"
    // even with the flag set.
    alive.setOutOfTime(true);
    alive.base_makeActive(true);
    EXPECT_STREQ(alive.getStatusKey(), "houseStale");
    EXPECT_TRUE(alive.isStatusError());
    dead.setOutOfTime(true);
    dead.base_makeActive(true);
    EXPECT_STREQ(dead.getStatusKey(), "houseStaleOutOfTime");
    dead.setOutOfTime(false);
    dead.base_makeActive(true);
    EXPECT_STREQ(dead.getStatusKey(), "houseStaleDead");

    EXPECT_FALSE(dead.getDone());
    dead.base_pointerDown(4, -4);
    dead.base_pointerUp(4, -4);
    EXPECT_TRUE(dead.getDone());
    dead.base_makeActive(true);
    EXPECT_FALSE(dead.getDone());
}

TEST_F(HousePageTest, PaymentReportLines) {
    fakePlatform::translations["workReport"] = "Paid %d time";
    fakePlatform::translations["workReportPlural"] = "Paid %d times";
    fakePlatform::translations["youEarnReport"] = "You earned $%d";
    fakePlatform::translations["wifeEarnReport"] = "%s earned $%d";
    PaymentReportPage page;
    struct Case {
        int count, you, wife;
        // Recorded text has no spaces, so "Paid %d time" with 1 is looked up as "Paid1time". A
        // null third means that no line for the wife may appear, as when she earned 0.
        const char *first, *second, *third;
    } cases[] = {
        {1, 100, 50, "Paid1time", "Youearned$100", "Anneearned$50"},
        {2, 200, 0, "Paid2times", "Youearned$200", nullptr},
        {24, 2400, 1, "Paid24times", "Youearned$2400", "Anneearned$1"},
    };
    for (const Case &c : cases) {
        page.setPayments("Anne", c.count, c.you, c.wife);
        page.base_makeActive(true);
        // Without this, lines drawn for the previous case could satisfy the searches below.
        clearRecordedDraws();
        page.base_draw({0, 0}, 20);
        const std::vector<DrawnText> &texts = drawnTexts();
        const DrawnText *first = findText(texts, c.first);
        ASSERT_NE(first, nullptr) << c.first;
        const DrawnText *second = findText(texts, c.second);
        ASSERT_NE(second, nullptr) << c.second;
        EXPECT_NEAR(first->y - second->y, 1.0, 1e-9);
        int lines = 0;
        // "earned" occurs in both earnings lines but not in the "Paid" line, so the count is 2
        // with the wife's line and 1 without. A stray "Anneearned$0" would make it 2 and fail.
        for (const DrawnText &t : texts) lines += t.text.find("earned") != std::string::npos;
        EXPECT_EQ(lines, c.third != nullptr ? 2 : 1) << c.count;
        if (c.third != nullptr) {
            const DrawnText *third = findText(texts, c.third);
            ASSERT_NE(third, nullptr) << c.third;
            EXPECT_NEAR(second->y - third->y, 1.0, 1e-9);
        }
    }
    EXPECT_FALSE(page.getDone());
    page.base_pointerDown(4, -4);
    page.base_pointerUp(4, -4);
    EXPECT_TRUE(page.getDone());
    page.base_makeActive(true);
    EXPECT_FALSE(page.getDone());
}
