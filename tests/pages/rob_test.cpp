// The menu, the rob pick list and the robbery check-out and check-in pages
// against a scripted server on loopback: every request they send, every
// answer shape and refusal, paging, search, ignore, row reveal and tips,
// the map cipher on both ends, and the loot display.
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ostrakit/formats/encodingUtils.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/util/stringUtils.h"
#include "pages/MenuPage.h"
#include "pages/RobCheckinHousePage.h"
#include "pages/RobCheckoutHousePage.h"
#include "pages/RobPickList.h"
#include "protocol/loginState.h"
#include "protocol/serialWebRequests.h"
#include "protocol/sha1Encryption.h"
#include "protocol/ticketHash.h"
#include "robPagesTestSupport.h"
#include "shell/shellState.h"
#include "shellTestSupport.h"

namespace {

// SetUp hands this to the request code and TearDown withdraws it with a null, so a test outside
// this fixture does not inherit it.
const char *testSecret = "rob pages secret";

// Takes ownership of a new[] string: copies it into a std::string, then frees it. Null becomes
// "<null>", because building a std::string from a null pointer is undefined; the delete[] of null
// does nothing.
std::string take(char *inText) {
    std::string s = inText != nullptr ? inText : "<null>";
    delete[] inText;
    return s;
}

// Shared fixture for the list and both robbery pages. What it prepares is process-wide state
// (server address, download code, user, sequence number, secret), so each change in SetUp that
// could disturb later tests has its counterpart in TearDown.
class RobPages : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        writeTestPicture("skull.tga", 16, 16);
        setSharedServerSecret(testSecret);
        // The server must exist before serverURL is set, because its base() supplies the address.
        mServer.reset(new ScriptedGameServer());
        // serverURL and downloadCode own heap arrays, so the old one is freed before a new copy
        // replaces it.
        delete[] serverURL;
        serverURL = stringDuplicate(mServer->base().c_str());
        delete[] downloadCode;
        downloadCode = stringDuplicate("ab12-cd34");
        // These two values reappear literally in the expected requests as user_id=7 and
        // sequence_number=100.
        userID = 7;
        serverSequenceNumber = 100;
        playerIsAdmin = 0;
        // The translation differs from the raw name "You", so a test can tell a translated owner
        // from an untouched one. Keys not listed here are expected to be drawn as themselves, such
        // as emptyRobList.
        fakePlatform::translations["nameYou"] = "You (self)";
        fakePlatform::translations["robSuccess"] = "%s  Money taken: $%d";
        fakePlatform::translations["robOneItemSuccess"] = "%s  $%d and this item:";
        fakePlatform::translations["robStuffSuccess"] = "%s  $%d and these items:";
        // The arguments come in the order tries, possessive name, deaths: 3, "Jones'" and 1 give
        // "3 tries at Jones' house, 1 dead".
        fakePlatform::translations["robPickListTip"] = "%d tries at %s house, %d dead";
        fakePlatform::translations["possessiveEnding"] = "'s";
        fakePlatform::translations["possessiveEndingAfterS"] = "'";
        fakePlatform::translations["replayPickListTip"] = "%s: $%d, %d moves, %d dead";
        fakePlatform::translations["replayPickListBountyTip"] =
            "Bounty! %s: $%d, %d moves, %d dead";
    }
    // The pointers are nulled after delete[] because the next SetUp deletes whatever they hold; a
    // stale address would be freed twice.
    void TearDown() override {
        mServer.reset();
        delete[] serverURL;
        serverURL = nullptr;
        delete[] downloadCode;
        downloadCode = nullptr;
        userID = -1;
        playerIsAdmin = 0;
        setSharedServerSecret(nullptr);
        ShellTest::TearDown();
    }

    // Steps inRoot until inOpen() is false (or a frame limit), then once more.
    template <class T, class F>
    void settle(T *inRoot, F inOpen) {
        // Tests inOpen before each step, so an already closed request gets just the final step.
        // Reaching the limit, at least 2 seconds of sleeping (4000 x 0.5 ms), is not itself a
        // failure here; the caller's expectations have to notice it.
        for (int i = 0; i < 4000 && inOpen(); i++) {
            inRoot->base_step();
            // The answer travels over a real loopback connection, so the pause gives the server
            // time instead of burning through the frame limit at once.
            usleep(500);
        }
        // This extra frame counts toward the row reveal: RowsParsePagingAndRevealOneByOne needs
        // two more frames after it before the first row is drawn.
        inRoot->base_step();
    }

    std::unique_ptr<ScriptedGameServer> mServer;
};

// A parent page for a bare list.
class ListParent : public GamePage {
  public:
    // The list reports its failures on its parent page, so these accessors open the inherited
    // status fields to the tests.
    const char *statusKey() { return mStatusMessageKey; }
    char statusError() { return mStatusError; }
};

class ListFixture : public RobPages {
  protected:
    // The parent is made first because the list takes its pointer. Adding the list as a component
    // lets steps, draws and pointer events given to the parent reach it.
    void make(bool inRobberyLog) {
        mParent.reset(new ListParent());
        mList.reset(new RobPickList(0, 0, inRobberyLog, mParent.get()));
        mParent->addComponent(mList.get());
    }
    void refresh(bool inSearch = true, bool inPosition = true) {
        mList->refreshList(inSearch, inPosition);
        settleList();
    }
    // Kept apart from refresh because a button press starts its own request; such tests only have
    // to wait for it.
    void settleList() {
        settle(mParent.get(), [this] { return mList->isRequestOpen(); });
    }
    // Rows appear one per three frames, so a full page of 8 needs 24; these 30 frames leave a
    // margin.
    void revealAll() { stepFrames(mParent.get(), 3 * 9 + 3); }
    // Declared before mList, so that at the end of a test the list is destroyed first, while its
    // parent still exists.
    std::unique_ptr<ListParent> mParent;
    std::unique_ptr<RobPickList> mList;
};

// Builds house rows without the closing part: the caller appends the paging token and "OK", as in
// rows(8) + "1#0\nOK". inFirstID lets a second page continue the numbering.
std::string rows(int inCount, int inFirstID = 1) {
    std::string text;
    for (int i = 0; i < inCount; i++) {
        int id = inFirstID + i;
        // Seven parts: id, owner, last robber, loot, stat, robber deaths, flag. rows(1, 9) gives
        // "9#Owner_Number_9#Rob_9#900#0#0#0" and a line break.
        text += std::to_string(id) + "#Owner_Number_" + std::to_string(id) + "#Rob_" +
                std::to_string(id) + "#" + std::to_string(100 * id) + "#" + std::to_string(i) +
                "#" + std::to_string(i % 3) + "#" + std::to_string(i % 2) + "\n";
    }
    return text;
}

}  // namespace

TEST_F(ListFixture, RequestsCarryModeSkipLimitSearchAndTicketLast) {
    mServer->answer("list_houses", "0#0\nOK");
    mServer->answer("list_logged_robberies", "0#0\nOK");
    make(false);
    refresh();
    SeenRequest first = mServer->last("list_houses");
    EXPECT_EQ("POST", first.method);
    // The server chooses the first page of a house list: no skip field.
    EXPECT_EQ(std::string::npos, first.body.find("skip="));
    // A find result of 0 means the body begins with this text, which pins the order of the fields.
    // The text stops at "ticket_hmac=", so the ticket's value is not compared.
    EXPECT_EQ(0u, first.body.find("action=list_houses&limit=8&name_search=&user_id=7&"
                                  "sequence_number=100&ticket_hmac="))
        << first.body;

    make(true);
    refresh();
    SeenRequest log = mServer->last("list_logged_robberies");
    // Unlike the house list, the log sends skip=0 on its first request too. The sequence number is
    // 101 because the house request before it used up 100.
    EXPECT_EQ(0u, log.body.find("action=list_logged_robberies&skip=0&limit=8&name_search=&"
                                "user_id=7&sequence_number=101&ticket_hmac="))
        << log.body;
}

TEST_F(ListFixture, RowsParsePagingAndRevealOneByOne) {
    // The "b" before 250 marks a bounty and is not part of the value. The last token, 1#16, says
    // that more pages follow and that this page starts at 16. Despite that 1, two rows do not fill
    // a page of 8, so the down button is expected to stay hidden.
    mServer->answer("list_houses", "12#Ann_Lee#Bob_Bo#b250#4#2#1\n13#You#Cy#75#0#0#0\n1#16\nOK");
    make(false);
    refresh();
    // An assertion rather than an expectation, since the row pointers fetched next are
    // dereferenced and need both rows to exist.
    ASSERT_EQ(2, mList->getNumRows());
    HouseRecord *a = mList->getRow(0);
    EXPECT_EQ(12, a->uniqueID);
    EXPECT_EQ("Ann_Lee", a->rawCharacterName);
    EXPECT_EQ("Ann Lee", a->characterName);
    EXPECT_EQ("Bob Bo", a->lastRobberName);
    EXPECT_EQ(1, a->bountyFlag);
    EXPECT_EQ(250, a->lootValue);
    EXPECT_EQ(4, a->stat);
    EXPECT_EQ(2, a->robberDeaths);
    EXPECT_EQ(1, a->flag);
    // Row centres start at 2.625 and go down by 0.75, so the second row lies at 1.875. The pointer
    // tests below aim at these same heights.
    EXPECT_DOUBLE_EQ(2.625, a->position.y);
    HouseRecord *b = mList->getRow(1);
    EXPECT_EQ("You (self)", b->characterName);
    EXPECT_EQ(0, b->bountyFlag);
    EXPECT_EQ(75, b->lootValue);
    EXPECT_DOUBLE_EQ(1.875, b->position.y);
    EXPECT_EQ(16, mList->getCurrentSkip());

    // Not drawn yet; a row appears every third frame at 60 frames a second
    // (the frame that took the answer was the first).
    EXPECT_FALSE(a->draw);
    stepFrames(mParent.get(), 1);
    EXPECT_FALSE(a->draw);
    stepFrames(mParent.get(), 1);
    EXPECT_TRUE(a->draw);
    EXPECT_FALSE(b->draw);
    stepFrames(mParent.get(), 3);
    EXPECT_TRUE(b->draw);
    stepFrames(mParent.get(), 1);
    // Two rows: no page below; skip 16 shows the up button.
    EXPECT_FALSE(mList->getDownButton()->isVisible());
    EXPECT_TRUE(mList->getUpButton()->isVisible());

    // The bounty row draws the skull, the list its "$" value.
    clearRecordedDraws();
    // The recorder is emptied just before this draw, so the searches below see one frame only and
    // cannot match something drawn earlier.
    mParent->base_draw({0, 0}, 20);
    bool skull = false;
    for (const RecordedDraw &d : recordedSpriteDraws) {
        // The 16 x 16 test skull, at 1/16 scale beside the bounty row's name.
        if (d.spriteInfo != nullptr && d.spriteInfo->width == 16 && d.spriteInfo->glyph == -1 &&
            fabs(d.center.x - 0.5) < 1e-9 && fabs(d.zoom - 1 / 16.0) < 1e-9) {
            skull = true;
        }
    }
    EXPECT_TRUE(skull);
    bool value = false;
    for (const DrawnText &t : drawnTexts()) {
        // Searches for a substring, so text drawn around the value does not matter.
        value = value || t.text.find("$250") != std::string::npos;
    }
    EXPECT_TRUE(value);
}

TEST_F(ListFixture, EightRowsWithPagesLeftShowDownAndPagingMovesBySkip) {
    mServer->answer("list_houses", rows(8) + "1#0\nOK");
    make(false);
    refresh();
    revealAll();
    EXPECT_TRUE(mList->getDownButton()->isVisible());
    EXPECT_FALSE(mList->getUpButton()->isVisible());
    // The second page holds ids 9 to 11, and its token 0#8 says that nothing follows and that the
    // skip is now 8. Paging up from there must ask for 8 - 8 = 0.
    mServer->answer("list_houses", rows(3, 9) + "0#8\nOK");
    // Plays a button press by naming the button as the source of the action, so the test does not
    // depend on where the button lies on the page.
    mList->actionPerformed((GUIComponent *)mList->getDownButton());
    settleList();
    EXPECT_NE(std::string::npos, mServer->last("list_houses").body.find("&skip=8&"));
    revealAll();
    EXPECT_FALSE(mList->getDownButton()->isVisible());
    EXPECT_TRUE(mList->getUpButton()->isVisible());
    mList->actionPerformed((GUIComponent *)mList->getUpButton());
    settleList();
    EXPECT_NE(std::string::npos, mServer->last("list_houses").body.find("&skip=0&"));
}

TEST_F(ListFixture, EmptyAnswersAndSpoiledAnswers) {
    make(false);
    // Only the paging token: an empty list that says no house is there.
    mServer->answer("list_houses", "0#0\nOK");
    refresh();
    EXPECT_EQ(0, mList->getNumRows());
    // With a skip of 0 there is no page above, so the empty answer must not trigger another
    // request.
    EXPECT_EQ(1u, mServer->requests().size());
    clearRecordedDraws();
    mParent->base_draw({0, 0}, 20);
    EXPECT_NE(nullptr, findText(drawnTexts(), "emptyRobList"));

    // The same with a skip of 8 goes one page up by itself.
    mServer->answerOnce("list_houses", "0#8\nOK");
    // The 0#8 answer is served once and the standing 0#0 answer follows it. If 0#8 stayed in
    // place, the answer to the automatic request would again report an empty page at skip 8.
    refresh();
    // The empty page starts a second request by itself, which this call waits for in case refresh
    // returned while it was open.
    settleList();
    // Three requests: the first refresh, the second refresh, and the automatic move up, which is
    // therefore index 2.
    ASSERT_EQ(3u, mServer->requests().size());
    EXPECT_NE(std::string::npos, mServer->requests()[2].body.find("&skip=0&"));

    // An answer is accepted only when each row has exactly seven parts, a readable paging token
    // follows and "OK" closes it. A null status marks the one answer that must pass.
    struct Case {
        const char *answer;
        const char *status;
    } cases[] = {
        {"DENIED", "listFetchFailed"},
        {"1#A#B#5#1#1\n0#0\nOK", "listFetchFailed"},      // six parts
        {"1#A#B#5#1#1#1#1\n0#0\nOK", "listFetchFailed"},  // eight parts
        {"1#A#B#5#1#1#1\n0#0\nNOT", "listFetchFailed"},
        {"1#A#B#5#1#1#1\nzz\nOK", "listFetchFailed"},
        {"OK", "listFetchFailed"},
        {"1#A#B#5#1#1#1\n0#0\nOK", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        // The same list and parent serve each case, so the good answer at the end also proves that
        // a success clears the error left by the failures before it.
        mServer->answer("list_houses", c.answer);
        refresh();
        if (c.status == nullptr) {
            EXPECT_EQ(nullptr, mParent->statusKey());
            EXPECT_EQ(1, mList->getNumRows());
        } else {
            EXPECT_STREQ(c.status, mParent->statusKey());
            EXPECT_TRUE(mParent->statusError());
            // One spoiled part discards the whole answer: "1#A#B#5#1#1#1" is a good row, yet it is
            // not shown when the closing word is NOT.
            EXPECT_EQ(0, mList->getNumRows());
        }
    }
}

// Each list says what it is and what is missing: its title always, the
// column headers over rows, and which emptiness an empty list shows.
TEST_F(ListFixture, TitleHeadersAndWhatAnEmptyListLacks) {
    tinyFont = new Font("font_4_8.tga", 1, 2, false, 1.0, 0);
    struct Case {
        bool robberyLog;
        const char *search;
        const char *title;
        const char *headers;
        const char *empty;
    } cases[] = {
        {false, "", "robListTitle", "robListHeaders", "emptyRobList"},
        {false, "nobody", "robListTitle", "robListHeaders", "emptySearchList"},
        {true, "", "tapesListTitle", "tapesListHeaders", "emptyTapesList"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.empty);
        const char *action = c.robberyLog ? "list_logged_robberies" : "list_houses";
        mServer->answer(action, "0#0\nOK");
        make(c.robberyLog);
        mList->getSearchField()->setText(c.search);
        // The search text takes effect through the filter button. With the same empty answer,
        // "nobody" must give emptySearchList while a blank search gives emptyRobList.
        mList->actionPerformed((GUIComponent *)mList->getFilterButton());
        settleList();
        clearRecordedDraws();
        mParent->base_draw({0, 0}, 20);
        const DrawnText *title = findText(drawnTexts(), c.title);
        ASSERT_NE(nullptr, title);
        // Recorded text positions include the test font's vertical offset, so it is added to the
        // title's own height of 7.
        EXPECT_NEAR(7 + testFontLift, title->y, 0.01);
        EXPECT_NE(nullptr, findText(drawnTexts(), c.empty));
        EXPECT_EQ(nullptr, findText(drawnTexts(), c.headers));

        // With rows the headers sit between the search field and the first
        // row, and nothing says the list is empty.
        mServer->answer(action, rows(2) + "0#0\nOK");
        refresh();
        revealAll();
        clearRecordedDraws();
        mParent->base_draw({0, 0}, 20);
        const DrawnText *headers = findText(drawnTexts(), c.headers);
        ASSERT_NE(nullptr, headers);
        // The first row is centred on 2.625 and reaches 0.375 up, half the row spacing. The
        // headers must therefore lie above 3.0 and, by the next check, below 3.625.
        EXPECT_GT(headers->y, 2.625 + 0.375);
        EXPECT_LT(headers->y, 4 - 0.375);
        EXPECT_EQ(nullptr, findText(drawnTexts(), c.empty));
        // The list holds its parent's pointer, so it goes before make replaces that parent in the
        // next round.
        mList.reset();
    }
    // The font is a global that this test owns for its duration; nulling it afterwards keeps later
    // tests from finding a freed pointer.
    delete tinyFont;
    tinyFont = nullptr;
}

TEST_F(ListFixture, SearchWordsJoinWithPlusAndAnEmptySearchDropsTheSkip) {
    mServer->answer("list_houses", rows(2) + "0#0\nOK");
    make(false);
    refresh();
    // Outer blanks must vanish and the run of three inside must shrink to one separator, giving
    // "anna+lee". The fields map holds values as sent, so the plus sign is compared undecoded.
    mList->getSearchField()->setText("  anna   lee ");
    mList->actionPerformed((GUIComponent *)mList->getFilterButton());
    settleList();
    SeenRequest searched = mServer->last("list_houses");
    EXPECT_EQ("anna+lee", searched.fields["name_search"]);
    // The answer set the skip to 0, which a search keeps sending.
    EXPECT_NE(std::string::npos, searched.body.find("&skip=0&"));

    mList->getSearchField()->setText("   ");
    // The search field itself is the source here, so it must start a search just as the filter
    // button does.
    mList->actionPerformed((GUIComponent *)mList->getSearchField());
    settleList();
    SeenRequest cleared = mServer->last("list_houses");
    EXPECT_EQ("", cleared.fields["name_search"]);
    // A search of blanks counts as no search. Without a skip field the server chooses the page
    // again, as on the first request.
    EXPECT_EQ(std::string::npos, cleared.body.find("skip="));
}

TEST_F(ListFixture, IgnoreSendsTheEncodedOwnerAndClearingSendsTheFlag) {
    // The owner's name contains "&", "=", "%" and "+", which have a meaning in a form body. Sent
    // unencoded, "&user_id=1" would read as a second user id field.
    mServer->answer("list_houses", "5#Al&user_id=1=%+x#B#5#1#1#0\n0#0\nOK");
    make(false);
    refresh();
    // The ignore and clear buttons take turns: clear shows while no house is selected, ignore once
    // one is.
    EXPECT_TRUE(mList->getClearIgnoreListButton()->isVisible());
    revealAll();
    mParent->base_pointerDown(0, 2.625);
    ASSERT_NE(nullptr, mList->getSelectedHouse());
    EXPECT_TRUE(mList->getIgnoreButton()->isVisible());
    EXPECT_FALSE(mList->getClearIgnoreListButton()->isVisible());
    mList->actionPerformed((GUIComponent *)mList->getIgnoreButton());
    settleList();
    SeenRequest ignored = mServer->last("list_houses");
    // Only the fields the client means: the name cannot add a user id.
    EXPECT_EQ("7", ignored.fields["user_id"]);
    // Decoding must give back the exact raw name, special characters included, or the server would
    // ignore a different owner.
    EXPECT_EQ("Al&user_id=1=%+x", urlDecode(ignored.fields["add_to_ignore_list"]));
    EXPECT_EQ(std::string::npos, ignored.body.find("clear_ignore_list"));

    mList->actionPerformed((GUIComponent *)mList->getClearIgnoreListButton());
    settleList();
    SeenRequest cleared = mServer->last("list_houses");
    EXPECT_EQ("1", cleared.fields["clear_ignore_list"]);
    // Clearing must not repeat the earlier ignore, or that owner would go straight back on the
    // list. It also drops the skip, leaving the page to the server.
    EXPECT_EQ(std::string::npos, cleared.body.find("add_to_ignore_list"));
    EXPECT_EQ(std::string::npos, cleared.body.find("skip="));
    EXPECT_FALSE(mList->getClearIgnoreListButton()->isVisible());
}

TEST_F(ListFixture, RowTipsAndSelectionByPointer) {
    mServer->answer("list_houses", "5#Ann_Marie_Jones#B#5#3#1#0\n6#Chris#B#5#2#0#0\n0#0\nOK");
    make(false);
    refresh();
    revealAll();
    mParent->base_pointerMove(1, 2.625);
    ASSERT_NE(nullptr, mParent->getToolTip());
    // The tip uses only the last word of the name, so Ann_Marie_Jones becomes Jones. Names ending
    // in "s" take the bare apostrophe from possessiveEndingAfterS.
    EXPECT_STREQ("3 tries at Jones' house, 1 dead", mParent->getToolTip());
    // 0.3 above the centre is still inside the row, which reaches 0.375 up, to 2.25.
    mParent->base_pointerMove(1, 1.875 + 0.3);
    EXPECT_STREQ("2 tries at Chris' house, 0 dead", mParent->getToolTip());
    // Off the rows (x at the edge is outside) the tip goes.
    mParent->base_pointerMove(7.25, 1.875);
    EXPECT_EQ(nullptr, mParent->getToolTip());
    mParent->base_pointerDown(-3, 1.875);
    EXPECT_EQ(6, mList->getSelectedHouse()->uniqueID);
    EXPECT_FALSE(mList->getRow(0)->selected);

    make(true);
    // Scripting the answer after make is early enough, because making the list sends nothing; the
    // request starts with refresh.
    mServer->answer("list_logged_robberies", "9#Own#Rob_The_Hood#b40#17#2#1\n0#0\nOK");
    refresh();
    revealAll();
    // Releasing the pointer sets a tip too. In log mode the tip names the robber, not the owner,
    // the fifth part (17) counts moves, and the "b" before 40 selects the bounty wording.
    mParent->base_pointerUp(0, 2.625);
    EXPECT_STREQ("Bounty! Hood: $40, 17 moves, 2 dead", mParent->getToolTip());
    // The log mode has no ignore buttons.
    EXPECT_FALSE(mList->getIgnoreButton()->isVisible());
}

TEST_F(RobPages, TrimNameCutsSecondThenFirstWordAndLeavesEmptyWords) {
    // Limits are measured with the main font itself, so each case sits exactly at, or 0.01 below,
    // the width where the result changes.
    auto width = [](const char *inText) { return mainFont->measureString(inText); };
    // A name exactly as wide as the limit fits and stays whole.
    EXPECT_EQ("Anna Maria Lee", trimName("Anna_Maria_Lee", width("Anna Maria Lee")));
    EXPECT_EQ("Anna M. Lee", trimName("Anna_Maria_Lee", width("Anna M. Lee")));
    // Just too narrow for "Anna M. Lee", so the first word is cut as well. The last of the three
    // words stays whole even if the result is still too wide.
    EXPECT_EQ("A. M. Lee", trimName("Anna_Maria_Lee", width("Anna M. Lee") - 0.01));
    // One word is never cut, however wide.
    EXPECT_EQ("Bartholomew", trimName("Bartholomew", 0.5));
    // Empty words (doubled or leading underscores) stay empty.
    EXPECT_EQ(" x.", trimName("_x", 0.01));
    // "Ab__y" splits into "Ab", an empty word and "y". The empty word gets no dot, the first
    // becomes "A.", and both separators remain, hence two spaces. In "_x" above, "x" is the second
    // word and so is cut.
    EXPECT_EQ("A.  y", trimName("Ab__y", 0.01));
    // "You" is replaced by its translation and returned whole, whatever the limit.
    EXPECT_EQ("You (self)", trimName("You", 0.01));
}

TEST_F(RobPages, MenuShowsRobOnSelectionAndProofOnlyToAdmins) {
    mServer->answer("list_houses", rows(3) + "0#0\nOK");
    for (int admin = 0; admin < 2; admin++) {
        SCOPED_TRACE(admin);
        playerIsAdmin = admin;
        MenuPage menu;
        // Activating the menu starts the list request, so the test waits for it before looking at
        // the buttons.
        menu.base_makeActive(true);
        settle(&menu, [&] { return menu.getPickList()->isRequestOpen(); });
        EXPECT_FALSE(menu.getRobHouseButton()->isVisible());
        // Three rows at three frames each need 9 frames; 12 leave a margin.
        stepFrames(&menu, 12);
        // 1.875 is the centre of the second row, which is why the selected house must have id 2.
        menu.base_pointerDown(0, 1.875);
        menu.base_pointerUp(0, 1.875);
        EXPECT_TRUE(menu.getRobHouseButton()->isVisible());
        // The cast reduces the visibility value to true or false, so it can be compared with a
        // bool.
        EXPECT_EQ(admin == 1, (bool)menu.getProofReplayButton()->isVisible());
        ASSERT_NE(nullptr, menu.getSelectedHouse());
        EXPECT_EQ(2, menu.getSelectedHouse()->uniqueID);

        menu.actionPerformed((GUIComponent *)menu.getRobHouseButton());
        EXPECT_TRUE(menu.getStartRobHouse());
        menu.actionPerformed((GUIComponent *)menu.getShowReplayListButton());
        EXPECT_TRUE(menu.getShowReplayList());
        menu.actionPerformed((GUIComponent *)menu.getEditHouseButton());
        EXPECT_TRUE(menu.getStartEditHouse());
        menu.actionPerformed((GUIComponent *)menu.getProofReplayButton());
        EXPECT_TRUE(menu.getStartSelfTestReplay());

        // A fresh visit clears the flags and the refresh hides the buttons.
        menu.base_makeActive(true);
        EXPECT_FALSE(menu.getStartRobHouse() || menu.getShowReplayList() ||
                     menu.getStartEditHouse() || menu.getStartSelfTestReplay());
        EXPECT_FALSE(menu.getRobHouseButton()->isVisible());
        EXPECT_FALSE(menu.getProofReplayButton()->isVisible());
        EXPECT_EQ(nullptr, menu.getSelectedHouse());
        // The second activation opened another list request; it is finished before the menu goes
        // out of scope.
        settle(&menu, [&] { return menu.getPickList()->isRequestOpen(); });
    }
}

namespace {

// Used on both ends: check-out must decipher to exactly this text, and check-in must send a cipher
// that deciphers back to it.
const char *plainMap = "1#1#1#0#999#0#1#1#1";

// Builds the eleven tokens of a good answer: owner, cipher, backpack, gallery, wife's money, music
// seed, three family names, time limit and OK. inKey must be the page's own key for the map to
// decipher.
std::string checkoutAnswer(const std::string &inKey, const std::string &inOwner = "Ann_Lee") {
    std::string cipher = take(sha1Encrypt(inKey.c_str(), plainMap));
    return inOwner + " " + cipher + " 501:2#502:1 3#4 120 77 Wilma Sonny Dotty 300 OK";
}

}  // namespace

TEST_F(RobPages, CheckoutDeciphersTheMapAndHandsItOverOnce) {
    RobCheckoutHousePage page;
    page.setToRobHomeID(42);
    page.setToRobCharacterName("Ann&user_id=3");
    // Set by hand so the check further down proves that a successful check-out leaves the block
    // alone.
    fakePlatform::quittingBlocked = true;
    page.base_makeActive(true);
    // The page chooses its key when it becomes active, so the answer can be enciphered only after
    // that. The key is copied because the second check-out below replaces it and is compared with
    // this one.
    std::string key = page.getMapEncryptionKeyUsed();
    EXPECT_FALSE(page.getMenuButton()->isVisible());
    mServer->answer("start_rob_house", checkoutAnswer(key));
    settle(&page, [&] { return page.isRequestOpen(); });

    SeenRequest sent = mServer->last("start_rob_house");
    EXPECT_EQ("GET", sent.method);
    EXPECT_EQ("7", sent.fields["user_id"]);
    EXPECT_EQ("42", sent.fields["to_rob_home_id"]);
    EXPECT_EQ("Ann&user_id=3", urlDecode(sent.fields["to_rob_character_name"]));
    EXPECT_EQ(key, sent.fields["map_encryption_key"]);
    EXPECT_EQ(40u, key.size());
    EXPECT_NE(std::string::npos, sent.target.find("&sequence_number=100&ticket_hmac="));

    EXPECT_EQ("Ann Lee", page.getOwnerName());
    EXPECT_EQ("501:2#502:1", page.getBackpackContents());
    EXPECT_EQ("3#4", page.getGalleryContents());
    EXPECT_EQ(120, page.getWifeMoney());
    EXPECT_EQ(77, page.getMusicSeed());
    EXPECT_EQ("Wilma", page.getWifeName());
    EXPECT_EQ("Sonny", page.getSonName());
    EXPECT_EQ("Dotty", page.getDaughterName());
    EXPECT_EQ(300, page.getMaxSeconds());
    EXPECT_EQ(nullptr, page.getStatusKey());
    // Quitting stays blocked: the robbery goes on.
    EXPECT_TRUE(fakePlatform::quittingBlocked);

    ASSERT_TRUE(page.hasHouseMap());
    std::string map = page.takeHouseMap();
    EXPECT_EQ(plainMap, map);
    // Taking the map moves it out of the page, so a second take yields an empty string instead of
    // the same map again.
    EXPECT_FALSE(page.hasHouseMap());
    EXPECT_EQ("", page.takeHouseMap());

    // A second check-out makes another key.
    mServer->answer("start_rob_house", "DENIED");
    page.base_makeActive(true);
    EXPECT_NE(key, std::string(page.getMapEncryptionKeyUsed()));
    settle(&page, [&] { return page.isRequestOpen(); });
}

TEST_F(RobPages, CheckoutRefusalsAndBadAnswersOfferOnlyTheMenu) {
    // The key does not matter here: the answers built from this text are refused for their token
    // count or closing word.
    std::string good = checkoutAnswer("whatever");
    struct Case {
        std::string answer;
        const char *status;
    } cases[] = {
        {"DENIED", "houseBeingRobbedOrEdited"},
        {"RECLAIMED", "houseReclaimed"},
        {"CHILLING", "houseChilling"},
        {good.substr(0, good.size() - 3), "err_badServerResponse"},  // 10 tokens
        {good + " OK", "err_badServerResponse"},                     // 12 tokens
        {good.substr(0, good.size() - 2) + "NO", "err_badServerResponse"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        RobCheckoutHousePage page;
        page.setToRobHomeID(1);
        page.setToRobCharacterName("X");
        mServer->answer("start_rob_house", c.answer);
        // Blocked again for each case, so that finding it false afterwards shows the page itself
        // released it.
        fakePlatform::quittingBlocked = true;
        page.base_makeActive(true);
        settle(&page, [&] { return page.isRequestOpen(); });
        EXPECT_STREQ(c.status, page.getStatusKey());
        EXPECT_TRUE(page.isStatusError());
        EXPECT_TRUE(page.getMenuButton()->isVisible());
        EXPECT_FALSE(fakePlatform::quittingBlocked);
        EXPECT_FALSE(page.hasHouseMap());
        page.actionPerformed((GUIComponent *)page.getMenuButton());
        EXPECT_TRUE(page.getReturnToMenu());
    }
}

TEST_F(RobPages, CheckoutOwnerYouIsTranslated) {
    RobCheckoutHousePage page;
    page.setToRobCharacterName("You");
    page.base_makeActive(true);
    mServer->answer("start_rob_house", checkoutAnswer(page.getMapEncryptionKeyUsed(), "You"));
    settle(&page, [&] { return page.isRequestOpen(); });
    EXPECT_EQ("You (self)", page.getOwnerName());
}

namespace {

class Checkin : public RobPages {
  protected:
    // Plays one whole check-in on a new page. inSuccess is 0 for a death, 1 for reaching the vault
    // and 2 for leaving without it, as the expected messages show.
    void run(const std::string &inAnswer, int inSuccess) {
        mPage.reset(new RobCheckinHousePage());
        mPage->setHouseMap("earlier map");
        // Set twice: the later map must replace the earlier one, which the enciphering test
        // confirms by finding only plainMap in the request.
        mPage->setHouseMap(plainMap);
        mPage->setSuccess(inSuccess);
        mPage->setBackpackContents("501:1");
        mPage->setMoveList("m79#m78#L");
        // False here and true on the next line, so swapping the two similar flags would show in
        // the request body.
        mPage->setWifeKilledRobber(false);
        mPage->setWifeKilled(true);
        mPage->setWifeRobbed(true);
        mPage->setFamilyKilledCount(2);
        mServer->answer("end_rob_house", inAnswer);
        fakePlatform::quittingBlocked = true;
        mPage->base_makeActive(true);
        EXPECT_FALSE(mPage->getHomeButton()->isVisible());
        settle(mPage.get(), [&] { return mPage->isRequestOpen(); });
    }
    int visibleSlots() {
        int n = 0;
        for (int i = 0; i < numRobVaultSlots; i++) n += mPage->getVaultSlot(i)->isVisible();
        return n;
    }
    std::unique_ptr<RobCheckinHousePage> mPage;
};

}  // namespace

TEST_F(Checkin, PostsTheRobberyWithTheMapEncipheredUnderAFreshKey) {
    // The answer holds money, tools, paintings and OK. A lone "#" stands for an empty list, which
    // keeps the token count at four.
    run("250 501:1#502:3#503:1 # OK", 1);
    SeenRequest sent = mServer->last("end_rob_house");
    EXPECT_EQ("POST", sent.method);
    // Here the ticket follows the sequence number directly and the robbery's fields come after it,
    // unlike in the list requests, where it is last.
    EXPECT_EQ(0u, sent.body.find("action=end_rob_house&user_id=7&sequence_number=100&"
                                 "ticket_hmac="));
    EXPECT_NE(std::string::npos,
              sent.body.find("&success=1&wife_killed_robber=0&wife_killed=1&wife_robbed=1&"
                             "family_killed_count=2&backpack_contents=501:1&"
                             "move_list=m79#m78#L&map_encryption_key="));
    std::string key = sent.fields["map_encryption_key"];
    EXPECT_EQ(40u, key.size());
    std::string cipher = urlDecode(sent.fields["encrypted_house_map"]);
    // Deciphers with the key from the same request, as the receiver would have to; take frees the
    // result.
    EXPECT_EQ(plainMap, take(sha1Decrypt(key.c_str(), cipher.c_str())));

    EXPECT_EQ(250, mPage->getMoneyTaken());
    EXPECT_FALSE(fakePlatform::quittingBlocked);
    EXPECT_TRUE(mPage->getHomeButton()->isVisible());
    // Three kinds in one row centred on x = 0 at y = 4.75.
    ASSERT_EQ(3, visibleSlots());
    // Slots are 1.5 apart, so three of them centred on 0 lie at -1.5, 0 and 1.5.
    EXPECT_DOUBLE_EQ(-1.5, mPage->getVaultSlot(0)->getPosition().x);
    EXPECT_DOUBLE_EQ(0, mPage->getVaultSlot(1)->getPosition().x);
    EXPECT_DOUBLE_EQ(1.5, mPage->getVaultSlot(2)->getPosition().x);
    EXPECT_DOUBLE_EQ(4.75, mPage->getVaultSlot(2)->getPosition().y);
    // The gallery sits 2.5 below the last row of tools: 4.75 - 2.5 = 2.25.
    EXPECT_DOUBLE_EQ(2.25, mPage->getGalleryPosition().y);
    EXPECT_STREQ("robStuffSuccess", mPage->getResultMessageKey());
    clearRecordedDraws();
    mPage->base_draw({0, 0}, 20);
    // The text is compared without its spaces, and backpackDropVault appears as the bare key
    // because the fixture gives it no translation.
    EXPECT_NE(nullptr, findText(drawnTexts(), "backpackDropVault$250andtheseitems:"));

    mPage->actionPerformed((GUIComponent *)mPage->getHomeButton());
    EXPECT_TRUE(mPage->getReturnToHome());
}

TEST_F(Checkin, LootLayoutAndMessages) {
    // Nine kinds: the 6 x 8 grid, the archive 2.5 below the second row.
    std::string nine;
    // Builds "501:1#502:1" and so on up to 509, with a separator before each item except the
    // first.
    for (int i = 0; i < 9; i++) nine += (i ? "#" : "") + std::to_string(501 + i) + ":1";
    run("10 " + nine + " 7#8 OK", 2);
    ASSERT_EQ(9, visibleSlots());
    EXPECT_DOUBLE_EQ(-5.25, mPage->getVaultSlot(0)->getPosition().x);
    // Eight slots fill a row, so index 8 begins the second one: x is back at -3.5 x 1.5 = -5.25
    // and y is 4.75 - 1.5 = 3.25. The gallery then follows at 3.25 - 2.5 = 0.75.
    EXPECT_DOUBLE_EQ(-5.25, mPage->getVaultSlot(8)->getPosition().x);
    EXPECT_DOUBLE_EQ(3.25, mPage->getVaultSlot(8)->getPosition().y);
    EXPECT_DOUBLE_EQ(0.75, mPage->getGalleryPosition().y);
    ASSERT_EQ(2, mPage->getNumPaintingsTaken());
    EXPECT_EQ("7#8", mPage->getGalleryDisplay()->getContentsString());
    clearRecordedDraws();
    mPage->base_draw({0, 0}, 20);
    EXPECT_NE(nullptr, findText(drawnTexts(), "backpackDropLeave$10andtheseitems:"));

    // Nothing but money.
    run("0 # # OK", 1);
    EXPECT_EQ(0, visibleSlots());
    EXPECT_EQ(0, mPage->getNumPaintingsTaken());
    EXPECT_DOUBLE_EQ(4, mPage->getGalleryPosition().y);
    EXPECT_STREQ("robSuccess", mPage->getResultMessageKey());

    // One tool, or one painting: one item.
    run("5 501:1 # OK", 1);
    EXPECT_STREQ("robOneItemSuccess", mPage->getResultMessageKey());
    run("5 # 12 OK", 1);
    EXPECT_STREQ("robOneItemSuccess", mPage->getResultMessageKey());
    // Quantities count, not kinds: two pieces of tool 501 fill one slot but already need the
    // plural message.
    run("5 501:2 # OK", 1);
    EXPECT_STREQ("robStuffSuccess", mPage->getResultMessageKey());
}

TEST_F(Checkin, RefusalsDeathAndBadAnswers) {
    // home and startOver are the two ways off the page, and each case offers exactly one. The
    // malformed answers have five tokens, three tokens, or a wrong closing word.
    struct Case {
        const char *answer;
        int success;
        const char *status;
        bool home, startOver;
    } cases[] = {
        {"DENIED", 1, "houseCheckInFailed", true, false},
        {"OUT_OF_TIME", 1, "leaveOutOfTime", false, true},
        {"5 # # # OK", 1, "err_badServerResponse", true, false},
        {"5 # OK", 1, "err_badServerResponse", true, false},
        {"5 # # NO", 1, "err_badServerResponse", true, false},
        {"0 # # OK", 0, "deathMessage", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        run(c.answer, c.success);
        EXPECT_STREQ(c.status, mPage->getStatusKey());
        EXPECT_TRUE(mPage->isStatusError());
        EXPECT_EQ(c.home, (bool)mPage->getHomeButton()->isVisible());
        EXPECT_EQ(c.startOver, (bool)mPage->getStartOverButton()->isVisible());
        EXPECT_FALSE(fakePlatform::quittingBlocked);
        // A failed check-in or a death must show no loot message beside its status.
        EXPECT_EQ(nullptr, mPage->getResultMessageKey());
    }
    // The page is left over from the last case, the death, where starting over is the way on.
    mPage->actionPerformed((GUIComponent *)mPage->getStartOverButton());
    EXPECT_TRUE(mPage->getStartOver());
}

// No pointer event is fed to either page, so the keys must differ without help from pointer
// movement.
TEST_F(RobPages, AStillPointerStillGivesCheckoutAndCheckinKeysOfTheirOwn) {
    // Refusals are enough here, because the keys are read from the requests and not from the
    // answers.
    mServer->answer("start_rob_house", "DENIED");
    mServer->answer("end_rob_house", "DENIED");
    RobCheckoutHousePage checkout;
    checkout.base_makeActive(true);
    settle(&checkout, [&] { return checkout.isRequestOpen(); });
    RobCheckinHousePage checkin;
    checkin.setHouseMap(plainMap);
    checkin.base_makeActive(true);
    settle(&checkin, [&] { return checkin.isRequestOpen(); });
    std::string first = mServer->last("start_rob_house").fields["map_encryption_key"];
    std::string second = mServer->last("end_rob_house").fields["map_encryption_key"];
    EXPECT_EQ(40u, first.size());
    EXPECT_EQ(40u, second.size());
    EXPECT_NE(first, second);
}
