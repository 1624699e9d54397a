// Asks the server to let the player rob the house picked on the menu and
// receives its map (enciphered with a key made for this request, deciphered
// at once) with the owner's family, backpack, gallery, music seed and time
// limit.  The map is handed out once and wiped here.
#ifndef BRICKLORE_ROB_CHECKOUT_HOUSE_PAGE_H
#define BRICKLORE_ROB_CHECKOUT_HOUSE_PAGE_H

#include "shell/GamePage.h"
#include "pages/PageRequest.h"
#include "widgets/ActionListener.h"
#include "widgets/Button.h"

class RobCheckoutHousePage : public GamePage, public ActionListener {
  public:
    RobCheckoutHousePage();
    virtual ~RobCheckoutHousePage();

    void setToRobHomeID(int inID) { mToRobHomeID = inID; }
    void setToRobCharacterName(const char *inName);

    virtual char getReturnToMenu() { return mReturnToMenu; }
    // New copies, or null while there is none.
    virtual char *getWifeName();
    virtual char *getSonName();
    virtual char *getDaughterName();
    virtual char *getOwnerName();
    // Hands the plain map over once: the caller gets the only copy (and
    // wipes it with clearString when done); null afterwards.
    virtual char *getHouseMap();
    bool hasHouseMap() const { return mHouseMap != nullptr; }
    virtual char *getBackpackContents();
    virtual char *getGalleryContents();
    virtual int getWifeMoney() { return mWifeMoney; }
    virtual int getMusicSeed() { return mMusicSeed; }
    virtual int getMaxSeconds() { return mMaxSeconds; }

    virtual void actionPerformed(GUIComponent *inTarget) override;
    virtual void step() override;
    virtual void makeActive(char inFresh) override;

    // Read by tests.
    TextButton *getMenuButton() { return &mMenuButton; }
    const char *getStatusKey() { return mStatusMessageKey; }
    char isStatusError() { return mStatusError; }
    char isRequestOpen() { return mRequest.isRunning(); }
    const char *getMapEncryptionKeyUsed() { return mMapEncryptionKey; }

  protected:
    void clearStrings();
    void fail(const char *inStatusKey);

    PageRequest mRequest;
    char *mMapEncryptionKey;
    char *mWifeName;
    char *mSonName;
    char *mDaughterName;
    char *mOwnerName;
    char *mHouseMap;
    char *mBackpackContents;
    char *mGalleryContents;
    int mWifeMoney;
    int mMusicSeed;
    int mMaxSeconds;
    TextButton mMenuButton;
    char mReturnToMenu;
    int mToRobHomeID;
    char *mToRobCharacterName;
};

#endif
