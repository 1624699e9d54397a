// The page-table rows of the player's own house: from the login to the
// check-out, through the editing pages, to the check-in or a stale page.
#include "pages/CheckinHousePage.h"
#include "pages/CheckoutHousePage.h"
#include "pages/EditHousePage.h"
#include "pages/LoginPage.h"
#include "pages/MenuPage.h"
#include "pages/PaymentReportPage.h"
#include "pages/PickerGridPage.h"
#include "pages/RobHousePage.h"
#include "pages/StaleHousePage.h"
#include "shell/PageTable.h"
#include "shell/gameShell.h"

namespace {

bool checkoutHasPayments() {
    return checkoutHousePage->isCheckedOut() && checkoutHousePage->getPaymentCount() >= 1 &&
           (checkoutHousePage->getYouPaidTotal() >= 1 ||
            checkoutHousePage->getWifePaidTotal() >= 1);
}

// Until the answer is in, the check-out is still running.
bool checkoutComplete() { return checkoutHousePage->isCheckedOut(); }

void handPayments() {
    paymentReportPage->setPayments(
        checkoutHousePage->getWifeName(), checkoutHousePage->getPaymentCount(),
        checkoutHousePage->getYouPaidTotal(), checkoutHousePage->getWifePaidTotal());
}

void handCheckoutToEdit() {
    CheckoutHousePage *c = checkoutHousePage;
    EditHousePage *e = editHousePage;
    e->setWifeName(c->getWifeName());
    e->setSonName(c->getSonName());
    e->setDaughterName(c->getDaughterName());
    e->setPurchaseList("#");
    e->setSellList("#");
    e->setHouseMap(c->getHouseMap());
    e->setVaultContents(c->getVaultContents());
    e->setBackpackContents(c->getBackpackContents());
    e->setGalleryContents(c->getGalleryContents());
    e->setPriceList(c->getPriceList());
    e->setNumberOfTapes(c->getNumberOfTapes());
    e->setLootValue(c->getLootValue());
    e->setMustSelfTest(c->getMustSelfTest());
}

void handEditToObjectPicker() {
    objectPickerGridPage->setLootValue(editHousePage->getLootValue());
    objectPickerGridPage->pullFromPicker(editHousePage->getObjectPicker());
}

void handObjectPickerToEdit() {
    int selected = objectPickerGridPage->getSelectedObject();
    // A result of -1 means nothing was selected in the grid, and the editor's picker then keeps
    // its earlier choice.
    if (selected != -1) {
        editHousePage->getObjectPicker()->setSelectedObject(selected);
    }
}

void handEditToCheckin() {
    checkinHousePage->setDied(editHousePage->getDead() ? 1 : 2);
    handEditedHouseToCheckin();
    checkinHousePage->setMoveList("#");
}

// ---- conditions ----

bool loginDone() { return loginPage->getLoginDone(); }
bool checkoutReturnsToMenu() { return checkoutHousePage->getReturnToMenu(); }
// Closing the report is not enough: editing needs all eight check-out strings, so the report page
// stays until they are there.
bool paymentReportDone() { return paymentReportPage->getDone() && checkoutComplete(); }
bool editStale() { return editHousePage->isStale(); }
bool editWantsObjectGrid() { return editHousePage->showGridObjectPicker(); }
// A changed map goes to the self test instead; this row holds only when
// none is needed, whatever order the self-test row is added in.
bool editDoneWithoutSelfTest() {
    // With a changed map and a living owner this is false and the page waits for another row. A
    // dead owner goes straight to check-in, changed map or not.
    return editHousePage->getDone() &&
           (editHousePage->getDead() || !editHousePage->houseMapChanged());
}
bool objectGridStale() { return objectPickerGridPage->isStale(); }
bool objectGridDone() { return objectPickerGridPage->getDone(); }
bool toolGridStale() { return toolPickerGridPage->isStale(); }
bool checkinReturnsToMenu() { return checkinHousePage->getReturnToMenu(); }
bool checkinStartsOver() { return checkinHousePage->getStartOver(); }
bool staleDone() { return staleHousePage->getDone(); }
bool staleDeadDone() { return staleHouseDeadPage->getDone(); }

}  // namespace

void handEditedHouseToCheckin() {
    EditHousePage *e = editHousePage;
    CheckinHousePage *c = checkinHousePage;
    c->setHouseMap(e->getHouseMap());
    c->setVaultContents(e->getVaultContents());
    c->setBackpackContents(e->getBackpackContents());
    c->setGalleryContents(e->getGalleryContents());
    c->setFamilyExitPaths(e->getFamilyExitPaths());
    c->setPurchaseList(e->getPurchaseList());
    c->setSellList(e->getSellList());
    c->setPriceList(e->getPriceList());
}

void addHousePageRows() {
    // The login has filled the login state.
    addPageRow(&loginPage, loginDone, &checkoutHousePage);

    // Payments since the last visit are reported once, before editing.
    addPageRow(&checkoutHousePage, checkoutHasPayments, &paymentReportPage, handPayments);
    addPageRow(&checkoutHousePage, checkoutComplete, &editHousePage, handCheckoutToEdit);
    // A failed check-out's menu button.
    addPageRow(&checkoutHousePage, checkoutReturnsToMenu, &menuPage);
    addPageRow(&paymentReportPage, checkoutReturnsToMenu, &menuPage);
    addPageRow(&paymentReportPage, paymentReportDone, &editHousePage, handCheckoutToEdit);

    // The edit page's ways on, tried in this order when several of its
    // flags are up at once.
    addPageRow(&editHousePage, editStale, &staleHousePage);
    addEditToTapesRow();
    addEditToBackpackRow();
    addPageRow(&editHousePage, editWantsObjectGrid, &objectPickerGridPage, handEditToObjectPicker);
    addEditToAuctionsRow();
    addEditToSelfTestRow();
    addPageRow(&editHousePage, editDoneWithoutSelfTest, &checkinHousePage, handEditToCheckin);

    addPageRow(&objectPickerGridPage, objectGridStale, &staleHousePage);
    addPageRow(&objectPickerGridPage, objectGridDone, &editHousePage, handObjectPickerToEdit);
    addPageRow(&toolPickerGridPage, toolGridStale, &staleHousePage);

    addPageRow(&checkinHousePage, checkinReturnsToMenu, &menuPage, nullptr, QUIT_UNBLOCK);
    addPageRow(&checkinHousePage, checkinStartsOver, &checkoutHousePage, nullptr, QUIT_UNBLOCK);

    addPageRow(&staleHousePage, staleDone, &menuPage);
    addPageRow(&staleHouseDeadPage, staleDeadDone, &checkoutHousePage);
}
