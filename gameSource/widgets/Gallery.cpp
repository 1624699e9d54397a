/*
 * Keeps a column of three hung paintings above an archive that shows one of its objects at a time,
 * and converts the whole to and from a "#"-joined text of ids. The value -1 marks an empty slot or
 * no selection. Clicks travel upwards: the archive handles its own arrows and reports a click on
 * its slot to the gallery, which then trades paintings between the archive and the lowest slot.
 * setGalleryContents fills the slots first and the archive with the rest, and getGalleryContents
 * writes them in the same order. The gallery also fades to and from black as it is drawn.
 */
#include "widgets/Gallery.h"

#include <stdio.h>
#include <string.h>

#include "elements/galleryObjects.h"
#include "ostrakit/game/drawUtils.h"
#include "ostrakit/util/stringUtils.h"
#include "shell/message.h"
#include "shell/ownedString.h"
#include "shell/shellState.h"

namespace {

// The archive moves down a little once it has arrows and a label.
const doublePair lightAcrchivePosition = {0, -2.5};
const doublePair heavyAcrchivePosition = {0, -3};

// Top to bottom, so slot 0 is the highest and slot 2 the one next to the archive.
const double slotY[3] = {5, 2.5, 0};

// A "#"-joined text of ids.
void appendID(SimpleVector<char> *inText, int inID) {
    char number[16];
    snprintf(number, sizeof(number), "%d", inID);
    // The separator goes before every id but the first, so 3 and then 7 give "3#7" with no stray
    // mark at either end.
    if (inText->size() > 0) {
        inText->push_back('#');
    }
    inText->appendElementString(number);
}

}  // namespace

// ---- archive ----------------------------------------------------------------

GalleryArchive::GalleryArchive(double inX, double inY)
    : PageComponent(inX, inY),
      mSelectedIndex(-1),
      mSlot(mainFont, 0, 0, 1.0 / 32),
      mUpButton("up.tga", -1.3125, 0.75, 1.0 / 16),
      mDownButton("down.tga", -1.3125, -0.75, 1.0 / 16) {
    addComponent(&mSlot);
    addComponent(&mUpButton);
    addComponent(&mDownButton);
    mSlot.addActionListener(this);
    mUpButton.addActionListener(this);
    mDownButton.addActionListener(this);
    // Brings slot, selection and arrows into the empty state; mSelectedIndex is -1 exactly while
    // the list is empty.
    clearObjects();
}

GalleryArchive::~GalleryArchive() {}

void GalleryArchive::clearObjects() {
    mObjectList.deleteAll();
    mSelectedIndex = -1;
    mSlot.setObject(-1);
    mUpButton.setVisible(false);
    mDownButton.setVisible(false);
}

void GalleryArchive::addObject(int inObjectID) {
    mObjectList.push_back(inObjectID);
    // The newest object becomes the selected one, which getContentsString counts on when it writes
    // the selection last.
    mSelectedIndex = mObjectList.size() - 1;
    mSlot.setObject(inObjectID);
    if (mObjectList.size() >= 2) {
        mUpButton.setVisible(true);
        mDownButton.setVisible(true);
    }
}

int GalleryArchive::getSelectedObject() {
    return mSelectedIndex == -1 ? -1 : *mObjectList.getElement(mSelectedIndex);
}

int GalleryArchive::swapSelectedObject(int inReplacementObjectID) {
    // An empty archive takes nothing in and answers -1, so the caller must keep its painting in
    // that case.
    if (mSelectedIndex == -1) {
        return -1;
    }
    int *selected = mObjectList.getElement(mSelectedIndex);
    int old = *selected;
    *selected = inReplacementObjectID;
    showSelection();
    return old;
}

std::string GalleryArchive::getContentsString() {
    if (mObjectList.size() == 0) {
        return "#";
    }
    SimpleVector<char> text;
    for (int i = 0; i < mObjectList.size(); i++) {
        if (i != mSelectedIndex) {
            appendID(&text, *mObjectList.getElement(i));
        }
    }
    // The selected id goes last so that adding the ids again in order selects it again. With 4, 5,
    // 6 and 4 selected the text is "5#6#4": the selection survives, the order may not.
    appendID(&text, *mObjectList.getElement(mSelectedIndex));
    return ownedString(text.getElementString());
}

char GalleryArchive::isVisible() { return mVisible && mObjectList.size() > 0; }

void GalleryArchive::triggerToolTip() {
    if (mSelectedIndex != -1) {
        setToolTip(getGalleryObjectDescription(getSelectedObject()));
    }
}

void GalleryArchive::showSelection() {
    mSlot.setObject(getSelectedObject());
    triggerToolTip();
}

void GalleryArchive::actionPerformed(GUIComponent *inTarget) {
    int size = mObjectList.size();
    // Besides having nothing to show, an empty list would make the remainders below divide by
    // zero.
    if (size == 0) {
        return;
    }
    if (inTarget == &mUpButton) {
        // Adding size before taking the remainder keeps the index from going negative: from 0 in a
        // list of 3 it wraps to 2.
        mSelectedIndex = (mSelectedIndex + size - 1) % size;
        showSelection();
    } else if (inTarget == &mDownButton) {
        mSelectedIndex = (mSelectedIndex + 1) % size;
        showSelection();
    } else if (inTarget == &mSlot) {
        // Reported with the archive as source, not the slot, because Gallery compares the target
        // with its archive.
        fireActionPerformed(this);
    }
}

// ---- gallery ----------------------------------------------------------------

Gallery::Gallery(double inX, double inY)
    : PageComponent(inX, inY),
      mGalleryArchive(heavyAcrchivePosition.x, heavyAcrchivePosition.y),
      mAllowEdit(true),
      mFade(1),
      mShouldFade(false) {
    for (int i = 0; i < 3; i++) {
        mGallerySlots[i] = new GallerySlotButton(mainFont, 0, slotY[i], 1.0 / 32);
        addComponent(mGallerySlots[i]);
        mGallerySlots[i]->addActionListener(this);
        mGallerySlots[i]->setObject(-1);
    }
    addComponent(&mGalleryArchive);
    mGalleryArchive.addActionListener(this);
}

Gallery::~Gallery() {
    // The slots were created with new in the constructor; the archive is a plain member and needs
    // no delete.
    for (int i = 0; i < 3; i++) {
        delete mGallerySlots[i];
    }
}

// Has to be called whenever the number of archived objects changes, as the position switches at
// two, the same count at which addObject shows the arrows.
void Gallery::placeArchive() {
    doublePair p =
        mGalleryArchive.getObjectCount() < 2 ? lightAcrchivePosition : heavyAcrchivePosition;
    mGalleryArchive.setPosition(p.x, p.y);
}

void Gallery::setGalleryContents(const char *inGalleryContents) {
    for (int i = 0; i < 3; i++) {
        mGallerySlots[i]->setObject(-1);
    }
    mGalleryArchive.clearObjects();
    placeArchive();
    // Everything has been emptied by now, so null and "#" both leave an empty gallery.
    if (inGalleryContents == nullptr || strcmp(inGalleryContents, "#") == 0) {
        return;
    }
    int numParts = 0;
    char **parts = split(inGalleryContents, "#", &numParts);
    int numRead = 0;
    for (int i = 0; i < numParts; i++) {
        int id;
        // A piece that reads as no number, or as -1 (the empty-slot mark),
        // would leave a hole among the hung paintings: skipped.
        if (sscanf(parts[i], "%d", &id) == 1 && id != -1) {
            // numRead counts accepted ids only. From "12#7#x#9#31" the slots get 12, 7 and 9, and
            // 31 goes to the archive.
            if (numRead < 3) {
                mGallerySlots[numRead]->setObject(id);
            } else {
                mGalleryArchive.addObject(id);
                placeArchive();
            }
            numRead++;
        }
        delete[] parts[i];
    }
    delete[] parts;
}

std::string Gallery::getGalleryContents() {
    SimpleVector<char> text;
    for (int i = 0; i < 3; i++) {
        int id = mGallerySlots[i]->getObject();
        if (id != -1) {
            appendID(&text, id);
        }
    }
    // No archive is lost here: setGalleryContents puts ids there only after all three slots are
    // filled, and the swaps in actionPerformed never reduce the number hung.
    if (text.size() == 0) {
        return "#";
    }
    std::string hung = ownedString(text.getElementString());
    std::string archive = mGalleryArchive.getContentsString();
    // An empty archive answers "#", which must not be joined on. With 12, 7, 9 hung and 31
    // archived the result is "12#7#9#31".
    return archive == "#" ? hung : hung + "#" + archive;
}

// Sets only the direction; draw then moves mFade step by step, where 1 is fully shown and 0 fully
// black.
void Gallery::fadeOut(char inShouldFade) { mShouldFade = inShouldFade; }

void Gallery::instantFadeOut(char inShouldFade) {
    mShouldFade = inShouldFade;
    mFade = inShouldFade ? 0 : 1;
}

char Gallery::isVisible() {
    if (!mVisible) {
        return false;
    }
    // Both conditions are needed: mFade alone would also hide the gallery at the start of a
    // fade-in, before draw has raised it.
    if (mShouldFade && mFade <= 0) {
        return false;
    }
    for (int i = 0; i < 3; i++) {
        if (mGallerySlots[i]->getObject() != -1) {
            return true;
        }
    }
    return mGalleryArchive.getObjectCount() > 0;
}

void Gallery::actionPerformed(GUIComponent *inTarget) {
    if (!mAllowEdit) {
        return;
    }
    // A click moves a painting up one place by trading with the slot above, so the top slot is
    // left out. With 12, 7, 9 hung, clicking 9 gives 12, 9, 7.
    for (int i = 1; i < 3; i++) {
        if (inTarget == mGallerySlots[i] && mGallerySlots[i]->getObject() != -1) {
            int above = mGallerySlots[i - 1]->getObject();
            mGallerySlots[i - 1]->setObject(mGallerySlots[i]->getObject());
            mGallerySlots[i]->setObject(above);
            return;
        }
    }
    if (inTarget == &mGalleryArchive && mGallerySlots[2]->getObject() != -1) {
        int hung = mGallerySlots[2]->getObject();
        int archived = mGalleryArchive.swapSelectedObject(hung);
        // On -1 the archive was empty and took nothing, so the painting stays on the wall.
        if (archived != -1) {
            mGallerySlots[2]->setObject(archived);
        }
    }
}

void Gallery::draw() {
    float step = (float)(0.02 * frameRateFactor);
    mFade += mShouldFade ? -step : step;
    // Clamped because isVisible tests for the lower end and 1 - mFade below serves as an alpha
    // between 0 and 1.
    if (mFade < 0) {
        mFade = 0;
    }
    if (mFade > 1) {
        mFade = 1;
    }
    if (mGallerySlots[0]->isVisible()) {
        doublePair p = mGallerySlots[0]->getPosition();
        p.y += 1.5;
        drawMessage("galleryLabel", p, false, 1.0);
    }
    if (mGalleryArchive.isVisible() && mGalleryArchive.getObjectCount() > 1) {
        doublePair p = mGalleryArchive.getPosition();
        p.y += 1.5;
        drawMessage("galleryArchiveLabel", p, false, 1.0);
    }
    // A black cover drawn after the labels so that it darkens them too; at mFade 0.25 it is 0.75
    // opaque.
    if (mFade < 1) {
        setDrawColor(0, 0, 0, 1 - mFade);
        drawRect(-2, -5, 3, 10);
    }
}
