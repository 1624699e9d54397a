// Asks the server to let the player rob the house picked on the menu and
// receives its map (enciphered with a key made for this request, deciphered
// at once) with the owner's family, backpack, gallery, music seed and time
// limit.  The map is handed out once and wiped here.
#ifndef BRICKLORE_ROB_CHECKOUT_HOUSE_PAGE_H
#define BRICKLORE_ROB_CHECKOUT_HOUSE_PAGE_H

#include <string>

#include "pages/MenuRequestPage.h"

class RobCheckoutHousePage : public MenuRequestPage {
  public:
    RobCheckoutHousePage();
    virtual ~RobCheckoutHousePage();

    void setToRobHomeID(int inID) { mToRobHomeID = inID; }
    // Null reads as "".
    void setToRobCharacterName(const char *inName);

    // Empty while there is none.
    const std::string &getWifeName() const { return mWifeName; }
    const std::string &getSonName() const { return mSonName; }
    const std::string &getDaughterName() const { return mDaughterName; }
    const std::string &getOwnerName() const { return mOwnerName; }
    // Hands the plain map over once: the caller gets the only copy (and
    // wipes it with wipeString when done); none afterwards.
    std::string takeHouseMap();
    bool hasHouseMap() const { return mHaveHouseMap; }
    const std::string &getBackpackContents() const { return mBackpackContents; }
    const std::string &getGalleryContents() const { return mGalleryContents; }
    virtual int getWifeMoney() { return mWifeMoney; }
    virtual int getMusicSeed() { return mMusicSeed; }
    virtual int getMaxSeconds() { return mMaxSeconds; }

    virtual void step() override;
    virtual void makeActive(char inFresh) override;

    // Read by tests.
    const char *getMapEncryptionKeyUsed() { return mMapEncryptionKey.c_str(); }

  protected:
    void clearStrings();
    // Quitting is unblocked too: the robbery will not start.
    virtual void fail(const char *inStatusKey) override;

    std::string mMapEncryptionKey;
    std::string mWifeName;
    std::string mSonName;
    std::string mDaughterName;
    std::string mOwnerName;
    std::string mHouseMap;
    bool mHaveHouseMap;
    std::string mBackpackContents;
    std::string mGalleryContents;
    int mWifeMoney;
    int mMusicSeed;
    int mMaxSeconds;
    int mToRobHomeID;
    std::string mToRobCharacterName;
};

#endif
