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

namespace {

// ---- into the replay menu ----

// A stale house still goes to the stale page first, whichever order the
// edit page's rows are added in.
bool editWantsTapes() { return editHousePage->shouldJumpToTapes(); }
void handEditToReplayMenu() { robberyReplayMenuPage->setEditHouseOnDone(true); }

bool menuWantsReplayList() { return menuPage->getShowReplayList(); }
void handMenuToReplayMenu() { robberyReplayMenuPage->setEditHouseOnDone(false); }

bool menuWantsSelfTestReplay() {
    return menuPage->getStartSelfTestReplay() && menuPage->getSelectedHouse() != nullptr;
}
void handMenuToSelfTestFetch() {
    HouseRecord *house = menuPage->getSelectedHouse();
    fetchSelfTestReplayPage->setOwnerID(house->uniqueID);
    fetchSelfTestReplayPage->setOwnerCharacterName(house->rawCharacterName.c_str());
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
// A self-test tape is opened from the menu, and its Done goes back there.
bool replayingSelfTest = false;

void handRobberyFetchToReplay() {
    replayingSelfTest = false;
    replayRobHousePage->setLog(fetchRobberyReplayPage->getLogRecord());
}

bool selfTestFetchReturnsToMenu() { return fetchSelfTestReplayPage->getReturnToMenu(); }
bool selfTestFetchReady() { return fetchSelfTestReplayPage->getRecordReady(); }
void handSelfTestFetchToReplay() {
    replayingSelfTest = true;
    replayRobHousePage->setLog(fetchSelfTestReplayPage->getLogRecord());
}

// ---- replay ----

bool replayDone() { return replayRobHousePage->getDone(); }
bool selfTestReplayDone() { return replayingSelfTest && replayDone(); }

}  // namespace

void addEditToTapesRow() {
    addPageRow(&editHousePage, editWantsTapes, &robberyReplayMenuPage, handEditToReplayMenu);
}

void addTapesPageRows() {
    // On the menu these come before the robbery's row: the replay list
    // wins over the self-test tape, which wins over robbing, and both
    // override going home (that row lets later rows decide).
    addPageRow(&menuPage, menuWantsReplayList, &robberyReplayMenuPage, handMenuToReplayMenu);
    addPageRow(&menuPage, menuWantsSelfTestReplay, &fetchSelfTestReplayPage,
               handMenuToSelfTestFetch);

    addPageRow(&robberyReplayMenuPage, replayMenuReturnsToMenu, &menuPage);
    addPageRow(&robberyReplayMenuPage, replayMenuGoesHome, &checkoutHousePage);
    addPageRow(&robberyReplayMenuPage, replayMenuStartsReplay, &fetchRobberyReplayPage,
               handReplayMenuToFetch);

    addPageRow(&fetchRobberyReplayPage, robberyFetchReturnsToMenu, &menuPage);
    addPageRow(&fetchRobberyReplayPage, robberyFetchReady, &replayRobHousePage,
               handRobberyFetchToReplay);
    addPageRow(&fetchSelfTestReplayPage, selfTestFetchReturnsToMenu, &menuPage);
    addPageRow(&fetchSelfTestReplayPage, selfTestFetchReady, &replayRobHousePage,
               handSelfTestFetchToReplay);

    addPageRow(&replayRobHousePage, selfTestReplayDone, &menuPage);
    addPageRow(&replayRobHousePage, replayDone, &robberyReplayMenuPage);
}
