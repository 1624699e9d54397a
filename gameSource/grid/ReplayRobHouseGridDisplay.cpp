/*
 * Plays a recorded robbery on the house grid, with buttons to control the tape and arrow keys to
 * pan the view. The grid holds little replay state of its own: button presses, key presses and
 * frame steps go to mSim, then syncFromSimulation() brings the grid up to date and showButtons()
 * matches the buttons to it. Listeners get an action event when a step picks a tool or records a
 * move with one in hand, and when the tape is restarted. Panning works only while the tape is not
 * playing and the visibility toggle is on.
 */
#include "grid/ReplayRobHouseGridDisplay.h"

#include <string.h>

#include "ostrakit/game/game.h"
#include "shell/shellState.h"

ReplayRobHouseGridDisplay::ReplayRobHouseGridDisplay(double inX, double inY)
    : RobHouseGridDisplay(inX, inY) {
    mStepButton = new TextButton(mainFont, -8, -5, translate("step"));
    mFasterButton = new TextButton(mainFont, -8, -5, translate("faster"));
    mPlayButton = new TextButton(mainFont, -8, -3.5, translate("play"));
    mStopButton = new TextButton(mainFont, -8, -2, translate("stop"));
    mRestartButton = new TextButton(mainFont, -8, -0.5, translate("restart"));
    mVisibilityButton = new TextButton(mainFont, -8, 5, translate("toggleVisibility"));
    // The button shows it on hover (a component's setToolTip would only
    // reach a parent, and there is none yet).
    mVisibilityButton->setMouseOverTip(translate("toggleVisibilityTip"));
    mStepButton->setMouseOverTip(translate("stepTip"));
    mFasterButton->setMouseOverTip(translate("fasterTip"));
    mPlayButton->setMouseOverTip(translate("playTip"));
    mStopButton->setMouseOverTip(translate("stopTip"));
    mRestartButton->setMouseOverTip(translate("restartTip"));
    TextButton *all[6] = {mStepButton, mFasterButton,  mPlayButton,
                          mStopButton, mRestartButton, mVisibilityButton};
    for (TextButton *b : all) {
        addComponent(b);
        b->addActionListener(this);
    }
    // Turns on accelerating key repeat, so a held arrow keeps panning, at first every 4 steps at a
    // frameRateFactor of 1.
    setKeyRepeat(true, true, 4);
    // This reads mSim and touches all the buttons, so both must exist by now.
    showButtons();
}

// Child components are not freed by the component base.
ReplayRobHouseGridDisplay::~ReplayRobHouseGridDisplay() {
    delete mStepButton;
    delete mFasterButton;
    delete mPlayButton;
    delete mStopButton;
    delete mRestartButton;
    delete mVisibilityButton;
}

// Must follow whatever may change the simulation's mode, since the buttons do not update
// themselves. The visibility button is never hidden here; only its label follows the toggle.
void ReplayRobHouseGridDisplay::showButtons() {
    const RobberyReplay::Buttons &shown = mSim->getButtons();
    const char *label =
        translate(mSim->getVisibilityToggle() ? "toggleVisibilityOn" : "toggleVisibility");
    // The label is set only when the text differs, as this runs on each step of playback.
    if (strcmp(label, mVisibilityButton->getLabelText()) != 0) {
        mVisibilityButton->setLabelText(label);
    }
    mStepButton->setVisible(shown.step);
    mFasterButton->setVisible(shown.faster);
    mPlayButton->setVisible(shown.play);
    mStopButton->setVisible(shown.stop);
    mRestartButton->setVisible(shown.restart);
}

void ReplayRobHouseGridDisplay::setHouseMap(const char *inHouseMap) {
    RobHouseGridDisplay::setHouseMap(inHouseMap);
    showButtons();
}

void ReplayRobHouseGridDisplay::setWifeMoney(int inMoney) {
    RobHouseGridDisplay::setWifeMoney(inMoney);
}

void ReplayRobHouseGridDisplay::setMoveList(const char *inMoveList) {
    // A new tape starts shrouded, whatever the last one was left at.
    if (mSim->getVisibilityToggle()) {
        mSim->pressToggleVisibility();
    }
    mSim->setMoveList(inMoveList);
    // Undoes the setting playAtFullSpeed() leaves behind, so a new tape gets its shadows computed
    // again.
    mSkipShadowComputation = false;
    hideRobber(false);
    syncFromSimulation();
    showButtons();
}

char ReplayRobHouseGridDisplay::getMoveListExhausted() { return mSim->getMoveListExhausted(); }

// Does not sync the grid itself; step() does that as the tape plays on.
void ReplayRobHouseGridDisplay::playAtFullSpeed() {
    mSim->playAtFullSpeed(frameRateFactor);
    mSkipShadowComputation = true;
    showButtons();
}

char ReplayRobHouseGridDisplay::getJustRestarted() { return mSim->getJustRestarted(); }

int ReplayRobHouseGridDisplay::getToolIDJustPicked() { return mSim->getToolIDJustPicked(); }

// Changes the simulation only; the grid and buttons are not refreshed here.
void ReplayRobHouseGridDisplay::clearReplayMoveList() { mSim->clearReplayMoveList(); }

void ReplayRobHouseGridDisplay::takeStep() {
    // Both values have to be read before the simulation moves, as the events below come from
    // comparing before with after.
    int toolBefore = mSim->getCurrentTool();
    size_t movesBefore = mSim->getMoveEntries().size();
    mSim->takeStep();
    syncFromSimulation();
    showButtons();
    // Going from no tool to tool 5, or from tool 5 to tool 7, counts as aimed. If tool 5 was in
    // hand and the entries grow from 7 to 8, that counts as fired. A plain walking move has -1
    // before and after and raises nothing.
    bool aimed = mSim->getCurrentTool() != -1 && mSim->getCurrentTool() != toolBefore;
    bool fired = toolBefore != -1 && mSim->getMoveEntries().size() > movesBefore;
    if (aimed || fired) {
        // Fired after the sync, so a listener that reads the grid sees the result of the step.
        fireActionPerformed(this);
    }
}

void ReplayRobHouseGridDisplay::endPanning() {
    mSim->endPanning();
    syncFromSimulation();
}

void ReplayRobHouseGridDisplay::step() {
    // The base step runs even when the tape is stopped, because it drives the key repeat that
    // panning needs.
    RobHouseGridDisplay::step();
    if (mSim->isPlaying()) {
        int toolBefore = mSim->getCurrentTool();
        size_t movesBefore = mSim->getMoveEntries().size();
        mSim->step(frameRateFactor);
        syncFromSimulation();
        showButtons();
        bool aimed = mSim->getCurrentTool() != -1 && mSim->getCurrentTool() != toolBefore;
        bool fired = toolBefore != -1 && mSim->getMoveEntries().size() > movesBefore;
        // The same test as in takeStep(). It compares the state around the whole frame, so at most
        // one event goes out per call, however far the simulation advanced.
        if (aimed || fired) {
            fireActionPerformed(this);
        }
    }
}

// The controls lie outside the map, where the tile tips are cleared; the
// button under the pointer keeps its own tip.
void ReplayRobHouseGridDisplay::pointerMove(float inX, float inY) {
    if (mVisibilityButton->isVisible() && mVisibilityButton->isHovering()) {
        return;
    }
    pointerOver(inX, inY);
}

// The replay never fires tools from the pointer.
void ReplayRobHouseGridDisplay::pointerDown(float inX, float inY) { pointerOver(inX, inY); }
void ReplayRobHouseGridDisplay::pointerDrag(float inX, float inY) { pointerOver(inX, inY); }
void ReplayRobHouseGridDisplay::pointerUp(float inX, float inY) { pointerOver(inX, inY); }

// Here the arrows pan the view instead of walking the robber, so the base movement code is not
// called. The range test must come before holdKey(), which indexes its arrays unchecked.
void ReplayRobHouseGridDisplay::specialKeyDown(int inKeyCode) {
    if (mSim->isPlaying() || !mSim->getVisibilityToggle() || inKeyCode < 0 ||
        inKeyCode >= NUM_HELD_KEY_CODES) {
        return;
    }
    // Key hold as the base grid keeps it, so a held arrow pans on.
    holdKey(inKeyCode);
    mSim->panKey(inKeyCode);
    syncFromSimulation();
}

void ReplayRobHouseGridDisplay::recomputeVisibility() { mSim->recomputeVisibility(); }

// Play, faster, stop and the visibility toggle share the refresh at the end.
void ReplayRobHouseGridDisplay::actionPerformed(GUIComponent *inTarget) {
    if (inTarget == mPlayButton) {
        mSim->pressPlay(frameRateFactor);
    } else if (inTarget == mFasterButton) {
        mSim->pressFaster(frameRateFactor);
    } else if (inTarget == mStopButton) {
        mSim->pressStop();
    } else if (inTarget == mStepButton) {
        takeStep();
        // takeStep() has already synced, updated the buttons and raised its event, so the shared
        // refresh is skipped.
        return;
    } else if (inTarget == mRestartButton) {
        mSim->pressRestart();
        syncFromSimulation();
        showButtons();
        // Restart always notifies listeners, and only after the grid shows the rewound state.
        fireActionPerformed(this);
        return;
    } else if (inTarget == mVisibilityButton) {
        mSim->pressToggleVisibility();
    } else {
        return;
    }
    syncFromSimulation();
    showButtons();
}
