// The backpack page: the backpack panel (tools bought, sold and moved
// between backpack and vault) on a page that keeps the house checked out.
// The shell fills it from the edit page and hands its lists back.
#ifndef BRICKLORE_LOAD_BACKPACK_PAGE_H
#define BRICKLORE_LOAD_BACKPACK_PAGE_H

#include "pages/BackpackLoader.h"
#include "pages/LiveHousePage.h"

class LoadBackpackPage : public LiveHousePage {
  public:
    LoadBackpackPage();

    void setLootValue(int inLootValue) { mLoader.setLootValue(inLootValue); }
    void setVaultContents(const std::string &inContents) { mLoader.setVaultContents(inContents); }
    void setBackpackContents(const std::string &inContents) {
        mLoader.setBackpackContents(inContents);
    }
    void setPurchaseList(const std::string &inList) { mLoader.setPurchaseList(inList); }
    void setSellList(const std::string &inList) { mLoader.setSellList(inList); }
    void setPriceList(const std::string &inPriceList) { mLoader.setPriceList(inPriceList); }

    // New strings.
    std::string getVaultContents() { return mLoader.getVaultContents(); }
    std::string getBackpackContents() { return mLoader.getBackpackContents(); }
    std::string getPurchaseList() { return mLoader.getPurchaseList(); }
    std::string getSellList() { return mLoader.getSellList(); }
    int getLootValue() { return mLoader.getLootValue(); }
    char getChangeHappened() { return mLoader.getChangeHappened(); }
    char getDone() { return mLoader.getDone(); }
    char showGridToolPicker() { return mLoader.showGridToolPicker(); }
    HouseObjectPicker *getToolPicker() { return mLoader.getToolPicker(); }

    virtual char makeWaitingIconSmall() override { return true; }
    virtual void makeActive(char inFresh) override;
    virtual void drawUnderComponents(doublePair inViewCenter, double inViewSize) override;

    // For tests.
    BackpackLoader *getLoader() { return &mLoader; }
    const char *getStatusKey() { return mStatusMessageKey; }

  protected:
    BackpackLoader mLoader;
};

#endif
