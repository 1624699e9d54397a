// The game shell: the callbacks the platform calls (declared in the
// platform contract), the page set and the page machine.
//
// The pages below are built, named and freed in one place,
// shell/pageRegistry.cpp; each flow's rows file adds the rows between its
// pages (called from buildPageTable in game.cpp).
#ifndef BRICKLORE_GAME_SHELL_PAGES_H
#define BRICKLORE_GAME_SHELL_PAGES_H

#include "shell/PageTable.h"

class GamePage;
class LoginPage;
class FinalMessagePage;

extern LoginPage *loginPage;
extern FinalMessagePage *finalMessagePage;
extern GamePage *currentGamePage;

// The player's own house: check-out, editing, pickers, check-in, stale.
class CheckoutHousePage;
class PaymentReportPage;
class EditHousePage;
class PickerGridPage;
class CheckinHousePage;
class StaleHousePage;
class RobHousePage;
extern CheckoutHousePage *checkoutHousePage;
extern PaymentReportPage *paymentReportPage;
extern EditHousePage *editHousePage;
extern PickerGridPage *objectPickerGridPage;
extern PickerGridPage *toolPickerGridPage;
extern CheckinHousePage *checkinHousePage;
// After an editing page's checkout is lost (back to the menu), and after a
// robbery's or self test's (start over).
extern StaleHousePage *staleHousePage;
extern StaleHousePage *staleHouseDeadPage;
// Rows into, out of and between the house pages; the edit page's rows into
// the other flows below are added from here, in the order they are tried.
void addHousePageRows();
// The edited house from the edit page to the check-in (the check-in's
// moves and death are the caller's).
void handEditedHouseToCheckin();
// The owner's self test of a changed map (a robbery page without backpack
// or time limit) between editing and the check-in.
extern RobHousePage *selfHouseTestPage;
void addSelfTestPageRows();
void addEditToSelfTestRow();

// The shop: tools for the backpack, paintings at auction.
class LoadBackpackPage;
class AuctionPage;
class BuyAuctionPage;
extern LoadBackpackPage *loadBackpackPage;
extern AuctionPage *auctionPage;
extern BuyAuctionPage *buyAuctionPage;
// Rows into, out of and between the shop pages.
void addShopPageRows();
void addEditToBackpackRow();
void addEditToAuctionsRow();

// Robbing a house: the menu and the robbery pages.
class MenuPage;
class RobCheckoutHousePage;
class RobCheckinHousePage;
extern MenuPage *menuPage;
extern RobCheckoutHousePage *robCheckoutHousePage;
extern RobHousePage *robHousePage;
extern RobCheckinHousePage *robCheckinHousePage;
void addRobPageRows();

// The tapes: the replay menu of the own house's robberies, fetching a
// robbery's or a self test's log, and the replay itself.
class RobberyReplayMenuPage;
class FetchRobberyReplayPage;
class FetchSelfTestReplayPage;
class ReplayRobHousePage;
extern RobberyReplayMenuPage *robberyReplayMenuPage;
extern FetchRobberyReplayPage *fetchRobberyReplayPage;
extern FetchSelfTestReplayPage *fetchSelfTestReplayPage;
extern ReplayRobHousePage *replayRobHousePage;
// Added before the robbery rows: on the menu the tapes decide first.
void addTapesPageRows();
void addEditToTapesRow();

// Builds every page above, and frees them (in the same order; the pointers
// go back to null).
void buildPages();
void freePages();

// The rules between pages; each page module adds its rows when the shell
// builds the page set.
extern PageTable pageTable;
// Adds a row to pageTable (see PageRow).
void addPageRow(PageSlot inFrom, bool (*inCondition)(), PageSlot inTo,
                void (*inHandOver)() = nullptr, QuitBlocking inQuitting = QUIT_UNCHANGED,
                void (*inAfterActivation)() = nullptr, bool inLaterRowsOverride = false);

// Randomness for the map key: x + y of recent pointer positions.
const int mouseDataBufferSize = 20;
extern float mouseDataBuffer[mouseDataBufferSize];
extern int nextMouseDataIndex;

// Reads "upLeftDownRightKeys": four characters (not "wasd") become the
// up, left, down and right keys, lower-cased; anything else keeps them.
void readMovementKeySetting();

#endif
