// Every page of the game: built, named and freed here, in one order.  The
// rows files name pages by these pointers; they build and free none.
#include <vector>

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
#include "pages/RobberyReplayMenuPage.h"
#include "pages/StaleHousePage.h"
#include "shell/FinalMessagePage.h"
#include "shell/gameShell.h"

LoginPage *loginPage = nullptr;
FinalMessagePage *finalMessagePage = nullptr;
// Points at one of the pages below and owns nothing; the pages are deleted through builtPages
// alone.
GamePage *currentGamePage = nullptr;

CheckoutHousePage *checkoutHousePage = nullptr;
PaymentReportPage *paymentReportPage = nullptr;
EditHousePage *editHousePage = nullptr;
PickerGridPage *objectPickerGridPage = nullptr;
PickerGridPage *toolPickerGridPage = nullptr;
CheckinHousePage *checkinHousePage = nullptr;
StaleHousePage *staleHousePage = nullptr;
StaleHousePage *staleHouseDeadPage = nullptr;

LoadBackpackPage *loadBackpackPage = nullptr;
AuctionPage *auctionPage = nullptr;
BuyAuctionPage *buyAuctionPage = nullptr;

RobHousePage *selfHouseTestPage = nullptr;
MenuPage *menuPage = nullptr;
RobCheckoutHousePage *robCheckoutHousePage = nullptr;
RobHousePage *robHousePage = nullptr;
RobCheckinHousePage *robCheckinHousePage = nullptr;

RobberyReplayMenuPage *robberyReplayMenuPage = nullptr;
FetchRobberyReplayPage *fetchRobberyReplayPage = nullptr;
FetchSelfTestReplayPage *fetchSelfTestReplayPage = nullptr;
ReplayRobHousePage *replayRobHousePage = nullptr;

namespace {

// The pages built, in build order, each with the pointer that names it.
struct BuiltPage {
    // Owned by the list and deleted through this base pointer, so GamePage must keep a virtual
    // destructor.
    GamePage *page;
    // Sets the page's global pointer back to null. The lambda captures nothing, because the slot
    // is a template argument, and so fits a plain function pointer.
    void (*forget)();
};
std::vector<BuiltPage> builtPages;

// The slot's address is part of the template, so two pages of one class, such as the two pickers,
// get separate functions and each clears its own pointer.
template <class P, P **Slot, class... Args>
P *build(Args... inArgs) {
    P *page = new P(inArgs...);
    *Slot = page;
    builtPages.push_back({page, [] { *Slot = nullptr; }});
    // Returned so that the caller can finish the set-up in the same statement, as the self test
    // does with showBackpack.
    return page;
}

}  // namespace

// A new page needs a pointer above and a line here; freePages then handles it without a change.
// Calling this twice without freePages between would lose the first set's pointers.
void buildPages() {
    build<LoginPage, &loginPage>();
    build<FinalMessagePage, &finalMessagePage>();
    build<CheckoutHousePage, &checkoutHousePage>();
    build<PaymentReportPage, &paymentReportPage>();
    build<EditHousePage, &editHousePage>();
    build<LoadBackpackPage, &loadBackpackPage>();
    build<PickerGridPage, &objectPickerGridPage>(false);
    build<PickerGridPage, &toolPickerGridPage>(true);
    build<AuctionPage, &auctionPage>();
    build<BuyAuctionPage, &buyAuctionPage>();
    build<RobHousePage, &selfHouseTestPage>()->showBackpack(false);
    build<CheckinHousePage, &checkinHousePage>();
    build<MenuPage, &menuPage>();
    build<RobCheckoutHousePage, &robCheckoutHousePage>();
    build<RobHousePage, &robHousePage>();
    build<RobCheckinHousePage, &robCheckinHousePage>();
    build<RobberyReplayMenuPage, &robberyReplayMenuPage>();
    build<FetchRobberyReplayPage, &fetchRobberyReplayPage>();
    build<FetchSelfTestReplayPage, &fetchSelfTestReplayPage>();
    build<ReplayRobHousePage, &replayRobHousePage>();
    build<StaleHousePage, &staleHousePage>(false);
    build<StaleHousePage, &staleHouseDeadPage>(true);
}

void freePages() {
    // Cleared before any page is deleted, since it names one of them.
    currentGamePage = nullptr;
    // In build order, as the pages have always been freed.
    for (const BuiltPage &built : builtPages) {
        delete built.page;
        // Each pointer goes null right after its own page, so while a later page is being
        // destroyed the earlier ones already read as null and the rest are still valid.
        built.forget();
    }
    // Leaves the list empty, so a second call deletes nothing and a new buildPages starts afresh.
    builtPages.clear();
}
