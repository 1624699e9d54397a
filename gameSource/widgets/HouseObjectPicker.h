// The compact chooser of what to buy: one priced item in a box, arrows to
// step through the list, a drop-down column of the next items on hover, and
// a request for the full grid page when the box is clicked.  House objects
// on the edit page, tools (inTools) on the backpack page.
#ifndef BRICKLORE_HOUSE_OBJECT_PICKER_H
#define BRICKLORE_HOUSE_OBJECT_PICKER_H

#include <stdint.h>

#include "elements/inventory.h"
#include "ostrakit/util/SimpleVector.h"
#include "shell/PageComponent.h"
#include "widgets/ActionListener.h"
#include "widgets/ActionListenerList.h"
#include "widgets/Button.h"

class HouseObjectPicker : public PageComponent, public ActionListener, public ActionListenerList {
  public:
    HouseObjectPicker(double inX, double inY, char inTools);
    virtual ~HouseObjectPicker();

    HouseObjectPicker(const HouseObjectPicker &) = delete;
    HouseObjectPicker &operator=(const HouseObjectPicker &) = delete;

    virtual void actionPerformed(GUIComponent *inTarget) override;

    // The grid page was asked for since the last call (one-shot).
    virtual char shouldShowGridView();
    // The selected id, -1 when nothing is priced.
    virtual int getSelectedObject();
    virtual void useSelectedObject();
    virtual void setSelectedObject(int inID);
    // The server's price list "a:id@price#...:b"; anything else changes
    // nothing.
    virtual void setPriceList(const char *inPriceList);
    virtual void setPrices(ObjectPriceRecord *inRecords, int inNumRecords);
    virtual void setWifeName(const char *inWifeName);
    virtual const char *getWifeName();
    // New array, price-list order.
    virtual ObjectPriceRecord *getPrices(int *outNumPrices);
    // -1 when the id is not priced.
    virtual int getPrice(int inID);
    virtual int getSellBackPrice(int inID);

    virtual void setVisible(char inIsVisible) override;
    virtual void clearState() override;
    virtual void step() override {}
    virtual void draw() override;
    virtual void pointerMove(float inX, float inY) override;
    virtual void pointerDown(float inX, float inY) override;
    virtual void pointerDrag(float inX, float inY) override;
    virtual void pointerUp(float inX, float inY) override;

    // For the pages and checks: the display order and the drop-down state.
    int getNumItems() { return mObjectList.size(); }
    int getItemID(int inIndex);
    int getSelectedIndex() { return mSelectedIndex; }
    char isDropDownOpen() { return mDropDownOpen; }
    int getHoverIndex() { return mHoverIndex; }
    int getNumDropDownCells();
    char isMoreCellPresent();
    char isUpButtonVisible() { return mUpButton->isVisible(); }
    char isDownButtonVisible() { return mDownButton->isVisible(); }
    char isGridViewButtonVisible() { return mGridViewButton->isVisible(); }
    // Half the side of the item's square box, around the picker's position.
    static double getBoxHalf();

  protected:
    void triggerToolTip();
    void drawBox(doublePair inCenter, double inVerticalRadius);
    void drawObjectInBox(int inIndex, doublePair inCenter);
    char isPresentLocally(int inID);

    char mHover;
    char mDragOver;
    char mDropDownOpen;
    int mHoverIndex;
    char mShowTools;
    double mSpriteScale;
    char mShouldShowGridView;
    SimpleVector<ObjectPriceRecord> mObjectList;
    SimpleVector<ObjectPriceRecord> mOriginalObjectList;
    SimpleVector<int> mLocalPresentIDs;
    int mSelectedIndex;
    double mPixWidth;
    SpriteButton *mUpButton;
    SpriteButton *mDownButton;
    SpriteButton *mGridViewButton;
    SpriteHandle mMoreSprite;
    char *mWifeName;
};

#endif
