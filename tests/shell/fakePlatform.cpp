/*
 * Stands in for the engine calls the shell code makes, so tests need no window, sound device or
 * real clock. The state sits in namespace variables: tests set some as input, such as the
 * translations and the clock, and the engine functions answer from them or record what a page
 * asked for, such as screenshot prefixes and wake-ups. Calls with nothing to observe, such as the
 * audio locks, have empty bodies. TempWorkingDirectory moves the whole process into a throwaway
 * folder, so relative paths resolve there until its destructor moves back and deletes it.
 */
#include "fakePlatform.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "ostrakit/game/doublePair.h"
#include "ostrakit/game/game.h"
#include "ostrakit/util/TranslationManager.h"
#include "ostrakit/util/stringUtils.h"

namespace fakePlatform {

std::map<std::string, std::string> translations;
bool translateWithManager = false;
time_t clockSeconds = 1000000;
bool commandKeyDown = false;
bool clipboardSupported = true;
std::string clipboardText;
bool recordedKeysMasked = false;
bool paused = false;
bool quittingBlocked = false;
int wakeUpCalls = 0;
std::vector<std::string> screenShotPrefixes;
std::string loadingFailedMessage;
float viewSize = 2;
float musicLoudness = 1;

namespace {
doublePair viewCenter = {0, 0};
}

void reset() {
    translations.clear();
    translateWithManager = false;
    clockSeconds = 1000000;
    commandKeyDown = false;
    clipboardSupported = true;
    clipboardText.clear();
    paused = false;
    quittingBlocked = false;
    wakeUpCalls = 0;
    screenShotPrefixes.clear();
    loadingFailedMessage.clear();
    viewSize = 2;
    viewCenter = {0, 0};
}

// Returns a reference, so the setter below writes through it and the getter reads the same pair.
doublePair &center() { return viewCenter; }

}  // namespace fakePlatform

using namespace fakePlatform;

// A toggle rather than a setter: calling it twice leaves the game running again.
void pauseGame() { paused = !paused; }
char isPaused() { return paused; }
void blockQuitting(char inNoQuitting) { quittingBlocked = inNoQuitting; }
char isQuittingBlocked() { return quittingBlocked; }
void wakeUpPauseFrameRate() { wakeUpCalls++; }

void setViewCenterPosition(float inX, float inY) { center() = {inX, inY}; }
doublePair getViewCenterPosition() { return center(); }
void setViewSize(float inSize) { viewSize = inSize; }
void setCursorVisible(char) {}
void grabInput(char) {}
void setMouseReportingMode(char) {}
char isCommandKeyDown() { return commandKeyDown; }

// Time stands still until a test adds to clockSeconds, which makes timeouts exact. As with time(),
// the out pointer may be null.
time_t game_time(time_t *outT) {
    if (outT != nullptr) {
        *outT = clockSeconds;
    }
    return clockSeconds;
}

const char *translate(const char *inTranslationKey) {
    if (translateWithManager) {
        return TranslationManager::translate(inTranslationKey);
    }
    auto found = translations.find(inTranslationKey);
    if (found == translations.end()) {
        return inTranslationKey;
    }
    // The pointer belongs to the map entry, so it holds until that translation is changed or
    // cleared.
    return found->second.c_str();
}

void loadingFailed(const char *inFailureMessage) { loadingFailedMessage = inFailureMessage; }

char isClipboardSupported() { return clipboardSupported; }
char *getClipboardText() { return stringDuplicate(clipboardText.c_str()); }
void setRecordedKeysMasked(char inMasked) { recordedKeysMasked = inMasked; }

int getSampleRate() { return 22050; }
void setSoundPlaying(char) {}
void lockAudio() {}
void unlockAudio() {}

void saveScreenShot(const char *inPrefix) { screenShotPrefixes.push_back(inPrefix); }
Image *getScreenRegion(double, double, double, double) { return nullptr; }

TempWorkingDirectory::TempWorkingDirectory() {
    char previous[PATH_MAX];
    if (getcwd(previous, sizeof(previous)) != nullptr) {
        mPrevious = previous;
    }
    char pattern[] = "/tmp/shellTestXXXXXX";
    char *made = mkdtemp(pattern);
    mFolder = made != nullptr ? made : "/tmp";
    if (chdir(mFolder.c_str()) != 0) {
        abort();
    }
    mkdir("settings", 0755);
    mkdir("graphics", 0755);
}

TempWorkingDirectory::~TempWorkingDirectory() {
    // An empty mPrevious means getcwd failed, so there is nowhere to return to. Otherwise the
    // process must leave the folder before it is deleted.
    if (!mPrevious.empty() && chdir(mPrevious.c_str()) != 0) {
        abort();
    }
    std::string command = "rm -rf '" + mFolder + "'";
    if (system(command.c_str()) != 0) {
        // Leftovers in /tmp are harmless.
    }
}

void TempWorkingDirectory::writeSetting(const std::string &inName, const std::string &inContent) {
    std::ofstream out(mFolder + "/settings/" + inName + ".ini");
    out << inContent;
}

std::string TempWorkingDirectory::readSetting(const std::string &inName) {
    std::ifstream in(mFolder + "/settings/" + inName + ".ini");
    std::stringstream content;
    // A file that could not be opened inserts no characters, so the result is an empty string.
    content << in.rdbuf();
    return content.str();
}

int TempWorkingDirectory::settingMode(const std::string &inName) {
    struct stat info;
    if (stat((mFolder + "/settings/" + inName + ".ini").c_str(), &info) != 0) {
        return -1;
    }
    // Drops the file type bits and keeps the permissions: 0100600 becomes 0600.
    return (int)(info.st_mode & 0777);
}
