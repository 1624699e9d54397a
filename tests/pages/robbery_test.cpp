// The robbery page on the shipped game elements: walking to the vault and
// out, death and its message (the killer's description filled by the
// checked formatter whatever the names hold), a confirmed suicide, the
// backpack's rings and tools, the police warning at 60, 10 and 0 seconds,
// and the self-test instance without backpack.
#include <math.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "elements/houseObjects.h"
#include "elements/houseTransitions.h"
#include "elements/tools.h"
#include "grid/RobHouseGridDisplay.h"
#include "music/musicPlayer.h"
#include "music/musicPlayerState.h"
#include "pages/RobHousePage.h"
#include "protocol/sha1Encryption.h"
#include "shell/shellState.h"
#include "shellTestSupport.h"
#include "simTestHouses.h"
#include "widgets/elementSprites.h"

namespace {

class Robbery : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The shipped elements, read where the game reads them.
        ASSERT_EQ(0, symlink(BRICKLORE_ELEMENTS_DIR, "gameElements"));
        attachElementSprites();
        initHouseObjects();
        initTools();
        initHouseTransitions();
        ASSERT_GT(getNumHouseObjectRecords(), 10);
        initMusicPlayer();
        fakePlatform::clockSeconds = 5000;
        fakePlatform::translations["killedBy"] = "Killed by";
        musicOff = 0;
    }
    void TearDown() override {
        mPage.reset();
        freeMusicPlayer();
        freeHouseTransitions();
        freeTools();
        freeHouseObjects();
        detachElementSprites();
        ShellTest::TearDown();
    }
    RobHousePage *make(const TestHouse &inHouse, const char *inBackpack = "#") {
        mPage.reset(new RobHousePage());
        mPage->setWifeName("Wilma");
        mPage->setSonName("Sonny");
        mPage->setDaughterName("Dotty");
        mPage->setHouseMap(inHouse.map().c_str());
        mPage->setBackpackContents(inBackpack);
        mPage->setMaxSeconds(300);
        mPage->base_makeActive(true);
        return mPage.get();
    }
    // Arrow keys through the page: 100 left, 101 up, 102 right, 103 down.
    void keys(const std::string &inKeys) {
        for (char k : inKeys) {
            int code = k == 'R' ? 102 : k == 'L' ? 100 : k == 'U' ? 101 : 103;
            mPage->base_specialKeyDown(code);
            mPage->base_specialKeyUp(code);
            mPage->base_step();
        }
    }
    void click(Button *inButton) {
        doublePair at = inButton->getPosition();
        mPage->base_pointerDown(at.x, at.y);
        mPage->base_pointerUp(at.x, at.y);
    }
    std::unique_ptr<RobHousePage> mPage;
};

// Draws the page with its grid hidden: the shroud's sprites live for one
// frame only, and the texts are what these tests read back.
void drawTextsOnly(RobHousePage *inPage) {
    inPage->getGrid()->setVisible(false);
    clearRecordedDraws();
    inPage->base_draw({0, 0}, 20);
    inPage->getGrid()->setVisible(true);
}

}  // namespace

TEST_F(Robbery, WalkingOntoTheVaultEndsTheRobbery) {
    TestHouse h;
    h.put(4, 6, oVault);
    make(h);
    EXPECT_FALSE(mPage->getDone());
    keys("RRR");
    EXPECT_FALSE(mPage->getDone());
    keys("R");
    EXPECT_TRUE(mPage->getDone());
    EXPECT_EQ(1, mPage->getSuccess());
    EXPECT_EQ("m79#m80#m81#m82", mPage->getMoveList());
    EXPECT_EQ("#", mPage->getBackpackContents());
    // The page's final map is the grid's.
    EXPECT_EQ(mPage->getGrid()->getHouseMap(), mPage->getHouseMap());
}

TEST_F(Robbery, LeavingByTheDoorIsSuccessTwo) {
    TestHouse h;
    h.put(11, 11, oVault);
    make(h);
    keys("RLL");
    EXPECT_TRUE(mPage->getGrid()->getAboutToLeave());
    keys("L");
    EXPECT_TRUE(mPage->getDone());
    EXPECT_EQ(2, mPage->getSuccess());
}

TEST_F(Robbery, DeathShowsTheKillerAndOnlyDoneRemains) {
    TestHouse h;
    h.put(11, 11, oVault).put(3, 6, oPit);
    make(h);
    EXPECT_STREQ("suicide", mPage->getDoneButton()->getLabelText());
    keys("RR");
    EXPECT_EQ(nullptr, mPage->getDeathMessage());
    keys("R");
    EXPECT_TRUE(mPage->getGrid()->getDead());
    EXPECT_FALSE(mPage->getDone());
    EXPECT_STREQ("Killed by  Deep pit", mPage->getDeathMessage());
    EXPECT_STREQ("doneRobDead", mPage->getDoneButton()->getLabelText());
    EXPECT_FALSE(mPage->getSuicideConfirmCheckbox()->isVisible());
    // Done needs no confirmation now; the success value stays 0.
    mPage->actionPerformed((GUIComponent *)mPage->getDoneButton());
    EXPECT_TRUE(mPage->getDone());
    EXPECT_EQ(0, mPage->getSuccess());
    // A new map clears the message.
    mPage->setHouseMap(h.map().c_str());
    EXPECT_EQ(nullptr, mPage->getDeathMessage());
}

TEST_F(Robbery, TheFamilyKillersNameIsFilledLiterally) {
    // The alarmed wife (a generator beside her) kills the robber beside her.
    TestHouse h;
    h.put(1, 7, oWife).put(1, 8, oGenerator).put(11, 11, oVault);
    const char *names[] = {"Wilma", "Ma%n%s%d%x", "%s"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        mPage.reset(new RobHousePage());
        mPage->setWifeName(name);
        mPage->setHouseMap(h.map().c_str());
        mPage->base_makeActive(true);
        keys("R");
        ASSERT_TRUE(mPage->getGrid()->getDead());
        EXPECT_EQ(std::string("Killed by  ") + name + ", swinging a frying pan",
                  mPage->getDeathMessage());
        EXPECT_TRUE(mPage->getWifeKilledRobber());
    }
}

TEST_F(Robbery, SuicideNeedsTheTick) {
    TestHouse h;
    h.put(11, 11, oVault);
    make(h);
    keys("R");
    mPage->base_pointerMove(8, -5);  // over the done button
    EXPECT_STREQ("unconfirmedSuicideTip", mPage->getToolTip());
    mPage->actionPerformed((GUIComponent *)mPage->getDoneButton());
    EXPECT_FALSE(mPage->getDone());
    mPage->getSuicideConfirmCheckbox()->setToggled(true);
    mPage->actionPerformed((GUIComponent *)mPage->getSuicideConfirmCheckbox());
    mPage->base_pointerMove(0, 0);
    mPage->base_pointerMove(8, -5);
    EXPECT_STREQ("suicideTip", mPage->getToolTip());
    mPage->actionPerformed((GUIComponent *)mPage->getDoneButton());
    EXPECT_TRUE(mPage->getDone());
    EXPECT_EQ(0, mPage->getSuccess());
    // A fresh robbery starts unticked and alive again.
    mPage->base_makeActive(true);
    EXPECT_FALSE(mPage->getDone());
    EXPECT_FALSE(mPage->getSuicideConfirmCheckbox()->getToggled());
    EXPECT_TRUE(mPage->getSuicideConfirmCheckbox()->isVisible());
}

TEST_F(Robbery, BackpackRingsUseAndCancelTools) {
    TestHouse h;
    h.put(3, 6, oBrick).put(11, 11, oVault);
    make(h, "300:2#302:1");
    InventorySlotButton *saw = mPage->getPackSlot(0);
    InventorySlotButton *plank = mPage->getPackSlot(1);
    ASSERT_EQ(tSaw, saw->getObject());
    ASSERT_EQ(2, saw->getQuantity());
    ASSERT_EQ(tPlank, plank->getObject());
    keys("RR");  // beside the wall

    // A second click on the ringed slot cancels the tool unused.
    mPage->actionPerformed((GUIComponent *)saw);
    EXPECT_TRUE(saw->getRingOn());
    EXPECT_EQ(tSaw, mPage->getGrid()->getSimulation()->getCurrentTool());
    mPage->actionPerformed((GUIComponent *)saw);
    EXPECT_FALSE(saw->getRingOn());
    EXPECT_EQ(-1, mPage->getGrid()->getSimulation()->getCurrentTool());
    EXPECT_EQ(2, saw->getQuantity());

    // Another slot moves the ring.
    mPage->actionPerformed((GUIComponent *)saw);
    mPage->actionPerformed((GUIComponent *)plank);
    EXPECT_FALSE(saw->getRingOn());
    EXPECT_TRUE(plank->getRingOn());

    // Sawing the wall uses one saw and takes the ring off.
    mPage->actionPerformed((GUIComponent *)saw);
    doublePair wall = mPage->getGrid()->getTilePosFull(h.at(3, 6));
    mPage->base_pointerDown(wall.x, wall.y);
    mPage->base_pointerUp(wall.x, wall.y);
    EXPECT_EQ(1, saw->getQuantity());
    EXPECT_FALSE(saw->getRingOn());
    EXPECT_EQ("300:1#302:1", mPage->getBackpackContents());
    EXPECT_NE(std::string::npos, mPage->getMoveList().find("t300@"));

    // A move with a ring on just takes the ring off.
    mPage->actionPerformed((GUIComponent *)plank);
    keys("U");
    EXPECT_FALSE(plank->getRingOn());
    EXPECT_EQ(1, plank->getQuantity());
}

TEST_F(Robbery, PoliceWarningFromSixtySecondsPulsingBelowElevenStopsAtZero) {
    TestHouse h;
    h.put(11, 11, oVault);
    make(h);
    mPage->setMaxSeconds(100);
    EXPECT_FALSE(mPage->isTimeWarningShowing());
    EXPECT_TRUE(mPage->canShowWaitingIcon());
    fakePlatform::clockSeconds += 40;  // 60 left: not yet
    EXPECT_FALSE(mPage->isTimeWarningShowing());
    fakePlatform::clockSeconds += 1;  // 59 left
    EXPECT_TRUE(mPage->isTimeWarningShowing());
    EXPECT_FALSE(mPage->canShowWaitingIcon());
    EXPECT_FLOAT_EQ(0, mPage->getTimeMessageFade());
    stepFrames(mPage.get(), 30);
    EXPECT_NEAR(30 * 0.0166, mPage->getTimeMessageFade(), 1e-4);
    stepFrames(mPage.get(), 100);
    EXPECT_FLOAT_EQ(1, mPage->getTimeMessageFade());
    drawTextsOnly(mPage.get());
    EXPECT_NE(nullptr, findText(drawnTexts(), "0:59"));
    EXPECT_NE(nullptr, findText(drawnTexts(), "robCops"));

    // 10 left: pulses between 0.5 and 1.
    fakePlatform::clockSeconds += 49;
    float low = 1, high = 0;
    for (int f = 0; f < 200; f++) {
        mPage->base_step();
        low = fminf(low, mPage->getTimeMessageFade());
        high = fmaxf(high, mPage->getTimeMessageFade());
    }
    EXPECT_NEAR(0.5, low, 0.02);
    EXPECT_FLOAT_EQ(1, high);

    // Out of time: zero, and it stays there; the robbery goes on.
    fakePlatform::clockSeconds += 500;
    EXPECT_EQ(0, mPage->getRemainingSeconds());
    drawTextsOnly(mPage.get());
    EXPECT_NE(nullptr, findText(drawnTexts(), "0:00"));
    keys("R");
    EXPECT_FALSE(mPage->getDone());

    // At 30 frames per second the fade rises twice as fast per frame.
    frameRateFactor = 2;
    make(h);
    mPage->setMaxSeconds(30);
    stepFrames(mPage.get(), 15);
    EXPECT_NEAR(30 * 0.0166, mPage->getTimeMessageFade(), 1e-4);
    frameRateFactor = 1;
}

TEST_F(Robbery, SelfTestInstanceHasNoBackpackOrClock) {
    RobHousePage page;
    page.showBackpack(false);
    TestHouse h;
    h.put(4, 6, oVault);
    page.setHouseMap(h.map().c_str());
    page.base_makeActive(true);
    for (int i = 0; i < 8; i++) EXPECT_FALSE(page.getPackSlot(i)->isVisible());
    EXPECT_EQ(-1, page.getRemainingSeconds());
    EXPECT_FALSE(page.isTimeWarningShowing());
    drawTextsOnly(&page);
    EXPECT_EQ(nullptr, findText(drawnTexts(), "robBackpack"));
}

TEST_F(Robbery, MusicToggleSavesTheSetting) {
    TestHouse h;
    h.put(11, 11, oVault);
    make(h);
    EXPECT_FALSE(mPage->getMusicToggleButton()->getToggled());
    mPage->getMusicToggleButton()->setToggled(true);
    mPage->actionPerformed((GUIComponent *)mPage->getMusicToggleButton());
    EXPECT_EQ(1, musicOff);
    EXPECT_EQ("1", mDir->readSetting("musicOff"));
    mPage->getMusicToggleButton()->setToggled(false);
    mPage->actionPerformed((GUIComponent *)mPage->getMusicToggleButton());
    EXPECT_EQ(0, musicOff);
    EXPECT_EQ("0", mDir->readSetting("musicOff"));
}

namespace {

int notesOn() {
    int count = 0;
    for (int p = 0; p < music::numParts; p++)
        for (int y = 0; y < music::h; y++)
            for (int x = 0; x < music::w; x++) count += music::noteToggles[p][y][x];
    return count;
}

}  // namespace

TEST_F(Robbery, TheHousesPiecePlaysUntilTheRobberyEnds) {
    TestHouse house;
    house.put(4, 6, oVault);
    mPage.reset(new RobHousePage());
    mPage->setHouseMap(house.map().c_str());
    mPage->setMusicSeed(91);
    EXPECT_EQ(0, notesOn());
    mPage->base_makeActive(true);
    EXPECT_GT(notesOn(), 0);
    keys("RRRR");
    ASSERT_TRUE(mPage->getDone());
    EXPECT_EQ(0, notesOn());
}

TEST_F(Robbery, TheGalleryMakesWayForTheLeaveSign) {
    TestHouse house;
    house.put(11, 11, oVault);
    mPage.reset(new RobHousePage());
    mPage->setGalleryContents("1#2");
    mPage->setHouseMap(house.map().c_str());
    mPage->base_makeActive(true);
    // On the door tile the robber is about to leave: no gallery at once.
    ASSERT_TRUE(mPage->getGrid()->getAboutToLeave());
    EXPECT_FLOAT_EQ(0, mPage->getGallery()->getFade());
    EXPECT_EQ("1#2", mPage->getGallery()->getGalleryContents());
    keys("R");
    for (int f = 0; f < 60; f++) drawTextsOnly(mPage.get());
    EXPECT_FLOAT_EQ(1, mPage->getGallery()->getFade());
    EXPECT_TRUE(mPage->getGallery()->isVisible());
    keys("L");
    for (int f = 0; f < 60; f++) drawTextsOnly(mPage.get());
    EXPECT_FLOAT_EQ(0, mPage->getGallery()->getFade());
    EXPECT_FALSE(mPage->getGallery()->isVisible());
}
