// The game callbacks: start-up, the frame, input routing and shut-down.
#include "shell/gameShell.h"

#include <stdio.h>
#include <string.h>

#include "elements/galleryObjects.h"
#include "elements/houseObjects.h"
#include "elements/houseTransitions.h"
#include "elements/tools.h"
#include "music/musicPlayer.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "ostrakit/game/gameGraphics.h"
#include "ostrakit/sound/filters/ReverbSoundFilter.h"
#include "ostrakit/util/SettingsManager.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"
#include "pages/LiveHousePage.h"
#include "pages/LoginPage.h"
#include "protocol/loginState.h"
#include "protocol/serialWebRequests.h"
#include "shell/FinalMessagePage.h"
#include "shell/GamePage.h"
#include "shell/HelpOverlay.h"
#include "shell/PageTable.h"
#include "shell/firstVisitTips.h"
#include "shell/pauseScreen.h"
#include "shell/recordedGameData.h"
#include "shell/shellState.h"
#include "widgets/TextField.h"
#include "widgets/elementSprites.h"

// Filled by buildPageTable at start-up, applied once in each running frame and cleared in
// freeFrameDrawer. Its rows hold the pages' slots, not the pages, so a row reads whatever page the
// pointer names at that moment.
PageTable pageTable;

void addPageRow(PageSlot inFrom, bool (*inCondition)(), PageSlot inTo, void (*inHandOver)(),
                QuitBlocking inQuitting, void (*inAfterActivation)(), bool inLaterRowsOverride) {
    pageTable.addRow({inFrom, inCondition, inTo, inHandOver, inQuitting, inAfterActivation,
                      inLaterRowsOverride});
}

// A ring of the latest x + y values, written by pointerMove and read whole by getMapEncryptionKey.
// nextMouseDataIndex is the slot overwritten next, so it marks the oldest sample once the ring has
// filled.
float mouseDataBuffer[mouseDataBufferSize];
int nextMouseDataIndex = 0;

namespace {

// Starts at 0, so a first move whose x + y is exactly 0 leaves no sample.
float lastBufferedMouseValue = 0;
// True from the end of the first paused frame until the next running one, so that leaving and
// re-entering the page happen once per pause and not in each frame.
bool wasPaused = false;
bool firstDrawFrameCalled = false;

// Used when the setting "reflectorURL" is missing: the local server that
// the play command starts.
const char *defaultReflectorURL = "http://127.0.0.1:8137/reflector.php";

// Stand-ins carried in recorded games instead of the player's credentials.
// The code placeholder uses only characters a download code may hold.
const char *downloadCodePlaceholder = "PLAYBACKXX";
const char *emailPlaceholder = "player@playback.invalid";

// The caller owns the result and must delete[] it. A missing setting and an empty one both come
// back as null, so callers need a single test.
char *stringSettingOrNull(const char *inName) {
    char *value = SettingsManager::getStringSetting(inName);
    if (value != nullptr && value[0] == '\0') {
        delete[] value;
        return nullptr;
    }
    return value;
}

bool settingExists(const char *inName) {
    char *value = stringSettingOrNull(inName);
    bool exists = value != nullptr;
    delete[] value;
    return exists;
}

// Clearing first keeps a second start-up from adding each row twice. The order of the calls
// matters, since rows from the same page are tried in the order they were added.
void buildPageTable() {
    pageTable.clear();
    // The final message page is never left; rows join here as their pages
    // are built.
    addTapesPageRows();
    addHousePageRows();
    addShopPageRows();
    addSelfTestPageRows();
    addRobPageRows();
}

// Goes round the page table and sets the current page directly, because a shutdown or death can
// come on any page. The caller must have checked that finalMessagePage is built.
void showFinalMessage(const char *inKey, const char *inSubMessage) {
    finalMessagePage->setMessageKey(inKey);
    finalMessagePage->setSubMessage(inSubMessage);
    currentGamePage = finalMessagePage;
    currentGamePage->base_makeActive(true);
}

// Shared by paused and running frames. The tip is drawn after the page so that it lies on top of
// it.
void drawCurrentPage() {
    if (currentGamePage != nullptr) {
        currentGamePage->base_draw(lastScreenViewCenter, viewWidth);
        drawFirstVisitTip(currentGamePage);
    }
}

}  // namespace

// With "ESDF" the lower-cased text is "esdf": e is up, s left, d down and f right. A missing
// setting, "wasd" in any case or a text of another length leaves the four keys as they were.
void readMovementKeySetting() {
    char *keys = SettingsManager::getStringSetting("upLeftDownRightKeys");
    if (keys == nullptr) {
        return;
    }
    char *lower = stringToLowerCase(keys);
    delete[] keys;
    if (strlen(lower) == 4 && strcmp(lower, "wasd") != 0) {
        upKey = lower[0];
        leftKey = lower[1];
        downKey = lower[2];
        rightKey = lower[3];
    }
    delete[] lower;
}

namespace {

// Keeps the view 15 units high and lets the width follow the window: 1280 by 720 gives a fraction
// of 0.5625 and a width of about 26.67, 640 by 480 gives 0.75 and 20. A size of zero or less keeps
// the previous fraction, which avoids a division by zero.
void setViewGeometry(int inWidth, int inHeight) {
    setViewCenterPosition((float)lastScreenViewCenter.x, (float)lastScreenViewCenter.y);
    if (inWidth > 0 && inHeight > 0) {
        viewHeightFraction = (double)inHeight / inWidth;
    }
    viewWidth = 15 / viewHeightFraction;
    setViewSize((float)viewWidth);
}

}  // namespace

// ---- Simple callbacks -----------------------------------------------------

const char *getWindowTitle() { return "Bricklore"; }
const char *getAppName() { return "Bricklore"; }
const char *getFontTGAFileName() { return "font_8_16.tga"; }
bool getUsesSound() { return true; }
bool isNonIntegerScalingAllowed() { return false; }
char showMouseDuringPlayback() { return true; }

// Both ways out return a new string, so the caller can free the result without knowing whether the
// setting was there.
char *getHashSalt() {
    // Part of the installation's configuration, never of the program.
    char *salt = SettingsManager::getStringSetting("hashSalt");
    if (salt == nullptr) {
        AppLog::warning("No hashSalt setting; recorded games use an empty salt");
        return stringDuplicate("");
    }
    return salt;
}

// initFrameDrawer parses this text back and takes the music, highlight and retry values from it
// rather than from the settings. A new option that must play back the same way has to be added
// here and there.
char *getCustomRecordedGameData() {
    RecordedGameData data;
    data.version = versionNumber;
    data.mouseSpeed = SettingsManager::getFloatSetting("mouseSpeed", 1.0f);
    data.musicOff = SettingsManager::getIntSetting("musicOff", 0);
    data.diffHighlightsOff = SettingsManager::getIntSetting("diffHighlightsOff", 0);
    data.webRetrySeconds = SettingsManager::getIntSetting("webRetrySeconds", 10);
    // The player's credentials never go into a recording.
    if (settingExists("downloadCode")) data.downloadCode = downloadCodePlaceholder;
    if (settingExists("email")) data.email = emailPlaceholder;
    return stringDuplicate(formatRecordedGameData(data).c_str());
}

void getSoundSamples(unsigned char *inBuffer, int inLengthToFillInBytes) {
    getMusicSamples(inBuffer, inLengthToFillInBytes);
}

// ---- Text before the game is initialised ----------------------------------

void initDrawString(int inWidth, int inHeight) {
    // This callback and initFrameDrawer both make the font only if it is missing, so either may
    // run first. freeDrawString is what releases it; freeFrameDrawer leaves it alone.
    if (mainFont == nullptr) {
        mainFont = new Font(getFontTGAFileName(), 1, 4, false, 1.0, 0);
    }
    setViewGeometry(inWidth, inHeight);
}

void freeDrawString() {
    delete mainFont;
    mainFont = nullptr;
}

void drawString(const char *inString, char inForceCenter) {
    if (inString == nullptr || mainFont == nullptr) {
        return;
    }
    // Until initDone is set, text goes to the middle at full opacity. Later it goes to the upper
    // left at 0.75, unless the caller forces the centre.
    bool centered = inForceCenter || !initDone;
    setDrawColor(1, 1, 1, centered ? 1.0f : 0.75f);
    int numLines = 0;
    char **lines = split(inString, "\n", &numLines);
    doublePair pos = lastScreenViewCenter;
    if (!centered) {
        pos.x = lastScreenViewCenter.x - viewWidth / 2 + 0.25;
        // The view is 15 units high, so the first line sits at 7.5 - 0.4375 - 0.5 = 6.5625 above
        // the centre. Each further line is 0.75 lower.
        pos.y = lastScreenViewCenter.y + viewWidth * viewHeightFraction / 2 - 0.4375 - 0.5;
    }
    for (int i = 0; i < numLines; i++) {
        mainFont->drawString(lines[i], pos, centered ? alignCenter : alignLeft);
        pos.y -= 0.75;
        // split hands over both the lines and their array, so each line is freed once drawn and
        // the array after the loop.
        delete[] lines[i];
    }
    delete[] lines;
}

// ---- Start-up and shut-down -----------------------------------------------

void initFrameDrawer(int inWidth, int inHeight, int inTargetFrameRate,
                     const char *inCustomRecordedGameData, char inPlayingBack) {
    initMusicPlayer();
    // The filter is added under the audio lock so that getSoundSamples cannot be filling a buffer
    // while the list changes.
    lockAudio();
    addMusicFilter(new ReverbSoundFilter(18249, 0.5, getMusicSampleRate()));
    unlockAudio();

    gamePlayingBack = inPlayingBack;
    screenW = inWidth;
    screenH = inHeight;

    if (inTargetFrameRate <= 0) {
        AppLog::warningF("Target frame rate %d makes no sense; timing as at 60", inTargetFrameRate);
    }
    frameRateFactor = frameRateFactorFor(inTargetFrameRate);
    // The delays are counted in frames and scale against the factor: a factor of 1 gives 30 and 2,
    // a factor of 0.5 gives 60 and 4.
    TextField::setDeleteRepeatDelays((int)(30 / frameRateFactor), (int)(2 / frameRateFactor));

    setViewGeometry(inWidth, inHeight);
    setCursorVisible(true);
    grabInput(false);
    setMouseReportingMode(true);

    if (mainFont == nullptr) {
        mainFont = new Font(getFontTGAFileName(), 1, 4, false, 1.0, 0);
    }
    mainFontFixed = new Font(getFontTGAFileName(), 1, 4, true, 1.0, 0);
    numbersFontFixed = new Font(getFontTGAFileName(), 1, 4, true, 1.0, 5);
    tinyFont = new Font("font_4_8.tga", 1, 2, false, 1.0, 0);

    RecordedGameData data;
    // Preset so that data without a readable version does not look like a mismatch. If parsing
    // fails, the other fields keep their defaults and are still used below.
    data.version = versionNumber;
    delete[] downloadCode;
    downloadCode = nullptr;
    delete[] userEmail;
    userEmail = nullptr;
    if (parseRecordedGameData(inCustomRecordedGameData, &data)) {
        // A differing version only warns; the playback goes on.
        if (data.version != versionNumber) {
            AppLog::warningF(
                "WARNING:  version number in playback file is %d but game version "
                "is %d...",
                data.version, versionNumber);
            printf("WARNING:  version number in playback file is %d but game version is %d...\n",
                   data.version, versionNumber);
        }
        // Ten stars here, or one star for the email, mean that no value was recorded, and the
        // pointer stays null.
        if (data.downloadCode != "**********") {
            downloadCode = stringDuplicate(data.downloadCode.c_str());
        }
        if (data.email != "*") {
            userEmail = stringDuplicate(data.email.c_str());
        }
    }
    if (!inPlayingBack) {
        delete[] userEmail;
        delete[] downloadCode;
        userEmail = stringSettingOrNull("email");
        downloadCode = stringSettingOrNull("downloadCode");
    }
    musicOff = data.musicOff;
    diffHighlightsOff = data.diffHighlightsOff;
    webRetrySeconds = data.webRetrySeconds;

    delete[] reflectorURL;
    reflectorURL = stringSettingOrNull("reflectorURL");
    if (reflectorURL == nullptr) {
        reflectorURL = stringDuplicate(defaultReflectorURL);
    }

    // A data error is reported through loadingFailed; the pages are built
    // anyway and the platform stops the game at the next frame.
    attachElementSprites();
    initHouseObjects();
    initTools();
    initGalleryObjects();
    initHouseTransitions();

    // Pages come after the element data they show, and freeFrameDrawer takes them down before that
    // data.
    buildPages();
    buildPageTable();

    // The table only moves on from a page that is already current, so the first one is set and
    // activated by hand.
    currentGamePage = loginPage;
    currentGamePage->base_makeActive(true);

    // The loudness is set before sound starts playing, so a game with music off makes no noise at
    // start-up.
    setMusicLoudness(musicOff ? 0 : 1.0);
    setSoundPlaying(true);
    initDone = true;
    AppLog::info("Game shell ready, showing the login page");
}

// Brings the shell back to its state before initFrameDrawer, so that it can be started again.
// Strings are set to null after delete[] because the next start-up deletes some of them before
// assigning.
void freeFrameDrawer() {
    delete mainFontFixed;
    delete numbersFontFixed;
    delete tinyFont;
    mainFontFixed = numbersFontFixed = tinyFont = nullptr;

    resetPauseScreen();
    showHelp(false);
    resetFirstVisitTips();

    // Also clears currentGamePage, so nothing below can reach a deleted page.
    freePages();
    LiveHousePage::resetSharedState();
    pageTable.clear();

    freeHouseObjects();
    freeHouseTransitions();
    freeTools();
    freeGalleryObjects();
    detachElementSprites();

    delete[] shutdownMessage;
    shutdownMessage = nullptr;
    delete[] serverURL;
    serverURL = nullptr;
    delete[] reflectorURL;
    reflectorURL = nullptr;
    delete[] downloadCode;
    downloadCode = nullptr;
    delete[] userEmail;
    userEmail = nullptr;
    // From here drawString centres its text again, as before start-up.
    initDone = false;
    wasPaused = false;
    firstDrawFrameCalled = false;

    freeMusicPlayer();
}

// ---- The frame --------------------------------------------------------------

void drawFrame(char inUpdate) {
    // A paused frame may step the page but never applies the page table, so a move that falls due
    // during the pause waits for the first running frame.
    if (!inUpdate) {
        // Robbery timers and server requests keep running behind the panel
        // while quitting is blocked.
        if (isQuittingBlocked() && currentGamePage != nullptr) {
            currentGamePage->base_step();
        }
        drawCurrentPage();
        drawPauseScreen();
        drawHelp(currentGamePage);
        // Runs after the drawing, so the page is still active when it is drawn in the first paused
        // frame.
        if (!wasPaused) {
            if (currentGamePage != nullptr) {
                currentGamePage->base_makeNotActive();
            }
            setMusicLoudness(0);
            wasPaused = true;
        }
        stepPauseScreenPaused();
        return;
    }

    stepPauseScreenRunning();

    if (!firstDrawFrameCalled) {
        readMovementKeySetting();
        firstDrawFrameCalled = true;
    }

    // Passing false tells the page that it is resumed, not freshly entered. The loudness stays at
    // 0 when the player has music off.
    if (wasPaused) {
        if (currentGamePage != nullptr) {
            currentGamePage->base_makeActive(false);
        }
        if (!musicOff) {
            setMusicLoudness(1.0);
        }
        wasPaused = false;
    }

    // Checked before the step, so the final message page is the one stepped and drawn in this same
    // frame. A server shutdown wins when both flags are up.
    if (finalMessagePage != nullptr) {
        if (getServerShutdown()) {
            showFinalMessage("serverShutdownMessage", shutdownMessage);
        } else if (getPermadead()) {
            showFinalMessage("permadeadMessage", nullptr);
        }
    }

    if (currentGamePage != nullptr) {
        // The step comes first because it raises the flags that the rows test. The tip check
        // follows the table, so a page entered in this frame already shows its tip when drawn
        // below.
        currentGamePage->base_step();
        currentGamePage = pageTable.apply(currentGamePage);
        noteFirstVisitPage(currentGamePage);
    }

    drawCurrentPage();

    // After resuming, the panel is still drawn while it fades out.
    if (getPauseScreenFade() > 0) {
        drawPauseScreen();
    }
    // Drawn last, so the help covers both the page and the pause panel.
    drawHelp(currentGamePage);
}

// ---- Input ------------------------------------------------------------------

void pointerMove(float inX, float inY) {
    float value = inX + inY;
    // Compares sums, not positions: a move from (5, 2) to (3, 4) stays at 7 and is not stored.
    // After slot 19 the index wraps to 0.
    if (value != lastBufferedMouseValue) {
        mouseDataBuffer[nextMouseDataIndex] = value;
        nextMouseDataIndex = (nextMouseDataIndex + 1) % mouseDataBufferSize;
        lastBufferedMouseValue = value;
    }
    // Placed after the sampling, so moves made while paused or over the help still feed the ring.
    if (isPaused() || currentGamePage == nullptr || helpTakesPointer()) {
        return;
    }
    currentGamePage->base_pointerMove(inX, inY);
}

void pointerDown(float inX, float inY) {
    if (!isPaused() && currentGamePage != nullptr && !helpTakesPointer()) {
        noteFirstVisitAction();
        currentGamePage->base_pointerDown(inX, inY);
    }
}

void pointerDrag(float inX, float inY) {
    // A drag or a release is not reported as an action; the press before it has already done that.
    if (!isPaused() && currentGamePage != nullptr && !helpTakesPointer()) {
        currentGamePage->base_pointerDrag(inX, inY);
    }
}

void pointerUp(float inX, float inY) {
    if (!isPaused() && currentGamePage != nullptr && !helpTakesPointer()) {
        currentGamePage->base_pointerUp(inX, inY);
    }
}

void keyDown(unsigned char inASCII) {
    // The key is not used up here: it goes on to the help, the pause screen or the page like any
    // other.
    if (inASCII == '=') {
        saveScreenShot("screen");
    }
    // The help is asked first, even while paused, then the pause screen, and the page last.
    if (helpTakesKeyDown(inASCII)) {
        return;
    }
    if (isPaused()) {
        pauseScreenKeyDown(inASCII);
        return;
    }
    if (currentGamePage != nullptr) {
        noteFirstVisitAction();
        currentGamePage->base_keyDown(inASCII);
    }
}

void keyUp(unsigned char inASCII) {
    // The pause screen hears of each release, even in a running game, so a key pressed during a
    // pause cannot stay held there once the game resumes.
    pauseScreenKeyUp(inASCII);
    if (!isPaused() && currentGamePage != nullptr) {
        currentGamePage->base_keyUp(inASCII);
    }
}

void specialKeyDown(int inKey) {
    if (helpTakesSpecialKeyDown(inKey)) {
        return;
    }
    // Unlike plain keys, special keys are not passed to the pause screen from here; while paused
    // they are dropped.
    if (!isPaused() && currentGamePage != nullptr) {
        noteFirstVisitSpecialKey(inKey);
        currentGamePage->base_specialKeyDown(inKey);
    }
}

void specialKeyUp(int inKey) {
    if (!isPaused() && currentGamePage != nullptr) {
        currentGamePage->base_specialKeyUp(inKey);
    }
}
