// Everything on the backpack page but the check-out keep-alive: the tool
// picker, 8 backpack and 48 vault slots, buying, selling, moving between
// backpack and vault, the purchase and sell records of this checkout and
// the undo of this visit.  All money changes are local; the server learns of
// them through the purchase and sell lists at check-in, and recomputes the
// money from its own price list, so the rules here follow its arithmetic:
// a tool costs its price and sells back for half of it, rounded down.
#ifndef BRICKLORE_BACKPACK_LOADER_H
#define BRICKLORE_BACKPACK_LOADER_H

#include <functional>
#include <string>

#include "elements/inventory.h"
#include "ostrakit/util/SimpleVector.h"
#include "shell/PageComponent.h"
#include "widgets/ActionListener.h"
#include "widgets/Button.h"
#include "widgets/HouseObjectPicker.h"
#include "widgets/InventorySlotButton.h"

// One undoable step.
struct PurchaseHistoryRecord {
    int objectID;
    // +1 for a purchase, -n for a sale of n.
    int quantity;
    // Where the tools came from or went to: 0 the backpack, 1 the vault.
    int targetSlotType;
    // Belongs to the same group as the step below it on the stack.
    bool chainedAction;
};

class BackpackLoader : public PageComponent, public ActionListener {
  public:
    static const int numPackSlots = 8;
    static const int numVaultSlots = 48;

    BackpackLoader();
    virtual ~BackpackLoader();

    BackpackLoader(const BackpackLoader &) = delete;
    BackpackLoader &operator=(const BackpackLoader &) = delete;

    // Called on every player action (keeps the checkout alive), and with a
    // language key when something is refused (null clears the status).
    void setActivityHandler(std::function<void()> inHandler) { mOnActivity = inHandler; }
    void setStatusHandler(std::function<void(const char *, char)> inHandler) {
        mOnStatus = inHandler;
    }

    // Set by the shell before every visit.
    void setLootValue(int inLootValue);
    // Fills the slots; clears the change flag.
    // Empty contents read as "#" (nothing); an empty price list keeps the
    // picker's.
    void setVaultContents(const std::string &inContents);
    void setBackpackContents(const std::string &inContents);
    // Replace the records and start a new undo stack.
    void setPurchaseList(const std::string &inList);
    void setSellList(const std::string &inList);
    void setPriceList(const std::string &inPriceList);

    std::string getVaultContents();
    std::string getBackpackContents();
    std::string getPurchaseList();
    std::string getSellList();
    int getLootValue() { return mLootValue; }
    char getChangeHappened() { return mChangeHappened; }
    char getDone() { return mDone; }
    char showGridToolPicker() { return mShowGridToolPicker; }
    HouseObjectPicker *getToolPicker() { return &mToolPicker; }

    // A fresh visit: back to buy mode, moving one at a time.
    void startVisit();

    virtual void actionPerformed(GUIComponent *inTarget) override;
    // The description and the two area labels.
    virtual void draw() override;

    // For tests and the page's drawing checks.
    InventorySlotButton *getPackSlot(int inIndex) { return mPackSlots[inIndex]; }
    InventorySlotButton *getVaultSlot(int inIndex) { return mVaultSlots[inIndex]; }
    Button *getDoneButton() { return &mDoneButton; }
    Button *getSellModeButton() { return &mSellModeButton; }
    Button *getSellHalfButton() { return &mSellHalfButton; }
    Button *getSellOneButton() { return &mSellOneButton; }
    TextButton *getSellAllButton() { return &mSellAllButton; }
    Button *getBuyModeButton() { return &mBuyModeButton; }
    Button *getMoveHalfButton() { return &mMoveHalfButton; }
    Button *getMoveOneButton() { return &mMoveOneButton; }
    TextButton *getUndoButton() { return &mUndoButton; }
    SpriteButton *getBuyButton() { return &mBuyButton; }
    char isSellMode() { return mSellMode; }
    int getUndoDepth() { return mPurchaseHistory.size(); }
    const char *getUndoTip() { return mUndoTip; }
    const char *getBuyTip() { return mBuyTip; }

  protected:
    // A tool this data folder has and the price list prices: only such tools
    // may be sold (the server refuses a sale of anything else).
    char isSellable(int inToolID);
    int sellPriceOf(int inToolID);

    void checkSellModeStatus();
    void checkBuyButtonStatus();
    void checkUndoStatus();
    void undoActionOrActionGroup();
    // False (nothing changed) when the step cannot be undone.
    bool undoRecord(const PurchaseHistoryRecord &inRecord);

    // The first slot holding the tool, else the first empty one; -1 when
    // neither exists.
    int findSlotFor(InventorySlotButton **inSlots, int inNumSlots, int inToolID);
    // Puts inQuantity of the tool into slot inIndex (filling an empty one).
    void addToSlot(InventorySlotButton *inSlot, int inToolID, int inQuantity);

    void buy();
    void sellAll();
    void slotClicked(int inSlotType, InventorySlotButton *inSlot);
    void activity();
    void status(const char *inKey, char inError);

    int mLootValue;
    char mSellMode;
    char mSellHalfMode;
    char mMoveHalfMode;
    HouseObjectPicker mToolPicker;
    TextButton mDoneButton;
    TextButton mSellModeButton;
    TextButton mSellHalfButton;
    TextButton mSellOneButton;
    TextButton mSellAllButton;
    TextButton mBuyModeButton;
    TextButton mMoveHalfButton;
    TextButton mMoveOneButton;
    KeyEquivalentTextButton mUndoButton;
    SpriteButton mBuyButton;
    char mDone;
    char mShowGridToolPicker;
    char mChangeHappened;
    InventorySlotButton *mPackSlots[numPackSlots];
    InventorySlotButton *mVaultSlots[numVaultSlots];
    SimpleVector<QuantityRecord> mPurchaseRecords;
    SimpleVector<QuantityRecord> mSellRecords;
    SimpleVector<PurchaseHistoryRecord> mPurchaseHistory;
    char *mUndoTip;
    char *mBuyTip;
    std::function<void()> mOnActivity;
    std::function<void(const char *, char)> mOnStatus;
};

#endif
