/*
 * Presents a priced list as one selected item plus a drop-down column of the items that follow it.
 * setPriceList parses the text into records and hands them to setPrices, which keeps those whose
 * id the constructor gathered from the local data. The records go into two lists: mObjectList is
 * the display order and gets rearranged when an item is used, while mOriginalObjectList keeps the
 * order received. mSelectedIndex points into mObjectList and is -1 when that is empty; cell
 * counts, tips and drawing are worked out from it. Pointer and button events change this state and
 * then notify the listeners, which ask back for the selected id or the grid request.
 */
#include "widgets/HouseObjectPicker.h"

#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "elements/formatText.h"
#include "elements/houseObjects.h"
#include "elements/tools.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/drawUtils.h"
#include "ostrakit/game/game.h"
#include "shell/shellState.h"
#include "widgets/elementSprites.h"

namespace {

// Empty pieces are kept, so n separators give n + 1 pieces: "a##b" gives "a", "" and "b", and an
// empty text gives one empty piece. setPriceList relies on this when it counts fields and halves.
std::vector<std::string> splitAt(const std::string &inText, char inSeparator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = inText.find(inSeparator, start);
        if (at == std::string::npos) {
            parts.push_back(inText.substr(start));
            return parts;
        }
        parts.push_back(inText.substr(start, at - start));
        start = at + 1;
    }
}

// "%d" of a price list field: leading blanks, a sign and digits that fit an
// int; the rest of the text is ignored.
bool scanInt(const std::string &inText, int *outValue) {
    const char *start = inText.c_str();
    char *end = nullptr;
    // strtol sets errno on overflow but does not reset it on success, so a stale ERANGE would
    // reject a good number.
    errno = 0;
    long value = strtol(start, &end, 10);
    // end stays at start when no digits were read. The INT_MAX and INT_MIN tests matter where long
    // is wider than int, since strtol then accepts values the cast would cut.
    if (end == start || errno == ERANGE || value > INT_MAX || value < INT_MIN) {
        return false;
    }
    *outValue = (int)value;
    return true;
}

// A full cell is therefore 2 units high, which is the spacing that the hit tests and draw use for
// the column.
const double boxHalf = 1.0;

}  // namespace

HouseObjectPicker::HouseObjectPicker(double inX, double inY, char inTools)
    : PageComponent(inX, inY),
      mHover(false),
      mDragOver(false),
      mDropDownOpen(false),
      mHoverIndex(-1),
      mShowTools(inTools),
      mSpriteScale(0.03125),
      mShouldShowGridView(false),
      mSelectedIndex(-1),
      mPixWidth(0.0625),
      mUpButton(new SpriteButton("up.tga", -1.25, 1, 0.0625)),
      mDownButton(new SpriteButton("down.tga", -1.25, -1, 0.0625)),
      mGridViewButton(new SpriteButton("gridView.tga", 1.25, 1, 0.0625)),
      mMoreSprite(loadSprite("more.tga", true)),
      mWifeName(new char[1]) {
    // An empty heap string rather than null, so that setWifeName and the destructor can release it
    // the same way as a later name.
    mWifeName[0] = '\0';
    SpriteButton *buttons[3] = {mUpButton, mDownButton, mGridViewButton};
    for (SpriteButton *b : buttons) {
        addComponent(b);
        b->addActionListener(this);
        // Hidden until setPrices finds more than one item to step through.
        b->setVisible(false);
    }
    mGridViewButton->setMouseOverTip(translate(inTools ? "gridViewTools" : "gridViewObjects"));
    mUpButton->setMouseOverTip(translate("pickerPreviousTip"));
    mDownButton->setMouseOverTip(translate("pickerNextTip"));

    int numIDs = 0;
    int *ids = inTools ? getFullToolIDList(&numIDs) : getFullObjectIDList(&numIDs);
    for (int i = 0; i < numIDs; i++) {
        // These three objects never enter the local ids, so setPrices drops them even when the
        // price list names them.
        if (!inTools) {
            const char *name = getObjectName(ids[i]);
            if (strcmp(name, "start") == 0 || strcmp(name, "vault_goal") == 0 ||
                strcmp(name, "wall_exterior") == 0) {
                continue;
            }
        }
        mLocalPresentIDs.push_back(ids[i]);
    }
    // The id array is a fresh one that belongs to the caller.
    delete[] ids;
}

// The buttons, the sprite and the name are owned here; adding the buttons as components did not
// hand them over.
HouseObjectPicker::~HouseObjectPicker() {
    delete mUpButton;
    delete mDownButton;
    delete mGridViewButton;
    freeSprite(mMoreSprite);
    delete[] mWifeName;
}

// Gives -1 where the list has no element, which callers treat as "no item".
int HouseObjectPicker::getItemID(int inIndex) {
    ObjectPriceRecord *r = mObjectList.getElement(inIndex);
    return r == nullptr ? -1 : r->id;
}

char HouseObjectPicker::isPresentLocally(int inID) {
    for (int i = 0; i < mLocalPresentIDs.size(); i++) {
        if (*mLocalPresentIDs.getElement(i) == inID) {
            return true;
        }
    }
    return false;
}

// At most five items after the selection. With 10 items and index 2, 7 < 10 gives 5 cells; with
// index 7, 12 is past the end and 10 - 7 - 1 leaves 2.
int HouseObjectPicker::getNumDropDownCells() {
    int size = mObjectList.size();
    if (mSelectedIndex < 0) {
        return 0;
    }
    return (mSelectedIndex + 5 < size) ? 5 : size - mSelectedIndex - 1;
}

char HouseObjectPicker::isMoreCellPresent() {
    if (mSelectedIndex < 0) {
        return false;
    }
    // True when the last cell shown is not the last item. With 10 items and index 2 the cells end
    // at 7, and 7 <= 8 leaves items 8 and 9 for the "more" cell; with index 4 they end at 9 and
    // nothing is left.
    return mSelectedIndex + getNumDropDownCells() <= mObjectList.size() - 2;
}

// ---------------------------------------------------------------------------
// Prices

void HouseObjectPicker::setPriceList(const char *inPriceList) {
    if (inPriceList == nullptr) {
        return;
    }
    std::vector<std::string> fields = splitAt(inPriceList, ':');
    if (fields.size() != 3) {
        return;
    }
    std::vector<ObjectPriceRecord> records;
    for (const std::string &entry : splitAt(fields[1], '#')) {
        // The defaults stand for an entry without exactly one "@". Its id of -1 then has to pass
        // the local id check in setPrices like any other, and an unreadable price counts as 1.
        ObjectPriceRecord r = {-1, 1};
        std::vector<std::string> halves = splitAt(entry, '@');
        if (halves.size() == 2) {
            if (!scanInt(halves[0], &r.id)) {
                r.id = -1;
            }
            if (!scanInt(halves[1], &r.price)) {
                r.price = 1;
            }
        }
        records.push_back(r);
    }
    setPrices(records.empty() ? nullptr : records.data(), (int)records.size());
}

// Replaces both lists and puts the selection back on the first item, so the up button goes away
// and the other two stay only if there is something to step to. A null array works as an empty
// list. Repeated ids are kept as separate entries.
void HouseObjectPicker::setPrices(ObjectPriceRecord *inRecords, int inNumRecords) {
    mObjectList.deleteAll();
    mOriginalObjectList.deleteAll();
    for (int i = 0; i < inNumRecords && inRecords != nullptr; i++) {
        if (isPresentLocally(inRecords[i].id)) {
            mObjectList.push_back(inRecords[i]);
            mOriginalObjectList.push_back(inRecords[i]);
        }
    }
    mUpButton->setVisible(false);
    bool several = mObjectList.size() > 1;
    mDownButton->setVisible(several);
    mGridViewButton->setVisible(several);
    if (mObjectList.size() > 0) {
        mSelectedIndex = 0;
    } else {
        mSelectedIndex = -1;
        mHoverIndex = -1;
    }
}

ObjectPriceRecord *HouseObjectPicker::getPrices(int *outNumPrices) {
    int n = mOriginalObjectList.size();
    *outNumPrices = n;
    // Room for one record is allocated even when the count is 0, so the caller has an array to
    // delete[] in either case but must read no more than *outNumPrices records.
    ObjectPriceRecord *copy = new ObjectPriceRecord[n > 0 ? n : 1];
    for (int i = 0; i < n; i++) {
        copy[i] = *mOriginalObjectList.getElement(i);
    }
    return copy;
}

// If an id is listed twice, the entry nearer the front of the display order decides.
int HouseObjectPicker::getPrice(int inID) {
    for (int i = 0; i < mObjectList.size(); i++) {
        ObjectPriceRecord *r = mObjectList.getElement(i);
        if (r->id == inID) {
            return r->price;
        }
    }
    return -1;
}

int HouseObjectPicker::getSellBackPrice(int inID) {
    int price = getPrice(inID);
    // Needed because -1 / 2 is 0 in integer division, which would turn "not priced" into a price
    // of nothing. Odd prices round down: 7 sells back for 3.
    if (price == -1) {
        return -1;
    }
    return price / 2;
}

// ---------------------------------------------------------------------------
// Selection

int HouseObjectPicker::getSelectedObject() {
    ObjectPriceRecord *r = mObjectList.getElement(mSelectedIndex);
    return r == nullptr ? -1 : r->id;
}

// Moves the selected item to the front and shifts those before it down by one: A B C D with C
// selected becomes C A B D. Items used lately thus stay near the top, while getPrices still
// reports the received order. Listeners are not notified here; the callers do that.
void HouseObjectPicker::useSelectedObject() {
    if (mSelectedIndex < 0 || mSelectedIndex >= mObjectList.size()) {
        return;
    }
    ObjectPriceRecord chosen = *mObjectList.getElement(mSelectedIndex);
    for (int i = mSelectedIndex; i > 0; i--) {
        *mObjectList.getElement(i) = *mObjectList.getElement(i - 1);
    }
    *mObjectList.getElement(0) = chosen;
    mSelectedIndex = 0;
    mUpButton->setVisible(false);
    // With one item there is nowhere to step down to.
    mDownButton->setVisible(mObjectList.size() > 1);
}

// An id that is not in the list changes nothing and notifies nobody.
void HouseObjectPicker::setSelectedObject(int inID) {
    for (int i = 0; i < mObjectList.size(); i++) {
        if (mObjectList.getElement(i)->id == inID) {
            mSelectedIndex = i;
            useSelectedObject();
            // The move put the chosen item at index 0, so an old hover index would describe a
            // different one.
            if (mHover || mDropDownOpen) {
                mHoverIndex = 0;
                triggerToolTip();
            }
            fireActionPerformed(this);
        }
    }
}

char HouseObjectPicker::shouldShowGridView() {
    char result = mShouldShowGridView;
    mShouldShowGridView = false;
    return result;
}

void HouseObjectPicker::setWifeName(const char *inWifeName) {
    // Null counts as an empty name.
    const char *name = inWifeName == nullptr ? "" : inWifeName;
    delete[] mWifeName;
    mWifeName = new char[strlen(name) + 1];
    strcpy(mWifeName, name);
}

const char *HouseObjectPicker::getWifeName() { return mWifeName; }

// ---------------------------------------------------------------------------
// Events

void HouseObjectPicker::actionPerformed(GUIComponent *inTarget) {
    int size = mObjectList.size();
    // The arrows only move the index; unlike a pick from the column they leave the display order
    // alone. The hover index follows the selection so that the tip describes the item now in the
    // box.
    if (inTarget == mUpButton) {
        if (mSelectedIndex > 0) {
            mSelectedIndex--;
            mHoverIndex = mSelectedIndex;
        }
        mDownButton->setVisible(true);
        if (mSelectedIndex <= 0) {
            mUpButton->setVisible(false);
        }
        triggerToolTip();
        fireActionPerformed(this);
    } else if (inTarget == mDownButton) {
        if (mSelectedIndex < size - 1) {
            mSelectedIndex++;
            mHoverIndex = mSelectedIndex;
        }
        // After a step down there is an item above, so the up button must show; the down button
        // goes once the last item is reached. The up branch mirrors this.
        mUpButton->setVisible(true);
        if (mSelectedIndex >= size - 1) {
            mDownButton->setVisible(false);
        }
        triggerToolTip();
        fireActionPerformed(this);
    } else if (inTarget == mGridViewButton) {
        // Set before the listeners run, so that one calling shouldShowGridView from its handler
        // already sees the request.
        mShouldShowGridView = true;
        mHover = false;
        mDropDownOpen = false;
        setHogMouseEvents(false);
        fireActionPerformed(this);
    }
}

void HouseObjectPicker::triggerToolTip() {
    // -2 stands for the "more" cell, which has no item of its own.
    if (mHoverIndex == -2) {
        // Items beyond the column: with 10 items, index 2 and 5 cells, 10 - (2 + 5 + 1) = 2. The
        // count also chooses between the singular and plural text.
        int r = mObjectList.size() - (mSelectedIndex + getNumDropDownCells() + 1);
        const char *key;
        if (mShowTools) {
            key = r > 1 ? "moreButtonTools" : "moreButtonTool";
        } else {
            key = r > 1 ? "moreButtonObjects" : "moreButtonObject";
        }
        char *tip = formatText(translate(key), {r});
        setToolTip(tip);
        delete[] tip;
        return;
    }
    int id = getItemID(mHoverIndex);
    // With no item under the pointer the current tip is left as it is.
    if (id == -1) {
        return;
    }
    if (mShowTools) {
        setToolTip(getToolDescription(id));
    } else {
        // The object description is a new array to be freed here, whereas the tool description is
        // not released.
        char *tip = getObjectDescription(id, 0, mWifeName);
        setToolTip(tip);
        delete[] tip;
    }
}

// Hovering the box opens the column, and moving within the column keeps it open. While it is open
// the picker hogs mouse events; leaving gives them up again, so each change of mDropDownOpen here
// is paired with a setHogMouseEvents call.
void HouseObjectPicker::pointerMove(float inX, float inY) {
    int cells = getNumDropDownCells();
    int extent = isMoreCellPresent() ? 1 : 0;
    if (fabs(inX) < boxHalf && fabs(inY) < boxHalf) {
        mHoverIndex = mSelectedIndex;
        triggerToolTip();
        mHover = true;
        mDropDownOpen = true;
        // The column reaches far outside the box, so the picker has to keep getting events there.
        setHogMouseEvents(true);
    } else if (mDropDownOpen && fabs(inX) < 1.75 && inY < 1.75 &&
               inY > -(extent + 2 * cells + 1.75)) {
        mHover = false;
        // Cells are 2 units high and the selected box starts at y = 1: for inY = -3.5, 4.5 / 2
        // truncates to 2, the second cell below the box. In the margin above the box the result
        // truncates to 0, the selected item itself.
        int index = mSelectedIndex + (int)((1 - inY) / 2);
        if (index > mSelectedIndex + cells) {
            // Below the last full cell lies either the "more" cell or just the margin, which
            // counts as the last item.
            index = extent ? -2 : mSelectedIndex + cells;
        }
        mHoverIndex = index;
        triggerToolTip();
    } else {
        // Cleared on leaving only, not on each move elsewhere.
        if (mHover || mDropDownOpen) {
            setToolTip(nullptr);
        }
        mHover = false;
        mDropDownOpen = false;
        setHogMouseEvents(false);
    }
}

void HouseObjectPicker::pointerDown(float inX, float inY) { pointerDrag(inX, inY); }

// The pressed look replaces the hover look. mDropDownOpen is left alone, so a press that ends over
// the column can still pick there in pointerUp.
void HouseObjectPicker::pointerDrag(float inX, float inY) {
    if (fabs(inX) < boxHalf && fabs(inY) < boxHalf) {
        mDragOver = true;
        triggerToolTip();
    } else {
        if (mDragOver) {
            setToolTip(nullptr);
        }
        mDragOver = false;
    }
    mHover = false;
}

void HouseObjectPicker::pointerUp(float inX, float inY) {
    mDragOver = false;
    int size = mObjectList.size();
    bool inside = fabs(inX) < boxHalf && fabs(inY) < boxHalf;
    // A lone item has no column or grid to offer, so a click simply reports it.
    if (size == 1) {
        if (inside) {
            fireActionPerformed(this);
            mHover = true;
        } else {
            mHover = false;
        }
        return;
    }
    if (size < 2) {
        return;
    }
    if (inside) {
        // With several items a click on the box asks for the grid instead of picking; the column
        // closes first so that it no longer hogs the mouse.
        mShouldShowGridView = true;
        mDropDownOpen = false;
        mHover = false;
        setHogMouseEvents(false);
        fireActionPerformed(this);
        return;
    }
    int cells = getNumDropDownCells();
    int extent = isMoreCellPresent() ? 1 : 0;
    // Here the limits are the drawn edges, without the margin that pointerMove allows, so a
    // release beside a cell picks nothing.
    if (mDropDownOpen && fabs(inX) < boxHalf && inY < 1 && inY > -(extent + 2 * cells + 1)) {
        if (inY < -(2 * cells + 1)) {
            int after = size - (mSelectedIndex + cells + 1);
            // A click on "more" pages down by the cells shown, or by fewer near the end so that
            // the column stays full. With 20 items and index 0 the selection goes to 5; with 10
            // items and index 2 only 2 are left over, so it goes to 4 and the cells show 5 to 9.
            // The column stays open and listeners are not told.
            mSelectedIndex += after < cells ? after : cells;
            mUpButton->setVisible(true);
            if (isMoreCellPresent()) {
                mHoverIndex = -2;
                triggerToolTip();
            } else {
                setToolTip(nullptr);
            }
        } else {
            // A pick closes the column, moves the item to the front and then notifies, so
            // listeners find it selected at index 0.
            mDropDownOpen = false;
            mHover = false;
            setHogMouseEvents(false);
            int index = mSelectedIndex + (int)((1 - inY) / 2);
            if (index >= 0 && index < size) {
                mSelectedIndex = index;
                useSelectedObject();
            }
            fireActionPerformed(this);
        }
    }
}

void HouseObjectPicker::setVisible(char inIsVisible) {
    PageComponent::setVisible(inIsVisible);
    // Otherwise a picker hidden under the pointer would come back drawn as hovered or pressed.
    if (!isVisible()) {
        clearState();
    }
}

double HouseObjectPicker::getBoxHalf() { return boxHalf; }

void HouseObjectPicker::clearState() {
    mHover = false;
    mDragOver = false;
}

// ---------------------------------------------------------------------------
// Drawing

void HouseObjectPicker::drawBox(doublePair inCenter, double inVerticalRadius) {
    // Only a lone item lights up or darkens, since only then does a click on the box choose it
    // directly.
    bool single = mObjectList.size() == 1;
    float grey = 0.5f;
    if (single && mDragOver) {
        grey = 0.25f;
    } else if (single && mHover) {
        grey = 0.75f;
    }
    setDrawColor(grey, grey, grey, 1);
    drawRect(inCenter, boxHalf, inVerticalRadius);
    if (mShowTools) {
        float inner = (single && mDragOver) ? 0.1f : 0.25f;
        setDrawColor(inner, inner, inner, 1);
    } else {
        setDrawColor(0, 0, 0, 1);
    }
    // The inset leaves a grey border one mPixWidth wide around the dark inside.
    drawRect(inCenter, boxHalf - mPixWidth, inVerticalRadius - mPixWidth);
}

// Layers are painted back to front: the under sprite, darkened to 0.75, then the behind sprite,
// then the object itself. An index without an item leaves an empty box.
void HouseObjectPicker::drawObjectInBox(int inIndex, doublePair inCenter) {
    int id = getItemID(inIndex);
    drawBox(inCenter, 1);
    if (id == -1) {
        return;
    }
    if (mShowTools) {
        setDrawColor(1, 1, 1, 1);
        drawSprite(getToolSprite(id), inCenter, mSpriteScale);
        return;
    }
    int n = getNumOrientations(id, 0);
    // Objects with 2 or 4 orientations are shown in their last one, 1 or 3; others use 0.
    int orientation = (n == 2) ? 1 : (n == 4) ? 3 : 0;
    if (isUnderSpritePresent(id, 0)) {
        setDrawColor(0.75, 0.75, 0.75, 1);
        drawSprite(getObjectSpriteUnder(id, orientation, 0), inCenter, mSpriteScale);
    }
    setDrawColor(1, 1, 1, 1);
    if (isBehindSpritePresent(id, 0)) {
        drawSprite(getObjectSpriteBehind(id, orientation, 0), inCenter, mSpriteScale);
    }
    drawSprite(getObjectSprite(id, orientation, 0), inCenter, mSpriteScale);
}

// Draws the selected item and its price, then the column if open, at the same positions the
// pointer methods test against.
void HouseObjectPicker::draw() {
    if (mSelectedIndex < 0 || mSelectedIndex >= mObjectList.size()) {
        return;
    }
    doublePair origin = {0, 0};
    drawObjectInBox(mSelectedIndex, origin);
    if (mainFont != nullptr) {
        char price[24];
        snprintf(price, sizeof(price), "$%d", mObjectList.getElement(mSelectedIndex)->price);
        setDrawColor(1, 1, 1, 1);
        if (mObjectList.size() == 1) {
            mainFont->drawString(price, {0, -1.5}, alignCenter);
        } else {
            mainFont->drawString(price, {-0.25, -1.5}, alignLeft);
        }
    }

    if (!mDropDownOpen) {
        return;
    }
    int cells = getNumDropDownCells();
    bool more = isMoreCellPresent();
    for (int k = 1; k <= cells + (more ? 1 : 0); k++) {
        bool isMore = k > cells;
        // Item cells are centred 2 units apart. The "more" cell is half as high: after 5 cells,
        // which end at -11, its centre is -11.5 and it reaches to -12.
        doublePair center = {0, isMore ? -2.0 * cells - 1.5 : -2.0 * k};
        double vertical = isMore ? 0.5 : 1.0;
        setDrawColor(0, 0, 0, 0.125);
        // A soft shadow made of six overlapping faint rectangles, whose margins shrink from 0.1875
        // to 0.03125. They add up towards the cell, so it is darkest at the edge and fades
        // outwards.
        for (int i = 0; i < 6; i++) {
            double margin = (6 - i) * mPixWidth / 2;
            drawRect(center, boxHalf + margin, vertical + margin);
        }
        if (isMore) {
            drawBox(center, 0.5);
            setDrawColor(1, 1, 1, 1);
            drawSprite(mMoreSprite, center, 0.0625);
        } else {
            drawObjectInBox(mSelectedIndex + k, center);
        }
    }
}
