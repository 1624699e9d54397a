// The page-table rows of the player's own house: from the login to the
// check-out, through the editing pages, to the check-in or a stale page.
#include "pages/CheckoutHousePage.h"
#include "pages/LoginPage.h"
#include "pages/PickerGridPage.h"
#include "shell/PageTable.h"
#include "shell/gameShell.h"

CheckoutHousePage *checkoutHousePage = nullptr;
PickerGridPage *objectPickerGridPage = nullptr;
PickerGridPage *toolPickerGridPage = nullptr;

namespace {

// The rows name pages through these; set when the rows are added, after
// the pages are built.
GamePage *loginSlot = nullptr;
GamePage *checkoutSlot = nullptr;

void addRow(GamePage **inFrom, bool (*inCondition)(), GamePage **inTo,
            void (*inHandOver)() = nullptr, QuitBlocking inQuitting = QUIT_UNCHANGED,
            void (*inAfter)() = nullptr) {
    pageTable.addRow({inFrom, inCondition, inTo, inHandOver, inQuitting, inAfter, false});
}

}  // namespace

void addHousePageRows() {
    loginSlot = loginPage;
    checkoutSlot = checkoutHousePage;

    // The login has filled the login state.
    addRow(&loginSlot, [] { return (bool)loginPage->getLoginDone(); }, &checkoutSlot);
}
