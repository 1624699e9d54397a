/*
 * Plays back a logged robbery and keeps a picture of the robber's backpack in step with it.
 * setLog() must come before makeActive(), because it loads the grid, the description and the
 * backpack and stores the seed from which the music is made. From then on the grid reports its
 * events through actionPerformed(). A restart refills the backpack, a picked tool puts a ring on
 * its slot, and a used tool takes one from the ringed slot.
 */
#include "pages/ReplayRobHousePage.h"

#include "elements/formatText.h"
#include "music/musicPlayer.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "ostrakit/util/stringUtils.h"
#include "pages/robberyPageParts.h"
#include "shell/message.h"
#include "shell/shellState.h"
#include "widgets/inventorySlots.h"

namespace {

const int numPackSlots = robberBackpackSlots;

}  // namespace

ReplayRobHousePage::ReplayRobHousePage()
    : mMusicSeed(0),
      mGridDisplay(0, 0),
      mDoneButton(mainFont, 8, -5, translate("doneEdit")),
      mMusicToggleButton("musicOn.tga", "musicOff.tga", 8, -3, 1 / 16.0),
      mPackSlotsString(stringDuplicate("#")),
      mDone(false),
      mDescription(nullptr) {
    addComponent(&mGridDisplay);
    addComponent(&mDoneButton);
    addComponent(&mMusicToggleButton);

    mGridDisplay.addActionListener(this);
    mDoneButton.addActionListener(this);
    mMusicToggleButton.addActionListener(this);

    mGridDisplay.setLeaveCanBeShown(false);
    mDoneButton.setMouseOverTip("");
    setMusicToggleTips(&mMusicToggleButton);

    // Fills the array with slots that belong to this page; the destructor deletes them.
    makeRobberBackpack(mPackSlots);
    for (int i = 0; i < numPackSlots; i++) {
        addComponent(mPackSlots[i]);
    }
}

ReplayRobHousePage::~ReplayRobHousePage() {
    for (int i = 0; i < numPackSlots; i++) {
        delete mPackSlots[i];
    }
    delete[] mPackSlotsString;
    delete[] mDescription;
}

void ReplayRobHousePage::setLog(const RobberyLog &inLog) {
    // An unfilled record reads as no names, an empty house and no moves.
    auto nameOrNull = [](const std::string &inName) {
        // The pointer leads into the log's own string, so it holds only while the log exists. Null
        // stands for a missing name.
        return inName.empty() ? nullptr : inName.c_str();
    };
    mGridDisplay.setWifeName(nameOrNull(inLog.wifeName));
    mGridDisplay.setSonName(nameOrNull(inLog.sonName));
    mGridDisplay.setDaughterName(nameOrNull(inLog.daughterName));
    mGridDisplay.setHouseMap(inLog.houseMap.c_str());
    // "#" stands for an empty list, here and for the backpack below.
    mGridDisplay.setMoveList(inLog.moveList.empty() ? "#" : inLog.moveList.c_str());
    mGridDisplay.setWifeMoney(inLog.wifeMoney);
    mGridDisplay.setLeaveCanBeShown(false);
    mMusicSeed = inLog.musicSeed;

    // The texts are the translator's: the names fill them by the checked
    // formatter, never by printf.
    const char *key = inLog.isBounty ? "replayDescriptionBounty" : "replayDescription";
    delete[] mDescription;
    // When the victim is the player, a translated phrase takes the place of the name.
    const char *victim =
        inLog.victimIsPlayer ? translate("replayYourHouse") : inLog.victimName.c_str();
    // The text is built once per log, so draw() has only to show it. The old one was freed above,
    // which lets setLog() be called again for another tape.
    mDescription = formatText(translate(key), {inLog.robberName.c_str(), victim, inLog.lootValue});

    delete[] mPackSlotsString;
    // The starting contents are kept as a string because playback lowers the quantities in the
    // slots, and a restart needs the original ones.
    mPackSlotsString =
        stringDuplicate(inLog.backpackContents.empty() ? "#" : inLog.backpackContents.c_str());
    inventorySlotsFromString(mPackSlotsString, mPackSlots, numPackSlots);
    for (int i = 0; i < numPackSlots; i++) {
        // A ring left from an earlier tape would otherwise make the first use count against the
        // wrong slot.
        mPackSlots[i]->setRingOn(false);
    }
}

void ReplayRobHousePage::makeActive(char inFresh) {
    // Coming back without a fresh start leaves the music and mDone as they are.
    if (!inFresh) {
        return;
    }
    mDone = false;
    setMusicFromSeed(mMusicSeed);
    // musicOff is kept outside this page, so the button takes its state from it at each fresh
    // showing.
    mMusicToggleButton.setToggled(musicOff);
}

void ReplayRobHousePage::actionPerformed(GUIComponent *inTarget) {
    if (inTarget == &mDoneButton) {
        mDone = true;
        clearNotes();
    } else if (inTarget == &mMusicToggleButton) {
        followMusicToggle(&mMusicToggleButton);
    } else if (inTarget == &mGridDisplay) {
        // A restart is handled first and returns, so no pick or use is applied to the refilled
        // backpack in the same event.
        if (mGridDisplay.getJustRestarted()) {
            for (int i = 0; i < numPackSlots; i++) {
                mPackSlots[i]->setRingOn(false);
            }
            inventorySlotsFromString(mPackSlotsString, mPackSlots, numPackSlots);
            return;
        }
        int picked = mGridDisplay.getToolIDJustPicked();
        // -1 means that this event was no pick. The ring goes to the first slot holding the tool;
        // if none holds it, no ring is set.
        if (picked != -1) {
            for (int i = 0; i < numPackSlots; i++) {
                if (mPackSlots[i]->getObject() == picked) {
                    mPackSlots[i]->setRingOn(true);
                    break;
                }
            }
        } else if (mGridDisplay.getToolJustUsed()) {
            // The use carries no tool id here: the ring from the earlier pick says which slot
            // pays. A slot with 3 drops to 2 and loses its ring, so the next use needs a new pick.
            for (int i = 0; i < numPackSlots; i++) {
                if (mPackSlots[i]->getRingOn()) {
                    mPackSlots[i]->addToQuantity(-1);
                    mPackSlots[i]->setRingOn(false);
                    break;
                }
            }
        }
    }
}

void ReplayRobHousePage::keyDown(unsigned char inASCII) {
    if (inASCII == '+') {
        mGridDisplay.saveWholeMapImage();
    }
}

void ReplayRobHousePage::draw(doublePair, double) {
    // There is no description until setLog() has run.
    if (mDescription != nullptr) {
        doublePair at = {0, 7};
        drawMessage(mDescription, at);
    }
    if (mainFont != nullptr) {
        setDrawColor(1, 1, 1, 1);
        doublePair at = {8, 5.5};
        mainFont->drawString(translate("robBackpack"), at, alignCenter);
    }
    if (mGridDisplay.getTapeEnded()) {
        drawMessage("endOfTape", {0, -6.25});
    }
}
