/*
 * Runs the shopping part of the backpack page: buying puts the picked tool into a backpack slot,
 * and a click on a slot moves tools between backpack and vault or, in sell mode, sells them. The
 * setters load slots, records and prices, actionPerformed sends a click to its handler, and the
 * getters hand the results back. A purchase or sale changes the money, its record list and the
 * undo stack together, which is what lets undo reverse it; moves touch none of the three. The
 * check methods then derive button visibility, tips and sell prices from that state, so a new
 * action must call those it affects.
 */
#include "pages/BackpackLoader.h"

#include "elements/formatText.h"
#include "elements/tools.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "ostrakit/game/gameGraphics.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"
#include "shell/message.h"
#include "shell/ownedString.h"
#include "shell/shellState.h"
#include "widgets/inventorySlots.h"

namespace {

// These values are stored in the undo records as targetSlotType, and slotClicked picks the
// opposite area by them.
const int packSlotType = 0;
const int vaultSlotType = 1;

const double slotScale = 1.0 / 32;

// Transfer statuses of the slots (the tip says what a click does).
int packStatusFor(char inSellMode, char inSellHalf, char inMoveHalf) {
    // Sell mode wins over the move setting, so a leftover inMoveHalf has no effect on the tip
    // while selling.
    if (inSellMode) {
        return inSellHalf ? 4 : 3;
    }
    return inMoveHalf ? 5 : 1;
}

// Selling gives the same 3 or 4 as in the backpack, but a move goes the other way here and so has
// its own pair: 2 for one tool, 6 for half.
int vaultStatusFor(char inSellMode, char inSellHalf, char inMoveHalf) {
    if (inSellMode) {
        return inSellHalf ? 4 : 3;
    }
    return inMoveHalf ? 6 : 2;
}

void replaceRecords(SimpleVector<QuantityRecord> *inRecords, const char *inList) {
    inRecords->deleteAll();
    if (inList != nullptr) {
        fromString(inList, inRecords);
    }
}

}  // namespace

// The half and one buttons of the two modes share places: sell half and move half both sit at (5,
// -4), sell one and move one at (5, -5). This works because checkSellModeStatus shows at most one
// button of each pair.
BackpackLoader::BackpackLoader()
    : PageComponent(0, 0),
      mLootValue(0),
      mSellMode(false),
      mSellHalfMode(false),
      mMoveHalfMode(false),
      mToolPicker(8, 5, true),
      mDoneButton(mainFont, 8, -5, translate("doneEdit")),
      mSellModeButton(mainFont, 8, -2.5, translate("sellMode")),
      mSellHalfButton(mainFont, 5, -4, translate("sellHalf")),
      mSellOneButton(mainFont, 5, -5, translate("sellOne")),
      mSellAllButton(mainFont, 5, 0, translate("sellAll")),
      mBuyModeButton(mainFont, 8, -1.5, translate("buyMode")),
      mMoveHalfButton(mainFont, 5, -4, translate("moveHalf")),
      mMoveOneButton(mainFont, 5, -5, translate("moveOne")),
      mUndoButton(mainFont, 8, 0, translate("undo"), 'z', 'Z'),
      mBuyButton("buy.tga", 5, 5, 1.0 / 16),
      mDone(false),
      mShowGridToolPicker(false),
      mChangeHappened(false),
      mUndoTip(nullptr),
      mBuyTip(nullptr) {
    // The slots must exist before checkSellModeStatus runs at the end of this constructor, since
    // it walks through both arrays.
    for (int i = 0; i < numPackSlots; i++) {
        mPackSlots[i] = new InventorySlotButton(mainFont, -8 + 1.5 * i, 5, slotScale);
    }
    // Six rows of eight, numbered left to right and then down: slot 10 is row 1, column 2, at x =
    // -8 + 3 = -5 and y = 2 - 1.5 = 0.5.
    for (int j = 0; j < numVaultSlots / 8; j++) {
        for (int k = 0; k < 8; k++) {
            mVaultSlots[j * 8 + k] =
                new InventorySlotButton(mainFont, -8 + 1.5 * k, 2 - 1.5 * j, slotScale);
        }
    }
    for (InventorySlotButton *slot : mPackSlots) {
        addComponent(slot);
        slot->addActionListener(this);
    }
    for (InventorySlotButton *slot : mVaultSlots) {
        addComponent(slot);
        slot->addActionListener(this);
    }

    mDoneButton.setMouseOverTip("");
    mSellModeButton.setMouseOverTip(translate("sellModeTip"));
    mSellHalfButton.setMouseOverTip(translate("sellHalfTip"));
    mSellOneButton.setMouseOverTip(translate("sellOneTip"));
    mBuyModeButton.setMouseOverTip(translate("buyModeTip"));
    mMoveHalfButton.setMouseOverTip(translate("moveHalfTip"));
    mMoveOneButton.setMouseOverTip(translate("moveOneTip"));

    Button *buttons[] = {&mDoneButton,    &mSellModeButton, &mSellHalfButton, &mSellOneButton,
                         &mSellAllButton, &mBuyModeButton,  &mMoveHalfButton, &mMoveOneButton,
                         &mUndoButton,    &mBuyButton};
    for (Button *button : buttons) {
        addComponent(button);
        button->addActionListener(this);
    }
    // Last, so its drop-down column is drawn over the buttons below it.
    addComponent(&mToolPicker);
    mToolPicker.addActionListener(this);

    // The undo button has to be hidden here, because checkSellModeStatus below does not touch it
    // and the history is still empty.
    mBuyModeButton.setVisible(false);
    mUndoButton.setVisible(false);
    mBuyButton.setVisible(false);
    checkSellModeStatus();
}

// The slots are the only components made with new; the buttons and the picker are members and go
// with the object.
BackpackLoader::~BackpackLoader() {
    for (InventorySlotButton *slot : mPackSlots) {
        delete slot;
    }
    for (InventorySlotButton *slot : mVaultSlots) {
        delete slot;
    }
    delete[] mUndoTip;
    delete[] mBuyTip;
}

// ---- Setters and getters ----------------------------------------------------

void BackpackLoader::setLootValue(int inLootValue) {
    // Money decides only whether the selected tool can be bought, so the buy button is all that
    // needs a new look.
    mLootValue = inLootValue;
    checkBuyButtonStatus();
}

void BackpackLoader::setVaultContents(const std::string &inContents) {
    inventorySlotsFromString(inContents.empty() ? "#" : inContents.c_str(), mVaultSlots,
                             numVaultSlots);
    // Loading the vault lowers the change flag; loading the backpack leaves the flag alone, so the
    // two can be loaded in either order.
    mChangeHappened = false;
    checkSellModeStatus();
}

void BackpackLoader::setBackpackContents(const std::string &inContents) {
    inventorySlotsFromString(inContents.empty() ? "#" : inContents.c_str(), mPackSlots,
                             numPackSlots);
    checkSellModeStatus();
}

void BackpackLoader::setPurchaseList(const std::string &inList) {
    replaceRecords(&mPurchaseRecords, inList.c_str());
    // Old steps must go along with the old records: undoing one would subtract from a list that
    // does not contain it.
    mPurchaseHistory.deleteAll();
    checkUndoStatus();
}

void BackpackLoader::setSellList(const std::string &inList) {
    replaceRecords(&mSellRecords, inList.c_str());
    mPurchaseHistory.deleteAll();
    checkUndoStatus();
}

void BackpackLoader::setPriceList(const std::string &inPriceList) {
    if (!inPriceList.empty()) {
        mToolPicker.setPriceList(inPriceList.c_str());
    }
    // New prices change what can be sold, the slots' sell prices and the sell-all total, so
    // everything is derived again even if the slots were loaded earlier.
    checkSellModeStatus();
}

std::string BackpackLoader::getVaultContents() {
    return ownedString(stringFromInventorySlots(mVaultSlots, numVaultSlots));
}

std::string BackpackLoader::getBackpackContents() {
    return ownedString(stringFromInventorySlots(mPackSlots, numPackSlots));
}

std::string BackpackLoader::getPurchaseList() { return ownedString(toString(&mPurchaseRecords)); }

std::string BackpackLoader::getSellList() { return ownedString(toString(&mSellRecords)); }

// Resets the modes and the two flags the shell reads, but not the undo stack or the change flag:
// those are reset by the list setters and by setVaultContents.
void BackpackLoader::startVisit() {
    mDone = false;
    mShowGridToolPicker = false;
    mSellMode = false;
    mSellHalfMode = false;
    mMoveHalfMode = false;
    checkSellModeStatus();
}

// ---- Checks -------------------------------------------------------------------

char BackpackLoader::isSellable(int inToolID) {
    // A negative sell-back price marks a tool without a price; 0 is a valid price, so such a tool
    // can still be sold.
    return getToolInRange(inToolID) && mToolPicker.getSellBackPrice(inToolID) >= 0;
}

// Counts a missing price as 0, so an unsellable tool shows 0 in its slot and cannot add a negative
// amount to the money.
int BackpackLoader::sellPriceOf(int inToolID) {
    int price = mToolPicker.getSellBackPrice(inToolID);
    return price < 0 ? 0 : price;
}

// Brings buttons, slot tips, slot prices and the sell-all total in line with the modes and slot
// contents. Call it after a mode, a price or the contents change in a way that shows in sell mode.
// It ends with checkBuyButtonStatus, so callers need not call that as well.
void BackpackLoader::checkSellModeStatus() {
    mSellModeButton.setVisible(!mSellMode);
    mBuyModeButton.setVisible(mSellMode);
    mSellHalfButton.setVisible(mSellMode && !mSellHalfMode);
    mSellOneButton.setVisible(mSellMode && mSellHalfMode);
    mMoveHalfButton.setVisible(!mSellMode && !mMoveHalfMode);
    mMoveOneButton.setVisible(!mSellMode && mMoveHalfMode);

    int packStatus = packStatusFor(mSellMode, mSellHalfMode, mMoveHalfMode);
    int vaultStatus = vaultStatusFor(mSellMode, mSellHalfMode, mMoveHalfMode);
    // Summed in 64 bits, as 56 slots of price times quantity could exceed an int. Three tools at
    // 10 and two at 25 give 30 + 50 = 80.
    long long sum = 0;
    for (int area = 0; area < 2; area++) {
        InventorySlotButton **slots = area == 0 ? mPackSlots : mVaultSlots;
        int count = area == 0 ? numPackSlots : numVaultSlots;
        for (int i = 0; i < count; i++) {
            InventorySlotButton *slot = slots[i];
            int id = slot->getObject();
            int status = area == 0 ? packStatus : vaultStatus;
            // A tool that cannot be sold never offers a sale in its tip.
            if (mSellMode && id != -1 && !isSellable(id)) {
                status = 0;
            }
            slot->setTransferStatus(status);
            if (id != -1) {
                slot->setSellPrice(sellPriceOf(id));
                if (isSellable(id)) {
                    sum += (long long)sellPriceOf(id) * slot->getQuantity();
                }
            }
        }
    }
    // Nothing to gain hides the button, even if there are sellable tools whose price is 0.
    if (sum <= 0) {
        mSellAllButton.setVisible(false);
    } else {
        mSellAllButton.setVisible(mSellMode);
        char *tip = formatText(translate("sellAllTip"), {(long long)sum});
        mSellAllButton.setMouseOverTip(tip);
        delete[] tip;
    }
    checkBuyButtonStatus();
}

void BackpackLoader::checkBuyButtonStatus() {
    int id = mToolPicker.getSelectedObject();
    // The -1 test comes before getPrice and findSlotFor: without it, -1 would match an empty slot
    // as if it were a tool. A full backpack still allows buying a tool it already holds, because
    // that goes onto the existing stack.
    bool show = !mSellMode && id != -1 && mLootValue >= mToolPicker.getPrice(id) &&
                findSlotFor(mPackSlots, numPackSlots, id) != -1;
    mBuyButton.setVisible(show);
    // The old tip is freed on every check, so a pointer obtained from getBuyTip is good only until
    // the next one.
    delete[] mBuyTip;
    mBuyTip = nullptr;
    if (id != -1) {
        mBuyTip = formatText(translate("buyTip"), {getToolDescription(id)});
    }
    mBuyButton.setMouseOverTip(mBuyTip);
}

// Must run after every push to or removal from the history, since both the button and its tip
// depend on the top step.
void BackpackLoader::checkUndoStatus() {
    delete[] mUndoTip;
    mUndoTip = nullptr;
    if (mPurchaseHistory.size() == 0) {
        mUndoButton.setVisible(false);
        mUndoButton.setMouseOverTip(nullptr);
        return;
    }
    mUndoButton.setVisible(true);
    PurchaseHistoryRecord *top = mPurchaseHistory.getElement(mPurchaseHistory.size() - 1);
    // The sign tells sale from purchase: -3 gives the plural tip with 3, -1 the singular sale tip,
    // and +1 the purchase tip.
    if (top->quantity < -1) {
        mUndoTip = formatText(translate("backpackMultipleSellUndoTip"),
                              {-top->quantity, getToolDescriptionPlural(top->objectID)});
    } else if (top->quantity == -1) {
        mUndoTip =
            formatText(translate("backpackSellUndoTip"), {getToolDescription(top->objectID)});
    } else {
        mUndoTip = formatText(translate("backpackUndoTip"), {getToolDescription(top->objectID)});
    }
    mUndoButton.setMouseOverTip(mUndoTip);
}

// ---- Slots ------------------------------------------------------------------

int BackpackLoader::findSlotFor(InventorySlotButton **inSlots, int inNumSlots, int inToolID) {
    for (int i = 0; i < inNumSlots; i++) {
        if (inSlots[i]->getObject() == inToolID) {
            return i;
        }
    }
    for (int i = 0; i < inNumSlots; i++) {
        if (inSlots[i]->getObject() == -1) {
            return i;
        }
    }
    return -1;
}

// Expects a slot chosen by findSlotFor, either empty or already holding inToolID; the tool is not
// compared here, so any other slot would gain quantity of the wrong tool.
void BackpackLoader::addToSlot(InventorySlotButton *inSlot, int inToolID, int inQuantity) {
    if (inSlot->getObject() == -1) {
        inSlot->setObject(inToolID);
        // checkSellModeStatus skips empty slots, so a newly filled one has to be given its price
        // here.
        inSlot->setSellPrice(sellPriceOf(inToolID));
        inSlot->setQuantity(inQuantity);
    } else {
        inSlot->addToQuantity(inQuantity);
    }
}

// ---- Actions ------------------------------------------------------------------

void BackpackLoader::activity() {
    // The handlers are optional, and calling an empty std::function would throw.
    if (mOnActivity) {
        mOnActivity();
    }
}

void BackpackLoader::status(const char *inKey, char inError) {
    if (mOnStatus) {
        mOnStatus(inKey, inError);
    }
}

void BackpackLoader::buy() {
    int id = mToolPicker.getSelectedObject();
    int price = mToolPicker.getPrice(id);
    int slot = id == -1 ? -1 : findSlotFor(mPackSlots, numPackSlots, id);
    // The button is only shown when this holds; a click that raced a
    // change of money or slots buys nothing.
    if (mSellMode || id == -1 || slot == -1 || mLootValue < price) {
        checkBuyButtonStatus();
        return;
    }
    mChangeHappened = true;
    addToSlot(mPackSlots[slot], id, 1);
    mLootValue -= price;
    mToolPicker.useSelectedObject();
    addToQuantity(&mPurchaseRecords, id, 1);
    // Purchases are always pushed as single tools outside any group, so one undo takes back one
    // tool.
    mPurchaseHistory.push_back({id, 1, packSlotType, false});
    checkUndoStatus();
    // The purchase may have used up the money or the last free slot. The sell-all total is not
    // refreshed here, as the button is hidden in buy mode and entering sell mode recomputes it.
    checkBuyButtonStatus();
}

// Empties every slot with a sellable tool, backpack first, and pushes one step per slot as a
// single undo group. Unsellable tools stay where they are.
void BackpackLoader::sellAll() {
    bool first = true;
    for (int area = 0; area < 2; area++) {
        InventorySlotButton **slots = area == 0 ? mPackSlots : mVaultSlots;
        int count = area == 0 ? numPackSlots : numVaultSlots;
        // Going from the last slot to the first makes undo, which runs in reverse, return the
        // lowest slots first. As findSlotFor hands out the first free slot, the tools come back in
        // their old order within each area, though gaps may close.
        for (int i = count - 1; i >= 0; i--) {
            int id = slots[i]->getObject();
            if (id == -1 || !isSellable(id)) {
                continue;
            }
            // Read before the slot is emptied, because money, record and undo step all need the
            // amount.
            int quantity = slots[i]->getQuantity();
            slots[i]->setObject(-1);
            mLootValue += sellPriceOf(id) * quantity;
            addToQuantity(&mSellRecords, id, quantity);
            // Only the first step of the group is unchained. Selling two slots pushes false, then
            // true; undo pops the true one, goes on because of it, then pops the false one and
            // stops.
            mPurchaseHistory.push_back(
                {id, -quantity, area == 0 ? packSlotType : vaultSlotType, !first});
            first = false;
        }
    }
    mChangeHappened = true;
    checkSellModeStatus();
    checkUndoStatus();
}

// Sells from the slot in sell mode, otherwise moves tools to the other area. The amount is one
// tool or half the stack, depending on the mode in force.
void BackpackLoader::slotClicked(int inSlotType, InventorySlotButton *inSlot) {
    int id = inSlot->getObject();
    // A tool this data folder does not have stays where it is, untouched,
    // and goes back to the server as it came.
    if (id == -1 || !getToolInRange(id)) {
        return;
    }
    int quantity = inSlot->getQuantity();
    if (mSellMode) {
        if (!isSellable(id)) {
            return;
        }
        mChangeHappened = true;
        // Half is rounded down but is at least one: a stack of 5 gives 2, and a stack of 1 gives
        // 0, which is raised to 1.
        int n = mSellHalfMode ? quantity / 2 : 1;
        if (n < 1) {
            n = 1;
        }
        inSlot->addToQuantity(-n);
        mLootValue += n * sellPriceOf(id);
        addToQuantity(&mSellRecords, id, n);
        mPurchaseHistory.push_back({id, -n, inSlotType, false});
        checkSellModeStatus();
        checkUndoStatus();
        return;
    }

    mChangeHappened = true;
    int n = mMoveHalfMode ? quantity / 2 : 1;
    if (n < 1) {
        n = 1;
    }
    InventorySlotButton **targets = inSlotType == packSlotType ? mVaultSlots : mPackSlots;
    int numTargets = inSlotType == packSlotType ? numVaultSlots : numPackSlots;
    // The target is looked up before anything is taken out, so tools stay in their slot when the
    // other area has neither the same tool nor a free slot.
    int target = findSlotFor(targets, numTargets, id);
    if (target != -1) {
        inSlot->addToQuantity(-n);
        addToSlot(targets[target], id, n);
    }
    // A move may free a backpack slot or fill the last one, which decides whether the selected
    // tool can be bought. No undo step is pushed, so checkUndoStatus is not needed.
    checkBuyButtonStatus();
}

// Looks for the slot first and changes records, money and slots only once one is found;
// undoActionOrActionGroup relies on this to keep a refused step on the stack.
bool BackpackLoader::undoRecord(const PurchaseHistoryRecord &inRecord) {
    int id = inRecord.objectID;
    if (inRecord.quantity < 0) {
        int n = -inRecord.quantity;
        InventorySlotButton *slot = nullptr;
        // The tools go back to the area they were sold from if it has room, and otherwise to the
        // other one. A backpack sale tries backpack, then vault; a vault sale tries vault, then
        // backpack.
        if (inRecord.targetSlotType == packSlotType) {
            int i = findSlotFor(mPackSlots, numPackSlots, id);
            if (i != -1) {
                slot = mPackSlots[i];
            }
        }
        if (slot == nullptr) {
            int i = findSlotFor(mVaultSlots, numVaultSlots, id);
            if (i != -1) {
                slot = mVaultSlots[i];
            }
        }
        // Only vault sales get here with the backpack untried; for a backpack sale it was searched
        // first.
        if (slot == nullptr && inRecord.targetSlotType == vaultSlotType) {
            int i = findSlotFor(mPackSlots, numPackSlots, id);
            if (i != -1) {
                slot = mPackSlots[i];
            }
        }
        if (slot == nullptr) {
            // Taking the money back without the tools would lose them.
            AppLog::warningF("Undo of the sale of %d of tool %d refused: no free slot", n, id);
            return false;
        }
        subtractFromQuantity(&mSellRecords, id, n);
        // Steps are undone newest first, so money spent since this sale is already back: with 0
        // money, a sale for 10 and a purchase for 10, undo first returns 10 and then takes 10.
        mLootValue -= n * sellPriceOf(id);
        addToSlot(slot, id, n);
        return true;
    }

    // Moves leave no undo step, so a bought tool may be in the vault by now; both areas are
    // searched, the backpack first and from its last slot.
    InventorySlotButton *slot = nullptr;
    for (int i = numPackSlots - 1; i >= 0 && slot == nullptr; i--) {
        if (mPackSlots[i]->getObject() == id) {
            slot = mPackSlots[i];
        }
    }
    for (int i = 0; i < numVaultSlots && slot == nullptr; i++) {
        if (mVaultSlots[i]->getObject() == id) {
            slot = mVaultSlots[i];
        }
    }
    if (slot == nullptr) {
        AppLog::warningF("Undo of the purchase of tool %d refused: it is gone", id);
        return false;
    }
    subtractFromQuantity(&mPurchaseRecords, id, 1);
    // A purchase is refunded at the full price, not at the sell-back price.
    mLootValue += mToolPicker.getPrice(id);
    slot->addToQuantity(-1);
    return true;
}

// Pops steps until one that is not chained has been undone. If a step in the middle of a group is
// refused, the steps above it stay undone and the next undo carries on from the refused one.
void BackpackLoader::undoActionOrActionGroup() {
    // Clears the message of an earlier refusal before trying again.
    status(nullptr, false);
    while (mPurchaseHistory.size() > 0) {
        int top = mPurchaseHistory.size() - 1;
        // Copied, because chainedAction is still needed after the element is deleted from the
        // stack.
        PurchaseHistoryRecord record = *mPurchaseHistory.getElement(top);
        if (!undoRecord(record)) {
            // The step stays on the stack; room made later lets it go.
            status("backpackUndoNoRoom", true);
            return;
        }
        mPurchaseHistory.deleteElement(top);
        if (!record.chainedAction || mPurchaseHistory.size() == 0) {
            return;
        }
    }
}

void BackpackLoader::actionPerformed(GUIComponent *inTarget) {
    // Every click counts as the player being here.
    activity();
    if (inTarget == &mDoneButton) {
        mDone = true;
    } else if (inTarget == &mToolPicker) {
        // The picker reports two things through the same event: a wish for the grid view, which is
        // only flagged here for the shell to read, or a new selection, which changes the buy
        // button and its tip.
        if (mToolPicker.shouldShowGridView()) {
            mShowGridToolPicker = true;
        } else {
            checkBuyButtonStatus();
        }
    } else if (inTarget == &mUndoButton) {
        undoActionOrActionGroup();
        checkBuyButtonStatus();
        checkSellModeStatus();
        // Needed on its own, as neither of the checks above looks at the history.
        checkUndoStatus();
    } else if (inTarget == &mBuyButton) {
        buy();
    } else if (inTarget == &mSellModeButton) {
        mSellMode = true;
        checkSellModeStatus();
    } else if (inTarget == &mSellHalfButton) {
        mSellHalfMode = true;
        checkSellModeStatus();
    } else if (inTarget == &mSellOneButton) {
        mSellHalfMode = false;
        checkSellModeStatus();
    } else if (inTarget == &mBuyModeButton) {
        mSellMode = false;
        // Leaving sell mode drops both half settings, so buy mode starts by moving one tool at a
        // time.
        mSellHalfMode = false;
        mMoveHalfMode = false;
        checkSellModeStatus();
    } else if (inTarget == &mMoveHalfButton) {
        mMoveHalfMode = true;
        checkSellModeStatus();
    } else if (inTarget == &mMoveOneButton) {
        mMoveHalfMode = false;
        checkSellModeStatus();
    } else if (inTarget == &mSellAllButton) {
        sellAll();
    } else {
        // What is left can only be a slot, found by comparing pointers; the array it is in gives
        // the slot type.
        for (InventorySlotButton *slot : mPackSlots) {
            if (inTarget == slot) {
                slotClicked(packSlotType, slot);
                return;
            }
        }
        for (InventorySlotButton *slot : mVaultSlots) {
            if (inTarget == slot) {
                slotClicked(vaultSlotType, slot);
                return;
            }
        }
    }
}

void BackpackLoader::draw() {
    drawMessage(mSellMode ? "loadBackpackSellModeDescription" : "loadBackpackDescription",
                {0, 6.75});
    if (mainFont == nullptr) {
        return;
    }
    setDrawColor(1, 1, 1, 1);
    // The labels are placed from the first slot of each area and so follow it if the layout
    // changes: a slot at (-8, 5) puts its label at (-9, 6).
    doublePair pack = mPackSlots[0]->getPosition();
    doublePair vault = mVaultSlots[0]->getPosition();
    mainFont->drawString(translate("backpackLabel"), {pack.x - 1, pack.y + 1}, alignLeft);
    mainFont->drawString(translate("vaultLabel"), {vault.x - 1, vault.y + 1}, alignLeft);
}
