/*
 * Turns the player's clicks into the course of a robbery and decides when it is over. The setters
 * load a house and its limits, and a fresh makeActive puts the buttons back to their starting
 * state. From then on the grid, the backpack slots and the buttons all report to actionPerformed,
 * which passes tools to the grid and reads its outcome back. The visibility of
 * mSuicideConfirmCheckbox doubles as state: it is hidden once a death has been handled, and the
 * done button then just closes the robbery. The end shows only as mDone, which the page's user
 * must poll with getDone.
 */
#include "pages/RobHousePage.h"

#include <stdio.h>
#include <string.h>

#include "elements/formatText.h"
#include "elements/houseObjects.h"
#include "music/musicPlayer.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "ostrakit/util/stringUtils.h"
#include "pages/robberyPageParts.h"
#include "protocol/sha1Encryption.h"
#include "shell/message.h"
#include "shell/ownedString.h"
#include "shell/shellState.h"
#include "widgets/inventorySlots.h"

namespace {

const int numPackSlots = robberBackpackSlots;

// The warning's fade steps per frame at 60 frames per second.
const float timeFadeStep = 0.0166f;

// Below this many seconds the warning pulses.
const int pulseBelow = 11;

}  // namespace

RobHousePage::RobHousePage()
    : mShowBackpack(true),
      mGridDisplay(0, 0),
      mDoneButton(mainFont, 8, -5, translate("suicide")),
      mSuicideConfirmCheckbox(8, -4.125, 1 / 16.0),
      mMusicToggleButton("musicOn.tga", "musicOff.tga", -8, -6, 1 / 16.0),
      mSafeMoveToggleButton("safeMoveOff.tga", "safeMoveOn.tga", 8, -2.5, 1 / 16.0),
      mGallery(-8, -1),
      mMusicSeed(0),
      mShowTimeAtEnd(false),
      mEndTime(0),
      mTimeMessageFade(0),
      mTimeMessageFadeDirection(1),
      mDone(false),
      mDeathMessage(nullptr) {
    addComponent(&mGridDisplay);
    addComponent(&mDoneButton);
    addComponent(&mSuicideConfirmCheckbox);
    addComponent(&mMusicToggleButton);
    addComponent(&mSafeMoveToggleButton);
    addComponent(&mGallery);
    // The paintings are for viewing here, so the player cannot rearrange them.
    mGallery.setAllowEdit(false);

    mGridDisplay.addActionListener(this);
    mDoneButton.addActionListener(this);
    mSuicideConfirmCheckbox.addActionListener(this);
    mMusicToggleButton.addActionListener(this);
    mSafeMoveToggleButton.addActionListener(this);

    mDoneButton.setMouseOverTip(translate("unconfirmedSuicideTip"));
    mSuicideConfirmCheckbox.setMouseOverTip(translate("suicideConfirmTip"));
    // Both states of the checkbox carry the same tip; the done button's tip is the one that
    // changes with the tick.
    mSuicideConfirmCheckbox.setMouseOverTipB(translate("suicideConfirmTip"));
    setMusicToggleTips(&mMusicToggleButton);
    mSafeMoveToggleButton.setMouseOverTip(translate("safeMoveOn"));
    mSafeMoveToggleButton.setMouseOverTipB(translate("safeMoveOff"));

    // Fills the array with the slot objects, so it has to run before the loop that adds them as
    // components and listens to them.
    makeRobberBackpack(mPackSlots);
    for (int i = 0; i < numPackSlots; i++) {
        addComponent(mPackSlots[i]);
        mPackSlots[i]->addActionListener(this);
    }
}

// The page owns its backpack slots and the death message, which are plain pointers and need
// deleting by hand.
RobHousePage::~RobHousePage() {
    for (int i = 0; i < numPackSlots; i++) {
        delete mPackSlots[i];
    }
    delete[] mDeathMessage;
}

void RobHousePage::setWifeName(const std::string &inName) {
    mGridDisplay.setWifeName(inName.c_str());
}
void RobHousePage::setSonName(const std::string &inName) {
    mGridDisplay.setSonName(inName.c_str());
}
void RobHousePage::setDaughterName(const std::string &inName) {
    mGridDisplay.setDaughterName(inName.c_str());
}

void RobHousePage::setHouseMap(const std::string &inHouseMap) {
    // The grid must have the new map before it is asked about leaving, or the gallery would follow
    // the previous house.
    mGridDisplay.setHouseMap(inHouseMap.c_str());
    // A robber who starts about to leave would have the gallery under the
    // leave sign.
    mGallery.instantFadeOut(mGridDisplay.getAboutToLeave());
    // A death message left from an earlier house would otherwise be drawn over the new one.
    delete[] mDeathMessage;
    mDeathMessage = nullptr;
}

void RobHousePage::setBackpackContents(const std::string &inContents) {
    inventorySlotsFromString(inContents.c_str(), mPackSlots, numPackSlots);
}

void RobHousePage::setGalleryContents(const std::string &inContents) {
    mGallery.setGalleryContents(inContents.c_str());
}

void RobHousePage::setWifeMoney(int inMoney) { mGridDisplay.setWifeMoney(inMoney); }

// The clock starts with this call and not with makeActive. With a time of 1000 and a limit of 300
// the end is 1300, and the warning shows from 1241 on, when 59 seconds remain. A page that never
// gets this call has no limit.
void RobHousePage::setMaxSeconds(int inMaxSeconds) {
    mEndTime = game_time(nullptr) + inMaxSeconds;
    mTimeMessageFade = 0;
    mTimeMessageFadeDirection = 1;
    mShowTimeAtEnd = true;
}

void RobHousePage::setDescription(const std::string &inDescription) {
    mDescription = inDescription;
}

// Hides or shows the slots without touching their contents, so getBackpackContents gives the same
// answer either way.
void RobHousePage::showBackpack(char inShow) {
    mShowBackpack = inShow;
    for (int i = 0; i < numPackSlots; i++) {
        mPackSlots[i]->setVisible(inShow);
    }
}

std::string RobHousePage::getHouseMap() { return mGridDisplay.getHouseMap(); }

std::string RobHousePage::getBackpackContents() {
    return ownedString(stringFromInventorySlots(mPackSlots, numPackSlots));
}

std::string RobHousePage::getMoveList() { return mGridDisplay.getMoveList(); }

int RobHousePage::getRemainingSeconds() {
    // A missing limit gives -1, which keeps it apart from a limit that has run out and gives 0.
    if (!mShowTimeAtEnd) {
        return -1;
    }
    time_t remaining = mEndTime - game_time(nullptr);
    return remaining < 0 ? 0 : (int)remaining;
}

char RobHousePage::isTimeWarningShowing() {
    // The flag has to be tested too: without a limit the remaining time is -1, which is also below
    // the threshold and would bring up the warning.
    return mShowTimeAtEnd && getRemainingSeconds() < displayTimeMessageBelow;
}

char RobHousePage::canShowWaitingIcon() { return !isTimeWarningShowing(); }

void RobHousePage::makeActive(char inFresh) {
    LiveHousePage::makeActive(inFresh);
    // A return that is not fresh must leave a robbery in progress as it is.
    if (!inFresh) {
        return;
    }
    mDone = false;
    // A death in the last robbery changed this label and tip and hid the checkbox, so all three
    // are put back here.
    mDoneButton.setLabelText(translate("suicide"));
    mDoneButton.setMouseOverTip(translate("unconfirmedSuicideTip"));
    mSuicideConfirmCheckbox.setVisible(true);
    // Each robbery starts with the tick off, so the first click on the done button cannot end it
    // by accident.
    mSuicideConfirmCheckbox.setToggled(false);
    setToolTip(nullptr);
    // The seed has to be set before the page is made active; a later setMusicSeed does not change
    // the music until the next fresh start.
    setMusicFromSeed(mMusicSeed);
    mMusicToggleButton.setToggled(musicOff);
    // The button and the grid each hold this mode, so both are reset together; otherwise the
    // picture could show one mode while the grid follows the other.
    mSafeMoveToggleButton.setToggled(false);
    mGridDisplay.setSafeMoveMode(false);
}

void RobHousePage::endRobbery() {
    // Nothing in this page acts on the flag; it waits for getDone to be read.
    mDone = true;
    clearNotes();
}

// Asks the grid what killed the robber and builds the line that draw shows. When the killer is a
// family member, that member's name is put into the object's description.
void RobHousePage::buildDeathMessage() {
    int id = mGridDisplay.getDeathSourceID();
    int state = mGridDisplay.getDeathSourceState();
    std::string wife = mGridDisplay.getWifeName();
    char *description = getObjectDescription(id, state, wife.c_str());
    char *member = nullptr;
    // A son or daughter without a name leaves the description as it is.
    std::string child;
    // The first property that matches wins, in the order wife, son, daughter. The wife's name is
    // used even when it is empty, while an empty child's name leaves member null and skips the
    // filling.
    if (isPropertySet(id, state, propertyID::wife)) {
        member = stringDuplicate(wife.c_str());
    } else if (isPropertySet(id, state, propertyID::son)) {
        child = mGridDisplay.getSonName();
    } else if (isPropertySet(id, state, propertyID::daughter)) {
        child = mGridDisplay.getDaughterName();
    }
    if (!child.empty()) {
        member = stringDuplicate(child.c_str());
    }
    if (member != nullptr) {
        // The description is data: its one "%s" is filled by the checked
        // formatter, never by printf.
        char *filled = formatText(description, {member});
        // The filled text is a new string, so the unfilled description is freed before the pointer
        // is moved on.
        delete[] description;
        description = filled;
        delete[] member;
    }
    char *message = autoSprintf("%s  %s", translate("killedBy"), description);
    delete[] description;
    // Freed only after the new text is complete; the first time it is null, which delete[]
    // accepts.
    delete[] mDeathMessage;
    mDeathMessage = message;
}

void RobHousePage::actionPerformed(GUIComponent *inTarget) {
    if (inTarget == &mSuicideConfirmCheckbox) {
        mDoneButton.setMouseOverTip(translate(
            mSuicideConfirmCheckbox.getToggled() ? "suicideTip" : "unconfirmedSuicideTip"));
    } else if (inTarget == &mDoneButton) {
        // While the checkbox shows, the robber is still alive, and giving up takes two steps: tick
        // the box, then press the button.
        if (mSuicideConfirmCheckbox.isVisible() && !mSuicideConfirmCheckbox.getToggled()) {
            return;
        }
        // Still visible here means a confirmed suicide, so the grid plays out the family and
        // mobiles first. After a death the checkbox is hidden and the button goes straight to the
        // end.
        if (mSuicideConfirmCheckbox.isVisible()) {
            mGridDisplay.processFamilyAndMobilesAtEnd();
        }
        endRobbery();
    } else if (inTarget == &mMusicToggleButton) {
        followMusicToggle(&mMusicToggleButton);
    } else if (inTarget == &mSafeMoveToggleButton) {
        mGridDisplay.setSafeMoveMode(mSafeMoveToggleButton.getToggled());
    } else if (inTarget == &mGridDisplay) {
        mGallery.fadeOut(mGridDisplay.getAboutToLeave());
        // Tells whether the move just reported used up the chosen tool.
        bool used = mGridDisplay.getToolJustUsed();
        for (int i = 0; i < numPackSlots; i++) {
            // At most one ring is on, because choosing a slot clears all the others first, so the
            // search can stop at the first hit.
            if (mPackSlots[i]->getRingOn()) {
                if (used) {
                    // The tool is paid for here, when it is used, and not when its slot is
                    // clicked.
                    mPackSlots[i]->addToQuantity(-1);
                }
                // The ring goes off even when the tool was not used, so the player has to pick it
                // again for another try.
                mPackSlots[i]->setRingOn(false);
                break;
            }
        }
        actionHappened();
        // Reaching the vault or leaving ends the robbery at once. A death does not: the page stays
        // open with the message until the player presses the button.
        if (mGridDisplay.getSuccess() != 0) {
            endRobbery();
        } else if (mGridDisplay.getDead() && mSuicideConfirmCheckbox.isVisible()) {
            // Runs once per death, since hiding the checkbox below makes the condition false for
            // later reports from the grid.
            buildDeathMessage();
            mDoneButton.setLabelText(translate("doneRobDead"));
            mDoneButton.setMouseOverTip("");
            mSuicideConfirmCheckbox.setVisible(false);
        }
    } else {
        for (int i = 0; i < numPackSlots; i++) {
            if (inTarget != mPackSlots[i]) {
                continue;
            }
            // A robber who is dead or finished can no longer choose a tool.
            if (mGridDisplay.getDead() || mGridDisplay.getSuccess() != 0) {
                return;
            }
            // The old tool is put away first, whichever slot was clicked, so the grid does not
            // hold two choices.
            mGridDisplay.stopUsingTool();
            // Must be read before the loop below turns every ring off. Clicking a slot whose ring
            // is on thus just puts the tool away, while clicking another slot moves the ring
            // there.
            char wasOn = mPackSlots[i]->getRingOn();
            for (int j = 0; j < numPackSlots; j++) {
                mPackSlots[j]->setRingOn(false);
            }
            // An object of -1 marks an empty slot, which cannot be chosen but still cancels the
            // earlier choice.
            if (mPackSlots[i]->getObject() != -1 && !wasOn) {
                mPackSlots[i]->setRingOn(true);
                mGridDisplay.startUsingTool(mPackSlots[i]->getObject());
            }
            return;
        }
    }
}

void RobHousePage::step() {
    LiveHousePage::step();
    // The leave sign and the gallery share the same place, so the sign waits until the gallery has
    // faded out completely.
    mGridDisplay.setLeaveCanBeShown(!mGallery.isVisible());
    if (isTimeWarningShowing()) {
        // Scaled by the frame rate factor so that the fade takes the same time at other rates. At
        // a factor of 1 a full fade from 0 to 1 takes about 61 frames.
        float step = timeFadeStep * (float)frameRateFactor;
        // In the last 10 seconds the opacity swings between 0.5 and 1, about 31 frames each way at
        // a factor of 1. The lower turning point counts only on the way down, so a warning that
        // starts this late can still rise from 0 without jumping to 0.5.
        if (getRemainingSeconds() < pulseBelow) {
            mTimeMessageFade += step * mTimeMessageFadeDirection;
            if (mTimeMessageFade >= 1) {
                mTimeMessageFade = 1;
                mTimeMessageFadeDirection = -1;
            } else if (mTimeMessageFade <= 0.5f && mTimeMessageFadeDirection < 0) {
                mTimeMessageFade = 0.5f;
                mTimeMessageFadeDirection = 1;
            }
        } else if (mTimeMessageFade < 1) {
            // From 59 down to 11 seconds the warning fades in once and then stays at full opacity.
            mTimeMessageFade += step;
            if (mTimeMessageFade > 1) {
                mTimeMessageFade = 1;
            }
        }
    }
}

void RobHousePage::draw(doublePair, double) {
    if (!mDescription.empty()) {
        doublePair at = {0, mDescription.find("##") != std::string::npos ? 7.0 : 6.75};
        drawMessage(mDescription.c_str(), at);
    }
    if (mDeathMessage != nullptr) {
        doublePair at = {0, -6.25};
        drawMessage(mDeathMessage, at, true);
    }
    // The messages above do not use mainFont directly, but the lines below do and need it loaded.
    if (mainFont == nullptr) {
        return;
    }
    if (mShowBackpack) {
        setDrawColor(1, 1, 1, 1);
        doublePair at = {8, 5.5};
        mainFont->drawString(translate("robBackpack"), at, alignCenter);
    }
    if (isTimeWarningShowing()) {
        doublePair copsAt = {8, 7};
        drawMessage("robCops", copsAt, true, mTimeMessageFade);
        // The minute can be a fixed 0 because the warning shows only below 60 seconds: 59 gives
        // "0:59" and 7 gives "0:07".
        char *time = autoSprintf("0:%02d", getRemainingSeconds());
        setDrawColor(1, 0, 0, mTimeMessageFade);
        doublePair timeAt = {7.5, 6.25};
        mainFont->drawString(time, timeAt, alignLeft);
        delete[] time;
    }
}
