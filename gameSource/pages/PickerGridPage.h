// The whole price list of a picker as a grid of twelve one-item pickers,
// twelve at a time; the id the player clicks goes back to the picker the
// page was opened from.  House objects for the edit page, tools for the
// backpack page.  The house stays checked out meanwhile.
#ifndef BRICKLORE_PICKER_GRID_PAGE_H
#define BRICKLORE_PICKER_GRID_PAGE_H

#include "elements/inventory.h"
#include "ostrakit/util/SimpleVector.h"
#include "pages/LiveHousePage.h"
#include "widgets/ActionListener.h"
#include "widgets/Button.h"

class HouseObjectPicker;

#define PICKER_GRID_SLOTS 12

class PickerGridPage : public LiveHousePage, public ActionListener {
  public:
    explicit PickerGridPage(char inTools);
    virtual ~PickerGridPage();

    PickerGridPage(const PickerGridPage &) = delete;
    PickerGridPage &operator=(const PickerGridPage &) = delete;

    // Copies the picker's price list and wife name and fills the slots.
    void pullFromPicker(HouseObjectPicker *inPicker);
    void setLootValue(int inLootValue) { mLootValue = inLootValue; }
    // -1 when the page was left with the back button.
    int getSelectedObject() { return mSelectedObject; }
    char getDone() { return mDone; }

    virtual void actionPerformed(GUIComponent *inTarget) override;
    virtual void makeActive(char inFresh) override;
    virtual void draw(doublePair inViewCenter, double inViewSize) override;

    // For tests.
    HouseObjectPicker *getSlot(int inIndex) { return mPickerPageSlots[inIndex]; }
    SpriteButton *getUpButton() { return &mUpButton; }
    SpriteButton *getDownButton() { return &mDownButton; }
    TextButton *getBackButton() { return &mBackButton; }
    int getDisplayOffset() { return mDisplayOffset; }
    int getLootValue() { return mLootValue; }

  protected:
    void populateSlots();

    int mLootValue;
    char mDone;
    int mSelectedObject;
    SimpleVector<ObjectPriceRecord> mObjectList;
    HouseObjectPicker *mPickerPageSlots[PICKER_GRID_SLOTS];
    TextButton mBackButton;
    SpriteButton mUpButton;
    SpriteButton mDownButton;
    char *mWifeName;
    int mDisplayOffset;
};

#endif
