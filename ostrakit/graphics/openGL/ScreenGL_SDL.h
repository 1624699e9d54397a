// The window: video mode, OpenGL surface, the frame loop and live input,
// handed to registered handler objects.  One instance per process.
#ifndef OSTRAKIT_SCREENGL_SDL_H
#define OSTRAKIT_SCREENGL_SDL_H

#include <time.h>

#include <string>

#include "ostrakit/game/platforms/webEventRecorder.h"
#include "ostrakit/graphics/openGL/ScreenGL_SDL_handlers.h"
#include "ostrakit/graphics/openGL/ScreenGL_SDL_logic.h"
#include "ostrakit/graphics/openGL/ScreenGL_SDL_recording.h"
#include "ostrakit/util/SimpleVector.h"

// Set when the opened surface has a stencil buffer.
extern bool screenGLStencilBufferSupported;

class ScreenGL : public WebEventRecorder {
  public:
    // Opens the window.  The handlers may be null.  A file in the folder
    // "playbackGame" whose header matches inHashSalt is played back (its
    // size, rate and custom data replace the given ones); otherwise, with
    // inRecordEvents, the game is recorded into "recordedGames".
    ScreenGL(int inWide, int inHigh, char inFullScreen, unsigned int inMaxFrameRate,
             char inRecordEvents, const char *inCustomRecordedGameData, const char *inHashSalt,
             const char *inWindowName, KeyboardHandlerGL *inKeyHandler,
             MouseHandlerGL *inMouseHandler, SceneHandlerGL *inSceneHandler);
    ~ScreenGL();

    // Runs the frame loop; never returns (the process ends through exit()).
    void start();

    // Orthographic 2-D drawing: no perspective transform.
    void switchTo2DMode();

    void addMouseHandler(MouseHandlerGL *inListener) { mMouseHandlerVector.push_back(inListener); }
    void removeMouseHandler(MouseHandlerGL *inListener) {
        mMouseHandlerVector.deleteElementEqualTo(inListener);
    }
    // inFirstHandler puts the handler before all others.
    void addKeyboardHandler(KeyboardHandlerGL *inListener, char inFirstHandler = false);
    void removeKeyboardHandler(KeyboardHandlerGL *inListener) {
        mKeyboardHandlerVector.deleteElementEqualTo(inListener);
    }
    void addSceneHandler(SceneHandlerGL *inListener) { mSceneHandlerVector.push_back(inListener); }
    void removeSceneHandler(SceneHandlerGL *inListener) {
        mSceneHandlerVector.deleteElementEqualTo(inListener);
    }
    void addRedrawListener(RedrawListenerGL *inListener) {
        mRedrawListenerVector.push_back(inListener);
    }
    void removeRedrawListener(RedrawListenerGL *inListener) {
        mRedrawListenerVector.deleteElementEqualTo(inListener);
    }

    // Size of the drawn image; the viewport is laid out from it.
    void setImageSize(int inWide, int inHigh);
    int getImageWidth() const { return mImageWide; }
    int getImageHeight() const { return mImageHigh; }
    int getWidth() const { return mWide; }
    int getHeight() const { return mHigh; }

    void setMaxFrameRate(unsigned int inMaxFrameRate) { mMaxFrameRate = inMaxFrameRate; }
    unsigned int getMaxFramerate() const { return mMaxFrameRate; }
    unsigned int getFullFramerate() const { return mFullFrameRate; }

    // The window was iconified after Alt-Tab.
    char isMinimized() const { return mMinimized; }

    // Whole seconds, like time(); also stored through outT when given.
    time_t getTime(time_t *outT);

    char isKeyboardHandlerFocused();

    // Chooses the video mode and opens the OpenGL surface.
    void setupSurface();

    // From now on events are recorded or replayed.
    void startRecordingOrPlayback();
    void allowSlowdownKeysDuringPlayback(char inAllow) {
        mAllowSlowdownKeysDuringPlayback = inAllow;
    }
    char isPlayingBack() const { return mPlaybackEvents; }
    char isRecording() const { return mRecordingEvents && mWriter.isOpen(); }
    float getPlaybackDoneFraction() const { return mReader.getDoneFraction(); }
    char shouldShowPlaybackDisplay() const { return mShouldShowPlaybackDisplay; }
    // While set, recorded key presses and releases of printable characters
    // are written as a placeholder letter (a secret being typed); the game
    // still receives the real keys.
    void setRecordedKeysMasked(bool inMasked) { mRecordedKeysMasked = inMasked; }

    // What the playback display shows of the recorded pointer (window
    // pixels): where it is, whether a button is held, and the last press or
    // release with the frames since it.
    struct PlaybackPointer {
        int x, y;
        bool held;
        bool anyButtonEvent;
        bool lastWasPress;
        int eventX, eventY;
        int framesSinceEvent;
    };
    PlaybackPointer getPlaybackPointer() const { return mPointer; }

    // Network answers into the recording (WebEventRecorder).
    void registerWebEvent(int inHandle, int inType, const char *inBody, int inBodyLength) override;
    void registerSocketEvent(int inHandle, int inType, int inNumBodyBytes,
                             const unsigned char *inBodyBytes) override;
    // The stored custom data (not a copy).
    const char *getCustomRecordedGameData() const { return mCustomRecordedGameData; }
    unsigned int getRandSeed() const { return mRandSeed; }

    // Called after the OpenGL context was re-created (full screen switch),
    // so textures can upload themselves again.
    static void setContextChangedHook(void (*inHook)()) { sContextChangedHook = inHook; }

  private:
    int mWide;
    int mHigh;
    bool mForceSpecifiedDimensions = false;
    int mImageWide;
    int mImageHigh;
    bool mFullScreen;
    bool mWantToMimimize = false;
    bool mMinimized = false;
    bool mWasFullScreenBeforeMinimize = false;
    bool mWasInputGrabbedBeforeMinimize = false;
    bool mStartedFullScreen;
    unsigned int mMaxFrameRate;
    unsigned int mFullFrameRate;
    bool mAllowSlowdownKeysDuringPlayback = false;

    SimpleVector<MouseHandlerGL *> mMouseHandlerVector;
    SimpleVector<KeyboardHandlerGL *> mKeyboardHandlerVector;
    SimpleVector<SceneHandlerGL *> mSceneHandlerVector;
    SimpleVector<RedrawListenerGL *> mRedrawListenerVector;

    bool mRecordingEvents;
    bool mPlaybackEvents = false;
    bool mShouldShowPlaybackDisplay = true;
    bool mRecordingOrPlaybackStarted = false;
    bool mRecordedKeysMasked = false;
    char *mCustomRecordedGameData;
    std::string mHashSalt;
    unsigned int mRandSeed;
    RecordingWriter mWriter;
    RecordingReader mReader;
    time_t mLastTimeValue;
    time_t mLastRecordedTimeValue = 0;
    unsigned int mFramesSinceLastTimeTick = 0;
    PlaybackPointer mPointer = {0, 0, false, false, false, 0, 0, 0};

    // Desktop size, read once before the first surface opens.
    int mDesktopWide = 0;
    int mDesktopHigh = 0;

    FramePacer mPacer;

    static void (*sContextChangedHook)();

    void applyViewport();
    void applyGLState();
    void toggleFullScreen();
    void prepareMinimize(bool inFromFullScreen);
    void pumpLiveEvents();
    void findPlayback();
    void startRecording();
    void record(const std::string &inEvent);
    void playbackFrame();
    void pumpPlaybackControls();
    void stopPlayback();
    void deliverKey(KeyEventKind inKind, int inKey);
    void deliverKeyAt(KeyEventKind inKind, int inKey, int inX, int inY);
    void deliverMouse(MouseEventKind inKind, int inX, int inY);
    void deliverButton(int inButton, bool inPressed, int inX, int inY);
};

#endif
