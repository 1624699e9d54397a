// Process entry, the frame-loop scene handler, the platform services of
// game.h, the audio device and the screen and sound capture.
#include "ostrakit/game/platforms/SDL/gameSDL.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL/SDL.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "brickloreVersion.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "ostrakit/game/gameGraphics.h"
#include "ostrakit/game/platforms/SDL/platformSupport.h"
#include "ostrakit/game/platforms/webEventRecorder.h"
#include "ostrakit/graphics/Image.h"
#include "ostrakit/graphics/openGL/SingleTextureGL.h"
#include "ostrakit/sound/formats/aiff.h"
#include "ostrakit/system/programOptions.h"
#include "ostrakit/util/TranslationManager.h"
#include "ostrakit/util/log/Log.h"
#include "ostrakit/util/stringUtils.h"

// ---- Platform module state ------------------------------------------------

int gameWidth = 320;
int gameHeight = 240;
// Window size in pixels. The settings may replace these defaults, and once the window exists
// mainFunction overwrites them with its real size, which mouse conversion and captures rely on.
int screenWidth = 640;
int screenHeight = 480;
int targetFrameRate = 60;
int soundSampleRate = 22050;
bool soundRunning = false;
bool hardToQuitMode = false;
bool writeFailed = false;
bool loadingFailedFlag = false;
char *loadingFailedMessage = nullptr;
bool loadingMessageShown = false;
// Set once initFrameDrawer has run. drawScene calls drawFrame only after that, and cleanUpAtExit
// uses the flag to decide whether there is a game to free.
bool frameDrawerInited = false;
bool enableSpeedControlKeys = false;
char *webProxy = nullptr;
GameSceneHandler *sceneHandler = nullptr;
// Null before mainFunction creates the window and again during exit, so the services below test it
// before use.
ScreenGL *screen = nullptr;
// Window pixels per game pixel. It stays 0 until mainFunction knows the window's real size, so the
// panel's font and the image size given to initFrameDrawer must come after that.
int pixelZoomFactor = 0;
unsigned int frameNumber = 0;
bool mouseWorldCoordinates = true;
float viewCenterX = 0;
float viewCenterY = 0;
// Side of the square of world shown: with the centre at 0 and a size of 2, x and y both run from
// -1 to 1 across the viewport.
float viewSize = 2.0f;
int lastMouseX = 0;
int lastMouseY = 0;
int lastMouseDownX = 0;
int lastMouseDownY = 0;
bool mouseDown = false;
// Scenes drawn since the last press or release; the start value reads as a click long past.
// drawScene stops counting at 1000000, which keeps the int from overflowing.
int mouseDownSteps = 1000;
// Modifier state rebuilt from the key events the handler receives. isCommandKeyDown needs it
// during playback, when keys come from the recording and SDL's own modifier state knows nothing of
// them.
bool rCtrlDown = false, lCtrlDown = false, rAltDown = false, lAltDown = false, rMetaDown = false,
     lMetaDown = false;

// Capture.
static bool shouldTakeScreenshot = false;
static bool manualScreenShot = false;
static char *screenShotPrefix = nullptr;
static const char *screenShotExtension = "tga";
// A value of 0 or less makes takeScreenShot work out the number from the files in the folder; each
// file written then adds one.
static int nextShotNumber = -1;
static bool shotDirExists = false;
static bool outputAllFrames = false;
static bool blendOutputFramePairs = false;
static float blendOutputFrameFraction = 0;
// The first frame of a blended pair (lastFrame_rgbaBytes) and its size, so
// a pair split by a resize is never blended against a buffer of another size.
static FramePairState lastFrame;

// Audio capture: written by the audio thread while the device runs.
static bool recordAudio = false;
// Sample frames still to be written. A frame is one left and one right 16-bit sample, 4 bytes;
// reaching 0 closes the file.
static int samplesLeftToRecord = 0;
static FILE *aiffOutFile = nullptr;
static unsigned char *captureBuffer = nullptr;
static int captureBufferBytes = 0;

// Created in mainFunction when the write test fails, and deleted by the scene handler's
// destructor, which first takes it off the screen.
static class WriteFailedPanel *writeFailedPanel = nullptr;

static char *copyText(const char *inText) {
    // The text must not be null. The + 1 takes the terminating zero along, and the copy is
    // released with delete[].
    size_t n = strlen(inText);
    char *c = new char[n + 1];
    memcpy(c, inText, n + 1);
    return c;
}

// ---- Write-failed panel ---------------------------------------------------

// A black panel the size of the game image with one centred line, drawn on
// top of everything while the working directory cannot be written.
class WriteFailedPanel : public SceneHandlerGL {
  public:
    // Needs pixelZoomFactor and the chosen language, so mainFunction creates it after both are
    // set. The message also goes to standard output, where it shows even if the font has no
    // glyphs.
    WriteFailedPanel() {
        // A font that cannot be read has no glyphs and draws nothing.
        // One glyph pixel per zoomed game pixel: the projection below is in
        // window pixels and a glyph pixel is 1/16 of the font's scale.
        mFont = new Font(getFontTGAFileName(), 1, 4, false, 16.0 * pixelZoomFactor, 0);
        printf("%s\n", translate("writeFailed"));
    }
    ~WriteFailedPanel() override { delete mFont; }

    void drawScene() override {
        // Image size in window pixels: 320 x 240 at zoom 2 gives 640 x 480, so the quad's corners
        // lie 320 and 240 away from the centre.
        int imageW = gameWidth * pixelZoomFactor;
        int imageH = gameHeight * pixelZoomFactor;
        ViewportRect r = computeViewport(screenWidth, screenHeight, imageW, imageH);
        // Window pixels, origin at the centre of the image.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-r.side / 2.0, r.side / 2.0, -r.side / 2.0, r.side / 2.0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        setDrawColor(0, 0, 0, 1);
        double v[8] = {-imageW / 2.0, -imageH / 2.0, imageW / 2.0,  -imageH / 2.0,
                       imageW / 2.0,  imageH / 2.0,  -imageW / 2.0, imageH / 2.0};
        drawQuads(1, v);
        setDrawColor(1, 1, 1, 1);
        doublePair centre = {0, 0};
        mFont->drawString(translate("writeFailed"), centre, alignCenter);
    }

  private:
    Font *mFont = nullptr;
};

// ---- Capture ----------------------------------------------------------------

// Reads window pixels (origin lower left) as a 3-channel image, top row first.
// With frame-pair blending on and a non-manual capture, an even frame is only
// kept and gives null.
static Image *readScreenRegion(int inX, int inY, int inWidth, int inHeight, bool inManual) {
    // The limits also keep the byte count within an int: 16384 * 16384 * 3 is 805306368, under the
    // maximum of 2147483647.
    if (inWidth <= 0 || inHeight <= 0 || inWidth > 16384 || inHeight > 16384) return nullptr;
    int numBytes = inWidth * inHeight * 3;
    unsigned char *bytes = new unsigned char[numBytes];
    // Rows are packed without padding. With the default alignment of 4, a row of 5 pixels would
    // take 16 bytes instead of 15, and reading several rows would run past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(inX, inY, inWidth, inHeight, GL_RGB, GL_UNSIGNED_BYTE, bytes);

    // When applyFramePair returns false, the buffer stays with lastFrame, so it is not deleted
    // here; cleanUpAtExit releases one still waiting for its partner.
    if (blendOutputFramePairs && !inManual &&
        !applyFramePair(&lastFrame, bytes, numBytes, frameNumber, blendOutputFrameFraction)) {
        // Kept as the first frame of the pair.
        return nullptr;
    }

    // OpenGL delivers the bottom row first, while the image holds the top row first.
    flipRows(bytes, inWidth * 3, inHeight);
    Image *image = new Image(inWidth, inHeight, 3, false);
    // Splits the interleaved bytes into one plane per channel, scaled to 0 to 1: green of pixel 2
    // is byte 2 * 3 + 1 = 7, and a byte of 255 becomes 1.0.
    for (int c = 0; c < 3; c++) {
        double *plane = image->getChannel(c);
        for (int i = 0; i < inWidth * inHeight; i++) plane[i] = bytes[i * 3 + c] / 255.0;
    }
    delete[] bytes;
    return image;
}

static void takeScreenShot() {
    // The folder is looked for until it has been found or made once. A failure is logged and drops
    // this shot; the next shot tries again.
    if (!shotDirExists) {
        struct stat st;
        if (stat("screenShots", &st) == 0 && S_ISDIR(st.st_mode)) {
            shotDirExists = true;
        } else if (mkdir("screenShots", 0755) == 0) {
            shotDirExists = true;
        } else {
            platformLog(PLATFORM_LOG_ERROR, "Failed to make folder screenShots: %s",
                        strerror(errno));
        }
    }
    if (!shotDirExists) return;
    const char *prefix = screenShotPrefix != nullptr ? screenShotPrefix : "screen";
    if (nextShotNumber <= 0) {
        std::vector<std::string> names;
        DIR *dir = opendir("screenShots");
        if (dir != nullptr) {
            struct dirent *e;
            while ((e = readdir(dir)) != nullptr) names.push_back(e->d_name);
            closedir(dir);
        }
        std::vector<const char *> pointers;
        for (const std::string &n : names) pointers.push_back(n.c_str());
        nextShotNumber = computeNextShotNumber(pointers.data(), (int)pointers.size(), prefix,
                                               screenShotExtension);
    }
    Image *image = readScreenRegion(0, 0, screenWidth, screenHeight, manualScreenShot);
    // The first frame of a blended pair ends here too. It takes no number, so the pairs are
    // numbered without gaps.
    if (image == nullptr) return;
    char fileName[512];
    snprintf(fileName, sizeof(fileName), "screenShots/%s%05d.%s", prefix, nextShotNumber,
             screenShotExtension);
    // The number moves on only after a successful write, so a failed name is tried again by the
    // next shot. Number 7 with the prefix screen is screen00007.tga.
    if (writeTGAFile(fileName, image)) {
        nextShotNumber++;
    } else {
        platformLog(PLATFORM_LOG_ERROR, "Failed to write screenshot %s", fileName);
    }
    delete image;
}

void saveScreenShot(const char *inPrefix) {
    // Only notes the request; drawScene takes the shot after its drawing is done. A second call
    // before then replaces the prefix and still gives one file.
    delete[] screenShotPrefix;
    screenShotPrefix = copyText(inPrefix != nullptr ? inPrefix : "screen");
    shouldTakeScreenshot = true;
    manualScreenShot = true;
}

Image *getScreenRegion(double inX, double inY, double inWidth, double inHeight) {
    // Projects two opposite corners of the world rectangle through the matrices now in force, so
    // the result depends on the current view. The pixels come from the framebuffer, so the region
    // must already be drawn.
    GLdouble model[16], proj[16];
    GLint view[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, view);
    GLdouble x0, y0, z0, x1, y1, z1;
    gluProject(inX, inY, 0, model, proj, view, &x0, &y0, &z0);
    gluProject(inX + inWidth, inY + inHeight, 0, model, proj, view, &x1, &y1, &z1);
    // The start is rounded too: a projected 48 may come out as 47.9999.
    int w = (int)lround(x1 - x0);
    int h = (int)lround(y1 - y0);
    // Passed as manual so that frame-pair blending cannot hold it back as half of a pair. Corners
    // at 47.9999 and 112.0001 give start 48 and width 64.
    return readScreenRegion((int)lround(x0), (int)lround(y0), w, h, true);
}

// Opens the AIFF capture when the settings ask for it; the device runs
// signed 16-bit stereo at soundSampleRate.
static void startAudioCapture(int inBufferBytes) {
    // Must run after soundSampleRate has its final value, because the header stores that rate and
    // the frame count is computed from it.
    bool found = false;
    int on = getPlatformIntSetting("recordAudio", &found);
    if (!found || on != 1) return;
    int seconds = getPlatformIntSetting("recordAudioLengthInSeconds", &found);
    if (!found || seconds <= 0) return;

    int frames = computeCaptureFrames(soundSampleRate, seconds, getAIFFMaxSampleFrames(2, 16));
    aiffOutFile = fopen("recordedAudio.aiff", "wb");
    if (aiffOutFile == nullptr) {
        platformLog(PLATFORM_LOG_ERROR, "Failed to open recordedAudio.aiff for writing: %s",
                    strerror(errno));
        return;
    }
    int headerLength = 0;
    // The header goes out before any sound and already carries the planned frame count, so the
    // callback just appends samples.
    unsigned char *header = getAIFFHeader(2, 16, soundSampleRate, frames, &headerLength);
    bool ok = header != nullptr &&
              fwrite(header, 1, (size_t)headerLength, aiffOutFile) == (size_t)headerLength;
    delete[] header;
    if (!ok) {
        platformLog(PLATFORM_LOG_ERROR, "Failed to write the header of recordedAudio.aiff");
        fclose(aiffOutFile);
        aiffOutFile = nullptr;
        return;
    }
    // Sized to one device buffer, for example 512 frames * 4 bytes = 2048, so that a normal
    // callback fits in one chunk.
    captureBufferBytes = inBufferBytes > 0 ? inBufferBytes : 4096;
    captureBuffer = new unsigned char[captureBufferBytes];
    samplesLeftToRecord = frames;
    // Set after the file, the buffer and the counter are ready, as this flag is what lets the
    // callback use them.
    recordAudio = frames > 0;
    platformLog(PLATFORM_LOG_INFO, "Recording %d sample frames of audio to recordedAudio.aiff",
                frames);
    if (!recordAudio) {
        fclose(aiffOutFile);
        aiffOutFile = nullptr;
    }
}

static void stopAudioCapture() {
    // Called from the audio callback when the capture ends or a write fails, and from
    // cleanUpAtExit after the device is closed, so the two cannot close the file at the same time.
    // captureBuffer stays until exit.
    recordAudio = false;
    if (aiffOutFile != nullptr) {
        fclose(aiffOutFile);
        aiffOutFile = nullptr;
    }
}

// Audio thread: the game fills the buffer, the capture copies it.
static void audioCallback(void * /*inUserData*/, Uint8 *inStream, int inLengthToFill) {
    getSoundSamples(inStream, inLengthToFill);
    if (!recordAudio) return;
    // Chunks of the preallocated buffer: no allocation on this thread.
    int done = 0;
    while (done < inLengthToFill && samplesLeftToRecord > 0) {
        // A fill of 5000 bytes with a 2048-byte buffer goes out as 2048, 2048 and 904 bytes, that
        // is 512, 512 and 226 frames, unless samplesLeftToRecord runs out first.
        int chunk = inLengthToFill - done;
        if (chunk > captureBufferBytes) chunk = captureBufferBytes;
        int frames =
            convertCaptureFrames(inStream + done, chunk, samplesLeftToRecord, captureBuffer);
        // With nothing converted, done would not advance and the loop would not end.
        if (frames <= 0) break;
        if (fwrite(captureBuffer, 4, (size_t)frames, aiffOutFile) != (size_t)frames) {
            platformLog(PLATFORM_LOG_ERROR, "Writing recordedAudio.aiff failed, capture stopped");
            stopAudioCapture();
            return;
        }
        samplesLeftToRecord -= frames;
        done += frames * 4;
    }
    if (samplesLeftToRecord <= 0) stopAudioCapture();
}

static void openAudio() {
    bool found = false;
    int rate = getPlatformIntSetting("soundSampleRate", &found);
    soundSampleRate = found ? clampSetting("soundSampleRate", rate, 8000, 192000) : 22050;
    int requested = getPlatformIntSetting("soundBufferSize", &found);
    requested = found ? clampSetting("soundBufferSize", requested, 2, 65536) : 512;
    int frames = computeSoundBufferFrames(requested);

    SDL_AudioSpec desired, obtained;
    memset(&desired, 0, sizeof(desired));
    memset(&obtained, 0, sizeof(obtained));
    desired.freq = soundSampleRate;
    desired.format = AUDIO_S16LSB;
    desired.channels = 2;
    // The device's buffer field is 16 bits wide: 65536 frames are asked
    // for as 32768.
    desired.samples = (Uint16)(frames > 32768 ? 32768 : frames);
    desired.callback = audioCallback;
    desired.userdata = nullptr;

    // The device opens paused, so the callback cannot run before the state
    // below is set; the lock is taken once there is a device to lock (the
    // library's lock without a device would be released unbalanced).
    if (SDL_OpenAudio(&desired, &obtained) < 0) {
        platformLog(PLATFORM_LOG_ERROR, "Unable to open audio: %s\n", SDL_GetError());
        return;
    }
    SDL_LockAudio();
    if (obtained.format == AUDIO_S16LSB && obtained.channels == 2) {
        platformLog(PLATFORM_LOG_INFO,
                    "Successfully opened audio: %dHz (requested %dHz), sample buffer "
                    "size=%d (requested %d)\n",
                    obtained.freq, desired.freq, obtained.samples, frames);
        // The rate may differ from the setting, as it depends on what the device gave. The game is
        // initialised later, from drawScene, so getSampleRate already returns this value by then.
        soundSampleRate = chooseSoundSampleRate(obtained.freq, desired.freq);
        soundRunning = true;
        startAudioCapture((int)obtained.size);
    } else {
        platformLog(PLATFORM_LOG_ERROR,
                    "Able to open audio, but stereo S16 samples not availabl\n");
        // Closing waits for the audio thread, which may itself be waiting for the lock, so the
        // lock is released first. soundRunning stays false, which turns the sound services into
        // no-ops.
        SDL_UnlockAudio();
        SDL_CloseAudio();
        return;
    }
    SDL_UnlockAudio();
}

// ---- Scene handler ----------------------------------------------------------

GameSceneHandler::GameSceneHandler(ScreenGL *inScreen)
    : mScreen(inScreen), mFrameBatchStartTimeMilliseconds(getPlatformMilliseconds()) {
    // The shell state takes copies, so mainFunction must read both settings before it creates the
    // handler.
    mShell.hardToQuitMode = hardToQuitMode;
    mShell.enableSpeedControlKeys = enableSpeedControlKeys;
    glClearColor(mBackgroundColor.r, mBackgroundColor.g, mBackgroundColor.b, mBackgroundColor.a);
    mScreen->addSceneHandler(this);
    mScreen->addRedrawListener(this);
}

GameSceneHandler::~GameSceneHandler() {
    // Takes the handler off the lists before its memory goes away, including the input lists
    // mainFunction put it on; otherwise the screen would keep a dangling pointer. The screen must
    // therefore outlive the handler.
    mScreen->removeMouseHandler(this);
    mScreen->removeSceneHandler(this);
    mScreen->removeRedrawListener(this);
    mScreen->removeKeyboardHandler(this);
    if (writeFailedPanel != nullptr) {
        mScreen->removeSceneHandler(writeFailedPanel);
        delete writeFailedPanel;
        writeFailedPanel = nullptr;
    }
    delete[] loadingFailedMessage;
    loadingFailedMessage = nullptr;
}

// Tests wait for the game by the frames it drew rather than by the clock,
// so a slow build or a busy machine takes longer but sees the same: with
// BRICKLORE_FRAME_COUNT_FILE set, that file holds the number of redraws so
// far (paused ones too), rewritten in place every frame.
static void noteRedrawForTests() {
    // -2 means the environment has not been looked at yet; -1 means off, after a failed open or
    // write too. The variable is thus read once.
    static int fd = -2;
    static unsigned long redraws = 0;
    if (fd == -2) {
        const char *path = getenv("BRICKLORE_FRAME_COUNT_FILE");
        fd = path != nullptr && path[0] != '\0'
                 ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)
                 : -1;
    }
    if (fd < 0) return;
    redraws++;
    char text[32];
    // Fixed width, 20 digits and a newline, so that each write at offset 0 covers the previous one
    // fully and a reader finds no leftover digits.
    int length = snprintf(text, sizeof(text), "%020lu\n", redraws);
    if (pwrite(fd, text, length, 0) != length) {
        close(fd);
        fd = -1;
    }
}

void GameSceneHandler::fireRedraw() {
    noteRedrawForTests();
    if (mShell.paused) {
        // At 60 frames a second the threshold is 300 redraws, about 5 seconds of pause. After that
        // each redraw sleeps half a second, leaving at most two a second until the count goes back
        // to 0, as wakeUpPauseFrameRate does.
        if (mShell.pausedSleepTime > 5u * (unsigned int)targetFrameRate) {
            platformSleepMilliseconds(500);
        }
        mShell.pausedSleepTime++;
        return;
    }
    mNumFrames++;
    if (mPrintFrameRate && mFrameBatchSize > 0 && mNumFrames % mFrameBatchSize == 0) {
        unsigned long now = getPlatformMilliseconds();
        printf("Frame rate = %f frames/second\n",
               computeMeasuredFrameRate(mFrameBatchSize, now - mFrameBatchStartTimeMilliseconds));
        fflush(stdout);
        mFrameBatchStartTimeMilliseconds = now;
    }
}

// A square of half-size inHalf around (inX, inY).
static void drawPointerSquare(double inX, double inY, double inHalf) {
    glBegin(GL_QUADS);
    glVertex2d(inX - inHalf, inY - inHalf);
    glVertex2d(inX + inHalf, inY - inHalf);
    glVertex2d(inX + inHalf, inY + inHalf);
    glVertex2d(inX - inHalf, inY + inHalf);
    glEnd();
}

// While a recorded game plays back: how far it is and how to leave it, and
// the recorded pointer with its presses and releases.
static void drawPlaybackDisplay(ScreenGL *inScreen) {
    char *text = autoSprintf("%s %.1f\n%s\n%s", translate("playbackTag"),
                             inScreen->getPlaybackDoneFraction() * 100,
                             translate("playbackToggleMessage"), translate("playbackEndMessage"));
    drawString(text, false);
    delete[] text;
    if (!showMouseDuringPlayback()) {
        return;
    }
    // Window pixels, y downwards, in the square viewport of the larger side.
    int w = inScreen->getWidth(), h = inScreen->getHeight();
    // The square is centred on the window, so the shorter axis needs an offset: a 640 x 480 window
    // gives side 640, offsetX 0 and offsetY 80.
    int side = w > h ? w : h;
    double offsetX = (side - w) / 2.0, offsetY = (side - h) / 2.0;
    glMatrixMode(GL_PROJECTION);
    // Both matrices are pushed here and popped at the end, so the view the frame had set survives
    // this display.
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, side, side, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    ScreenGL::PlaybackPointer p = inScreen->getPlaybackPointer();
    double x = p.x + offsetX, y = p.y + offsetY;
    if (p.held) {
        glColor4f(1, 0, 0, 0.5f);
    } else {
        glColor4f(1, 1, 1, 0.5f);
    }
    drawPointerSquare(x, y, 5);
    // Gives 20 frames at 60 a second and 40 at 30. The fallback rate avoids a division by 0.
    int fadeFrames = 1200 / (targetFrameRate > 0 ? targetFrameRate : 60);
    if (p.anyButtonEvent && p.framesSinceEvent < fadeFrames) {
        // The mark grows while it fades: 10 frames into 20, f is 0.5, giving a half-size of 12.5
        // and an alpha of 0.5. A press is red, a release green.
        double f = (double)p.framesSinceEvent / fadeFrames;
        double ex = p.eventX + offsetX, ey = p.eventY + offsetY;
        float g = p.lastWasPress ? 0.0f : 1.0f, r = p.lastWasPress ? 1.0f : 0.0f;
        glColor4f(r, g, 0, (float)(1 - f));
        drawPointerSquare(ex, ey, 25 * f);
        drawPointerSquare(ex, ey, 2);
    }
    glColor4f(0, 0, 0, 0.5f);
    drawPointerSquare(x, y, 2);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void GameSceneHandler::drawScene() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Set anew for each scene, because the view can be moved in mid-frame and the write-failed
    // panel installs a projection of its own.
    glOrtho(viewCenterX - viewSize / 2, viewCenterX + viewSize / 2, viewCenterY - viewSize / 2,
            viewCenterY + viewSize / 2, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);

    // One branch runs per scene. The first scene shows the loading text, so it is drawn before the
    // next one spends its time in initFrameDrawer; drawFrame starts in the scene after that. A
    // failed load shows its message instead, and after a failed write this handler draws nothing
    // beyond the loading text.
    if (!loadingMessageShown) {
        drawString(translate("loading"), true);
        loadingMessageShown = true;
    } else if (loadingFailedFlag) {
        drawString(loadingFailedMessage != nullptr ? loadingFailedMessage : "", true);
    } else if (!writeFailed && !frameDrawerInited) {
        initFrameDrawer(gameWidth * pixelZoomFactor, gameHeight * pixelZoomFactor, targetFrameRate,
                        mScreen->getCustomRecordedGameData(), mScreen->isPlayingBack());
        frameDrawerInited = true;
    } else if (!writeFailed) {
        // A minimised window pauses the game, and nothing here ends the pause when the window
        // comes back. drawFrame is still called while paused, with its flag false.
        if (mScreen->isMinimized()) mShell.paused = true;
        drawFrame(!mShell.paused);
        if (mScreen->isPlayingBack() && mScreen->shouldShowPlaybackDisplay()) {
            drawPlaybackDisplay(mScreen);
        }
    }

    // Taken after the drawing above so that the picture holds this frame. With outputAllFrames the
    // request stays set and each scene asks for a shot, while manualScreenShot is dropped so that
    // one requested shot does not switch off pair blending for the following ones.
    if (shouldTakeScreenshot) {
        takeScreenShot();
        if (!outputAllFrames) shouldTakeScreenshot = false;
        manualScreenShot = false;
    }
    // Counted after the shot, because readScreenRegion passes the number to applyFramePair, where
    // it tells the first frame of a pair from the second.
    frameNumber++;
    if (mouseDownSteps < 1000000) mouseDownSteps++;
}

static void rememberMouse(int inX, int inY) {
    lastMouseX = inX;
    lastMouseY = inY;
}

static WorldPoint toWorld(int inX, int inY) {
    // With world coordinates off, the game gets the window pixels as they came.
    if (!mouseWorldCoordinates) {
        WorldPoint p = {(float)inX, (float)inY};
        return p;
    }
    return convertMouseToWorld(inX, inY, screenWidth, screenHeight, viewSize, viewCenterX,
                               viewCenterY);
}

void GameSceneHandler::mouseMoved(int inX, int inY) {
    // The four mouse handlers share this order: convert with the view as it is, update the
    // globals, then call the game, so that game code reading the globals finds this event's
    // position.
    WorldPoint p = toWorld(inX, inY);
    rememberMouse(inX, inY);
    pointerMove(p.x, p.y);
}

void GameSceneHandler::mouseDragged(int inX, int inY) {
    WorldPoint p = toWorld(inX, inY);
    rememberMouse(inX, inY);
    pointerDrag(p.x, p.y);
}

void GameSceneHandler::mousePressed(int inX, int inY) {
    WorldPoint p = toWorld(inX, inY);
    rememberMouse(inX, inY);
    mouseDown = true;
    mouseDownSteps = 0;
    lastMouseDownX = inX;
    lastMouseDownY = inY;
    pointerDown(p.x, p.y);
}

void GameSceneHandler::mouseReleased(int inX, int inY) {
    WorldPoint p = toWorld(inX, inY);
    rememberMouse(inX, inY);
    mouseDown = false;
    mouseDownSteps = 0;
    // A release stores its place here as well, so these two hold the last press or release, and
    // mouseDownSteps counts from either.
    lastMouseDownX = inX;
    lastMouseDownY = inY;
    pointerUp(p.x, p.y);
}

void GameSceneHandler::keyPressed(unsigned char inKey, int /*inX*/, int /*inY*/) {
    ShellKeyResult r =
        applyShellKey(&mShell, inKey, writeFailed || loadingFailedFlag, isCommandKeyDown(),
                      mScreen->isPlayingBack(), (unsigned int)targetFrameRate);
    // exit runs cleanUpAtExit, which deletes this handler, and does not return; the game never
    // sees the key that quits. Other keys go on to keyDown even when the shell has acted on them.
    if (r.quit) exit(0);
    if (r.altTabPause) printf("Caught alt-tab during playback, pausing\n");
    if (r.newMaxFrameRate != 0) mScreen->setMaxFrameRate(r.newMaxFrameRate);
    keyDown(inKey);
}

void GameSceneHandler::keyReleased(unsigned char inKey, int /*inX*/, int /*inY*/) { keyUp(inKey); }

static void setModifierFlag(int inKey, bool inDown) {
    switch (inKey) {
        case KEY_RIGHT_CTRL:
            rCtrlDown = inDown;
            break;
        case KEY_LEFT_CTRL:
            lCtrlDown = inDown;
            break;
        case KEY_RIGHT_ALT:
            rAltDown = inDown;
            break;
        case KEY_LEFT_ALT:
            lAltDown = inDown;
            break;
        case KEY_RIGHT_META:
            rMetaDown = inDown;
            break;
        case KEY_LEFT_META:
            lMetaDown = inDown;
            break;
        default:
            break;
    }
}

void GameSceneHandler::specialKeyPressed(int inKey, int /*inX*/, int /*inY*/) {
    if (writeFailed || loadingFailedFlag) exit(0);
    // The flag changes before the game is called, so that isCommandKeyDown already reflects this
    // key during playback.
    setModifierFlag(inKey, true);
    specialKeyDown(inKey);
}

void GameSceneHandler::specialKeyReleased(int inKey, int /*inX*/, int /*inY*/) {
    setModifierFlag(inKey, false);
    specialKeyUp(inKey);
}

// ---- Services -----------------------------------------------------------------

void pauseGame() {
    // This toggles, so a second call resumes. Without a handler, before start-up or during exit,
    // nothing happens.
    if (sceneHandler != nullptr) sceneHandler->mShell.paused = !sceneHandler->mShell.paused;
}

char isPaused() { return sceneHandler != nullptr && sceneHandler->mShell.paused; }

void blockQuitting(char inNoQuitting) {
    if (sceneHandler != nullptr) sceneHandler->mShell.blockQuitting = inNoQuitting;
}

char isQuittingBlocked() { return sceneHandler != nullptr && sceneHandler->mShell.blockQuitting; }

void wakeUpPauseFrameRate() {
    if (sceneHandler != nullptr) sceneHandler->mShell.pausedSleepTime = 0;
}

// Components draw in their own coordinates by moving the view centre in the
// middle of a frame, so a change takes effect at once, not next frame.
static void applyViewProjection() {
    // Without a window the new values are just stored; drawScene applies them when it sets up its
    // projection.
    if (screen == nullptr) {
        return;
    }
    GLint matrixMode;
    // The caller may be drawing with another matrix selected, so the mode is remembered and put
    // back.
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(viewCenterX - viewSize / 2, viewCenterX + viewSize / 2, viewCenterY - viewSize / 2,
            viewCenterY + viewSize / 2, -1, 1);
    glMatrixMode((GLenum)matrixMode);
    // Calls recorded for a kept region are drawn in the view they were made in.
    drawingViewChanged();
}

void setViewCenterPosition(float inX, float inY) {
    viewCenterX = inX;
    viewCenterY = inY;
    applyViewProjection();
}

doublePair getViewCenterPosition() {
    doublePair p = {viewCenterX, viewCenterY};
    return p;
}

void setViewSize(float inSize) {
    viewSize = inSize;
    applyViewProjection();
}

void setCursorVisible(char inIsVisible) { SDL_ShowCursor(inIsVisible ? SDL_ENABLE : SDL_DISABLE); }

void grabInput(char inGrabOn) { SDL_WM_GrabInput(inGrabOn ? SDL_GRAB_ON : SDL_GRAB_OFF); }

void setMouseReportingMode(char inWorldCoordinates) { mouseWorldCoordinates = inWorldCoordinates; }

char isCommandKeyDown() {
    SDLMod mods = SDL_GetModState();
    // The real keyboard counts during playback too; the recorded modifiers are considered in
    // addition to it.
    if (mods & (KMOD_CTRL | KMOD_ALT | KMOD_META)) return true;
    if (screen != nullptr && screen->isPlayingBack()) {
        return rCtrlDown || lCtrlDown || rAltDown || lAltDown || rMetaDown || lMetaDown;
    }
    return false;
}

bool isPlatformPlayingBack() { return screen != nullptr && screen->isPlayingBack(); }

void setRecordedKeysMasked(char inMasked) {
    if (screen != nullptr) screen->setRecordedKeysMasked(inMasked != 0);
}

time_t game_time(time_t *outT) {
    // Time goes through the screen while one exists; the system clock serves before it is created
    // and after exit has deleted it.
    if (screen != nullptr) return screen->getTime(outT);
    time_t t = time(nullptr);
    if (outT != nullptr) *outT = t;
    return t;
}

const char *translate(const char *inTranslationKey) {
    return TranslationManager::translate(inTranslationKey);
}

void loadingFailed(const char *inFailureMessage) {
    // From its next scene on, drawScene shows this message in place of the game's frames, and a
    // special key then quits. The text is copied, so the caller may release its own.
    loadingFailedFlag = true;
    delete[] loadingFailedMessage;
    loadingFailedMessage = copyText(inFailureMessage != nullptr ? inFailureMessage : "");
}

int getSampleRate() { return soundSampleRate; }

void setSoundPlaying(char inPlaying) {
    // The device opens paused, so the callback first runs after a call with a true flag. Without a
    // device the call is ignored.
    if (soundRunning) SDL_PauseAudio(inPlaying ? 0 : 1);
}

void lockAudio() {
    // Keeps the audio callback from running while data it shares is changed; each call needs a
    // matching unlockAudio.
    if (soundRunning) SDL_LockAudio();
}

void unlockAudio() {
    if (soundRunning) SDL_UnlockAudio();
}

// ---- Start and exit ---------------------------------------------------------------

static void cleanUpAtExit() {
    // Registered with atexit, so it runs on exit(0) from a key handler as well as on a return from
    // main.
    platformLog(PLATFORM_LOG_INFO, "exiting...\n");
    platformLog(PLATFORM_LOG_INFO, "exiting: Deleting sceneHandler\n");
    // The handler's destructor calls the screen, so the handler goes first. Both pointers are then
    // cleared, which makes services called by later steps take their null branch.
    delete sceneHandler;
    sceneHandler = nullptr;

    platformLog(PLATFORM_LOG_INFO, "exiting: Deleting screen\n");
    delete screen;
    screen = nullptr;

    // The device closes before freeFrameDrawer, since until then the callback may ask the game for
    // samples. The capture file and captureBuffer below depend on the same order.
    if (soundRunning) {
        platformLog(PLATFORM_LOG_INFO, "exiting: calling SDL_CloseAudio\n");
        SDL_CloseAudio();
        soundRunning = false;
    }
    if (frameDrawerInited) {
        platformLog(PLATFORM_LOG_INFO, "exiting: freeing frameDrawer\n");
        freeFrameDrawer();
        frameDrawerInited = false;
    }
    platformLog(PLATFORM_LOG_INFO, "exiting: freeing drawString\n");
    freeDrawString();

    platformLog(PLATFORM_LOG_INFO, "exiting: calling SDL_Quit()\n");
    SDL_Quit();

    if (screenShotPrefix != nullptr) {
        platformLog(PLATFORM_LOG_INFO, "exiting: deleting screenShotPrefix\n");
        delete[] screenShotPrefix;
        screenShotPrefix = nullptr;
    }
    // Holds a buffer when the program ends between the two frames of a pair.
    if (lastFrame.keptBytes != nullptr) {
        platformLog(PLATFORM_LOG_INFO, "exiting: deleting lastFrame_rgbaBytes\n");
        delete[] lastFrame.keptBytes;
        lastFrame.keptBytes = nullptr;
    }
    if (recordAudio || aiffOutFile != nullptr) {
        platformLog(PLATFORM_LOG_INFO, "exiting: closing audio output file\n");
        stopAudioCapture();
    }
    delete[] captureBuffer;
    captureBuffer = nullptr;

    freeLingeringWebRequestsAndSockets();
    delete[] webProxy;
    webProxy = nullptr;
    platformLog(PLATFORM_LOG_INFO, "exiting: Done.\n");
}

static int readIntSetting(const char *inName, int inDefault, bool *outFound = nullptr) {
    bool found = false;
    int v = getPlatformIntSetting(inName, &found);
    if (outFound != nullptr) *outFound = found;
    return found ? v : inDefault;
}

// The window's icon, "windowIcon.tga" in the graphics folder when there is
// one.  SDL takes it only before the first video mode is set.
static void setWindowIcon() {
    struct stat info;
    // The icon is optional, and a missing file is passed over without trying to read it. This path
    // names the folder, while readTGAFile is given the bare name.
    if (stat("graphics/windowIcon.tga", &info) != 0) return;
    Image *image = readTGAFile("windowIcon.tga");
    if (image == nullptr) return;
    int w = image->getWidth(), h = image->getHeight();
    int channels = image->getNumChannels();
    // The masks put red in the lowest byte, which on a little-endian machine makes the bytes in
    // memory R, G, B, A, the order in which the loop below writes the channels.
    SDL_Surface *icon = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x000000FF, 0x0000FF00,
                                             0x00FF0000, 0xFF000000);
    if (icon != nullptr && channels >= 3) {
        SDL_LockSurface(icon);
        for (int y = 0; y < h; y++) {
            // Rows step by pitch, which may be larger than w * 4.
            Uint8 *row = (Uint8 *)icon->pixels + y * icon->pitch;
            for (int x = 0; x < w; x++) {
                int i = y * w + x;
                for (int c = 0; c < 4; c++) {
                    // A 3-channel image gets full alpha. Values are held to 0 to 1 before scaling,
                    // so 0.5 gives 127.5, rounded to 128, and 1.2 gives 255.
                    double v = c < channels ? image->getChannel(c)[i] : 1.0;
                    row[x * 4 + c] = (Uint8)lround((v < 0 ? 0 : v > 1 ? 1 : v) * 255);
                }
            }
        }
        SDL_UnlockSurface(icon);
        SDL_WM_SetIcon(icon, nullptr);
    }
    if (icon != nullptr) SDL_FreeSurface(icon);
    delete image;
}

int mainFunction(int /*inNumArgs*/, char ** /*inArgs*/) {
    // 1. Media library, without its signal handlers: they would hide
    // crashes, and turn SIGTERM into a window close, which only pauses.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
    // SDL 1.2 on SDL 2 (sdl12-compat) offers full-screen modes of any size
    // by drawing OpenGL into a picture of that size and stretching it over
    // the screen.  The stretch is sized by what SDL 2 believes the window
    // to be, not what it is: where the screen does not take the window to
    // full size, the picture lands misplaced and cut off.  Only the
    // display's real modes are offered without it, so the mode choice
    // below picks a real one and the game draws at the screen's own size.
    setenv("SDL12COMPAT_OPENGL_SCALING", "0", 0);
    // The 0 that ends both setenv calls leaves a value already in the environment alone. The
    // variables must be set before SDL_Init to take effect, and NOPARACHUTE likewise keeps SDL
    // from catching fatal signals.
    Uint32 initFlags = SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE;
    if (getUsesSound()) initFlags |= SDL_INIT_AUDIO;
    // The result is kept until the log file is open, so that a failure can be written to it.
    int initResult = SDL_Init(initFlags);

    // 2. Log.
    openPlatformFileLog("log.txt", Log::DETAIL_LEVEL);
    platformLog(PLATFORM_LOG_INFO, "New game starting up");
    if (initResult < 0) {
        platformLog(PLATFORM_LOG_CRITICAL, "Couldn't initialize SDL: %s\n", SDL_GetError());
        return 0;
    }

    // 3. Display settings.
    bool foundW = false, foundH = false;
    int w = getPlatformIntSetting("screenWidth", &foundW);
    int h = getPlatformIntSetting("screenHeight", &foundH);
    // The two sizes count only as a pair and when both are above 0; otherwise the defaults stay.
    if (foundW && foundH) {
        if (w > 0 && h > 0) {
            screenWidth = w;
            screenHeight = h;
        } else {
            platformLog(PLATFORM_LOG_WARNING, "Ignoring screen size %dx%d", w, h);
        }
    }
    platformLog(PLATFORM_LOG_INFO, "Screen dimensions for fullscreen mode:  %dx%d\n", screenWidth,
                screenHeight);

    bool found = false;
    int fullscreenSetting = getPlatformIntSetting("fullscreen", &found);
    // Fullscreen is the default: only a setting that is present and 0 turns it off.
    // useLargestWindow follows the same rule but matters only in a window.
    bool fullscreen = !(found && fullscreenSetting == 0);

    int largest = getPlatformIntSetting("useLargestWindow", &found);
    bool useLargestWindow = !(found && largest == 0);
    if (!fullscreen && useLargestWindow) {
        // Before a video mode is set SDL reports the desktop's size here, so this must stay ahead
        // of creating the screen.
        const SDL_VideoInfo *info = SDL_GetVideoInfo();
        if (info != nullptr && info->current_w > 0 && info->current_h > 0) {
            WindowSize s = computeLargestWindow(info->current_w, info->current_h);
            screenWidth = s.w;
            screenHeight = s.h;
        }
        platformLog(PLATFORM_LOG_INFO, "Screen dimensions for largest-window mode:  %dx%d\n",
                    screenWidth, screenHeight);
    }

    int half = getPlatformIntSetting("halfFrameRate", &found);
    targetFrameRate = computeTargetFrameRate(60, found, half);

    bool recordGame = readIntSetting("recordGame", 0) == 1;
    enableSpeedControlKeys = readIntSetting("enableSpeedControlKeys", 0) == 1;
    outputAllFrames = readIntSetting("outputAllFrames", 0) == 1;
    if (outputAllFrames) {
        delete[] screenShotPrefix;
        screenShotPrefix = copyText("frame");
        shouldTakeScreenshot = true;
    }
    blendOutputFramePairs = readIntSetting("blendOutputFramePairs", 0) == 1;
    float fraction = getPlatformFloatSetting("blendOutputFrameFraction", &found);
    blendOutputFrameFraction = found ? fraction : 0;
    // Values out of range are brought to the nearer end: -0.2 becomes 0 and 1.5 becomes 1.
    if (blendOutputFrameFraction < 0 || blendOutputFrameFraction > 1) {
        platformLog(PLATFORM_LOG_WARNING, "Setting blendOutputFrameFraction=%f is outside 0-1",
                    blendOutputFrameFraction);
        blendOutputFrameFraction = blendOutputFrameFraction < 0 ? 0 : 1;
    }
    char *proxy = getPlatformStringSetting("webProxy");
    if (proxy != nullptr && proxy[0] == '\0') {
        delete[] proxy;
        proxy = nullptr;
    }
    webProxy = proxy;
    setWebProxy(webProxy);

    // 4. Test write.
    FILE *testFile = fopen("testWrite.txt", "w");
    if (testFile != nullptr) {
        bool ok = fputs("test", testFile) >= 0;
        // Output is buffered, so a full disk may show up first at fclose, and its result counts as
        // much as that of fputs. It stands on the left of && so that the file is closed in either
        // case.
        ok = (fclose(testFile) == 0) && ok;
        remove("testWrite.txt");
        if (!ok) writeFailed = true;
    } else {
        writeFailed = true;
    }
    // A recording is itself a file, so it is switched off when the folder cannot be written.
    if (writeFailed) recordGame = false;

    // 5. Screen.
    setWindowIcon();
    char *customData = getCustomRecordedGameData();
    char *hashSalt = getHashSalt();
    screen =
        new ScreenGL(screenWidth, screenHeight, fullscreen, (unsigned int)targetFrameRate,
                     recordGame, customData, hashSalt, getWindowTitle(), nullptr, nullptr, nullptr);
    delete[] customData;
    delete[] hashSalt;
    ScreenGL::setContextChangedHook(&SingleTextureGL::contextChanged);

    // 6. Real size and rate; the game image at a whole-pixel zoom.
    screenWidth = screen->getWidth();
    screenHeight = screen->getHeight();
    targetFrameRate = (int)screen->getMaxFramerate();
    // Uses the size read back from the window, which may differ from the one asked for. The image
    // size, the text drawing and the panel below all depend on the zoom found here.
    GameImageGeometry geometry = computeGameImageGeometry(screenWidth, screenHeight, gameHeight);
    pixelZoomFactor = geometry.pixelZoomFactor;
    gameWidth = geometry.gameWidth;
    screen->setImageSize(gameWidth * pixelZoomFactor, gameHeight * pixelZoomFactor);
    screen->allowSlowdownKeysDuringPlayback(enableSpeedControlKeys);

    // 7, 8.
    hardToQuitMode = readIntSetting("hardToQuitMode", 0) == 1;
    // The constructor puts the handler on the scene and redraw lists. Mouse and keyboard follow in
    // step 13, after sound and text drawing are ready.
    sceneHandler = new GameSceneHandler(screen);

    // 9. Language.
    FILE *languageFile = fopen("language.txt", "r");
    if (languageFile != nullptr) {
        char word[100];
        // Only the first word is read, at most 99 characters so that the terminator fits. An empty
        // file gives English; without the file no language is set here.
        bool got = fscanf(languageFile, "%99s", word) == 1;
        fclose(languageFile);
        TranslationManager::setLanguage(got ? word : "English");
    }

    // 10.
    atexit(cleanUpAtExit);
    screen->switchTo2DMode();

    // 11.
    if (getUsesSound()) openAudio();

    // 12.
    initDrawString(gameWidth * pixelZoomFactor, gameHeight * pixelZoomFactor);

    // 13.
    if (writeFailed) {
        // The panel joins the scene list after the handler, which puts it on top. The mouse stays
        // unconnected and neither recording nor playback starts; the keyboard is connected so that
        // a key can end the program.
        writeFailedPanel = new WriteFailedPanel();
        screen->addSceneHandler(writeFailedPanel);
        screen->addKeyboardHandler(sceneHandler);
    } else {
        screen->addMouseHandler(sceneHandler);
        screen->addKeyboardHandler(sceneHandler);
        screen->startRecordingOrPlayback();
    }

    // 14.
    screen->start();
    return 0;
}

// --help and --version are answered before anything is read or opened, so
// they work without a display and outside a game folder.
static int answerProgramOptions(int inNumArgs, char **inArgs) {
    const char *name = programName(inNumArgs, inArgs, "bricklore");
    switch (findProgramOption(inNumArgs, inArgs)) {
        case PROGRAM_OPTION_HELP:
            printf(
                "usage: %s [--help] [--version]\n"
                "Opens the game's window and plays.  The current folder is the game\n"
                "folder: the game reads settings/, languages/, graphics/ and\n"
                "gameElements/ there and writes log.txt, screenShots/ and\n"
                "recordedGames/ beside them.\n"
                "  --help     show this text and exit\n"
                "  --version  show the version and exit\n",
                name);
            return 0;
        case PROGRAM_OPTION_VERSION:
            printf("%s %s\n", name, BRICKLORE_VERSION);
            return 0;
        case PROGRAM_OPTION_NONE:
            break;
    }
    // Reached with neither option found among the arguments, so whatever was given is unknown; the
    // message names the first one.
    if (inNumArgs > 1) {
        fprintf(stderr, "%s: unknown argument %s\nusage: %s [--help] [--version]\n", name,
                inArgs[1], name);
        return 2;
    }
    // Tells main to go on and start the game; 0 or more would end the program with that status.
    return -1;
}

int main(int inNumArgs, char **inArgs) {
    int status = answerProgramOptions(inNumArgs, inArgs);
    if (status >= 0) return status;
    return mainFunction(inNumArgs, inArgs);
}
