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
#include "shell/ownedString.h"

namespace {

// ---- menu ----

bool menuWantsEditing() { return menuPage->getStartEditHouse(); }

// The null test matters to handMenuToRobCheckout, which uses the selected house without checking
// it again.
bool menuWantsRob() {
    return menuPage->getStartRobHouse() && menuPage->getSelectedHouse() != nullptr;
}

void handMenuToRobCheckout() {
    HouseRecord *house = menuPage->getSelectedHouse();
    robCheckoutHousePage->setToRobHomeID(house->uniqueID);
    robCheckoutHousePage->setToRobCharacterName(house->rawCharacterName.c_str());
}

// ---- robbery check-out ----

bool robCheckoutReturnsToMenu() { return robCheckoutHousePage->getReturnToMenu(); }

bool robCheckoutHasMap() { return robCheckoutHousePage->hasHouseMap(); }

// Moves all that the robbery needs from the check-out page to the robbery page. The map is taken
// out of the check-out page, not just read, so this is meant to run once per check-out.
void handRobCheckoutToRobbery() {
    RobCheckoutHousePage *c = robCheckoutHousePage;
    std::string map = c->takeHouseMap();
    robHousePage->setHouseMap(map);
    // The robbery page has been given the map by now; the local copy is overwritten so that it
    // does not linger in memory.
    wipeString(&map);
    robHousePage->setWifeName(c->getWifeName());
    robHousePage->setSonName(c->getSonName());
    robHousePage->setDaughterName(c->getDaughterName());
    robHousePage->setBackpackContents(c->getBackpackContents());
    robHousePage->setGalleryContents(c->getGalleryContents());
    char *possessive =
        makePossessive(stringDuplicate(c->getOwnerName().c_str()), translate("possessiveEnding"),
                       translate("possessiveEndingAfterS"));
    // The possessive form of the owner's name fills the placeholder in the translated sentence.
    // Both strings are heap arrays and are freed once the page has been given the description.
    char *description = formatText(translate("robDescription"), {possessive});
    robHousePage->setDescription(description);
    delete[] description;
    delete[] possessive;
    robHousePage->setWifeMoney(robCheckoutHousePage->getWifeMoney());
    robHousePage->setMusicSeed(robCheckoutHousePage->getMusicSeed());
    robHousePage->setMaxSeconds(robCheckoutHousePage->getMaxSeconds());
}

// ---- robbery ----

void clearMusicNotes() { clearNotes(); }

bool robberyStale() { return robHousePage->isStale(); }

// The dead page is shared with the self test, so the reason must be set on each way in; otherwise
// it could show the one from an earlier visit.
void handRobberyStaleToDeadPage() { staleHouseDeadPage->setOutOfTime(robHousePage->isOutOfTime()); }

bool robberyDone() { return robHousePage->getDone(); }

// ---- robbery check-in ----

bool robCheckinGoesHome() { return robCheckinHousePage->getReturnToHome(); }
bool robCheckinStartsOver() { return robCheckinHousePage->getStartOver(); }

// Carries the outcome of the robbery over to the page that reports it: what is left in the
// backpack, the map as the robber left it, what happened to the family, and the move list.
void handRobberyToRobCheckin() {
    robCheckinHousePage->setBackpackContents(robHousePage->getBackpackContents());
    std::string map = robHousePage->getHouseMap();
    robCheckinHousePage->setHouseMap(map);
    wipeString(&map);
    robCheckinHousePage->setSuccess(robHousePage->getSuccess());
    robCheckinHousePage->setWifeKilledRobber(robHousePage->getWifeKilledRobber());
    robCheckinHousePage->setWifeKilled(robHousePage->getWifeKilled());
    robCheckinHousePage->setWifeRobbed(robHousePage->getWifeRobbed());
    robCheckinHousePage->setFamilyKilledCount(robHousePage->getFamilyKilledCount());
    robCheckinHousePage->setMoveList(robHousePage->getMoveList());
}

}  // namespace

// Where two rows of a page match at once, the earlier one wins, unless it was added with the final
// true argument. The order below is therefore part of the behaviour.
void addRobPageRows() {
    // Editing is decided first, and a later matching row overrides it.
    addPageRow(&menuPage, menuWantsEditing, &checkoutHousePage, nullptr, QUIT_UNCHANGED, nullptr,
               true);
    // Quitting is blocked from here on. The ways out of the robbery, back to the menu, to the dead
    // page or to the player's own house, each unblock it again.
    addPageRow(&menuPage, menuWantsRob, &robCheckoutHousePage, handMenuToRobCheckout, QUIT_BLOCK);

    // Placed before the map row, so a request to return to the menu wins over a map that has
    // arrived.
    addPageRow(&robCheckoutHousePage, robCheckoutReturnsToMenu, &menuPage, nullptr, QUIT_UNBLOCK);
    addPageRow(&robCheckoutHousePage, robCheckoutHasMap, &robHousePage, handRobCheckoutToRobbery);

    // Staleness is tested before completion: a robbery that is both stale and done goes to the
    // dead page and is not handed to check-in.
    addPageRow(&robHousePage, robberyStale, &staleHouseDeadPage, handRobberyStaleToDeadPage,
               QUIT_UNBLOCK, clearMusicNotes);
    addPageRow(&robHousePage, robberyDone, &robCheckinHousePage, handRobberyToRobCheckin);

    // Both endings of the check-in lead to the player's own check-out; they differ only in the
    // flag that triggers them.
    addPageRow(&robCheckinHousePage, robCheckinGoesHome, &checkoutHousePage, nullptr, QUIT_UNBLOCK);
    addPageRow(&robCheckinHousePage, robCheckinStartsOver, &checkoutHousePage, nullptr,
               QUIT_UNBLOCK);
}
