/*
 * Plays a recorded move list back through the robbery simulation, one entry at a time. The setters
 * keep the original map, moves, money and backpack, so that a restart can load them again. The
 * buttons and the per-frame step all lead to takeStep, which reads the front entry, applies it and
 * removes it once it is finished; a tool use needs three such steps. Entries that cannot be
 * applied are logged, counted and skipped, so playback goes on. Panning the view is allowed only
 * while stopped with everything visible, and is undone before the next step.
 */
#include "sim/RobberyReplay.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ostrakit/util/log/AppLog.h"

RobberyReplay::RobberyReplay(const SimRules *inRules)
    : RobberySimulation(inRules),
      mPlaying(false),
      mSpeedFactor(1),
      mFullSpeed(false),
      mStepsUntilNextPlayStep(0),
      mVisibilityToggle(false),
      mJustRestarted(false),
      mToolIDJustPicked(-1),
      mPanning(false),
      mSavedVisibleOffsetX(0),
      mSavedVisibleOffsetY(0),
      mHideRobber(false),
      mOriginalWifeMoney(0),
      mBackpackSet(false),
      mEntriesRefused(0) {}

// Frames between two moves. At a factor of 1 that is 32 at normal speed and 16 at speed 2; at
// speed 64 the integer division gives 0, so callers that use the result as a countdown raise it to
// 1.
int RobberyReplay::stepsPerMove(double inFrameRateFactor, int inSpeedFactor) {
    int base = (int)(inFrameRateFactor * 32);
    if (inSpeedFactor < 1) {
        inSpeedFactor = 1;
    }
    return base / inSpeedFactor;
}

void RobberyReplay::setHouseMap(const char *inHouseMap) {
    // Copied first, so the argument may point into mOriginalHouseMap itself. The base class is
    // then given the copy.
    std::string copy = inHouseMap != nullptr ? inHouseMap : "";
    mOriginalHouseMap = copy;
    RobberySimulation::setHouseMap(copy.c_str());
}

void RobberyReplay::setWifeMoney(int inMoney) {
    mOriginalWifeMoney = inMoney;
    RobberySimulation::setWifeMoney(inMoney);
}

// Quantity list: "%d:%d" parts joined by "#"; "#" alone is empty.
static std::vector<std::pair<int, int>> parseQuantities(const char *inText) {
    std::vector<std::pair<int, int>> list;
    std::string text = inText != nullptr ? inText : "";
    if (text == "#") {
        return list;
    }
    size_t start = 0;
    while (start <= text.size()) {
        // The last part has no "#" after it and ends at the end of the text; start then passes the
        // size and the loop stops. A part that is not two numbers is dropped: "3:2#x#7:1" gives
        // 3:2 and 7:1.
        size_t hash = text.find('#', start);
        if (hash == std::string::npos) {
            hash = text.size();
        }
        std::string part = text.substr(start, hash - start);
        int id, quantity;
        if (sscanf(part.c_str(), "%d:%d", &id, &quantity) == 2) {
            list.emplace_back(id, quantity);
        }
        start = hash + 1;
    }
    return list;
}

// From this call on, tool use is limited to what the list holds. A null or empty text counts as an
// empty backpack, not as an unknown one.
void RobberyReplay::setBackpack(const char *inBackpack) {
    mBackpackSet = true;
    mBackpack = parseQuantities(inBackpack);
    mOriginalBackpack = mBackpack;
}

std::string RobberyReplay::getBackpack() const {
    if (mBackpack.empty()) {
        return "#";
    }
    std::string out;
    for (size_t k = 0; k < mBackpack.size(); k++) {
        if (k > 0) {
            out += "#";
        }
        out += std::to_string(mBackpack[k].first) + ":" + std::to_string(mBackpack[k].second);
    }
    return out;
}

// Without a backpack there is nothing to check against, so each tool is allowed and backpackUse
// counts nothing.
bool RobberyReplay::backpackHas(int inToolID) const {
    if (!mBackpackSet) {
        return true;
    }
    for (const auto &record : mBackpack) {
        if (record.first == inToolID) {
            return record.second > 0;
        }
    }
    return false;
}

void RobberyReplay::backpackUse(int inToolID) {
    if (!mBackpackSet) {
        return;
    }
    for (size_t k = 0; k < mBackpack.size(); k++) {
        if (mBackpack[k].first == inToolID) {
            mBackpack[k].second--;
            if (mBackpack[k].second == 0) {
                // A used-up tool is removed, so getBackpack does not list it with a quantity of 0.
                // The erase shifts the later elements, which is harmless because the loop is left
                // at once.
                mBackpack.erase(mBackpack.begin() + k);
            }
            return;
        }
    }
}

// Splits the list at each "#" and puts the controls into their stopped state. "m5#t3@9#L" becomes
// three entries, "#" alone none. An empty text gives one empty entry, which takeStep drops without
// counting it as refused.
void RobberyReplay::setMoveList(const char *inMoveList) {
    mGaveUp = false;
    mOriginalMoveList = inMoveList != nullptr ? inMoveList : "";
    mReplayMoveList.clear();
    if (mOriginalMoveList != "#") {
        size_t start = 0;
        while (true) {
            size_t hash = mOriginalMoveList.find('#', start);
            if (hash == std::string::npos) {
                mReplayMoveList.push_back(mOriginalMoveList.substr(start));
                break;
            }
            mReplayMoveList.push_back(mOriginalMoveList.substr(start, hash - start));
            start = hash + 1;
        }
    }
    mPlaying = false;
    mFullSpeed = false;
    mButtons.step = true;
    mButtons.play = true;
    mButtons.stop = false;
    mButtons.faster = false;
    mButtons.restart = false;
    mHideRobber = false;
    mPanning = false;
    mTapeEnded = false;
}

void RobberyReplay::playAtFullSpeed(double inFrameRateFactor) {
    mPlaying = true;
    mFullSpeed = true;
    // Using the whole frame count as the speed makes the division come out at 1: 32 / 32 at a
    // factor of 1, so a step is taken each frame.
    mSpeedFactor = stepsPerMove(inFrameRateFactor, 1);
    mStepsUntilNextPlayStep = 1;
    mButtons.stop = true;
    mButtons.faster = false;
    mButtons.play = false;
    mButtons.step = false;
}

// Reading clears the flag, so a restart is reported once. getToolIDJustPicked works the same way,
// with -1 for nothing picked.
bool RobberyReplay::getJustRestarted() {
    bool r = mJustRestarted;
    mJustRestarted = false;
    return r;
}

int RobberyReplay::getToolIDJustPicked() {
    int t = mToolIDJustPicked;
    mToolIDJustPicked = -1;
    return t;
}

// Callers take the entry off the list themselves before or around this call; otherwise playback
// would stick on it.
void RobberyReplay::refuseEntry(const std::string &inEntry, const char *inWhy) {
    mEntriesRefused++;
    AppLog::warningF("Replay: move '%s' skipped: %s", inEntry.c_str(), inWhy);
}

// "t%d@%d" read strictly: both numbers present.
static bool parseToolEntry(const std::string &inEntry, int *outTool, int *outTarget) {
    const char *p = inEntry.c_str() + 1;
    char *end;
    long tool = strtol(p, &end, 10);
    if (end == p || *end != '@') {
        return false;
    }
    const char *q = end + 1;
    long target = strtol(q, &end, 10);
    // The range is checked while the values are still long, since converting a larger one to int
    // would change it. The outputs are written only when both numbers are good, so "t5@" leaves
    // them untouched.
    if (end == q || tool < -2147483647L || tool > 2147483647L || target < -2147483647L ||
        target > 2147483647L) {
        return false;
    }
    *outTool = (int)tool;
    *outTarget = (int)target;
    return true;
}

void RobberyReplay::takeStep() {
    mButtons.restart = true;
    // A panned view is put back first, so the entry is applied with the window where the
    // simulation had left it.
    endPanning();
    if (!mReplayMoveList.empty()) {
        // A copy, not a reference: the entry is popped below and its text is still needed
        // afterwards for parsing and for the log.
        const std::string entry = mReplayMoveList.front();
        if (!entry.empty() && entry[0] == 'm') {
            const char *p = entry.c_str() + 1;
            char *end;
            long index = strtol(p, &end, 10);
            mReplayMoveList.pop_front();
            if (end == p) {
                refuseEntry(entry, "no cell");
            } else {
                // An index that does not fit is turned into -1 instead of being cut to some other
                // cell number.
                if (index < -1 || index > 2147483647L) {
                    index = -1;
                }
                moveRobber((int)index);
            }
        } else if (!entry.empty() && entry[0] == 't') {
            int tool, target;
            // A tool entry stays at the front while the tool is aimed and its target picked, and
            // is removed when it fires or is refused. "t3@9" therefore takes three steps, told
            // apart by mCurrentTool and by whether a target has been picked.
            if (!parseToolEntry(entry, &tool, &target)) {
                mReplayMoveList.pop_front();
                refuseEntry(entry, "unreadable tool use");
            } else if (mCurrentTool != tool) {
                // First press: aim.
                stopUsingTool();
                // Tools are refused once the robbery is decided or the robber is dead, or if the
                // backpack has run out of them.
                if (!getRules()->getToolInRange(tool) || !backpackHas(tool) || mSuccess != 0 ||
                    mDead) {
                    mReplayMoveList.pop_front();
                    refuseEntry(entry, "tool not available");
                } else {
                    startUsingTool(tool);
                    mToolIDJustPicked = tool;
                }
            } else if (mToolTargetPickedFullIndex == -1) {
                // Second press: pick the target.
                if (!isToolTarget(target)) {
                    mReplayMoveList.pop_front();
                    stopUsingTool();
                    refuseEntry(entry, "not a target of that tool");
                } else {
                    pickToolTarget(target);
                }
            } else {
                // Third press: fire.
                mReplayMoveList.pop_front();
                // The backpack is charged only when the tool really fired; a failed use puts the
                // tool away and costs nothing.
                if (fireToolAt(mToolTargetPickedFullIndex)) {
                    backpackUse(tool);
                } else {
                    stopUsingTool();
                    refuseEntry(entry, "tool could not be used");
                }
            }
        } else if (entry == "L") {
            mReplayMoveList.pop_front();
            robberTriedToLeave();
            mHideRobber = true;
        } else if (entry == "S") {
            mReplayMoveList.pop_front();
            // Must be tested before mDead is set below. Giving up counts only for a living robber
            // who has not yet succeeded.
            if (mSuccess == 0 && !mDead) {
                mGaveUp = true;
            }
            mRobberState = 99;
            mDead = true;
        } else {
            mReplayMoveList.pop_front();
            if (!entry.empty()) {
                refuseEntry(entry, "unknown entry");
            }
        }
    }
    // Reached after each step, and also with a list that was empty from the start. A final tool
    // entry keeps the tape open until it has fired or been refused.
    if (mReplayMoveList.empty()) {
        mPlaying = false;
        mButtons.step = false;
        mButtons.play = false;
        mButtons.stop = false;
        mButtons.faster = false;
        mTapeEnded = true;
    }
}

void RobberyReplay::step(double inFrameRateFactor) {
    if (!mPlaying) {
        return;
    }
    mStepsUntilNextPlayStep--;
    if (mStepsUntilNextPlayStep <= 0) {
        takeStep();
        int steps = stepsPerMove(inFrameRateFactor, mSpeedFactor);
        // takeStep may have stopped playback; the countdown is set regardless and is simply not
        // used until play starts again.
        mStepsUntilNextPlayStep = steps < 1 ? 1 : steps;
    }
}

// The first entry is played at once instead of after a full wait. If it was also the last,
// playback does not start, and the buttons stay as takeStep left them.
void RobberyReplay::pressPlay(double inFrameRateFactor) {
    takeStep();
    mPlaying = !mReplayMoveList.empty();
    mSpeedFactor = 1;
    int steps = stepsPerMove(inFrameRateFactor, 1);
    mStepsUntilNextPlayStep = steps < 1 ? 1 : steps;
    if (mPlaying) {
        mButtons.stop = true;
        mButtons.faster = true;
        mButtons.play = false;
        mButtons.step = false;
    }
}

// Doubles the speed while a move still takes more than one frame. At a factor of 1 the wait goes
// 32, 16, 8, 4, 2, 1, and the button goes out at 1.
void RobberyReplay::pressFaster(double inFrameRateFactor) {
    if (stepsPerMove(inFrameRateFactor, mSpeedFactor) > 1) {
        mSpeedFactor *= 2;
    }
    mButtons.faster = stepsPerMove(inFrameRateFactor, mSpeedFactor) > 1;
}

void RobberyReplay::pressStop() {
    mPlaying = false;
    mButtons.stop = false;
    mButtons.faster = false;
    mButtons.play = true;
    mButtons.step = true;
}

void RobberyReplay::pressRestart() {
    // Copied to locals because the setters below overwrite the very members these values come
    // from.
    std::string map = mOriginalHouseMap, moves = mOriginalMoveList;
    int money = mOriginalWifeMoney;
    std::vector<std::pair<int, int>> backpack = mOriginalBackpack;
    setHouseMap(map.c_str());
    setMoveList(moves.c_str());
    setWifeMoney(money);
    // Assigned directly: setBackpack would also set mBackpackSet, and a replay without a known
    // backpack would then refuse each tool.
    mBackpack = backpack;
    stopUsingTool();
    mButtons.restart = false;
    mButtons.stop = false;
    mButtons.faster = false;
    mButtons.play = true;
    mButtons.step = true;
    mPlaying = false;
    mJustRestarted = true;
    mEntriesRefused = 0;
}

void RobberyReplay::pressToggleVisibility() {
    // The view goes back before the toggle, since panning is only possible with everything
    // visible.
    endPanning();
    mVisibilityToggle = !mVisibilityToggle;
    recomputeVisibility();
}

void RobberyReplay::recomputeVisibility() {
    // The normal visibility is computed first and then covered with ones if all is to be shown.
    // Switching the toggle off and calling this again brings the normal view back.
    RobberySimulation::recomputeVisibility();
    if (mVisibilityToggle) {
        memset(mTargetVisibleMap, 1, sizeof(mTargetVisibleMap));
        memset(mTargetVisibleUnderSlipMap, 1, sizeof(mTargetVisibleUnderSlipMap));
    }
}

void RobberyReplay::panKey(int inKeyCode) {
    if (mPlaying || !mVisibilityToggle) {
        return;
    }
    int x = mSubMapOffsetX, y = mSubMapOffsetY;
    switch (inKeyCode) {
        case kKeyLeft:
            x--;
            break;
        case kKeyRight:
            x++;
            break;
        case kKeyDown:
            y--;
            break;
        case kKeyUp:
            y++;
            break;
        default:
            return;
    }
    // The visible window is 13 cells wide, so the largest offset is the map size less 13; a map of
    // 20 would allow offsets 0 to 7. A key that would go beyond is ignored and does not start
    // panning.
    int limit = mFullMapD - 13;
    if (x < 0 || x > limit || y < 0 || y > limit) {
        return;
    }
    // The offset is saved on the first pan only; saving it on each key would lose the place to
    // return to.
    if (!mPanning) {
        mSavedVisibleOffsetX = mSubMapOffsetX;
        mSavedVisibleOffsetY = mSubMapOffsetY;
        mPanning = true;
    }
    setVisibleOffset(x, y);
}

void RobberyReplay::endPanning() {
    if (!mPanning) {
        return;
    }
    // Compared before the window is put back, as afterwards the two offsets would be equal. The
    // listener hears of it only if the view really moves, not when the keys had already led back
    // to the start.
    bool moved = mSubMapOffsetX != mSavedVisibleOffsetX || mSubMapOffsetY != mSavedVisibleOffsetY;
    setVisibleOffset(mSavedVisibleOffsetX, mSavedVisibleOffsetY);
    mPanning = false;
    if (moved && mListener != nullptr) {
        mListener->windowReturned();
    }
}
