// The game shell: the callbacks the platform calls (declared in the
// platform contract), the page set and the page machine.
#ifndef BRICKLORE_GAME_SHELL_PAGES_H
#define BRICKLORE_GAME_SHELL_PAGES_H

class GamePage;
class LoginPage;
class FinalMessagePage;
class PageTable;

extern LoginPage *loginPage;
extern FinalMessagePage *finalMessagePage;
extern GamePage *currentGamePage;

// The player's own house: check-out, editing, pickers, check-in, stale.
class CheckoutHousePage;
class PickerGridPage;
extern CheckoutHousePage *checkoutHousePage;
extern PickerGridPage *objectPickerGridPage;
extern PickerGridPage *toolPickerGridPage;
// Rows into, out of and between the house pages.
void addHousePageRows();

// Robbing a house: the menu and the robbery pages, and the owner's self
// test (a robbery page without backpack or time limit).
class RobHousePage;
class MenuPage;
class RobCheckoutHousePage;
class RobCheckinHousePage;
extern RobHousePage *selfHouseTestPage;
extern MenuPage *menuPage;
extern RobCheckoutHousePage *robCheckoutHousePage;
extern RobHousePage *robHousePage;
extern RobCheckinHousePage *robCheckinHousePage;
// Built and freed at their places in the page order; the rows are added
// by buildPageTable.
void buildSelfHouseTestPage();
void buildRobPages();
void addRobPageRows();
void freeSelfHouseTestPage();
void freeRobPages();

// The rules between pages; each page module adds its rows when the shell
// builds the page set.
extern PageTable pageTable;

// Randomness for the map key: x + y of recent pointer positions.
const int mouseDataBufferSize = 20;
extern float mouseDataBuffer[mouseDataBufferSize];
extern int nextMouseDataIndex;

// Reads "upLeftDownRightKeys": four characters (not "wasd") become the
// up, left, down and right keys, lower-cased; anything else keeps them.
void readMovementKeySetting();

#endif
