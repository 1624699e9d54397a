// The tapes: the replay menu, both log fetch pages against a scripted
// server on loopback (the exact requests, the 12- and 9-token answers,
// refusals and bad shapes, the names), and the replay page on the shipped
// game elements (description, backpack slots and their rings, the grid's
// controls through the page, music, malformed logs).  The agreement test
// plays robberies on the robbery page, fetches their tapes and replays them
// to the same end.
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "elements/houseObjects.h"
#include "elements/houseTransitions.h"
#include "elements/tools.h"
#include "music/musicPlayer.h"
#include "music/musicPlayerState.h"
#include "ostrakit/util/stringUtils.h"
#include "pages/FetchReplayPages.h"
#include "pages/ReplayRobHousePage.h"
#include "pages/RobHousePage.h"
#include "pages/RobPickList.h"
#include "pages/RobberyReplayMenuPage.h"
#include "protocol/loginState.h"
#include "protocol/serialWebRequests.h"
#include "protocol/ticketHash.h"
#include "robPagesTestSupport.h"
#include "shell/shellState.h"
#include "shellTestSupport.h"
#include "simTestHouses.h"
#include "widgets/elementSprites.h"
#include "widgets/inventorySlots.h"

namespace {

// Takes over a heap string: the text is copied and the original released with delete[], so the
// caller must not use the pointer again. A null comes back as "<null>", which makes a comparison
// fail with readable output.
std::string take(char *inText) {
    std::string s = inText != nullptr ? inText : "<null>";
    delete[] inText;
    return s;
}

// For strings that stay owned by whoever returned them, such as the page's description. Unlike
// take() it releases nothing.
std::string str(const char *inText) { return inText != nullptr ? inText : "<null>"; }

// Counts the notes switched on over all parts of the music grid, so 0 means silence. Two pieces
// with the same count are equal only in number, not note by note.
int notesOn() {
    int count = 0;
    for (int p = 0; p < music::numParts; p++)
        for (int y = 0; y < music::h; y++)
            for (int x = 0; x < music::w; x++) count += music::noteToggles[p][y][x];
    return count;
}

class Tapes : public ShellTest {
  protected:
    // The base fixture comes first, and the game's tables are filled only after the elements link
    // exists in the working directory. TearDown undoes the five element, table and music steps in
    // the opposite order.
    void SetUp() override {
        ShellTest::SetUp();
        writeTestPicture("skull.tga", 16, 16);
        // The shipped elements, read where the game reads them.
        ASSERT_EQ(0, symlink(BRICKLORE_ELEMENTS_DIR, "gameElements"));
        attachElementSprites();
        initHouseObjects();
        initTools();
        initHouseTransitions();
        initMusicPlayer();
        setSharedServerSecret("tapes secret");
        mServer.reset(new ScriptedGameServer());
        // The global owns its string, so the previous one is released before the replacement is
        // stored. The same goes for downloadCode below.
        delete[] serverURL;
        serverURL = stringDuplicate(mServer->base().c_str());
        delete[] downloadCode;
        downloadCode = stringDuplicate("ab12-cd34");
        // These two values turn up in the expected requests: user_id=7, and a ticket made with
        // sequence number 100 for the first fetch of a test.
        userID = 7;
        serverSequenceNumber = 100;
        musicOff = 0;
        fakePlatform::clockSeconds = 5000;
        // Chosen to differ from the bare "You" the server sends, so a test can tell a translated
        // name from one passed through.
        fakePlatform::translations["nameYou"] = "You (self)";
        fakePlatform::translations["nameSelf"] = "their own house";
        // The arguments go in the order robber, victim, loot. The ## stays in the description text
        // and divides the names from the loot.
        fakePlatform::translations["replayDescription"] = "Tape of %s robbing %s##Loot: $%d";
        fakePlatform::translations["replayDescriptionBounty"] =
            "Bounty tape of %s robbing %s##Loot: $%d";
    }
    void TearDown() override {
        mServer.reset();
        freeMusicPlayer();
        freeHouseTransitions();
        freeTools();
        freeHouseObjects();
        detachElementSprites();
        delete[] serverURL;
        // Set to null after the release, because the next SetUp starts with a delete[] of the same
        // global and would otherwise free it twice.
        serverURL = nullptr;
        delete[] downloadCode;
        downloadCode = nullptr;
        userID = -1;
        playerIsAdmin = 0;
        setSharedServerSecret(nullptr);
        ShellTest::TearDown();
    }

    // Steps inPage until the answer is in (the menu button shows or the
    // record is ready).
    void settle(FetchReplayPage *inPage) {
        // Ends on either outcome, and gives up after 4000 rounds of at least half a millisecond,
        // about two seconds. Giving up is silent, so callers must check for the record or the
        // refusal themselves.
        for (int i = 0;
             i < 4000 && !inPage->getRecordReady() && !inPage->getMenuButton()->isVisible(); i++) {
            // The fetch only advances when the page is stepped, and the short sleep leaves the
            // loopback server time to answer between steps.
            inPage->base_step();
            usleep(500);
        }
    }
    void settleList(RobberyReplayMenuPage *inPage) {
        // A refused list closes its request too, so this loop ends for good and bad answers alike.
        for (int i = 0; i < 4000 && inPage->getPickList()->isRequestOpen(); i++) {
            inPage->base_step();
            usleep(500);
        }
        // Rows are revealed one every few frames.
        stepFrames(inPage, 40);
    }
    // The ticket the page made with sequence number inSequence.
    std::string ticketFor(int inSequence) {
        // The ticket depends on the global sequence number, which has moved on by the time a test
        // checks a request. The number is set back for the hash and then restored, so the page's
        // next request still gets the ticket it would have had.
        int saved = serverSequenceNumber;
        serverSequenceNumber = inSequence;
        std::string t = take(getTicketHash());
        serverSequenceNumber = saved;
        return t;
    }
    // Cuts the parameters out of a GET target: everything after the first question mark, or an
    // empty string when there is none. The list request carries its parameters in the body, so its
    // test reads that instead.
    static std::string query(const SeenRequest &inRequest) {
        size_t q = inRequest.target.find('?');
        return q == std::string::npos ? "" : inRequest.target.substr(q + 1);
    }

    // Created in SetUp and reset first in TearDown, before the globals that point at its address
    // are released.
    std::unique_ptr<ScriptedGameServer> mServer;
};

// Goes through the page's own pointer handlers, so the page reacts as it would to a player.
// Visibility is not checked here; tests that depend on a button being shown check it before the
// click.
void click(GamePage *inPage, Button *inButton) {
    doublePair at = inButton->getPosition();
    // Buttons of the grid sit relative to the grid, which is at (0, 0).
    inPage->base_pointerMove(at.x, at.y);
    inPage->base_pointerDown(at.x, at.y);
    inPage->base_pointerUp(at.x, at.y);
}

// The texts the page draws, with its grid hidden (the shroud's sprites are
// not what these tests read).
std::vector<DrawnText> textsOf(ReplayRobHousePage *inPage) {
    // Draws recorded earlier are cleared before the page is drawn, so the result holds this one
    // frame only. The grid is shown again before returning, since callers go on clicking its
    // buttons.
    inPage->getGrid()->setVisible(false);
    clearRecordedDraws();
    inPage->base_draw({0, 0}, 20);
    inPage->getGrid()->setVisible(true);
    return drawnTexts();
}

// The backpack the replay page's slots hold now.
std::string slotsOf(ReplayRobHousePage *inPage) {
    // The result has the form of a log's backpack text, such as "300:2#302:1", so it can be
    // compared directly with what the robbery page reports as left over.
    InventorySlotButton *slots[8];
    for (int i = 0; i < 8; i++) slots[i] = inPage->getPackSlot(i);
    return take(stringFromInventorySlots(slots, 8));
}

// A fetched record, field by field.
struct LogFields {
    // The tests fill this struct by position, so the order of the fields matters: swapping two of
    // the same type would still compile and compare the wrong things.
    const char *robber, *victim, *map, *backpack, *moves;
    int loot;
    bool bounty;
    int wifeMoney, seed;
    const char *wife, *son, *daughter;
};

// Uses EXPECT throughout, so one run reports every field that differs instead of stopping at the
// first. The log's strings are std::string, so they are compared by content and not by pointer.
void expectLog(const LogFields &inWant, const RobberyLog &inLog) {
    EXPECT_EQ(inWant.robber, inLog.robberName);
    EXPECT_EQ(inWant.victim, inLog.victimName);
    EXPECT_EQ(inWant.map, inLog.houseMap);
    EXPECT_EQ(inWant.backpack, inLog.backpackContents);
    EXPECT_EQ(inWant.moves, inLog.moveList);
    EXPECT_EQ(inWant.loot, inLog.lootValue);
    EXPECT_EQ(inWant.bounty, (bool)inLog.isBounty);
    EXPECT_EQ(inWant.wifeMoney, inLog.wifeMoney);
    EXPECT_EQ(inWant.seed, inLog.musicSeed);
    EXPECT_EQ(inWant.wife, inLog.wifeName);
    EXPECT_EQ(inWant.son, inLog.sonName);
    EXPECT_EQ(inWant.daughter, inLog.daughterName);
}

// A refused or misshapen answer: its status shown as an error, only the
// way to the menu offered, no record.
void expectRefused(FetchReplayPage *inPage, const char *inStatus) {
    // A null status key fails this check instead of crashing, because EXPECT_STREQ accepts null
    // pointers.
    EXPECT_STREQ(inStatus, inPage->getStatusKey());
    EXPECT_TRUE(inPage->isStatusError());
    EXPECT_TRUE(inPage->getMenuButton()->isVisible());
    EXPECT_FALSE(inPage->getRecordReady());
}

// A get_robbery_log answer.
std::string robberyAnswer(const std::string &inMap, const std::string &inBackpack,
                          const std::string &inMoves, const std::string &inLoot = "450",
                          const std::string &inRobber = "Rob_The_Hood",
                          const std::string &inVictim = "You", int inWifeMoney = 120,
                          int inSeed = 77) {
    // Builds the twelve tokens in the order robber, victim, map, backpack, moves, loot, wife's
    // money, seed, three family names and OK. Spaces separate the tokens, so a name with spaces
    // has to be written with underscores.
    return inRobber + " " + inVictim + " " + inMap + " " + inBackpack + " " + inMoves + " " +
           inLoot + " " + std::to_string(inWifeMoney) + " " + std::to_string(inSeed) +
           " Wilma Sonny Dotty OK";
}

}  // namespace

// ---- fetching a robbery's tape ----

TEST_F(Tapes, RobberyLogRequestAndAnswer) {
    // Follows one page object through two fetches, so it also shows that nothing of the first
    // record survives into the second.
    FetchRobberyReplayPage page;
    page.setLogID(31);
    mServer->answer("get_robbery_log", robberyAnswer("1#0#999", "300:2#302:1", "m79#m80", "b450"));
    // Activation sends the request, but no step has run yet, so neither the record nor the way out
    // may show at this point.
    page.base_makeActive(true);
    EXPECT_FALSE(page.getMenuButton()->isVisible());
    EXPECT_FALSE(page.getRecordReady());
    settle(&page);

    SeenRequest sent = mServer->last("get_robbery_log");
    EXPECT_EQ("GET", sent.method);
    // The whole query is compared, including the order of the fields and the ticket at the end.
    EXPECT_EQ("action=get_robbery_log&user_id=7&log_id=31&" + ticketFor(100), query(sent));

    ASSERT_TRUE(page.getRecordReady());
    EXPECT_EQ(nullptr, page.getStatusKey());
    EXPECT_FALSE(page.getMenuButton()->isVisible());
    RobberyLog log = page.getLogRecord();
    // Three conversions show here: Rob_The_Hood loses its underscores, the victim "You" becomes
    // the nameYou translation, and b450 splits into a loot of 450 and the bounty flag.
    expectLog({"Rob The Hood", "You (self)", "1#0#999", "300:2#302:1", "m79#m80", 450, true, 120,
               77, "Wilma", "Sonny", "Dotty"},
              log);

    // The next fetch drops the old record at once and takes a new ticket.
    mServer->answer("get_robbery_log", robberyAnswer("1#0#999", "#", "m79", "450", "Ann"));
    page.setLogID(32);
    page.base_makeActive(true);
    EXPECT_FALSE(page.getRecordReady());
    // The record is already empty before the second answer arrives, so a caller that reads too
    // early cannot replay the previous tape.
    EXPECT_EQ("", page.getLogRecord().houseMap);
    settle(&page);
    // The first fetch used sequence number 100 and moved the counter on by one, so this one must
    // be signed with 101.
    EXPECT_EQ("action=get_robbery_log&user_id=7&log_id=32&" + ticketFor(101),
              query(mServer->last("get_robbery_log")));
    ASSERT_TRUE(page.getRecordReady());
    log = page.getLogRecord();
    EXPECT_EQ(450, log.lootValue);
    EXPECT_FALSE(log.isBounty);
    EXPECT_EQ("Ann", log.robberName);
}

TEST_F(Tapes, RobberyLogRefusalsAndBadShapesOfferOnlyTheMenu) {
    // The bad shapes are cut from this valid answer. Taking 3 characters off its end removes " OK"
    // and leaves 11 tokens, while adding " OK" makes 13; both miss the required 12.
    std::string good = robberyAnswer("1#0#999", "#", "m79");
    struct Case {
        std::string answer;
        const char *status;
    } cases[] = {
        {"DENIED", "robberyLogNotFound"},
        {good.substr(0, good.size() - 9), "err_badServerResponse"},  // 11 tokens, no daughter
        {good.substr(0, good.size() - 3), "err_badServerResponse"},  // 11 tokens, no OK
        {good + " OK", "err_badServerResponse"},                     // 13 tokens
        {good.substr(0, good.size() - 2) + "NO", "err_badServerResponse"},
        {"", "err_badServerResponse"},
        {"OK", "err_badServerResponse"},
    };
    // Each case gets its own page, and the trace names the answer, so a failure can be matched to
    // its row in the table.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        FetchRobberyReplayPage page;
        page.setLogID(3);
        mServer->answer("get_robbery_log", c.answer);
        page.base_makeActive(true);
        settle(&page);
        expectRefused(&page, c.status);
        // Even an answer that is wrong only at its end leaves the record empty. Nothing is taken
        // over before the whole shape has been accepted.
        EXPECT_EQ("", page.getLogRecord().houseMap);
        EXPECT_FALSE(page.getReturnToMenu());
        click(&page, page.getMenuButton());
        EXPECT_TRUE(page.getReturnToMenu());
        // A fresh activation clears the way out again.
        mServer->answer("get_robbery_log", good);
        // The same page fetches again, now with a valid answer, to show that a refusal does not
        // block it for good.
        page.base_makeActive(true);
        EXPECT_FALSE(page.getReturnToMenu());
        EXPECT_EQ(nullptr, page.getStatusKey());
        settle(&page);
        EXPECT_TRUE(page.getRecordReady());
    }
}

// A leading b marks a bounty and the rest is read as a number, so "b450" gives 450 with the flag
// and a bare "b" gives 0 with the flag. Text that is no number, such as "x12", counts as 0. None
// of these tokens makes the page refuse the log.
TEST_F(Tapes, LootValueTokens) {
    struct Case {
        const char *token;
        int value;
        bool bounty;
    } cases[] = {{"450", 450, false}, {"b450", 450, true}, {"0", 0, false},
                 {"b0", 0, true},     {"b", 0, true},      {"x12", 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.token);
        FetchRobberyReplayPage page;
        mServer->answer("get_robbery_log", robberyAnswer("1#0#999", "#", "m79", c.token));
        page.base_makeActive(true);
        settle(&page);
        ASSERT_TRUE(page.getRecordReady());
        EXPECT_EQ(c.value, page.getLogRecord().lootValue);
        EXPECT_EQ(c.bounty, (bool)page.getLogRecord().isBounty);
    }
}

// ---- fetching a self test's tape ----

TEST_F(Tapes, SelfTestLogRequestAndAnswer) {
    // This answer has nine tokens: robber, map, moves, wife's money, seed, three family names and
    // OK. The victim, backpack and loot are not sent.
    FetchSelfTestReplayPage page;
    page.setOwnerID(42);
    page.setOwnerCharacterName("Ann_Lee");
    mServer->answer("get_self_test_log", "Ann_Lee 1#0#999 m79#m80 60 91 Wilma Sonny Dotty OK");
    page.base_makeActive(true);
    settle(&page);
    EXPECT_EQ(
        "action=get_self_test_log&user_id=7&house_owner_id=42"
        "&house_owner_character_name=Ann_Lee&" +
            ticketFor(100),
        query(mServer->last("get_self_test_log")));
    ASSERT_TRUE(page.getRecordReady());
    // The missing fields get fixed values: the nameSelf translation as victim, an empty backpack,
    // a loot of 0 and no bounty. The 60 and 91 are the wife's money and the music seed.
    expectLog({"Ann Lee", "their own house", "1#0#999", "", "m79#m80", 0, false, 60, 91, "Wilma",
               "Sonny", "Dotty"},
              page.getLogRecord());
}

TEST_F(Tapes, SelfTestOwnerNameIsEncodedOnTheWayOut) {
    // A name from the server's list cannot add or change request fields.
    FetchSelfTestReplayPage page;
    page.setOwnerID(42);
    // Sent as it stands, this name would add a second user_id and a second house_owner_id to the
    // query, and its space and percent sign would upset the parsing. No answer is scripted for
    // this fetch, as only the request is examined.
    page.setOwnerCharacterName("Ann&user_id=3&house_owner_id=1 L%");
    page.base_makeActive(true);
    settle(&page);
    SeenRequest sent = mServer->last("get_self_test_log");
    EXPECT_EQ("7", sent.fields["user_id"]);
    EXPECT_EQ("42", sent.fields["house_owner_id"]);
    // Decoding must give back the exact name, so the encoding has to be reversible and not simply
    // drop the awkward characters.
    EXPECT_EQ("Ann&user_id=3&house_owner_id=1 L%",
              urlDecode(sent.fields["house_owner_character_name"]));
    // A raw space would end the target early in the HTTP request line.
    EXPECT_EQ(std::string::npos, sent.target.find(' '));
}

TEST_F(Tapes, SelfTestRefusalsAndBadShapes) {
    // The valid form has nine tokens ending in OK. The rows miss it by one token fewer, by one
    // more, by a wrong last word, and by the twelve tokens of a robbery log.
    struct Case {
        std::string answer;
        const char *status;
    } cases[] = {
        {"DENIED", "robberyLogNotFound"},
        {"Ann 1#0#999 m79 60 91 Wilma Sonny OK", "err_badServerResponse"},              // 8
        {"Ann 1#0#999 m79 60 91 Wilma Sonny Dotty Extra OK", "err_badServerResponse"},  // 10
        {"Ann 1#0#999 m79 60 91 Wilma Sonny Dotty KO", "err_badServerResponse"},
        // A robbery log's shape is not a self test's.
        {robberyAnswer("1#0#999", "#", "m79"), "err_badServerResponse"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        FetchSelfTestReplayPage page;
        page.setOwnerID(1);
        page.setOwnerCharacterName("Ann");
        mServer->answer("get_self_test_log", c.answer);
        page.base_makeActive(true);
        settle(&page);
        expectRefused(&page, c.status);
    }
}

// ---- the replay menu ----

TEST_F(Tapes, ReplayMenuButtonsFromEditingAndFromTheMenu) {
    // Two tapes are listed, with the log id as the first field of each row. The 0#0 line is not
    // counted as a row.
    mServer->answer("list_logged_robberies",
                    "9#You#Rob_The_Hood#b40#17#2#1\n8#You#Ann#300#5#0#0\n0#0\nOK");
    // Both ways of reaching the menu run through the same checks. Just one of the two exit buttons
    // may show, depending on the flag set before activation.
    for (bool fromEditing : {true, false}) {
        SCOPED_TRACE(fromEditing);
        RobberyReplayMenuPage page;
        page.setEditHouseOnDone(fromEditing);
        page.base_makeActive(true);
        EXPECT_EQ(fromEditing, (bool)page.getEditHouseButton()->isVisible());
        EXPECT_EQ(!fromEditing, (bool)page.getMenuButton()->isVisible());
        EXPECT_FALSE(page.getReplayButton()->isVisible());
        // With no tape selected the id is -1, so a caller should ask for it only once the replay
        // button shows.
        EXPECT_EQ(-1, page.getLogID());
        settleList(&page);
        SeenRequest sent = mServer->last("list_logged_robberies");
        // A find result of 0 means the body starts with this text. What follows user_id is not
        // compared here.
        EXPECT_EQ(0u, sent.body.find("action=list_logged_robberies&skip=0&limit=8&name_search=&"
                                     "user_id=7&"));
        ASSERT_EQ(2, page.getPickList()->getNumRows());

        // Picking a tape shows the replay button; its id is the log id.
        page.base_pointerDown(0, 2.625 - 0.75);
        page.base_pointerUp(0, 2.625 - 0.75);
        EXPECT_TRUE(page.getReplayButton()->isVisible());
        // The pointer went down at y = 2.625 - 0.75 = 1.875, one row below the first, so the
        // second listed tape is chosen and its id is 8.
        EXPECT_EQ(8, page.getLogID());
        // Selecting a row must not start the replay by itself; that takes the button pressed next.
        EXPECT_FALSE(page.getStartReplay());
        click(&page, page.getReplayButton());
        EXPECT_TRUE(page.getStartReplay());

        // The way out is the one shown.
        click(&page, fromEditing ? page.getEditHouseButton() : page.getMenuButton());
        EXPECT_EQ(fromEditing, (bool)page.getStartEditHouse());
        EXPECT_EQ(!fromEditing, (bool)page.getReturnToMenu());

        // Coming back fresh clears the flags, the selection and the button,
        // and asks for the list again keeping the page.
        page.base_makeActive(true);
        // The shell reads these flags to change pages, so one left over from the last visit would
        // send the player straight off the menu again.
        EXPECT_FALSE(page.getStartReplay());
        EXPECT_FALSE(page.getStartEditHouse());
        EXPECT_FALSE(page.getReturnToMenu());
        EXPECT_FALSE(page.getReplayButton()->isVisible());
        EXPECT_EQ(-1, page.getLogID());
        settleList(&page);
    }
}

TEST_F(Tapes, ReplayMenuListRefusalShowsOnThePage) {
    mServer->answer("list_logged_robberies", "DENIED");
    RobberyReplayMenuPage page;
    page.setEditHouseOnDone(false);
    page.base_makeActive(true);
    settleList(&page);
    EXPECT_STREQ("listFetchFailed", page.getStatusKey());
    EXPECT_TRUE(page.isStatusError());
    // The way out must survive a failed list, or the player would be stuck on a page with nothing
    // to pick.
    EXPECT_TRUE(page.getMenuButton()->isVisible());
    EXPECT_FALSE(page.getReplayButton()->isVisible());
}

// ---- the replay page ----

namespace {

// Builds a log without going through a fetch page, so names are given in the form they are shown
// in, with spaces and not underscores. Every field is set, and the defaults describe a plain
// robbery with an empty backpack.
RobberyLog makeLog(const std::string &inMap, const std::string &inMoves,
                   const std::string &inBackpack = "#", int inLoot = 450, bool inBounty = false) {
    RobberyLog log;
    log.robberName = "Rob The Hood";
    log.victimName = "Ann";
    log.wifeName = "Wilma";
    log.sonName = "Sonny";
    log.daughterName = "Dotty";
    log.houseMap = inMap;
    log.backpackContents = inBackpack;
    log.moveList = inMoves;
    log.lootValue = inLoot;
    log.wifeMoney = 0;
    log.musicSeed = 91;
    log.isBounty = inBounty;
    return log;
}

}  // namespace

TEST_F(Tapes, DescriptionIsBountyOrPlain) {
    TestHouse h;
    h.put(4, 6, oVault);
    for (bool bounty : {true, false}) {
        SCOPED_TRACE(bounty);
        RobberyLog held = makeLog(h.map(), "m79", "#", 450, bounty);
        ReplayRobHousePage page;
        page.setLog(held);
        page.base_makeActive(true);
        std::string expected = std::string(bounty ? "Bounty tape" : "Tape") +
                               " of Rob The Hood robbing Ann##Loot: $450";
        // The description is made from the log's fields and a translation, and isBounty alone
        // decides which of the two translations is used.
        EXPECT_EQ(expected, str(page.getDescription()));
        std::vector<DrawnText> texts = textsOf(&page);
        // The texts to look for are written without spaces, and the parts before and after the ##
        // are looked up separately.
        const DrawnText *first = findText(
            texts, bounty ? "BountytapeofRobTheHoodrobbingAnn" : "TapeofRobTheHoodrobbingAnn");
        ASSERT_NE(nullptr, first);
        EXPECT_NEAR(7 + testFontLift, first->y, 0.3);
        EXPECT_NE(nullptr, findText(texts, "Loot:$450"));
        EXPECT_NE(nullptr, findText(texts, "robBackpack"));
    }
}

TEST_F(Tapes, NamesWithFormatCharactersAreShownAsText) {
    TestHouse h;
    h.put(4, 6, oVault);
    RobberyLog held = makeLog(h.map(), "m79");
    // The name reaches the formatter as an argument and never as the format itself, so its percent
    // signs must come out unchanged. The page is not activated here, which shows that setLog alone
    // prepares the description.
    held.robberName = "%s%d%n";
    ReplayRobHousePage page;
    page.setLog(held);
    EXPECT_EQ("Tape of %s%d%n robbing Ann##Loot: $450", str(page.getDescription()));
}

TEST_F(Tapes, BackpackSlotsComeFromTheLog) {
    TestHouse h;
    h.put(4, 6, oVault);
    // Entries are tool id and quantity joined by a colon and separated by #. They fill the slots
    // in order, so 300:2 puts two saws in slot 0 and 305:4 four darts in slot 2.
    RobberyLog held = makeLog(h.map(), "m79", "300:2#302:1#305:4");
    ReplayRobHousePage page;
    page.setLog(held);
    EXPECT_EQ(tSaw, page.getPackSlot(0)->getObject());
    EXPECT_EQ(2, page.getPackSlot(0)->getQuantity());
    EXPECT_EQ(tPlank, page.getPackSlot(1)->getObject());
    EXPECT_EQ(tDart, page.getPackSlot(2)->getObject());
    EXPECT_EQ(4, page.getPackSlot(2)->getQuantity());
    // An object of -1 marks an empty slot.
    for (int i = 3; i < 8; i++) EXPECT_EQ(-1, page.getPackSlot(i)->getObject());
    // Two columns, four rows.
    EXPECT_DOUBLE_EQ(7.25, page.getPackSlot(0)->getPosition().x);
    // Slots run across and then down, 1.5 apart: slot 7 is in the second column of the fourth row,
    // so its y is 4 - 3 * 1.5 = -0.5.
    EXPECT_DOUBLE_EQ(8.75, page.getPackSlot(1)->getPosition().x);
    EXPECT_DOUBLE_EQ(4, page.getPackSlot(0)->getPosition().y);
    EXPECT_DOUBLE_EQ(-0.5, page.getPackSlot(7)->getPosition().y);

    // A later log replaces them.
    RobberyLog next = makeLog(h.map(), "m79", "304:1");
    page.setLog(next);
    EXPECT_EQ(tCutters, page.getPackSlot(0)->getObject());
    // The shorter log must also clear the slots it does not mention, or the plank of the first log
    // would still be in slot 1.
    EXPECT_EQ(-1, page.getPackSlot(1)->getObject());
}

TEST_F(Tapes, SelfTestReplayShowsTheOwnerAndAnEmptyBackpack) {
    TestHouse h;
    h.put(4, 6, oVault);
    FetchSelfTestReplayPage fetch;
    fetch.setOwnerID(42);
    fetch.setOwnerCharacterName("Ann_Lee");
    // The last move goes to cell 82, where the vault at (4, 6) stands, so a full replay has to end
    // in success.
    mServer->answer("get_self_test_log", "Ann_Lee " + h.map() + " m79#m80#m81#m82 0 91 W S D OK");
    fetch.base_makeActive(true);
    settle(&fetch);
    ASSERT_TRUE(fetch.getRecordReady());
    ReplayRobHousePage page;
    page.setLog(fetch.getLogRecord());
    page.base_makeActive(true);
    for (int i = 0; i < 8; i++) EXPECT_EQ(-1, page.getPackSlot(i)->getObject());
    EXPECT_EQ("Tape of Ann Lee robbing their own house##Loot: $0", str(page.getDescription()));
    page.getGrid()->playAtFullSpeed();
    // Ten frames are more than the four moves need at full speed.
    stepFrames(&page, 10);
    EXPECT_TRUE(page.getGrid()->getMoveListExhausted());
    EXPECT_EQ(1, page.getGrid()->getSuccess());
}

TEST_F(Tapes, ToolRingsFollowTheTapeAndRestartRefillsTheBackpack) {
    TestHouse h;
    // The brick at (3, 6) is cell 81, right in the robber's path. The tape can go on to m81 only
    // because the saw entry before it opens the wall.
    h.put(3, 6, oBrick).put(5, 6, oVault);
    RobberyLog held = makeLog(h.map(), "m79#m80#t300@81#m81#m82#m83", "300:2#302:1");
    ReplayRobHousePage page;
    page.setLog(held);
    page.base_makeActive(true);
    ReplayRobHouseGridDisplay *grid = page.getGrid();
    InventorySlotButton *saw = page.getPackSlot(0);

    // These two presses use up m79 and m80, so the next one starts the saw entry.
    click(&page, grid->getStepButton());
    click(&page, grid->getStepButton());
    EXPECT_FALSE(saw->getRingOn());
    // A logged tool use takes three steps: aim (the slot rings), pick, fire
    // (one tool used, the ring goes off).
    click(&page, grid->getStepButton());
    EXPECT_TRUE(saw->getRingOn());
    EXPECT_FALSE(page.getPackSlot(1)->getRingOn());
    EXPECT_EQ(2, saw->getQuantity());
    click(&page, grid->getStepButton());
    EXPECT_TRUE(saw->getRingOn());
    // Picking the target costs nothing yet; the saw is taken from the backpack only when the tool
    // fires.
    EXPECT_EQ(2, saw->getQuantity());
    click(&page, grid->getStepButton());
    EXPECT_FALSE(saw->getRingOn());
    EXPECT_EQ(1, saw->getQuantity());

    // Restart from the beginning: full backpack, no rings.
    ASSERT_TRUE(grid->getRestartButton()->isVisible());
    click(&page, grid->getRestartButton());
    EXPECT_EQ(tSaw, saw->getObject());
    EXPECT_EQ(2, saw->getQuantity());
    EXPECT_FALSE(saw->getRingOn());

    // Restart in the middle of aiming also takes the ring off.
    for (int i = 0; i < 3; i++) click(&page, grid->getStepButton());
    // After the restart, three presses replay both moves and the aiming step, which leaves the
    // ring on just when the second restart comes.
    EXPECT_TRUE(saw->getRingOn());
    click(&page, grid->getRestartButton());
    EXPECT_FALSE(saw->getRingOn());
    EXPECT_EQ(2, saw->getQuantity());

    // Played to the end: one saw used, the vault reached.
    click(&page, grid->getPlayButton());
    // The limit keeps a replay that never finishes from hanging the test. The checks below then
    // report it.
    for (int i = 0; i < 2000 && !grid->getMoveListExhausted(); i++) page.base_step();
    stepFrames(&page, 2);
    EXPECT_TRUE(grid->getMoveListExhausted());
    // The restart had refilled the slot to 2, and the tape holds a single saw use, so 1 must be
    // left.
    EXPECT_EQ(1, saw->getQuantity());
    EXPECT_EQ(1, grid->getSuccess());
}

TEST_F(Tapes, ControlsThroughThePage) {
    // Wider than the window, so there is room to pan.
    TestHouse h(20);
    h.put(18, 18, oVault);
    const int s = h.start();
    std::string moves;
    // The ten moves alternate between the two cells right of the start: s + 1, s + 2, s + 1 and so
    // on. The robber's cell therefore shows whether another move was made.
    for (int i = 0; i < 10; i++) moves += (i ? "#m" : "m") + std::to_string(s + 1 + (i % 2));
    RobberyLog held = makeLog(h.map(), moves);
    ReplayRobHousePage page;
    page.setLog(held);
    page.base_makeActive(true);
    ReplayRobHouseGridDisplay *grid = page.getGrid();
    RobberyReplay *sim = grid->getSimulation();
    EXPECT_TRUE(grid->getStepButton()->isVisible());
    EXPECT_TRUE(grid->getPlayButton()->isVisible());
    EXPECT_FALSE(grid->getStopButton()->isVisible());
    EXPECT_FALSE(grid->getFasterButton()->isVisible());
    EXPECT_FALSE(grid->getRestartButton()->isVisible());

    // Step: one move.
    click(&page, grid->getStepButton());
    EXPECT_EQ(s + 1, sim->getRobberIndex());
    EXPECT_TRUE(grid->getRestartButton()->isVisible());

    // Play: a move at once, then one every 32 frames at 60 frames/s.
    click(&page, grid->getPlayButton());
    // The second move is made by the press itself, before any frame has been stepped.
    EXPECT_EQ(s + 2, sim->getRobberIndex());
    EXPECT_TRUE(sim->isPlaying());
    EXPECT_TRUE(grid->getStopButton()->isVisible());
    EXPECT_TRUE(grid->getFasterButton()->isVisible());
    EXPECT_FALSE(grid->getPlayButton()->isVisible());
    EXPECT_FALSE(grid->getStepButton()->isVisible());
    // After 31 frames the robber must still stand on s + 2. The 32nd brings the third move, which
    // is back to s + 1.
    stepFrames(&page, 31);
    EXPECT_EQ(s + 2, sim->getRobberIndex());
    stepFrames(&page, 1);
    EXPECT_EQ(s + 1, sim->getRobberIndex());

    // Faster five times: a move every frame, and the button goes.
    for (int i = 0; i < 5; i++) {
        ASSERT_TRUE(grid->getFasterButton()->isVisible()) << i;
        click(&page, grid->getFasterButton());
    }
    EXPECT_FALSE(grid->getFasterButton()->isVisible());
    // Each press doubles the speed, so five give 2^5 = 32, and the interval of 32 frames shrinks
    // to a single one.
    EXPECT_EQ(32, sim->getSpeedFactor());

    // Stop.
    click(&page, grid->getStopButton());
    EXPECT_FALSE(sim->isPlaying());
    EXPECT_TRUE(grid->getPlayButton()->isVisible());
    EXPECT_TRUE(grid->getStepButton()->isVisible());
    int at = sim->getRobberIndex();
    // Forty frames are longer than the slowest interval of 32, so a replay that had not really
    // stopped would have moved by now.
    stepFrames(&page, 40);
    EXPECT_EQ(at, sim->getRobberIndex());

    // The shroud lifted, arrows pan the window while stopped; a step snaps
    // back to the robber.
    doublePair showAll = grid->getVisibilityButton()->getPosition();
    page.base_pointerMove(showAll.x, showAll.y);
    EXPECT_STREQ("toggleVisibilityTip", page.getToolTip());
    click(&page, grid->getVisibilityButton());
    EXPECT_TRUE(sim->getVisibilityToggle());
    int offsetX = grid->getVisibleOffsetX();
    // Code 102 is the right arrow and 100 the left one. The keys pan right twice and left once, a
    // net shift of one tile from the remembered offset.
    page.base_specialKeyDown(102);
    page.base_specialKeyUp(102);
    EXPECT_TRUE(sim->isPanning());
    page.base_specialKeyDown(102);
    page.base_specialKeyUp(102);
    page.base_specialKeyDown(100);
    page.base_specialKeyUp(100);
    EXPECT_EQ(offsetX + 1, grid->getVisibleOffsetX());
    click(&page, grid->getStepButton());
    EXPECT_FALSE(sim->isPanning());
    EXPECT_EQ(offsetX, grid->getVisibleOffsetX());
    click(&page, grid->getVisibilityButton());
    EXPECT_FALSE(sim->getVisibilityToggle());
    // With the shroud down the arrows do nothing.
    page.base_specialKeyDown(100);
    page.base_specialKeyUp(100);
    // Panning needs the shroud lifted as well as the replay stopped. Here the replay is stopped,
    // so only the shroud can be what holds the arrows back.
    EXPECT_FALSE(sim->isPanning());

    // Restart: the house as it was, play and step again.
    click(&page, grid->getRestartButton());
    EXPECT_EQ(h.start(), sim->getRobberIndex());
    // The map must match the original text exactly, so a restart has to undo every change the tape
    // made to the house.
    EXPECT_EQ(h.map(), grid->getHouseMap());
    EXPECT_TRUE(grid->getPlayButton()->isVisible());
    EXPECT_FALSE(grid->getRestartButton()->isVisible());
}

TEST_F(Tapes, MusicFromTheLogsSeedUntilDone) {
    TestHouse h;
    h.put(11, 11, oVault);
    RobberyLog held = makeLog(h.map(), "m79");
    held.musicSeed = 0;  // silence
    ReplayRobHousePage page;
    page.setLog(held);
    page.base_makeActive(true);
    EXPECT_EQ(0, notesOn());

    held.musicSeed = 91;
    page.setLog(held);
    // Setting a log only stores its seed. The notes are laid out when the page is activated, which
    // is why each count is taken after activation.
    EXPECT_EQ(91, page.getMusicSeed());
    page.base_makeActive(true);
    int seeded = notesOn();
    EXPECT_GT(seeded, 0);
    // The same piece as the robbery page plays for the seed.
    clearNotes();
    // The notes are cleared first, so the count comes from this call alone and cannot include what
    // the page had set.
    setMusicFromSeed(91);
    EXPECT_EQ(seeded, notesOn());
    page.base_makeActive(true);

    EXPECT_FALSE(page.getMusicToggleButton()->getToggled());
    click(&page, page.getMusicToggleButton());
    EXPECT_TRUE(page.getMusicToggleButton()->getToggled());
    EXPECT_EQ(1, musicOff);
    // The toggle changes the global and writes the setting in the same press, so the choice
    // outlasts the page.
    EXPECT_EQ("1", mDir->readSetting("musicOff"));
    click(&page, page.getMusicToggleButton());
    EXPECT_EQ(0, musicOff);
    EXPECT_EQ("0", mDir->readSetting("musicOff"));
    // A fresh activation shows the setting.
    musicOff = 1;
    // The global is changed behind the page's back here, so the button can be right only if
    // activation reads it again.
    page.base_makeActive(true);
    EXPECT_TRUE(page.getMusicToggleButton()->getToggled());
    musicOff = 0;

    EXPECT_FALSE(page.getDone());
    click(&page, page.getDoneButton());
    EXPECT_TRUE(page.getDone());
    // Leaving the page has to silence the tape's music itself, or the notes would carry on under
    // the next page.
    EXPECT_EQ(0, notesOn());
    page.base_makeActive(true);
    EXPECT_FALSE(page.getDone());
}

TEST_F(Tapes, PlusSavesTheWholeMap) {
    // The scripted platform has no screen to read back, so only the save's
    // folder shows here; the real game writes the picture (end-to-end
    // test).
    TestHouse h;
    h.put(11, 11, oVault);
    RobberyLog held = makeLog(h.map(), "m79");
    ReplayRobHousePage page;
    page.setLog(held);
    page.base_makeActive(true);
    struct stat info;
    // Neither minus nor the equals sign may trigger a save, though on many keyboards equals shares
    // its key with plus. A nonzero result from stat below means the folder does not exist yet.
    page.base_keyDown('-');
    page.base_keyDown('=');
    EXPECT_NE(0, stat("mapShots", &info));
    page.base_keyDown('+');
    EXPECT_EQ(0, stat("mapShots", &info));
}

TEST_F(Tapes, MalformedLogsReplayWhatTheyCanAndEnd) {
    TestHouse good;
    good.put(4, 6, oVault);
    struct Case {
        std::string map, moves, backpack;
    } cases[] = {
        // Moves off the map, unknown tools, garbage entries.
        {good.map(), "m-5#m99999#m2147483647#t999@80#t300@-1#t300@99999#t@#zzz##Q#m79#L#S#m80",
         "abc#300:x#:#999999:2#302:-4"},
        // A map of unknown ids, too short, and of garbage.
        {"12345#0#999", "m79#m80#m81", "#"},
        {"", "m79", "#"},
        {"x#y#z#1#2", "m0#m1#m2#t300@3", "300:1"},
        // Moves after the end, a list without moves.
        {good.map(), "m79#m80#m81#m82#m83#m84#m85", "#"},
        {good.map(), "#", "#"},
        {good.map(), "", ""},
    };
    // Every case has to load, step to its end, restart and play through without a crash. What the
    // replay makes of each bad entry is not checked, only that the list runs out.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.map + " / " + c.moves + " / " + c.backpack);
        RobberyLog held = makeLog(c.map, c.moves, c.backpack);
        ReplayRobHousePage page;
        page.setLog(held);
        page.base_makeActive(true);
        ReplayRobHouseGridDisplay *grid = page.getGrid();
        // Stepping by hand consumes every entry in a bounded number of
        // presses (a tool use takes three).
        for (int i = 0; i < 100 && grid->getStepButton()->isVisible(); i++) {
            // The longest list has 14 entries, counting the empty one between the two # signs.
            // Even at three presses each that is 42, well inside the limit of 100.
            click(&page, grid->getStepButton());
            // The texts are thrown away; the call is there to draw the page in each state between
            // two entries.
            textsOf(&page);
        }
        EXPECT_TRUE(grid->getMoveListExhausted());
        EXPECT_FALSE(grid->getStepButton()->isVisible());
        // Restart and play at full speed to the end as well.
        if (grid->getRestartButton()->isVisible()) {
            // The button is hidden while the replay is still at its beginning, as it can be for a
            // log without moves, so the restart is made only when it is offered.
            click(&page, grid->getRestartButton());
        }
        click(&page, grid->getPlayButton());
        // Five presses reach the top speed, so the sixth also tries a click where the button no
        // longer shows.
        for (int i = 0; i < 6; i++) click(&page, grid->getFasterButton());
        stepFrames(&page, 100);
        EXPECT_TRUE(grid->getMoveListExhausted());
        EXPECT_FALSE(grid->getSimulation()->isPlaying());
        page.base_draw({0, 0}, 20);
    }
}

// ---- agreement: a robbery, its tape from the server, its replay ----

namespace {

// One scripted robbery with the outcome it must have. The house is held by value, so each case can
// furnish its own without touching the others.
struct Robbery {
    const char *name;
    TestHouse house;
    const char *backpack;
    // Arrow keys (R L U D) and tool uses ("t<id>@<cell>").
    std::vector<std::string> actions;
    // The expected result code: 0 when the robber got nothing, 1 when the vault was reached and 2
    // when he walked back out of the house.
    int success;
    bool dead;
};

}  // namespace

// Plays each robbery on the real robbery page, sends its recorded moves through the fetch page,
// and replays them. Robbery and replay must agree on the map, the result, the death and the
// backpack.
TEST_F(Tapes, TapeReplaysToTheRobberysEnd) {
    std::vector<Robbery> robberies;
    {
        Robbery r{"walk to the vault", TestHouse(), "#", {"R", "R", "R", "R"}, 1, false};
        r.house.put(4, 6, oVault);
        robberies.push_back(r);
    }
    {
        Robbery r{"death in a pit", TestHouse(), "#", {"R", "R", "R"}, 0, true};
        r.house.put(3, 6, oPit).put(11, 11, oVault);
        robberies.push_back(r);
    }
    {
        // Two steps right bring the robber next to the brick at (3, 6), which is cell 81. The saw
        // opens it, and three more steps lead to the vault at (5, 6).
        Robbery r{
            "a wall sawn", TestHouse(), "300:2#302:1", {"R", "R", "t300@81", "R", "R", "R"}, 1,
            false};
        r.house.put(3, 6, oBrick).put(5, 6, oVault);
        robberies.push_back(r);
    }
    {
        // The steps up and down cancel out, the first step left returns to the start, and the
        // second leaves the house.
        Robbery r{"in and out", TestHouse(), "#", {"R", "U", "D", "L", "L"}, 2, false};
        r.house.put(11, 11, oVault);
        robberies.push_back(r);
    }
    {
        // The dog hunts the robber down.
        Robbery r{"the family at home",
                  TestHouse(),
                  "#",
                  {"R", "R", "R", "U", "U", "R", "R", "R", "D", "D", "R", "R", "R"},
                  0,
                  true};
        r.house.put(5, 6, oWife).put(6, 2, oSon).put(11, 6, oVault).put(7, 7, oDog);
        robberies.push_back(r);
    }

    for (Robbery &r : robberies) {
        SCOPED_TRACE(r.name);
        // Copied before the robbery begins, because the log needs the house as it was at the start
        // and not as the robber left it.
        std::string startMap = r.house.map();
        RobHousePage robbery;
        robbery.setWifeName("Wilma");
        robbery.setSonName("Sonny");
        robbery.setDaughterName("Dotty");
        robbery.setHouseMap(startMap.c_str());
        robbery.setBackpackContents(r.backpack);
        robbery.setWifeMoney(120);
        robbery.base_makeActive(true);
        for (const std::string &a : r.actions) {
            // A robbery can end before its script does, for instance when the dog catches the
            // robber. The remaining actions are then dropped.
            if (robbery.getDone()) break;
            if (a[0] == 't') {
                int tool = 0, cell = 0;
                ASSERT_EQ(2, sscanf(a.c_str(), "t%d@%d", &tool, &cell));
                for (int i = 0; i < 8; i++) {
                    if (robbery.getPackSlot(i)->getObject() == tool) {
                        // Stands in for a press on the slot that holds the tool. It arms the tool,
                        // so the pointer press on the tile below uses it there instead of moving
                        // the robber.
                        robbery.actionPerformed((GUIComponent *)robbery.getPackSlot(i));
                        break;
                    }
                }
                doublePair at = robbery.getGrid()->getTilePosFull(cell);
                robbery.base_pointerDown(at.x, at.y);
                robbery.base_pointerUp(at.x, at.y);
            } else {
                int code = a == "R" ? 102 : a == "L" ? 100 : a == "U" ? 101 : 103;
                robbery.base_specialKeyDown(code);
                robbery.base_specialKeyUp(code);
                robbery.base_step();
            }
        }
        // All results are read now, before the replay starts, and serve as the reference for
        // everything checked below.
        std::string moves = robbery.getMoveList();
        std::string finalMap = robbery.getHouseMap();
        int success = robbery.getSuccess();
        bool dead = robbery.getGrid()->getDead();
        std::string backpackLeft = robbery.getBackpackContents();
        // The robbery went as its case says, so the replay has something
        // to agree with.
        EXPECT_EQ(r.success, success);
        EXPECT_EQ(r.dead, dead);
        for (const std::string &a : r.actions) {
            if (a[0] == 't') {
                // The page records a tool use in the same form as the script, for instance
                // t300@81, so the action can be searched for as plain text.
                EXPECT_NE(std::string::npos, moves.find(a)) << moves;
            }
        }

        // The server logs the start map, the robber's backpack at the start
        // and the move list; the tape comes back through the fetch page.
        FetchRobberyReplayPage fetch;
        fetch.setLogID(5);
        mServer->answer("get_robbery_log",
                        robberyAnswer(startMap, r.backpack, moves, "450", "Rob", "You", 120, 91));
        fetch.base_makeActive(true);
        settle(&fetch);
        ASSERT_TRUE(fetch.getRecordReady());

        ReplayRobHousePage replay;
        // From here on the replay knows only what came back from the server. It has no access to
        // the robbery page's state, so agreement has to come from the log alone.
        replay.setLog(fetch.getLogRecord());
        replay.base_makeActive(true);
        ReplayRobHouseGridDisplay *grid = replay.getGrid();
        for (int i = 0; i < 500 && grid->getStepButton()->isVisible(); i++) {
            click(&replay, grid->getStepButton());
        }
        EXPECT_TRUE(grid->getMoveListExhausted());
        // A refused entry would mean that the replay found a move impossible which the robbery had
        // allowed, even if both happened to end alike.
        EXPECT_EQ(0, grid->getSimulation()->getNumEntriesRefused());
        EXPECT_EQ(finalMap, grid->getHouseMap());
        EXPECT_EQ(success, grid->getSuccess());
        EXPECT_EQ(dead, (bool)grid->getDead());
        // Checks that the tape used up tools exactly as the robbery did, starting from the same
        // full backpack.
        EXPECT_EQ(backpackLeft, slotsOf(&replay));

        // And the same again at full speed after a restart.
        click(&replay, grid->getRestartButton());
        grid->playAtFullSpeed();
        // Four frames per action leave room for a tool use, which takes three steps. The sawn wall
        // has 6 actions, so it gets 6 * 4 + 10 = 34 frames.
        stepFrames(&replay, (int)r.actions.size() * 4 + 10);
        EXPECT_TRUE(grid->getMoveListExhausted());
        // Reaching the same map again shows that the restart left nothing behind from the first
        // run and that the speed does not change the outcome.
        EXPECT_EQ(finalMap, grid->getHouseMap());
        EXPECT_EQ(success, grid->getSuccess());
    }
}
