// The house owner's paintings: three hung in the gallery, any further ones
// in an archive that shows one at a time with arrows to leaf through.  The
// owner reorders the hung ones and swaps an archived one in.
//
// Gallery contents travel as a string: "#" when empty, else the painting
// ids joined by "#", the hung ones first (top slot first), then the
// archive, its selected painting last.  Reading a string back shows the
// same pictures; pieces that are no number are skipped, and ids that are
// not loaded stay in the string while their slots show nothing.
#ifndef BRICKLORE_GALLERY_H
#define BRICKLORE_GALLERY_H

#include <string>

#include "ostrakit/util/SimpleVector.h"
#include "shell/PageComponent.h"
#include "widgets/ActionListener.h"
#include "widgets/ActionListenerList.h"
#include "widgets/Button.h"
#include "widgets/InventorySlotButton.h"

class GalleryArchive : public PageComponent, public ActionListener, public ActionListenerList {
  public:
    GalleryArchive(double inX, double inY);
    virtual ~GalleryArchive();

    GalleryArchive(const GalleryArchive &) = delete;
    GalleryArchive &operator=(const GalleryArchive &) = delete;

    void clearObjects();
    // Appended and selected.
    void addObject(int inObjectID);
    // Puts inReplacementObjectID in place of the selected painting; returns
    // the one replaced, or -1 when the archive is empty (nothing changes).
    int swapSelectedObject(int inReplacementObjectID);
    int getObjectCount() { return mObjectList.size(); }
    // "#" when empty.
    std::string getContentsString();
    // True while it holds a painting.
    virtual char isVisible() override;
    void triggerToolTip();

    virtual void actionPerformed(GUIComponent *inTarget) override;

    // For tests.
    int getSelectedObject();
    SpriteButton *getUpButton() { return &mUpButton; }
    SpriteButton *getDownButton() { return &mDownButton; }

  protected:
    void showSelection();

    SimpleVector<int> mObjectList;
    int mSelectedIndex;
    GallerySlotButton mSlot;
    SpriteButton mUpButton;
    SpriteButton mDownButton;
};

class Gallery : public PageComponent, public ActionListener {
  public:
    Gallery(double inX, double inY);
    virtual ~Gallery();

    Gallery(const Gallery &) = delete;
    Gallery &operator=(const Gallery &) = delete;

    void setAllowEdit(char inAllow) { mAllowEdit = inAllow; }
    // Null counts as "#".
    void setGalleryContents(const char *inGalleryContents);
    std::string getGalleryContents();
    void fadeOut(char inShouldFade);
    void instantFadeOut(char inShouldFade);
    virtual char isVisible() override;
    virtual void draw() override;

    virtual void actionPerformed(GUIComponent *inTarget) override;

    // For tests.
    GallerySlotButton *getSlot(int inIndex) { return mGallerySlots[inIndex]; }
    GalleryArchive *getArchive() { return &mGalleryArchive; }
    float getFade() { return mFade; }

  protected:
    void placeArchive();

    GallerySlotButton *mGallerySlots[3];
    GalleryArchive mGalleryArchive;
    char mAllowEdit;
    float mFade;
    char mShouldFade;
};

#endif
