// Every page of the game, in each shipped language and at two window sizes,
// drawn in a state that shows its texts (and once more for the tip of each
// button under the pointer), through the text-bounds check.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "elements/formatText.h"
#include "elements/houseObjects.h"
#include "elements/tools.h"
#include "fakePlatform.h"
#include "houseTestSupport.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "ostrakit/util/TranslationManager.h"
#include "ostrakit/util/stringUtils.h"
#include "pages/AuctionPage.h"
#include "pages/BuyAuctionPage.h"
#include "pages/CheckinHousePage.h"
#include "pages/CheckoutHousePage.h"
#include "pages/EditHousePage.h"
#include "pages/FetchReplayPages.h"
#include "pages/LoadBackpackPage.h"
#include "pages/LoginPage.h"
#include "pages/MenuPage.h"
#include "pages/PaymentReportPage.h"
#include "pages/PickerGridPage.h"
#include "pages/ReplayRobHousePage.h"
#include "pages/RobCheckinHousePage.h"
#include "pages/RobCheckoutHousePage.h"
#include "pages/RobHousePage.h"
#include "pages/RobberyLog.h"
#include "pages/RobberyReplayMenuPage.h"
#include "pages/StaleHousePage.h"
#include "protocol/loginState.h"
#include "protocol/serialWebRequests.h"
#include "shell/FinalMessagePage.h"
#include "shell/GamePage.h"
#include "shell/HelpOverlay.h"
#include "shell/firstVisitTips.h"
#include "shell/gameShell.h"
#include "shell/message.h"
#include "shell/pauseScreen.h"
#include "shell/shellState.h"
#include "textBounds.h"
#include "widgets/Button.h"
#include "widgets/HouseObjectPicker.h"

namespace {

// One parameter set of the test. The language goes to TranslationManager as written, and the size
// goes to both the drawing and the shell start-up.
struct Setting {
    const char *language;
    int width, height;
};

// Builds the readable suffix of a test's name, such as German_960x720. Googletest takes only
// letters, digits and underscores here and needs each name to be unique, so a language name with a
// space or hyphen would not do.
std::string nameOf(const ::testing::TestParamInfo<Setting> &inInfo) {
    return std::string(inInfo.param.language) + "_" + std::to_string(inInfo.param.width) + "x" +
           std::to_string(inInfo.param.height);
}

// The longest character names the server hands out.
const char *longName = "Quincy_Underhill";

// Makes up a price list in which the price follows the position, not the object: the IDs 2, 5 and
// 9 give "a:2@10#5@20#9@30:b". An empty array gives "a::b".
std::string priceListOf(int *inIDs, int inNumIDs) {
    std::string list = "a:";
    for (int i = 0; i < inNumIDs; i++) {
        if (i > 0) list += "#";
        list += std::to_string(inIDs[i]) + "@" + std::to_string(10 * (i + 1));
    }
    return list + ":b";
}

// Each page goes through checkPage: set up, shown until ready, checked with and without button
// tips, then checked for its overlays. The helpers share mPageName, which labels every failure,
// and mFaults, which keeps a fault from being reported twice.
class PageText : public HousePageTest, public ::testing::WithParamInterface<Setting> {
  protected:
    // The order counts: the base fixture comes first, then fonts and language, and only then the
    // shell, whose pages are built with them in place. A failed ASSERT here keeps the test body
    // from running.
    void SetUp() override {
        HousePageTest::SetUp();
        linkGameData();
        // The game's own fonts, which the test fonts stand in for elsewhere.
        for (const char *font : {"font_8_16.tga", "font_4_8.tga"}) {
            std::string to = std::string("graphics/") + font;
            // symlink fails if the name is already taken, so any font left there goes first. The
            // result of unlink is ignored because a font that is not there is fine too.
            unlink(to.c_str());
            std::string from = std::string(BRICKLORE_RUN_DIR) + "/graphics/" + font;
            ASSERT_EQ(0, symlink(from.c_str(), to.c_str()));
        }
        dropMainFonts();
        TranslationManager::setDirectoryName("languages");
        TranslationManager::setLanguage(GetParam().language);
        // A language with a missing or nearly empty table stops the test here, rather than having
        // its untranslated texts measured as if they were the real ones.
        ASSERT_GT(TranslationManager::getNumTranslations(), 100);
        fakePlatform::translateWithManager = true;

        // Keeps the test server's address in a separate copy across the shell's start-up, then
        // puts it back, so that the pages' requests go to the test server. The new value must be a
        // heap array, as serverURL is released with delete[].
        std::string url = serverURL;
        initDrawString(GetParam().width, GetParam().height);
        initFrameDrawer(GetParam().width, GetParam().height, 60, "", false);
        ASSERT_TRUE(initDone);
        delete[] serverURL;
        serverURL = stringDuplicate(url.c_str());
        userID = 7;
    }
    void TearDown() override {
        // The language is shared static state, so it returns to English here. Otherwise a test
        // that ran after a German one in the same process would start out in German.
        stopShell();
        TranslationManager::setDirectoryName("languages");
        TranslationManager::setLanguage("English");
        HousePageTest::TearDown();
    }

    // Shows the page as the shell would and steps it until inReady holds.
    void show(GamePage *inPage, std::function<bool()> inReady = nullptr) {
        resetWebRequestSerial();
        currentGamePage = inPage;
        inPage->base_makeActive(true);
        // The condition is tested before each step, so a page that is ready at once takes none
        // here. With the sleep of 300 microseconds, 2000 rounds give the test server at least 0.6
        // seconds to answer. Without a condition the loop is skipped.
        for (int i = 0; i < 2000 && inReady && !inReady(); i++) {
            inPage->base_step();
            usleep(300);
        }
        if (inReady) {
            // The condition is called again here after the loop, so it must still hold when asked
            // twice. On failure only show is left, and the caller carries on with its checks.
            ASSERT_TRUE(inReady()) << mPageName << " never got ready";
        }
        // Sixty steps are one second at the frame rate given to initFrameDrawer, which lets
        // anything that changes step by step settle before the texts are measured.
        for (int i = 0; i < 60; i++) {
            inPage->base_step();
        }
    }

    // Draws the page once and compares the recorded lines with the page's layout boxes and the
    // view width. The recorder has to exist before base_draw, and its lines are read afterwards.
    // inWhat only describes the state in messages.
    void check(GamePage *inPage, const char *inWhat = "") {
        TextLineRecorder recorder;
        inPage->base_draw(lastScreenViewCenter, viewWidth);
        std::vector<DrawnLine> lines = recorder.lines();
        std::vector<LayoutBox> boxes = layoutBoxesOf(inPage);
        // A page that drew nothing would have no faults and pass unnoticed, so an empty recording
        // counts as a failure.
        EXPECT_FALSE(lines.empty()) << mPageName << inWhat << " drew no text";
        if (getenv("BRICKLORE_TEXT_BOUNDS_DUMP") != nullptr) {
            for (const DrawnLine &line : lines) {
                printf("%s%s: \"%s\" x %.3f .. %.3f, y %.3f .. %.3f\n", mPageName.c_str(), inWhat,
                       line.text.c_str(), line.rect.left, line.rect.right, line.rect.bottom,
                       line.rect.top);
            }
        }
        for (const std::string &fault : textBoundsFaults(lines, boxes, viewWidth, 15)) {
            // Once per page: a fault of the page itself shows under every tip.
            if (mFaults.insert(mPageName + ": " + fault).second) {
                ADD_FAILURE() << mPageName << inWhat << ": " << fault;
            }
        }
    }

    // The page as it stands, then with the pointer over each button in
    // turn, so that its tip shows.
    void checkWithTips(GamePage *inPage) {
        check(inPage);
        // The boxes are taken once, before the pointer moves, so the loop runs over a fixed list
        // even if a tip changes the layout. check fetches its own boxes for each state.
        std::vector<LayoutBox> boxes = layoutBoxesOf(inPage);
        for (const LayoutBox &box : boxes) {
            if (box.name.compare(0, 6, "button") != 0) continue;
            // Aims at the middle of the button: edges at -1 and 3 give 1.
            float x = (float)((box.rect.left + box.rect.right) / 2);
            float y = (float)((box.rect.bottom + box.rect.top) / 2);
            inPage->base_pointerMove(x, y);
            check(inPage, (" with the pointer on the " + box.name).c_str());
            // Takes the pointer off the button again, so that the next state starts without this
            // one's tip.
            inPage->base_pointerMove(-100, -100);
        }
    }

    // What draws over the page, checked against the window alone: its
    // first-visit tip, and the help about it.
    void checkOverlays(GamePage *inPage) {
        // Makes the page count as not yet visited, even when it is checked a second time, as the
        // tape page is. Noting the visit has to come between this and the drawing.
        resetFirstVisitTips();
        noteFirstVisitPage(inPage);
        {
            // Each overlay gets a recorder in its own block, so the first one is gone before the
            // help is drawn and the two sets of lines stay apart.
            TextLineRecorder recorder;
            drawFirstVisitTip(inPage);
            reportFaults(recorder.lines(), " (first-visit tip)");
        }
        showHelp(true);
        {
            TextLineRecorder recorder;
            drawHelp(inPage);
            EXPECT_GT(recorder.lines().size(), 10u) << mPageName << ": no help drawn";
            reportFaults(recorder.lines(), " (help)");
        }
        // Help is switched off again so that it does not carry over to the next page.
        showHelp(false);
    }
    // The empty box list leaves only the window as a limit. Here the key includes inWhat, unlike
    // in check, so the same fault in the tip and in the help is reported for both.
    void reportFaults(const std::vector<DrawnLine> &inLines, const char *inWhat) {
        for (const std::string &fault : textBoundsFaults(inLines, {}, viewWidth, 15)) {
            if (mFaults.insert(mPageName + inWhat + ": " + fault).second) {
                ADD_FAILURE() << mPageName << inWhat << ": " << fault;
            }
        }
    }

    // Takes any page type. The set-up runs before the page is made active, so that the page starts
    // with its data, and the name is set first because every message uses it. Both functions may
    // be null: no set-up is needed then, or no waiting.
    template <class P>
    void checkPage(const char *inName, P *inPage, std::function<void()> inSetUp,
                   std::function<bool()> inReady = nullptr) {
        mPageName = inName;
        if (inSetUp) inSetUp();
        show(inPage, inReady);
        checkWithTips(inPage);
        checkOverlays(inPage);
    }

    std::string mPageName;
    std::set<std::string> mFaults;
};

}  // namespace

// One long test, because the pages build on each other: the pickers filled for the house editor
// and the backpack are read later by the grid pages. The set-up functions capture locals by
// reference, which is fine as checkPage runs them before it returns.
TEST_P(PageText, EveryPageKeepsItsTextsInsideTheirBoxesAndTheWindow) {
    int numObjects = 0;
    int *objects = getFullObjectIDList(&numObjects);
    std::string objectPrices = priceListOf(objects, numObjects);
    delete[] objects;
    int numTools = 0;
    int *tools = getFullToolIDList(&numTools);
    std::string toolPrices = priceListOf(tools, numTools);
    // Three of the first tool and one of the second: IDs 100 and 101 would give "100:3#101:1". It
    // has to be built before the array is deleted, and needs at least two tools.
    std::string pack = std::to_string(tools[0]) + ":3#" + std::to_string(tools[1]) + ":1";
    delete[] tools;
    std::string house = newHouse();

    checkPage("login", loginPage, nullptr);
    // The extra checks of a page call check directly and keep mPageName, so a fault already found
    // on the plain login page is not reported again with its status.
    loginPage->setStatus("loginFailed", true);
    check(loginPage, " with its status");
    // The answers naming the address, with the longest one a player meets.
    for (const char *key : {"loginUnreachable", "loginNotGameServer"}) {
        // formatText hands back a heap array that the caller has to delete.
        char *text = formatText(translate(key), {"reflector.example-game-server.org:65535"});
        loginPage->setStatusDirect(text, true);
        delete[] text;
        check(loginPage, (std::string(" with ") + key).c_str());
    }

    checkPage("final message", finalMessagePage, [] {
        finalMessagePage->setMessageKey("serverShutdownMessage");
        finalMessagePage->setSubMessage("Back at noon");
    });
    finalMessagePage->setMessageKey("permadeadMessage");
    check(finalMessagePage, " (permadead)");

    // Answers are set before the page is shown, since the page may send its request as soon as it
    // runs. A refusal makes the page stay and show its status text, which is what the ready
    // condition waits for.
    mServer->answer("start_edit_house", "DENIED");
    checkPage("house check-out", checkoutHousePage, nullptr,
              [] { return checkoutHousePage->isStatusShowing(); });

    checkPage("payment report", paymentReportPage,
              [] { paymentReportPage->setPayments(longName, 12, 123456, 65432); });

    mServer->answer("ping_house", "OK");
    checkPage("house editor", editHousePage, [&] {
        editHousePage->setWifeName("Beatrice");
        editHousePage->setSonName("Norbert");
        editHousePage->setDaughterName("Winnie");
        editHousePage->setPurchaseList("#");
        editHousePage->setSellList("#");
        editHousePage->setHouseMap(house);
        editHousePage->setVaultContents(pack);
        editHousePage->setBackpackContents(pack);
        editHousePage->setGalleryContents("#");
        editHousePage->setPriceList(objectPrices);
        editHousePage->setNumberOfTapes(3);
        editHousePage->setLootValue(123456);
        editHousePage->setMustSelfTest(true);
    });

    checkPage("backpack", loadBackpackPage, [&] {
        loadBackpackPage->setLootValue(123456);
        loadBackpackPage->setVaultContents(pack);
        loadBackpackPage->setBackpackContents(pack);
        loadBackpackPage->setPurchaseList("#");
        loadBackpackPage->setSellList("#");
        loadBackpackPage->setPriceList(toolPrices);
    });

    // Must follow the house editor, whose picker has its price list by now. The tool grid depends
    // on the backpack page in the same way.
    checkPage("object grid", objectPickerGridPage, [] {
        objectPickerGridPage->pullFromPicker(editHousePage->getObjectPicker());
        objectPickerGridPage->setLootValue(123456);
    });
    checkPage("tool grid", toolPickerGridPage, [] {
        toolPickerGridPage->pullFromPicker(loadBackpackPage->getToolPicker());
        toolPickerGridPage->setLootValue(123456);
    });

    // Ready means that the request has closed, so the texts are measured with the answer in and
    // not while the page still waits.
    mServer->answer("list_auctions", "300 1#500 2#900 3#12000 OK");
    checkPage(
        "auctions", auctionPage, [] { auctionPage->setLootValue(123456); },
        [] { return !auctionPage->isRequestOpen(); });

    mServer->answer("buy_auction", "650 OK");
    checkPage(
        "auction purchase", buyAuctionPage,
        [] {
            buyAuctionPage->setObject(1);
            buyAuctionPage->setLootValue(123456);
            buyAuctionPage->setGalleryContents("#");
        },
        [] { return !buyAuctionPage->isRequestOpen(); });

    // The self test and the robbery get the same household and house.
    auto household = [&](RobHousePage *inPage, const std::string &inBackpack) {
        inPage->setWifeName("Beatrice");
        inPage->setSonName("Norbert");
        inPage->setDaughterName("Winnie");
        inPage->setHouseMap(house);
        inPage->setBackpackContents(inBackpack);
        inPage->setGalleryContents("#");
        inPage->setWifeMoney(500);
    };
    checkPage("self test", selfHouseTestPage, [&] {
        household(selfHouseTestPage, "#");
        selfHouseTestPage->setDescription(translate("selfTestDescription"));
    });

    mServer->answer("end_edit_house", "DENIED");
    checkPage(
        "house check-in", checkinHousePage,
        [&] {
            checkinHousePage->setHouseMap(house);
            checkinHousePage->setVaultContents("#");
            checkinHousePage->setBackpackContents("#");
            checkinHousePage->setGalleryContents("#");
            checkinHousePage->setFamilyExitPaths("##");
            checkinHousePage->setPurchaseList("#");
            checkinHousePage->setSellList("#");
            checkinHousePage->setPriceList(objectPrices);
            checkinHousePage->setMoveList("#");
        },
        [] { return checkinHousePage->isStatusShowing(); });

    // The answer lists two houses, one with long names and large sums and one with short ones.
    // Waiting for two rows makes sure that the list has been read before it is measured.
    mServer->answer("list_houses",
                    "12#Quincy_Underhill#Yvette_Underhill#b123456#44#12#3\n"
                    "13#You#Cy#75#0#0#0\n1#16\nOK");
    checkPage("menu", menuPage, nullptr, [] { return menuPage->getPickList()->getNumRows() == 2; });

    mServer->answer("start_rob_house", "CHILLING");
    checkPage(
        "robbery check-out", robCheckoutHousePage,
        [] {
            robCheckoutHousePage->setToRobHomeID(12);
            robCheckoutHousePage->setToRobCharacterName(longName);
        },
        [] { return robCheckoutHousePage->isStatusShowing(); });

    // The description is made from the longest name in its possessive form, set into the
    // translated sentence, so its length varies with the language. Both strings are heap arrays
    // and are deleted once the page has been given the text.
    checkPage("robbery", robHousePage, [&] {
        household(robHousePage, pack);
        robHousePage->setMaxSeconds(30);
        char *possessive =
            makePossessive(nameParse(stringDuplicate(longName)), translate("possessiveEnding"),
                           translate("possessiveEndingAfterS"));
        char *description = formatText(translate("robDescription"), {possessive});
        robHousePage->setDescription(description);
        delete[] description;
        delete[] possessive;
    });

    // With the tools 100 and 101 the answer reads "12345 100:3#101:1 # OK". The page counts as
    // ready once its home button shows.
    mServer->answer("end_rob_house", "12345 " + pack + " # OK");
    checkPage(
        "robbery check-in", robCheckinHousePage,
        [&] {
            robCheckinHousePage->setHouseMap(house);
            robCheckinHousePage->setSuccess(1);
            robCheckinHousePage->setBackpackContents(pack);
            robCheckinHousePage->setMoveList("#");
        },
        [] { return robCheckinHousePage->getHomeButton()->isVisible(); });

    mServer->answer("list_logged_robberies",
                    "9#Quincy_Underhill#You#b123456#417#12#3\n"
                    "10#Yvette_Underhill#You#450#17#2#1\n0#0\nOK");
    checkPage(
        "tapes", robberyReplayMenuPage, [] { robberyReplayMenuPage->setEditHouseOnDone(true); },
        [] { return robberyReplayMenuPage->getPickList()->getNumRows() == 2; });

    mServer->answer("get_robbery_log", "DENIED");
    checkPage(
        "tape fetch", fetchRobberyReplayPage, [] { fetchRobberyReplayPage->setLogID(9); },
        [] { return fetchRobberyReplayPage->isStatusShowing(); });
    mServer->answer("get_self_test_log", "DENIED");
    checkPage(
        "self-test tape fetch", fetchSelfTestReplayPage,
        [] {
            fetchSelfTestReplayPage->setOwnerID(7);
            fetchSelfTestReplayPage->setOwnerCharacterName(longName);
        },
        [] { return fetchSelfTestReplayPage->isStatusShowing(); });

    // Tapes of the longest names, and of the player's own house.
    auto tapeLog = [&](const char *inVictim) {
        RobberyLog log;
        log.robberName = "Quincy Underhill";
        log.victimName = inVictim;
        log.wifeName = "Beatrice";
        log.sonName = "Norbert";
        log.daughterName = "Winnie";
        log.houseMap = house;
        log.backpackContents = pack;
        log.moveList = "m79#m80";
        log.lootValue = 123456;
        return log;
    };
    checkPage("tape", replayRobHousePage, [&] {
        RobberyLog log = tapeLog("Yvette Underhill");
        log.isBounty = true;
        replayRobHousePage->setLog(log);
    });
    // Played to its end.
    checkPage(
        "tape of the own house, ended", replayRobHousePage,
        [&] {
            RobberyLog log = tapeLog(translate("nameYou"));
            log.victimIsPlayer = true;
            replayRobHousePage->setLog(log);
        },
        [] {
            // This condition also drives the tape: every call takes one step, until the grid
            // reports the end. The closing check in show calls it once more, on a tape that has
            // already ended.
            replayRobHousePage->getGrid()->takeStep();
            return replayRobHousePage->getGrid()->getTapeEnded() != 0;
        });

    checkPage("stale house", staleHousePage, [] { staleHousePage->setOutOfTime(true); });
    checkPage("stale house (dead)", staleHouseDeadPage, nullptr);

    // The pause screen over a page.
    mPageName = "pause screen";
    {
        // The pause screen is not a GamePage, so it skips checkPage and is measured against the
        // window alone. It is drawn once, so its faults need no check for repeats.
        TextLineRecorder recorder;
        drawPauseScreen();
        for (const std::string &fault : textBoundsFaults(recorder.lines(), {}, viewWidth, 15)) {
            ADD_FAILURE() << mPageName << ": " << fault;
        }
        EXPECT_FALSE(recorder.lines().empty());
    }
}

// Runs the whole test four times, each language at each window size. Another language or size
// needs only another Setting here.
INSTANTIATE_TEST_SUITE_P(Languages, PageText,
                         ::testing::Values(Setting{"English", 640, 480},
                                           Setting{"English", 960, 720},
                                           Setting{"German", 640, 480},
                                           Setting{"German", 960, 720}),
                         nameOf);
