// The tapes in the page machine: the replay menu (from the edit page's
// tapes button or from the menu), the two fetch pages and the replay page.
#include "pages/CheckoutHousePage.h"
#include "pages/EditHousePage.h"
#include "pages/FetchReplayPages.h"
#include "pages/MenuPage.h"
#include "pages/ReplayRobHousePage.h"
#include "pages/RobberyReplayMenuPage.h"
#include "shell/PageTable.h"
#include "shell/gameShell.h"

RobberyReplayMenuPage *robberyReplayMenuPage = nullptr;
FetchRobberyReplayPage *fetchRobberyReplayPage = nullptr;
FetchSelfTestReplayPage *fetchSelfTestReplayPage = nullptr;
ReplayRobHousePage *replayRobHousePage = nullptr;

namespace {

// The rows name pages through these; set when the rows are added, after
// the pages are built.
GamePage *replayMenuSlot = nullptr;
GamePage *fetchRobberySlot = nullptr;
GamePage *fetchSelfTestSlot = nullptr;
GamePage *replaySlot = nullptr;
GamePage *menuSlot = nullptr;
GamePage *editSlot = nullptr;
GamePage *checkoutSlot = nullptr;

void addRow(GamePage **inFrom, bool (*inCondition)(), GamePage **inTo,
            void (*inHandOver)() = nullptr) {
    pageTable.addRow({inFrom, inCondition, inTo, inHandOver, QUIT_UNCHANGED, nullptr, false});
}

// ---- into the replay menu ----

// A stale house still goes to the stale page first, whichever order the
// edit page's rows are added in.
bool editWantsTapes() { return editHousePage->shouldJumpToTapes() && !editHousePage->isStale(); }
void handEditToReplayMenu() { robberyReplayMenuPage->setEditHouseOnDone(true); }

bool menuWantsReplayList() { return menuPage->getShowReplayList(); }
void handMenuToReplayMenu() { robberyReplayMenuPage->setEditHouseOnDone(false); }

bool menuWantsSelfTestReplay() {
    return menuPage->getStartSelfTestReplay() && menuPage->getSelectedHouse() != nullptr;
}
void handMenuToSelfTestFetch() {
    HouseRecord *house = menuPage->getSelectedHouse();
    fetchSelfTestReplayPage->setOwnerID(house->uniqueID);
    fetchSelfTestReplayPage->setOwnerCharacterName(house->rawCharacterName);
}

// ---- replay menu ----

bool replayMenuReturnsToMenu() { return robberyReplayMenuPage->getReturnToMenu(); }
bool replayMenuGoesHome() { return robberyReplayMenuPage->getStartEditHouse(); }
bool replayMenuStartsReplay() {
    return robberyReplayMenuPage->getStartReplay() && robberyReplayMenuPage->getLogID() != -1;
}
void handReplayMenuToFetch() {
    fetchRobberyReplayPage->setLogID(robberyReplayMenuPage->getLogID());
}

// ---- fetch pages ----

bool robberyFetchReturnsToMenu() { return fetchRobberyReplayPage->getReturnToMenu(); }
bool robberyFetchReady() { return fetchRobberyReplayPage->getRecordReady(); }
void handRobberyFetchToReplay() {
    replayRobHousePage->setLog(fetchRobberyReplayPage->getLogRecord());
}

bool selfTestFetchReturnsToMenu() { return fetchSelfTestReplayPage->getReturnToMenu(); }
bool selfTestFetchReady() { return fetchSelfTestReplayPage->getRecordReady(); }
void handSelfTestFetchToReplay() {
    replayRobHousePage->setLog(fetchSelfTestReplayPage->getLogRecord());
}

// ---- replay ----

bool replayDone() { return replayRobHousePage->getDone(); }

}  // namespace

void buildTapesPages() {
    robberyReplayMenuPage = new RobberyReplayMenuPage();
    fetchRobberyReplayPage = new FetchRobberyReplayPage();
    fetchSelfTestReplayPage = new FetchSelfTestReplayPage();
    replayRobHousePage = new ReplayRobHousePage();
}

void addTapesPageRows() {
    replayMenuSlot = robberyReplayMenuPage;
    fetchRobberySlot = fetchRobberyReplayPage;
    fetchSelfTestSlot = fetchSelfTestReplayPage;
    replaySlot = replayRobHousePage;
    menuSlot = menuPage;
    editSlot = editHousePage;
    checkoutSlot = checkoutHousePage;

    addRow(&editSlot, editWantsTapes, &replayMenuSlot, handEditToReplayMenu);
    // On the menu these come before the robbery's row: the replay list
    // wins over the self-test tape, which wins over robbing, and both
    // override going home (that row lets later rows decide).
    addRow(&menuSlot, menuWantsReplayList, &replayMenuSlot, handMenuToReplayMenu);
    addRow(&menuSlot, menuWantsSelfTestReplay, &fetchSelfTestSlot, handMenuToSelfTestFetch);

    addRow(&replayMenuSlot, replayMenuReturnsToMenu, &menuSlot);
    addRow(&replayMenuSlot, replayMenuGoesHome, &checkoutSlot);
    addRow(&replayMenuSlot, replayMenuStartsReplay, &fetchRobberySlot, handReplayMenuToFetch);

    addRow(&fetchRobberySlot, robberyFetchReturnsToMenu, &menuSlot);
    addRow(&fetchRobberySlot, robberyFetchReady, &replaySlot, handRobberyFetchToReplay);
    addRow(&fetchSelfTestSlot, selfTestFetchReturnsToMenu, &menuSlot);
    addRow(&fetchSelfTestSlot, selfTestFetchReady, &replaySlot, handSelfTestFetchToReplay);

    addRow(&replaySlot, replayDone, &replayMenuSlot);
}

void freeTapesPages() {
    delete robberyReplayMenuPage;
    delete fetchRobberyReplayPage;
    delete fetchSelfTestReplayPage;
    delete replayRobHousePage;
    robberyReplayMenuPage = nullptr;
    fetchRobberyReplayPage = nullptr;
    fetchSelfTestReplayPage = nullptr;
    replayRobHousePage = nullptr;
    replayMenuSlot = fetchRobberySlot = fetchSelfTestSlot = replaySlot = nullptr;
    menuSlot = editSlot = checkoutSlot = nullptr;
}
