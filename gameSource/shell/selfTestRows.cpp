// The owner's self test in the page machine: a changed map is robbed by
// its owner before it is checked in.
#include "music/musicPlayer.h"
#include "ostrakit/game/game.h"
#include "pages/CheckinHousePage.h"
#include "pages/CheckoutHousePage.h"
#include "pages/EditHousePage.h"
#include "pages/RobHousePage.h"
#include "pages/StaleHousePage.h"
#include "shell/PageTable.h"
#include "shell/gameShell.h"

namespace {

// An unchanged map needs no new proof, and a dead owner cannot walk the house, so both skip the
// test.
bool editNeedsSelfTest() {
    return editHousePage->getDone() && editHousePage->houseMapChanged() &&
           !editHousePage->getDead();
}

void handEditToSelfTest() {
    RobHousePage *t = selfHouseTestPage;
    t->setWifeName(editHousePage->getWifeName());
    t->setSonName(editHousePage->getSonName());
    t->setDaughterName(editHousePage->getDaughterName());
    t->setHouseMap(editHousePage->getHouseMap());
    t->setGalleryContents(editHousePage->getGalleryContents());
    t->setDescription(translate("selfTestDescription"));
    // A living wife carries half of the loot, as in a house with 1000 where she holds 500; with
    // her dead there is nothing to carry.
    t->setWifeMoney(editHousePage->getWifeLiving() ? editHousePage->getLootValue() / 2 : 0);
    t->setMusicSeed(checkoutHousePage->getMusicSeed());
}

void startSelfTestNotice() { selfHouseTestPage->startSelfTest(); }

void clearMusicNotes() { clearNotes(); }

bool selfTestStartFailed() { return selfHouseTestPage->didStartTestFail(); }
bool selfTestStale() { return selfHouseTestPage->isStale(); }
// Success 2 leads back to editing with nothing checked in, while 0 and 1 lead to check-in through
// selfTestEnded. The two conditions cannot both hold.
bool selfTestLeftTheHouse() {
    return selfHouseTestPage->getDone() && selfHouseTestPage->getSuccess() == 2;
}
bool selfTestEnded() {
    int success = selfHouseTestPage->getSuccess();
    return selfHouseTestPage->getDone() && (success == 0 || success == 1);
}

// Set explicitly because a robbery uses the same dead page and may have left the flag true.
void handSelfTestStaleToDeadPage() { staleHouseDeadPage->setOutOfTime(false); }

void handSelfTestBackToEditing() { editHousePage->endSelfTest(); }

// The house comes from the edit page, but the moves and the death come from the test. Success 0 is
// handed on as died 1, success 1 as died 0.
void handSelfTestToCheckin() {
    handEditedHouseToCheckin();
    checkinHousePage->setMoveList(selfHouseTestPage->getMoveList());
    checkinHousePage->setDied(selfHouseTestPage->getSuccess() == 0 ? 1 : 0);
}

}  // namespace

void addEditToSelfTestRow() {
    // A changed map must be proved passable before it is checked in.
    addPageRow(&editHousePage, editNeedsSelfTest, &selfHouseTestPage, handEditToSelfTest,
               QUIT_BLOCK, startSelfTestNotice);
}

// The failure rows come first, so a test that could not start or went stale is never checked in,
// even if it also reports done. They and the return to editing unblock quitting, which the row
// into the test blocked.
void addSelfTestPageRows() {
    addPageRow(&selfHouseTestPage, selfTestStartFailed, &staleHousePage, nullptr, QUIT_UNBLOCK,
               clearMusicNotes);
    addPageRow(&selfHouseTestPage, selfTestStale, &staleHouseDeadPage, handSelfTestStaleToDeadPage,
               QUIT_UNBLOCK, clearMusicNotes);
    addPageRow(&selfHouseTestPage, selfTestLeftTheHouse, &editHousePage, handSelfTestBackToEditing,
               QUIT_UNBLOCK);
    addPageRow(&selfHouseTestPage, selfTestEnded, &checkinHousePage, handSelfTestToCheckin);
}
