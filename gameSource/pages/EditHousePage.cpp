/*
 * Runs the editing of one house: it passes the map, names and prices on to the grid and the
 * picker, turns the grid's actions into a cost, and shows or hides buttons to match. Events arrive
 * in actionPerformed(), which for a grid action updates the undo button first, then the cost, then
 * the done button, because the later checks read what the earlier steps left. Moves to other pages
 * are not made here: flags are raised for the shell to read, and a fresh makeActive() lowers them.
 * step() repeats the checks that depend on pending requests.
 */
#include "pages/EditHousePage.h"

#include <string.h>

#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "ostrakit/util/SettingsManager.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"
#include "shell/message.h"
#include "shell/ownedString.h"
#include "shell/shellState.h"

namespace {}  // namespace

// The header declares mObjectPicker before mGridDisplay, so the picker is already built when the
// grid gets its address; keep that order. The undo and suicide buttons share the place 8, -0.5,
// and the tapes button shares 8, -1.75 with the highlight toggle, so their visibility rules have
// to keep them apart.
EditHousePage::EditHousePage()
    : mHaveStartHouseMap(false),
      mPurchaseList("#"),
      mSellList("#"),
      mLootValue(0),
      mChangesCost(0),
      mMustSelfTest(false),
      mMapStartedOutEmpty(false),
      mBackpackOrVaultChanged(false),
      mObjectPicker(8, 5, false),
      mGridDisplay(0, 0, &mObjectPicker),
      mDoneButton(mainFont, 8, -5, translate("doneEdit")),
      mBackpackButton(mainFont, 8, -3, translate("loadBackpack")),
      mAuctionButton(mainFont, -8, -5, translate("openAuctionList")),
      mUndoButton(mainFont, 8, -0.5, translate("undo"), 'z', 'Z'),
      mJumpToTapesButton(mainFont, 8, -1.75, translate("jumpToTapes")),
      mSuicideButton(mainFont, 8, -0.5, translate("suicide")),
      mSuicideConfirmCheckbox(8, 0.375, 1.0 / 16),
      mDiffHighlightToggleButton("diffHighlightsOn.tga", "diffHighlightsOff.tga", 8, -1.75,
                                 1.0 / 16),
      mEyedropperStatus(6.5, 5, 1.0 / 16),
      mBlockSuicideButton(false),
      mGallery(-8, 0),
      mNumberOfTapes(0),
      mJumpToTapes(false),
      mDone(false),
      mDead(false),
      mShowLoadBackpack(false),
      mShowAuctions(false),
      mShowGridObjectPicker(false) {
    addComponent(&mDoneButton);
    addComponent(&mJumpToTapesButton);
    addComponent(&mSuicideButton);
    addComponent(&mSuicideConfirmCheckbox);
    addComponent(&mBackpackButton);
    addComponent(&mAuctionButton);
    addComponent(&mUndoButton);
    addComponent(&mGridDisplay);
    addComponent(&mDiffHighlightToggleButton);
    addComponent(&mEyedropperStatus);
    addComponent(&mObjectPicker);
    addComponent(&mGallery);

    mDoneButton.setMouseOverTip("");
    mBackpackButton.setMouseOverTip(translate("loadBackpackTip"));
    mAuctionButton.setMouseOverTip(translate("openAuctionListTip"));
    mUndoButton.setMouseOverTip(translate("undoTip"));
    mJumpToTapesButton.setMouseOverTip(translate("jumpToTapesTip"));
    mSuicideButton.setMouseOverTip(translate("unconfirmedSuicideTip"));
    mSuicideConfirmCheckbox.setMouseOverTip(translate("suicideConfirmTip"));
    mSuicideConfirmCheckbox.setMouseOverTipB(translate("suicideConfirmTip"));
    mDiffHighlightToggleButton.setMouseOverTip(translate("diffHighlightsOff"));
    mDiffHighlightToggleButton.setMouseOverTipB(translate("diffHighlightsOn"));

    // These start hidden and appear when a setter or one of the checks finds their conditions met.
    mUndoButton.setVisible(false);
    mSuicideButton.setVisible(false);
    mSuicideConfirmCheckbox.setVisible(false);
    mJumpToTapesButton.setVisible(false);
    mDiffHighlightToggleButton.setVisible(false);

    // actionPerformed() tells the sources apart by address, so a widget registered here needs a
    // branch there.
    mDoneButton.addActionListener(this);
    mBackpackButton.addActionListener(this);
    mAuctionButton.addActionListener(this);
    mUndoButton.addActionListener(this);
    mJumpToTapesButton.addActionListener(this);
    mSuicideButton.addActionListener(this);
    mSuicideConfirmCheckbox.addActionListener(this);
    mDiffHighlightToggleButton.addActionListener(this);
    mGridDisplay.addActionListener(this);
    mObjectPicker.addActionListener(this);
}

EditHousePage::~EditHousePage() {}

// ---- setters ------------------------------------------------------------------

void EditHousePage::setWifeName(const std::string &inWifeName) {
    mGridDisplay.setWifeName(inWifeName.c_str());
    mObjectPicker.setWifeName(inWifeName.c_str());
}

void EditHousePage::setSonName(const std::string &inSonName) {
    mGridDisplay.setSonName(inSonName.c_str());
}

void EditHousePage::setDaughterName(const std::string &inDaughterName) {
    mGridDisplay.setDaughterName(inDaughterName.c_str());
}

void EditHousePage::setHouseMap(const std::string &inHouseMap) {
    // Kept as the reference that houseMapChanged() compares with later.
    mStartHouseMap = inHouseMap;
    mHaveStartHouseMap = true;
    // The grid must have the new map before the questions below, which ask about its undo state,
    // its objects and its exit paths.
    mGridDisplay.setHouseMap(inHouseMap.c_str());
    mUndoButton.setVisible(mGridDisplay.canUndo());
    // Money is left out of this test because a newly set map has no changes to pay for; the cost
    // goes back to 0 just below.
    mDoneButton.setVisible(mGridDisplay.areMandatoriesPlaced() &&
                           mGridDisplay.doAllFamilyObjectsHaveExitPath());
    mChangesCost = 0;
    mDiffHighlightToggleButton.setVisible(false);
    mMapStartedOutEmpty = mGridDisplay.getMapStartedOutEmpty();
    // A new map also lifts the hold that a backpack or vault change puts on the tapes button.
    mBackpackOrVaultChanged = false;
}

void EditHousePage::setVaultContents(const std::string &inVaultContents) {
    mVaultContents = inVaultContents;
}

void EditHousePage::setBackpackContents(const std::string &inBackpackContents) {
    mBackpackContents = inBackpackContents;
}

void EditHousePage::setGalleryContents(const std::string &inGalleryContents) {
    mGallery.setGalleryContents(inGalleryContents.c_str());
}

void EditHousePage::setNumberOfTapes(int inNumberOfTapes) { mNumberOfTapes = inNumberOfTapes; }

void EditHousePage::setPurchaseList(const std::string &inPurchaseList) {
    mPurchaseList = inPurchaseList;
}

void EditHousePage::setSellList(const std::string &inSellList) { mSellList = inSellList; }

void EditHousePage::setPriceList(const std::string &inPriceList) {
    mPriceList = inPriceList;
    // The picker needs the list too: recomputeChangeCost() asks it for prices rather than reading
    // mPriceList.
    mObjectPicker.setPriceList(inPriceList.c_str());
}

void EditHousePage::setLootValue(int inLootValue) {
    mLootValue = inLootValue;
    // An undo blocks the suicide button until the balance is set again, which happens here. Both
    // fields must be set before the check, which reads them.
    mBlockSuicideButton = false;
    checkIfPlacementAllowed();
}

void EditHousePage::setMustSelfTest(char inMustSelfTest) {
    mMustSelfTest = inMustSelfTest;
    // Auctions are out of reach while a self test is still owed.
    mAuctionButton.setVisible(!mMustSelfTest);
}

void EditHousePage::setBackpackOrVaultChanged() { mBackpackOrVaultChanged = true; }

// ---- getters ------------------------------------------------------------------

std::string EditHousePage::getWifeName() { return mGridDisplay.getWifeName(); }
std::string EditHousePage::getSonName() { return mGridDisplay.getSonName(); }
std::string EditHousePage::getDaughterName() { return mGridDisplay.getDaughterName(); }
std::string EditHousePage::getHouseMap() { return mGridDisplay.getHouseMap(); }
std::string EditHousePage::getVaultContents() { return mVaultContents; }
std::string EditHousePage::getBackpackContents() { return mBackpackContents; }
std::string EditHousePage::getGalleryContents() { return mGallery.getGalleryContents(); }
std::string EditHousePage::getEditList() { return mGridDisplay.getEditList(); }
std::string EditHousePage::getFamilyExitPaths() { return mGridDisplay.getFamilyExitPaths(); }
char EditHousePage::getWifeLiving() { return mGridDisplay.getWifeLiving(); }
std::string EditHousePage::getPurchaseList() { return mPurchaseList; }
std::string EditHousePage::getSellList() { return mSellList; }
std::string EditHousePage::getPriceList() { return mPriceList; }

char EditHousePage::houseMapChanged() {
    // Recorded edits count as a change without comparing the maps, even if the map ended up as it
    // began.
    if (!mGridDisplay.getEditList().empty()) {
        return true;
    }
    // Without a start map there is nothing to compare with, so the answer errs towards a self
    // test.
    if (!mHaveStartHouseMap || mMustSelfTest) {
        return true;
    }
    std::string current = mGridDisplay.getHouseMap();
    // An empty current map counts as changed even when the start map was empty as well.
    bool differs = current.empty() || current != mStartHouseMap;
    if (differs) {
        AppLog::infoF("House maps differ.  Old:\n%s\n\nNew:\n%s\n\n", mStartHouseMap.c_str(),
                      current.c_str());
    }
    return differs;
}

// ---- checks -------------------------------------------------------------------

void EditHousePage::checkIfPlacementAllowed() {
    // Placing is allowed whatever the balance. Overspending is caught later, by the done button
    // staying hidden while the cost is above the balance.
    mGridDisplay.allowPlacement(true);
    // Out of money with nothing to undo: the only way on is a new life.
    mSuicideButton.setVisible(!mBlockSuicideButton && !mUndoButton.isVisible() && mLootValue == 0);
    // The box is unticked whenever this check shows the button, so an earlier tick cannot confirm
    // a later click. The tip goes back with it.
    if (mSuicideButton.isVisible()) {
        mSuicideConfirmCheckbox.setVisible(true);
        mSuicideConfirmCheckbox.setToggled(false);
        mSuicideButton.setMouseOverTip(translate("unconfirmedSuicideTip"));
    } else {
        mSuicideConfirmCheckbox.setVisible(false);
    }
    checkIfTapesButtonVisible();
}

// The cost may use up the whole balance but not exceed it: with a balance of 100, a cost of 100
// keeps the button and 120 hides it. Run this after recomputeChangeCost(), or it judges by the old
// cost.
void EditHousePage::checkIfDoneButtonVisible() {
    mDoneButton.setVisible(mGridDisplay.areMandatoriesPlaced() &&
                           mGridDisplay.doAllFamilyObjectsHaveExitPath() &&
                           mLootValue >= mChangesCost);
}

// The tapes are offered while the house is as it was checked out: nothing to undo, no backpack or
// vault change, and no request still under way.
void EditHousePage::checkIfTapesButtonVisible() {
    mJumpToTapesButton.setVisible(!areRequestsPending() && mNumberOfTapes >= 1 &&
                                  !mUndoButton.isVisible() && !mBackpackOrVaultChanged);
}

// Adds the cost up afresh from the grid's diff instead of adjusting a running total, so an undo
// needs no arithmetic of its own. Three objects at 20 and one at 50 give 110; with a balance of
// 100 the highlights turn red.
void EditHousePage::recomputeChangeCost() {
    mChangesCost = 0;
    for (const GridDiffRecord &r : mGridDisplay.getEditDiff()) {
        int price = mObjectPicker.getPrice(r.objectID);
        // An erasure or an id the picker does not offer costs nothing
        // here; -1 must not lower the cost.
        if (price >= 0) {
            mChangesCost += r.placementCount * price;
        }
    }
    mGridDisplay.setTouchedHighlightRed(mLootValue < mChangesCost);
    // The toggle has a use just when there are paid changes to highlight, and a map that started
    // out empty does not get it.
    mDiffHighlightToggleButton.setVisible(!mMapStartedOutEmpty && mChangesCost > 0);
}

// Passes on false as well as true, so it has to be called repeatedly for the block on quitting to
// be lifted once the requests are done.
void EditHousePage::blockQuittingWhileRequestsPending() { blockQuitting(areRequestsPending()); }

// ---- events -------------------------------------------------------------------

void EditHousePage::actionPerformed(GUIComponent *inTarget) {
    if (inTarget == &mSuicideConfirmCheckbox) {
        mSuicideButton.setMouseOverTip(translate(
            mSuicideConfirmCheckbox.getToggled() ? "suicideTip" : "unconfirmedSuicideTip"));
    } else if (inTarget == &mGridDisplay) {
        // A price of -1 means the picker does not offer the object.
        int price = mObjectPicker.getPrice(mGridDisplay.getLastPlacedObject());
        // Remembered before the next line changes it, so that the branch below can see whether
        // undo appeared or went away.
        char couldUndo = mUndoButton.isVisible();
        mUndoButton.setVisible(mGridDisplay.canUndo());
        // A priced object was really placed, as opposed to the player walking about, so the picker
        // is told that its selection was used.
        if (price != -1 && !mGridDisplay.wasLastActionPlayerMotion()) {
            mObjectPicker.useSelectedObject();
            checkIfPlacementAllowed();
        } else if (couldUndo != mUndoButton.isVisible()) {
            // An unpriced edit (an erasure) made undo possible: the suicide
            // button shares the undo button's place and must go.
            checkIfPlacementAllowed();
        }
        // Must come before the done button's check, which compares the balance with mChangesCost.
        if (mGridDisplay.didLastActionChangeDiff()) {
            recomputeChangeCost();
        }
        checkIfDoneButtonVisible();
        actionHappened();
    } else if (inTarget == &mDiffHighlightToggleButton) {
        // Toggled means highlights off, hence the negation when the grid is told. The value lives
        // outside the page and is saved as a setting, and makeActive() applies it again.
        diffHighlightsOff = mDiffHighlightToggleButton.getToggled();
        SettingsManager::setSetting("diffHighlightsOff", diffHighlightsOff);
        mGridDisplay.toggleTouchedHighlights(!diffHighlightsOff);
    } else if (inTarget == &mBackpackButton) {
        // Like the other show and jump flags, this stays raised until the next fresh makeActive().
        mShowLoadBackpack = true;
    } else if (inTarget == &mAuctionButton) {
        mShowAuctions = true;
    } else if (inTarget == &mJumpToTapesButton) {
        mJumpToTapes = true;
    } else if (inTarget == &mDoneButton) {
        // Objects go back to state 0 before the shell is told that editing is over and can fetch
        // the map.
        mGridDisplay.resetToggledStates(0);
        mDone = true;
    } else if (inTarget == &mSuicideButton) {
        // The first guard against a slip: without the tick in the box the click does nothing.
        if (mSuicideConfirmCheckbox.isVisible() && !mSuicideConfirmCheckbox.getToggled()) {
            return;
        }
        mGridDisplay.resetToggledStates(0);
        // Death also sets mDone, so getDone() alone does not tell it from a normal end; ask
        // getDead() as well.
        mDead = true;
        mDone = true;
    } else if (inTarget == &mObjectPicker) {
        if (mObjectPicker.shouldShowGridView()) {
            mShowGridObjectPicker = true;
        } else {
            checkIfPlacementAllowed();
        }
    } else if (inTarget == &mUndoButton) {
        // When the last step is undone with a balance of 0, the suicide button would appear right
        // where the player has just clicked undo. The block prevents that and must be set before
        // checkIfPlacementAllowed() runs.
        mBlockSuicideButton = true;
        mGridDisplay.undo();
        // Updated ahead of the checks, since they read the button's visibility to learn whether
        // there is something to undo.
        mUndoButton.setVisible(mGridDisplay.canUndo());
        checkIfPlacementAllowed();
        recomputeChangeCost();
        checkIfDoneButtonVisible();
        actionHappened();
    }
}

void EditHousePage::makeActive(char inFresh) {
    LiveHousePage::makeActive(inFresh);
    // A return that is not fresh keeps the flags and buttons as they stand; the base class has
    // been told either way.
    if (!inFresh) {
        return;
    }
    mGridDisplay.clearMovementKeyHolds();
    // Flags left from the last visit would send the shell away from this page again at once.
    mJumpToTapes = mDone = mDead = false;
    mShowLoadBackpack = mShowAuctions = mShowGridObjectPicker = false;
    checkIfDoneButtonVisible();
    checkIfTapesButtonVisible();
    blockQuittingWhileRequestsPending();
    mDiffHighlightToggleButton.setToggled(diffHighlightsOff);
    // A map that started out empty gets no highlights, whatever the setting says.
    mGridDisplay.toggleTouchedHighlights(!mMapStartedOutEmpty && !diffHighlightsOff);
}

void EditHousePage::step() {
    // The base class goes first, so both checks below see the pending state it leaves. They run at
    // each step because a request can end without an action by the player.
    LiveHousePage::step();
    checkIfTapesButtonVisible();
    blockQuittingWhileRequestsPending();
}

void EditHousePage::keyDown(unsigned char inASCII) {
    if (inASCII == '+') {
        mGridDisplay.saveWholeMapImage();
    }
}

void EditHousePage::drawUnderComponents(doublePair, double) {
    drawBalance(mLootValue, mChangesCost);
}

void EditHousePage::draw(doublePair inViewCenter, double inViewSize) {
    drawMessage("editDescription", {0, 7}, false, 1.0);
    if (!mGridDisplay.doAllFamilyObjectsHaveExitPath()) {
        // Works on a copy of the position, so shifting the message does not move the button.
        doublePair p = mDoneButton.getPosition();
        p.y += 0.5;
        // Centred over the done button near the right edge, a long message
        // would run out of the window: pull it in until it fits.
        const char *text = translate("familyExitMessage");
        if (mainFont != nullptr && text != nullptr) {
            double widest = 0;
            int numLines = 0;
            // The text is translated and split here just to measure its widest line; drawMessage()
            // gets the key. Both the lines and the array holding them are freed here.
            char **lines = split(text, "##", &numLines);
            for (int i = 0; i < numLines; i++) {
                double w = mainFont->measureString(lines[i]);
                if (w > widest) {
                    widest = w;
                }
                delete[] lines[i];
            }
            delete[] lines;
            // Leaves a margin of 0.25. With the view centred on 0 and 20 wide, the limit is 9.75;
            // a message 5 wide centred on 8 would reach 10.5, so its centre moves to 7.25.
            double right = inViewCenter.x + inViewSize / 2 - 0.25;
            if (p.x + widest / 2 > right) {
                p.x = right - widest / 2;
            }
        }
        drawMessage("familyExitMessage", p, true, 1.0);
    }
}
