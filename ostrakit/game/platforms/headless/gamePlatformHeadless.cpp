/*
 * Answers the game's platform calls with fixed values or a little remembered state. Pausing, quit
 * blocking and the view centre are stored so that their getters agree with the last call, while
 * input, cursor and screenshot calls do nothing. Translation and time are passed on to the real
 * services, and a loading failure is both logged and kept for the caller to query.
 */
#include <string.h>
#include <time.h>

#include "ostrakit/game/doublePair.h"
#include "ostrakit/game/platforms/headless/platformHeadless.h"
#include "ostrakit/system/MutexLock.h"
#include "ostrakit/util/TranslationManager.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"

namespace {

bool paused = false;
bool quittingBlocked = false;
doublePair viewCenter = {0, 0};
// An owned array, replaced on each failure; null until the first one and again after a clear.
char *loadingFailedMessage = nullptr;

// Stands in for the audio device's lock, so that code which takes it still
// excludes itself across threads.
MutexLock &audioLock() {
    // Built on the first call, and only once even when several threads arrive together.
    static MutexLock lock;
    return lock;
}

}  // namespace

// A toggle, not a setter: two calls cancel out.
void pauseGame() { paused = !paused; }
char isPaused() { return paused; }
void blockQuitting(char inNoQuitting) { quittingBlocked = inNoQuitting; }
char isQuittingBlocked() { return quittingBlocked; }
void wakeUpPauseFrameRate() {}

void setViewCenterPosition(float inX, float inY) { viewCenter = {inX, inY}; }
doublePair getViewCenterPosition() { return viewCenter; }
void setViewSize(float) {}
void setCursorVisible(char) {}
void grabInput(char) {}
void setMouseReportingMode(char) {}
char isCommandKeyDown() { return false; }

time_t game_time(time_t *outT) { return time(outT); }

const char *translate(const char *inTranslationKey) {
    return TranslationManager::translate(inTranslationKey);
}

void loadingFailed(const char *inFailureMessage) {
    delete[] loadingFailedMessage;
    // A null message is stored as an empty string, so the getter still tells a failure from none.
    loadingFailedMessage = stringDuplicate(inFailureMessage != nullptr ? inFailureMessage : "");
    AppLog::errorF("Loading failed: %s", loadingFailedMessage);
}

// The pointer is valid only until the next loadingFailed or clearHeadlessLoadingFailed, as both
// free the array.
const char *getHeadlessLoadingFailedMessage() { return loadingFailedMessage; }

void clearHeadlessLoadingFailed() {
    delete[] loadingFailedMessage;
    loadingFailedMessage = nullptr;
}

char isClipboardSupported() { return false; }
char *getClipboardText() { return stringDuplicate(""); }
void setRecordedKeysMasked(char) {}

int getSampleRate() { return 22050; }
void setSoundPlaying(char) {}
void lockAudio() { audioLock().lock(); }
void unlockAudio() { audioLock().unlock(); }

void saveScreenShot(const char *) {}

// There is no screen to read.
Image *getScreenRegion(double, double, double, double) { return nullptr; }
