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
    void setVaultContents(const char *inContents) { mLoader.setVaultContents(inContents); }
    void setBackpackContents(const char *inContents) { mLoader.setBackpackContents(inContents); }
    void setPurchaseList(const char *inList) { mLoader.setPurchaseList(inList); }
    void setSellList(const char *inList) { mLoader.setSellList(inList); }
    void setPriceList(const char *inPriceList) { mLoader.setPriceList(inPriceList); }

    // New strings.
    char *getVaultContents() { return mLoader.getVaultContents(); }
    char *getBackpackContents() { return mLoader.getBackpackContents(); }
    char *getPurchaseList() { return mLoader.getPurchaseList(); }
    char *getSellList() { return mLoader.getSellList(); }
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
