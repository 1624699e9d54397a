// The robbery pages in the page machine: the menu, check-out, robbery and
// check-in of another player's house.  Maps of other players' houses are
// wiped with clearString once handed on.
#include "elements/formatText.h"
#include "music/musicPlayer.h"
#include "ostrakit/game/game.h"
#include "ostrakit/util/stringUtils.h"
#include "pages/CheckinHousePage.h"
#include "pages/CheckoutHousePage.h"
#include "pages/EditHousePage.h"
#include "pages/MenuPage.h"
#include "pages/RobCheckinHousePage.h"
#include "pages/RobCheckoutHousePage.h"
#include "pages/RobHousePage.h"
#include "pages/StaleHousePage.h"
#include "protocol/sha1Encryption.h"
#include "shell/PageTable.h"
#include "shell/gameShell.h"

// These typed pointers are null until the build functions run. The self test and the robbery use
// two separate objects of the same class.
RobHousePage *selfHouseTestPage = nullptr;
MenuPage *menuPage = nullptr;
RobCheckoutHousePage *robCheckoutHousePage = nullptr;
RobHousePage *robHousePage = nullptr;
RobCheckinHousePage *robCheckinHousePage = nullptr;

namespace {

// Page globals as GamePage pointers for the rows (kept in step with the
// typed globals by buildRobPages).
GamePage *menuGamePage = nullptr;
// Rows hold the address of such a slot, and the address of a RobCheckoutHousePage pointer would
// not convert to GamePage **, hence the second set of pointers.
GamePage *robCheckoutGamePage = nullptr;
GamePage *robHouseGamePage = nullptr;
GamePage *robCheckinGamePage = nullptr;
// This slot and the five after it are filled by addRobPageRows, not by buildRobPages.
GamePage *houseCheckoutGamePage = nullptr;
GamePage *editHouseGamePage = nullptr;
GamePage *selfTestGamePage = nullptr;
GamePage *houseCheckinGamePage = nullptr;
GamePage *staleHouseGamePage = nullptr;
GamePage *staleHouseDeadGamePage = nullptr;

// A getter that hands its value over once is called once by the row's
// condition; the hand-over takes the value from here.
char *handedMap = nullptr;

// Takes ownership of inValue. It is freed as soon as the setter returns, so this may only be used
// with setters that keep their own copy.
void handOnString(void (RobHousePage::*inSetter)(const char *), char *inValue) {
    (robHousePage->*inSetter)(inValue);
    delete[] inValue;
}

// ---- own house ----

bool houseCheckoutReturnsToMenu() { return checkoutHousePage->getReturnToMenu(); }


// ---- self test ----

template <class P>
void pass(P *inPage, void (P::*inSetter)(const char *), char *inValue) {
    (inPage->*inSetter)(inValue);
    // The same ownership rule as handOnString, but for whichever page is passed in.
    delete[] inValue;
}

// An unchanged map, or an editor that reports getDead, does not match here and so skips the self
// test.
bool editNeedsSelfTest() {
    return editHousePage->getDone() && editHousePage->houseMapChanged() &&
           !editHousePage->getDead();
}

// Loads the test page with the house as it now stands in the editor. Strings from the editor's
// getters are freed by pass, while the translated description is only borrowed and must not be
// deleted.
void handEditToSelfTest() {
    RobHousePage *t = selfHouseTestPage;
    pass(t, &RobHousePage::setWifeName, editHousePage->getWifeName());
    pass(t, &RobHousePage::setSonName, editHousePage->getSonName());
    pass(t, &RobHousePage::setDaughterName, editHousePage->getDaughterName());
    pass(t, &RobHousePage::setHouseMap, editHousePage->getHouseMap());
    pass(t, &RobHousePage::setGalleryContents, editHousePage->getGalleryContents());
    t->setDescription(translate("selfTestDescription"));
    // The wife carries half the loot, 50 out of 100, and nothing when she is not living.
    t->setWifeMoney(editHousePage->getWifeLiving() ? editHousePage->getLootValue() / 2 : 0);
    t->setMusicSeed(checkoutHousePage->getMusicSeed());
}

// Runs as the row's after-activation step rather than in the hand-over, which has by then filled
// in the house.
void startSelfTestNotice() { selfHouseTestPage->startSelfTest(); }

// Gives clearNotes the plain signature a row needs. The three rows that lead from a house to a
// stale page use it.
void clearMusicNotes() { clearNotes(); }

bool selfTestStartFailed() { return selfHouseTestPage->didStartTestFail(); }
bool selfTestStale() { return selfHouseTestPage->isStale(); }
// A success value of 2 sends the player back to the editor, while 0 and 1 go on to check-in
// through selfTestEnded. The two conditions cannot both hold, so the order of their rows does not
// matter.
bool selfTestLeftTheHouse() {
    return selfHouseTestPage->getDone() && selfHouseTestPage->getSuccess() == 2;
}
bool selfTestEnded() {
    int success = selfHouseTestPage->getSuccess();
    return selfHouseTestPage->getDone() && (success == 0 || success == 1);
}

// Unlike the robbery's stale case, a self test is never reported as out of time.
void handSelfTestStaleToDeadPage() { staleHouseDeadPage->setOutOfTime(false); }

// No map is handed back, as the test received only what the editor's getters gave and the editor
// is still the source for a later check-in.
void handSelfTestBackToEditing() { editHousePage->endSelfTest(); }

// The house, its contents and the shopping lists come from the editor; only the move list and the
// outcome come from the test. A new field for the check-in must be added here as well.
void handSelfTestToCheckin() {
    CheckinHousePage *c = checkinHousePage;
    pass(c, &CheckinHousePage::setHouseMap, editHousePage->getHouseMap());
    pass(c, &CheckinHousePage::setVaultContents, editHousePage->getVaultContents());
    pass(c, &CheckinHousePage::setBackpackContents, editHousePage->getBackpackContents());
    pass(c, &CheckinHousePage::setGalleryContents, editHousePage->getGalleryContents());
    pass(c, &CheckinHousePage::setFamilyExitPaths, editHousePage->getFamilyExitPaths());
    pass(c, &CheckinHousePage::setPurchaseList, editHousePage->getPurchaseList());
    pass(c, &CheckinHousePage::setSellList, editHousePage->getSellList());
    pass(c, &CheckinHousePage::setPriceList, editHousePage->getPriceList());
    pass(c, &CheckinHousePage::setMoveList, selfHouseTestPage->getMoveList());
    // Success 0 is recorded as a death (1), and success 1 as survival (0).
    c->setDied(selfHouseTestPage->getSuccess() == 0 ? 1 : 0);
}

// ---- menu ----

bool menuWantsEditing() { return menuPage->getStartEditHouse(); }

// The null test guards handMenuToRobCheckout, which uses the selected house without checking it.
// With nothing selected the request has no effect here.
bool menuWantsRob() {
    return menuPage->getStartRobHouse() && menuPage->getSelectedHouse() != nullptr;
}

void handMenuToRobCheckout() {
    HouseRecord *house = menuPage->getSelectedHouse();
    robCheckoutHousePage->setToRobHomeID(house->uniqueID);
    robCheckoutHousePage->setToRobCharacterName(house->rawCharacterName);
}

// ---- robbery check-out ----

bool robCheckoutReturnsToMenu() { return robCheckoutHousePage->getReturnToMenu(); }

// A condition with a side effect: when it returns true, the map waits in handedMap for
// handRobCheckoutToRobbery. Another call in between would wipe that map and replace it with
// whatever the getter gives next.
bool robCheckoutHasMap() {
    clearString(handedMap);
    handedMap = robCheckoutHousePage->getHouseMap();
    return handedMap != nullptr;
}

// Relies on robCheckoutHasMap having just returned true, since the map comes from handedMap and
// not from the page.
void handRobCheckoutToRobbery() {
    robHousePage->setHouseMap(handedMap);
    clearString(handedMap);
    // Without this, the next robCheckoutHasMap or freeRobPages would release the same map a second
    // time.
    handedMap = nullptr;
    handOnString(&RobHousePage::setWifeName, robCheckoutHousePage->getWifeName());
    handOnString(&RobHousePage::setSonName, robCheckoutHousePage->getSonName());
    handOnString(&RobHousePage::setDaughterName, robCheckoutHousePage->getDaughterName());
    handOnString(&RobHousePage::setBackpackContents, robCheckoutHousePage->getBackpackContents());
    handOnString(&RobHousePage::setGalleryContents, robCheckoutHousePage->getGalleryContents());
    // makePossessive frees the owner name it is given, so only its result and the formatted
    // description are deleted below.
    char *possessive = makePossessive(robCheckoutHousePage->getOwnerName());
    char *description = formatText(translate("robDescription"), {possessive});
    robHousePage->setDescription(description);
    delete[] description;
    delete[] possessive;
    robHousePage->setWifeMoney(robCheckoutHousePage->getWifeMoney());
    robHousePage->setMusicSeed(robCheckoutHousePage->getMusicSeed());
    robHousePage->setMaxSeconds(robCheckoutHousePage->getMaxSeconds());
}

// ---- robbery ----

bool robberyStale() { return robHousePage->isStale(); }

// Passes on whether time ran out, so the page can tell that case from other stale ones.
void handRobberyStaleToDeadPage() { staleHouseDeadPage->setOutOfTime(robHousePage->isOutOfTime()); }

bool robberyDone() { return robHousePage->getDone(); }

// ---- robbery check-in ----

bool robCheckinGoesHome() { return robCheckinHousePage->getReturnToHome(); }
bool robCheckinStartsOver() { return robCheckinHousePage->getStartOver(); }

// Moves the outcome of the robbery to the check-in page. The backpack and the move list are simply
// deleted after use, but the map goes through clearString because it belongs to another player.
void handRobberyToRobCheckin() {
    char *backpack = robHousePage->getBackpackContents();
    robCheckinHousePage->setBackpackContents(backpack);
    delete[] backpack;
    char *map = robHousePage->getHouseMap();
    robCheckinHousePage->setHouseMap(map);
    clearString(map);
    robCheckinHousePage->setSuccess(robHousePage->getSuccess());
    robCheckinHousePage->setWifeKilledRobber(robHousePage->getWifeKilledRobber());
    robCheckinHousePage->setWifeKilled(robHousePage->getWifeKilled());
    robCheckinHousePage->setWifeRobbed(robHousePage->getWifeRobbed());
    robCheckinHousePage->setFamilyKilledCount(robHousePage->getFamilyKilledCount());
    char *moves = robHousePage->getMoveList();
    robCheckinHousePage->setMoveList(moves);
    delete[] moves;
}

void addRow(GamePage **inFrom, bool (*inCondition)(), GamePage **inTo, void (*inHandOver)(),
            QuitBlocking inQuitting, bool inLaterRowsOverride = false,
            void (*inAfterActivation)() = nullptr) {
    // PageRow is filled by position, and its last two fields come in the opposite order to this
    // function's parameters.
    PageRow row = {
        inFrom, inCondition, inTo, inHandOver, inQuitting, inAfterActivation, inLaterRowsOverride};
    pageTable.addRow(row);
}

}  // namespace

// Builds the test page on its own, apart from buildRobPages; its GamePage slot stays null until
// addRobPageRows.
void buildSelfHouseTestPage() {
    selfHouseTestPage = new RobHousePage();
    selfHouseTestPage->showBackpack(false);
}

void buildRobPages() {
    menuPage = new MenuPage();
    robCheckoutHousePage = new RobCheckoutHousePage();
    robHousePage = new RobHousePage();
    robCheckinHousePage = new RobCheckinHousePage();
    menuGamePage = menuPage;
    robCheckoutGamePage = robCheckoutHousePage;
    robHouseGamePage = robHousePage;
    robCheckinGamePage = robCheckinHousePage;
}

// Call this after all the pages involved are built, because the slots copy the page pointers at
// this moment. Quitting is blocked on entering a self test or a robbery check-out, stays so
// through the rows marked QUIT_UNCHANGED, and is released by the rows that leave the sequence.
void addRobPageRows() {
    houseCheckoutGamePage = checkoutHousePage;
    editHouseGamePage = editHousePage;
    selfTestGamePage = selfHouseTestPage;
    houseCheckinGamePage = checkinHousePage;
    staleHouseGamePage = staleHousePage;
    staleHouseDeadGamePage = staleHouseDeadPage;

    addRow(&houseCheckoutGamePage, houseCheckoutReturnsToMenu, &menuGamePage, nullptr,
           QUIT_UNCHANGED);
    // The payment report, the check-in and the stale page lead to the menu
    // by the house rows.

    // A changed map must be proved passable before it is checked in.
    addRow(&editHouseGamePage, editNeedsSelfTest, &selfTestGamePage, handEditToSelfTest, QUIT_BLOCK,
           false, startSelfTestNotice);
    // A test that could not start needs no hand-over, but the quit block set on entering it must
    // still be lifted.
    addRow(&selfTestGamePage, selfTestStartFailed, &staleHouseGamePage, nullptr, QUIT_UNBLOCK,
           false, clearMusicNotes);
    addRow(&selfTestGamePage, selfTestStale, &staleHouseDeadGamePage, handSelfTestStaleToDeadPage,
           QUIT_UNBLOCK, false, clearMusicNotes);
    // Quitting is allowed again in the editor; finishing the edit with a changed map blocks it
    // once more and repeats the test.
    addRow(&selfTestGamePage, selfTestLeftTheHouse, &editHouseGamePage, handSelfTestBackToEditing,
           QUIT_UNBLOCK);
    // The block stays on here, so it still holds while the tested house is being checked in.
    addRow(&selfTestGamePage, selfTestEnded, &houseCheckinGamePage, handSelfTestToCheckin,
           QUIT_UNCHANGED);

    // Editing is decided first, and a later matching row overrides it.
    addRow(&menuGamePage, menuWantsEditing, &houseCheckoutGamePage, nullptr, QUIT_UNCHANGED, true);
    // Blocking starts before the other house is checked out and lasts through the robbery and its
    // check-in.
    addRow(&menuGamePage, menuWantsRob, &robCheckoutGamePage, handMenuToRobCheckout,
           QUIT_BLOCK);

    addRow(&robCheckoutGamePage, robCheckoutReturnsToMenu, &menuGamePage, nullptr, QUIT_UNBLOCK);
    addRow(&robCheckoutGamePage, robCheckoutHasMap, &robHouseGamePage, handRobCheckoutToRobbery,
           QUIT_UNCHANGED);

    // Placed ahead of the robberyDone row, whose condition does not test for staleness itself.
    addRow(&robHouseGamePage, robberyStale, &staleHouseDeadGamePage, handRobberyStaleToDeadPage,
           QUIT_UNBLOCK, false, clearMusicNotes);
    addRow(&robHouseGamePage, robberyDone, &robCheckinGamePage, handRobberyToRobCheckin,
           QUIT_UNCHANGED);

    // Both ways out of the check-in lead to the player's own house check-out and release the quit
    // block.
    addRow(&robCheckinGamePage, robCheckinGoesHome, &houseCheckoutGamePage, nullptr, QUIT_UNBLOCK);
    addRow(&robCheckinGamePage, robCheckinStartsOver, &houseCheckoutGamePage, nullptr,
           QUIT_UNBLOCK);
}

void freeSelfHouseTestPage() {
    delete selfHouseTestPage;
    selfHouseTestPage = nullptr;
}

void freeRobPages() {
    // A map that was fetched but never handed on is still held here at shutdown.
    clearString(handedMap);
    handedMap = nullptr;
    delete menuPage;
    delete robCheckoutHousePage;
    delete robHousePage;
    delete robCheckinHousePage;
    menuPage = nullptr;
    robCheckoutHousePage = nullptr;
    robHousePage = nullptr;
    robCheckinHousePage = nullptr;
    // The slots are copies, so deleting the pages would leave them dangling. Slots of pages freed
    // elsewhere are cleared too.
    menuGamePage = robCheckoutGamePage = robHouseGamePage = robCheckinGamePage = nullptr;
    houseCheckoutGamePage = editHouseGamePage = selfTestGamePage = nullptr;
    houseCheckinGamePage = staleHouseGamePage = staleHouseDeadGamePage = nullptr;
}
