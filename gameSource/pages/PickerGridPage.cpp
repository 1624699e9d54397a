/*
 * Lets the player choose from a picker's whole price list, twelve entries at a time.
 * pullFromPicker() copies the list, and populateSlots() lays the part starting at mDisplayOffset
 * over a fixed set of one-item pickers. The arrows move that offset and fill the slots again. A
 * click on a slot or the back button sets mDone, after which the opener reads getSelectedObject().
 */
#include "pages/PickerGridPage.h"

#include "ostrakit/game/game.h"
#include "ostrakit/util/stringUtils.h"
#include "shell/message.h"
#include "shell/shellState.h"
#include "widgets/EyedropperStatusDisplay.h"
#include "widgets/HouseObjectPicker.h"

namespace {

const double slotX[4] = {-4.5, -1.5, 1.5, 4.5};
const double slotY[3] = {5, 1.5, -2};

}  // namespace

PickerGridPage::PickerGridPage(char inTools)
    : mLootValue(0),
      mDone(false),
      mSelectedObject(-1),
      mBackButton(mainFont, 8, -4, translate("pickerBack")),
      mUpButton("up.tga", slotX[3] + 2, slotY[0], 0.0625),
      mDownButton("down.tga", slotX[3] + 2, slotY[2], 0.0625),
      mWifeName(nullptr),
      mDisplayOffset(0) {
    addComponent(&mBackButton);
    mBackButton.setMouseOverTip("");
    mBackButton.addActionListener(this);
    for (int i = 0; i < PICKER_GRID_SLOTS; i++) {
        // Slots run left to right, then down: slot 5 takes column 1 and row 1, which is (-1.5,
        // 1.5).
        mPickerPageSlots[i] = new HouseObjectPicker(slotX[i % 4], slotY[i / 4], inTools);
        addComponent(mPickerPageSlots[i]);
        mPickerPageSlots[i]->addActionListener(this);
        mPickerPageSlots[i]->setVisible(false);
    }
    addComponent(&mUpButton);
    addComponent(&mDownButton);
    mUpButton.addActionListener(this);
    mDownButton.addActionListener(this);
    mUpButton.setMouseOverTip(translate("listUpTip"));
    mDownButton.setMouseOverTip(translate("listDownTip"));
    mUpButton.setVisible(false);
    mDownButton.setVisible(false);
}

PickerGridPage::~PickerGridPage() {
    for (int i = 0; i < PICKER_GRID_SLOTS; i++) {
        // The page owns the slots it made with new; the buttons are plain members and need no
        // delete.
        delete mPickerPageSlots[i];
    }
    delete[] mWifeName;
}

void PickerGridPage::pullFromPicker(HouseObjectPicker *inPicker) {
    mObjectList.deleteAll();
    int numPrices = 0;
    ObjectPriceRecord *prices = inPicker->getPrices(&numPrices);
    mObjectList.push_back(prices, numPrices);
    // getPrices() hands over an array, which is freed once its records are in the list.
    delete[] prices;
    delete[] mWifeName;
    const char *wife = inPicker->getWifeName();
    // The name is duplicated so that the page has its own copy to free. A null name stays null.
    mWifeName = wife != nullptr ? stringDuplicate(wife) : nullptr;
    // A shorter list than last time must not leave the page past its end.
    while (mDisplayOffset > 0 && mDisplayOffset >= mObjectList.size()) {
        // An offset of 24 with 20 entries left steps back to 12 and stops there; an empty list
        // brings it down to 0.
        mDisplayOffset -= PICKER_GRID_SLOTS;
    }
    if (mDisplayOffset < 0) {
        mDisplayOffset = 0;
    }
    populateSlots();
}

void PickerGridPage::populateSlots() {
    for (int i = 0; i < PICKER_GRID_SLOTS; i++) {
        // Hiding all slots first keeps a short last page from showing entries of the page before.
        mPickerPageSlots[i]->setVisible(false);
    }
    int size = mObjectList.size();
    for (int j = 0; j < PICKER_GRID_SLOTS && mDisplayOffset + j < size; j++) {
        HouseObjectPicker *slot = mPickerPageSlots[j];
        slot->setPrices(mObjectList.getElement(mDisplayOffset + j), 1);
        slot->setWifeName(mWifeName);
        slot->setVisible(true);
    }
    mUpButton.setVisible(mDisplayOffset > 0);
    // With 25 entries, offset 12 leaves 13 and the down arrow stays; offset 24 leaves 1 and it
    // goes.
    mDownButton.setVisible(size - mDisplayOffset > PICKER_GRID_SLOTS);
}

void PickerGridPage::actionPerformed(GUIComponent *inTarget) {
    actionHappened();
    if (inTarget == &mBackButton) {
        // -1 tells the opener that nothing was chosen.
        mSelectedObject = -1;
        mDone = true;
        return;
    }
    if (inTarget == &mUpButton) {
        mDisplayOffset -= PICKER_GRID_SLOTS;
        if (mDisplayOffset < 0) {
            mDisplayOffset = 0;
        }
        populateSlots();
        return;
    }
    if (inTarget == &mDownButton) {
        // There is no upper limit here: populateSlots() shows this arrow only while entries remain
        // beyond the current twelve.
        mDisplayOffset += PICKER_GRID_SLOTS;
        populateSlots();
        return;
    }
    for (int i = 0; i < PICKER_GRID_SLOTS; i++) {
        if (inTarget == mPickerPageSlots[i]) {
            mSelectedObject = mPickerPageSlots[i]->getSelectedObject();
            mDone = true;
            return;
        }
    }
}

void PickerGridPage::makeActive(char inFresh) {
    LiveHousePage::makeActive(inFresh);
    // These are reset on every activation, fresh or not. The offset is kept, so the grid reopens
    // where it was left if the list is still long enough.
    mDone = false;
    mSelectedObject = -1;
}

void PickerGridPage::draw(doublePair, double) {
    // Two lines, the second ending above the top row's frames (from 7 its
    // ink would touch them).
    drawMessage("pickerDescription", {0, 7.125}, false, 1.0);
    drawBalance(mLootValue, 0);
}
