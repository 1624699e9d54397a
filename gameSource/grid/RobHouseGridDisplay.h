// The house grid during a robbery: the robber walks and uses tools, the
// house answers each action with one simulation step, and a shroud covers
// what he cannot see.  The robbery itself is a RobberySimulation (the same
// code the replay and the server's re-simulation run); this grid feeds it
// keys and pointer actions and shows its house through the base drawing.
#ifndef BRICKLORE_ROB_HOUSE_GRID_DISPLAY_H
#define BRICKLORE_ROB_HOUSE_GRID_DISPLAY_H

#include "grid/HouseGridDisplay.h"
#include "grid/RobberyShroud.h"
#include "sim/RobberyReplay.h"
#include "sim/simRules.h"

class RobHouseGridDisplay : public HouseGridDisplay {
  public:
    RobHouseGridDisplay(double inX, double inY);
    virtual ~RobHouseGridDisplay();

    virtual void draw() override;
    virtual void pointerMove(float inX, float inY) override;
    virtual void pointerDown(float inX, float inY) override;
    virtual void pointerDrag(float inX, float inY) override;
    virtual void pointerUp(float inX, float inY) override;
    virtual void keyDown(unsigned char inASCII) override;

    virtual void setHouseMap(const char *inHouseMap) override;
    virtual std::string getHouseMap() override;
    virtual void setWifeMoney(int inMoney) override;
    virtual void setVisibleOffset(int inXOffset, int inYOffset) override;
    virtual void moveRobber(int inNewIndex) override;
    virtual void robberTriedToLeave() override;
    virtual void pointerOver(float inX, float inY) override;

    virtual void setLeaveCanBeShown(char inCanBeShown);
    virtual void recomputeVisibility();

    void startUsingTool(int inToolID);
    void stopUsingTool();
    char getToolJustUsed();
    void setSafeMoveMode(char inOn);

    int getSuccess() { return mSim->getSuccess(); }
    char getDead() { return mSim->getDead(); }
    int getDeathSourceID() { return mSim->getDeathSourceID(); }
    int getDeathSourceState() { return mSim->getDeathSourceState(); }
    char getWifeKilledRobber() { return mSim->getWifeKilledRobber(); }
    char getWifeKilled() { return mSim->getWifeKilled(); }
    char getWifeRobbed() { return mSim->getWifeRobbed(); }
    int getFamilyKilledCount() { return mSim->getFamilyKilledCount(); }
    char getAboutToLeave() { return mSim->getAboutToLeave(); }
    void processFamilyAndMobilesAtEnd();
    void clearMoveList() { mSim->clearMoveList(); }
    // New text ("#" when empty), the caller frees it.
    std::string getMoveList();

    RobberyReplay *getSimulation() { return mSim; }

    // The rule book the robbery grids play by, copied once from the loaded
    // game elements.
    static const SimRules *getSharedRules();

  protected:
    // The house, then the shroud over it.
    virtual void drawHouse() override;
    // Copies the simulation's house, robber and window into the base grid.
    void syncFromSimulation();
    int fullIndexAt(float inX, float inY);

    RobberyReplay *mSim;
    // The shroud and fades of mSim's robbery, kept as it plays.
    RobberyShroud mShroud;
    char mSettingMap;
    char mLeaveDisplayCanBeShown;
    SpriteHandle mLeaveSprite;
    SpriteHandle mSafeUpSprite, mSafeLeftSprite, mSafeDownSprite, mSafeRightSprite;
    // The shroud's two layers as last stepped, kept while their pixels
    // stay the same so the house's copy keeps holding.
    unsigned char mShroudPixels[2][kShroudCanvas * kShroudCanvas];
    SpriteHandle mShroudSprites[2];
    // The house under the shroud, kept apart: while only the shroud fades,
    // its changed texels are drawn over this copy, not the house's layers.
    KeptRegionHandle mUnderShroudRegion;
};

#endif
