// The page-table rows of the player's own house: from the login to the
// check-out, through the editing pages, to the check-in or a stale page.
// Every string taken from a getter is freed here once handed on (the
// setters copy).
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

// Hands a getter's new string to a setter, then frees it.
template <class P>
void pass(P *inPage, void (P::*inSetter)(const char *), char *inValue) {
    (inPage->*inSetter)(inValue);
    delete[] inValue;
}

bool checkoutHasPayments() {
    char *wife = checkoutHousePage->getWifeName();
    bool some =
        wife != nullptr && checkoutHousePage->getPaymentCount() >= 1 &&
        (checkoutHousePage->getYouPaidTotal() >= 1 || checkoutHousePage->getWifePaidTotal() >= 1);
    delete[] wife;
    return some;
}

// While any string is missing the check-out is still running.
bool checkoutComplete() {
    char *values[] = {
        checkoutHousePage->getWifeName(),        checkoutHousePage->getSonName(),
        checkoutHousePage->getDaughterName(),    checkoutHousePage->getHouseMap(),
        checkoutHousePage->getVaultContents(),   checkoutHousePage->getBackpackContents(),
        checkoutHousePage->getGalleryContents(), checkoutHousePage->getPriceList()};
    bool complete = true;
    for (char *v : values) {
        complete = complete && v != nullptr;
        delete[] v;
    }
    return complete;
}

void handPayments() {
    char *wife = checkoutHousePage->getWifeName();
    paymentReportPage->setPayments(wife, checkoutHousePage->getPaymentCount(),
                                   checkoutHousePage->getYouPaidTotal(),
                                   checkoutHousePage->getWifePaidTotal());
    delete[] wife;
}

void handCheckoutToEdit() {
    CheckoutHousePage *c = checkoutHousePage;
    EditHousePage *e = editHousePage;
    pass(e, &EditHousePage::setWifeName, c->getWifeName());
    pass(e, &EditHousePage::setSonName, c->getSonName());
    pass(e, &EditHousePage::setDaughterName, c->getDaughterName());
    e->setPurchaseList("#");
    e->setSellList("#");
    pass(e, &EditHousePage::setHouseMap, c->getHouseMap());
    pass(e, &EditHousePage::setVaultContents, c->getVaultContents());
    pass(e, &EditHousePage::setBackpackContents, c->getBackpackContents());
    pass(e, &EditHousePage::setGalleryContents, c->getGalleryContents());
    pass(e, &EditHousePage::setPriceList, c->getPriceList());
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
    if (selected != -1) {
        editHousePage->getObjectPicker()->setSelectedObject(selected);
    }
}

void handEditToCheckin() {
    EditHousePage *e = editHousePage;
    CheckinHousePage *c = checkinHousePage;
    c->setDied(e->getDead() ? 1 : 2);
    pass(c, &CheckinHousePage::setHouseMap, e->getHouseMap());
    pass(c, &CheckinHousePage::setVaultContents, e->getVaultContents());
    pass(c, &CheckinHousePage::setBackpackContents, e->getBackpackContents());
    pass(c, &CheckinHousePage::setGalleryContents, e->getGalleryContents());
    pass(c, &CheckinHousePage::setFamilyExitPaths, e->getFamilyExitPaths());
    pass(c, &CheckinHousePage::setPurchaseList, e->getPurchaseList());
    pass(c, &CheckinHousePage::setSellList, e->getSellList());
    pass(c, &CheckinHousePage::setPriceList, e->getPriceList());
    c->setMoveList("#");
}

// ---- conditions ----

bool loginDone() { return loginPage->getLoginDone(); }
bool checkoutReturnsToMenu() { return checkoutHousePage->getReturnToMenu(); }
bool paymentReportDone() { return paymentReportPage->getDone() && checkoutComplete(); }
bool editStale() { return editHousePage->isStale(); }
bool editWantsObjectGrid() { return editHousePage->showGridObjectPicker(); }
// A changed map goes to the self test instead; this row holds only when
// none is needed, whatever order the self-test row is added in.
bool editDoneWithoutSelfTest() {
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

    addPageRow(&editHousePage, editStale, &staleHousePage);
    addPageRow(&editHousePage, editWantsObjectGrid, &objectPickerGridPage, handEditToObjectPicker);
    addPageRow(&editHousePage, editDoneWithoutSelfTest, &checkinHousePage, handEditToCheckin);

    addPageRow(&objectPickerGridPage, objectGridStale, &staleHousePage);
    addPageRow(&objectPickerGridPage, objectGridDone, &editHousePage, handObjectPickerToEdit);
    addPageRow(&toolPickerGridPage, toolGridStale, &staleHousePage);

    addPageRow(&checkinHousePage, checkinReturnsToMenu, &menuPage, nullptr, QUIT_UNBLOCK);
    addPageRow(&checkinHousePage, checkinStartsOver, &checkoutHousePage, nullptr, QUIT_UNBLOCK);

    addPageRow(&staleHousePage, staleDone, &menuPage);
    addPageRow(&staleHouseDeadPage, staleDeadDone, &checkoutHousePage);
}
