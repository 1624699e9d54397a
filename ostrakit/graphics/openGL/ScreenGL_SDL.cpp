/*
 * Opens an SDL window with an OpenGL surface and runs a frame loop that feeds input to registered
 * handlers and then lets them draw. Live SDL events and events read back from a recording go
 * through the same deliver methods, which record an event and then dispatch it; the recording flag
 * is off during playback, so replayed events are not recorded again. The constructor settles
 * playback or recording, but events flow to or from the file only after startRecordingOrPlayback.
 * One batch is written or read per frame, which keeps a replay in step with the frames of the
 * recorded game.
 */
#include "ostrakit/graphics/openGL/ScreenGL_SDL.h"

#include <GL/gl.h>
#include <SDL/SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "ostrakit/game/platforms/SDL/platformSupport.h"

bool screenGLStencilBufferSupported = false;

void (*ScreenGL::sContextChangedHook)() = nullptr;

// The one screen, for code that reaches it without a pointer of its own.
ScreenGL *currentScreenGL = nullptr;

static char *copyString(const char *inString) {
    // Null is stored as an empty string. The result comes from new[], so the owner must release it
    // with delete[], as findPlayback and the destructor do.
    if (inString == nullptr) inString = "";
    size_t n = strlen(inString);
    char *c = new char[n + 1];
    memcpy(c, inString, n + 1);
    return c;
}

ScreenGL::ScreenGL(int inWide, int inHigh, char inFullScreen, unsigned int inMaxFrameRate,
                   char inRecordEvents, const char *inCustomRecordedGameData,
                   const char *inHashSalt, const char *inWindowName,
                   KeyboardHandlerGL *inKeyHandler, MouseHandlerGL *inMouseHandler,
                   SceneHandlerGL *inSceneHandler)
    : mWide(inWide),
      mHigh(inHigh),
      mImageWide(inWide),
      mImageHigh(inHigh),
      mFullScreen(inFullScreen),
      mStartedFullScreen(inFullScreen),
      mMaxFrameRate(inMaxFrameRate),
      mFullFrameRate(inMaxFrameRate),
      mRecordingEvents(inRecordEvents),
      mCustomRecordedGameData(copyString(inCustomRecordedGameData)),
      mHashSalt(inHashSalt != nullptr ? inHashSalt : ""),
      mRandSeed((unsigned int)time(nullptr)),
      mLastTimeValue(time(nullptr)) {
    currentScreenGL = this;
    bool found = false;
    int hide = getPlatformIntSetting("hidePlaybackDisplay", &found);
    mShouldShowPlaybackDisplay = !(found && hide == 1);

    if (inKeyHandler != nullptr) addKeyboardHandler(inKeyHandler);
    if (inMouseHandler != nullptr) addMouseHandler(inMouseHandler);
    if (inSceneHandler != nullptr) addSceneHandler(inSceneHandler);

#ifdef __GLIBC__
    // A software rasteriser builds every frame's command lists in fresh heap
    // blocks and frees them when the frame is done.  With the default trim
    // threshold the C library gives that memory back to the kernel each
    // frame and the next frame faults it in again, about a third of a
    // frame's CPU.  Freed heap up to this size stays for reuse instead.
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
#endif

    // A recorded game brings its own size, rate, seed and custom data.
    findPlayback();
    // Seeded after findPlayback, because a playback replaces mRandSeed with the recorded seed;
    // seeding earlier would give the replayed game a different random sequence.
    srand(mRandSeed);
    mStartedFullScreen = mFullScreen;
    setupSurface();
    // Recording starts after the surface is set up, because the file header stores mWide, mHigh
    // and mFullScreen, which setupSurface may have changed to the chosen video mode.
    if (mRecordingEvents) {
        startRecording();
    }
    SDL_WM_SetCaption(inWindowName != nullptr ? inWindowName : "", nullptr);
    // Held keys are repeated by the widgets themselves.
    SDL_EnableKeyRepeat(0, 0);
    // SDL fills keysym.unicode only while this is enabled, and translateKeyEvent is given that
    // field.
    SDL_EnableUNICODE(1);
}

ScreenGL::~ScreenGL() {
    // These hooks may point at this object and at its mReader, so both are cleared before either
    // goes away.
    setWebEventRecorder(nullptr);
    setWebEventPlayback(nullptr);
    mWriter.close();
    mReader.close();
    if (currentScreenGL == this) currentScreenGL = nullptr;
    delete[] mCustomRecordedGameData;
}

void ScreenGL::findPlayback() {
    mkdir("playbackGame", 0777);
    std::string path = findPlaybackFile("playbackGame");
    if (path.empty()) {
        return;
    }
    // The header is read into a local, so a file that fails to open leaves size, rate, seed and
    // the recording flag as the constructor set them.
    RecordingHeader header;
    if (!mReader.open(path, mHashSalt.c_str(), &header)) {
        return;
    }
    // Replayed events pass through the same deliver methods as live ones. With this flag off,
    // record drops them and the constructor does not start a recording.
    mRecordingEvents = false;
    mPlaybackEvents = true;
    mRandSeed = header.seed;
    mMaxFrameRate = mFullFrameRate = header.frameRate;
    mWide = mImageWide = header.wide;
    mHigh = mImageHigh = header.high;
    platformLog(PLATFORM_LOG_INFO, "Forcing dimensions specified in playback file");
    mForceSpecifiedDimensions = true;
    mFullScreen = header.fullScreen;
    delete[] mCustomRecordedGameData;
    mCustomRecordedGameData = copyString(header.customData.c_str());
    // The only network the game sees from now on is the recorded one.
    setWebEventPlayback(&mReader);
}

void ScreenGL::startRecording() {
    mkdir("recordedGames", 0777);
    RecordingHeader header;
    header.seed = mRandSeed;
    header.frameRate = mMaxFrameRate;
    header.wide = mWide;
    header.high = mHigh;
    header.fullScreen = mFullScreen;
    header.customData = mCustomRecordedGameData;
    header.digest = recordingDigest(mCustomRecordedGameData, mHashSalt.c_str());
    if (!mWriter.open(nextRecordingFileName("recordedGames"), header)) {
        // The game then runs on unrecorded: record and the batch writing in start both test this
        // flag.
        mRecordingEvents = false;
        return;
    }
    setWebEventRecorder(this);
}

void ScreenGL::startRecordingOrPlayback() { mRecordingOrPlaybackStarted = true; }

void ScreenGL::record(const std::string &inEvent) {
    // Key, mouse, time and network events all pass this gate. Whatever arrives before
    // startRecordingOrPlayback is dropped, so a recording holds nothing from before that call.
    if (mRecordingEvents && mRecordingOrPlaybackStarted && mWriter.isOpen()) {
        mWriter.addEvent(inEvent);
    }
}

void ScreenGL::registerWebEvent(int inHandle, int inType, const char *inBody, int inBodyLength) {
    record(recordedWebEvent(inHandle, inType, inBody, inBodyLength));
}

void ScreenGL::registerSocketEvent(int inHandle, int inType, int inNumBodyBytes,
                                   const unsigned char *inBodyBytes) {
    record(recordedSocketEvent(inHandle, inType, inNumBodyBytes, inBodyBytes));
}

void ScreenGL::addKeyboardHandler(KeyboardHandlerGL *inListener, char inFirstHandler) {
    if (inFirstHandler) {
        mKeyboardHandlerVector.push_front(inListener);
    } else {
        mKeyboardHandlerVector.push_back(inListener);
    }
}

void ScreenGL::setImageSize(int inWide, int inHigh) {
    mImageWide = inWide;
    mImageHigh = inHigh;
    applyViewport();
}

void ScreenGL::applyViewport() {
    // The viewport is a square of r.side pixels, so the -1 to 1 range set by switchTo2DMode has
    // the same scale in x and y even when the window is not square.
    ViewportRect r = computeViewport(mWide, mHigh, mImageWide, mImageHigh);
    glViewport(r.x, r.y, r.side, r.side);
}

void ScreenGL::switchTo2DMode() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

time_t ScreenGL::getTime(time_t *outT) {
    time_t t;
    // During playback the game sees the replayed clock, which playbackFrame moves on, and not the
    // real one.
    if (mPlaybackEvents) {
        t = mLastTimeValue;
    } else {
        t = time(nullptr);
        // An event is written only when the second differs from the last one written, so many
        // calls within one second give one event. mLastRecordedTimeValue begins at 0, so the first
        // call after recording has started is written too.
        if (mRecordingEvents && mRecordingOrPlaybackStarted && t != mLastRecordedTimeValue) {
            record(recordedTimeEvent((long)t));
            mLastRecordedTimeValue = t;
        }
    }
    if (outT != nullptr) *outT = t;
    return t;
}

char ScreenGL::isKeyboardHandlerFocused() {
    for (int i = 0; i < mKeyboardHandlerVector.size(); i++) {
        if ((*mKeyboardHandlerVector.getElement(i))->isFocused()) return true;
    }
    return false;
}

// Called at the end of setupSurface, since a new context begins with OpenGL's defaults, where
// depth test, culling and blending are off.
void ScreenGL::applyGLState() {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
}

void ScreenGL::setupSurface() {
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_OPENGL;
    if (mFullScreen) flags |= SDL_FULLSCREEN;

    if (mDesktopWide == 0) {
        // Before the first surface opens this is the desktop's own size.
        const SDL_VideoInfo *info = SDL_GetVideoInfo();
        if (info != nullptr) {
            mDesktopWide = info->current_w;
            mDesktopHigh = info->current_h;
        }
    }

    SDL_Rect **modes = SDL_ListModes(nullptr, flags);
    VideoModeListKind kind = VIDEO_MODES_LIST;
    SimpleVector<VideoModeSize> list;
    // SDL answers with two marker values instead of an array: null when no mode fits and -1 when
    // any size will do. Neither may be dereferenced, so both are sorted out before the loop, which
    // runs up to the null entry that ends a real list.
    if (modes == (SDL_Rect **)0) {
        kind = VIDEO_MODES_NONE;
    } else if (modes == (SDL_Rect **)-1) {
        kind = VIDEO_MODES_ANY;
    } else {
        for (int i = 0; modes[i] != nullptr; i++) {
            VideoModeSize m = {modes[i]->w, modes[i]->h};
            list.push_back(m);
        }
    }
    VideoModeSize *modeArray = list.getElementArray();
    VideoModeChoice choice =
        chooseVideoMode(mWide, mHigh, mFullScreen, mForceSpecifiedDimensions, mDesktopWide,
                        mDesktopHigh, kind, modeArray, list.size());
    delete[] modeArray;
    if (choice.fatal) exitWithoutWindow("cannot make a window (no video mode) on", SDL_GetError());
    mWide = choice.wide;
    mHigh = choice.high;
    // The flags were built from the requested mode. When the choice differs they are rebuilt, or
    // SDL_SetVideoMode would still be asked for the old kind of window.
    if (choice.fullScreen != mFullScreen) {
        mFullScreen = choice.fullScreen;
        flags = SDL_OPENGL | (mFullScreen ? SDL_FULLSCREEN : 0);
    }

    // Attributes count for the next SDL_SetVideoMode, so they must be set before it. They are
    // requests and not guarantees, which is why the stencil size is read back once the surface is
    // open.
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 1);
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1);
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    // A depth of 0 asks SDL for the current display depth.
    int bpp = info != nullptr ? info->vfmt->BitsPerPixel : 0;
    SDL_Surface *surface = SDL_SetVideoMode(mWide, mHigh, bpp, flags);
    if (surface == nullptr) {
        printf("Couldn't set %dx%d GL video mode: %s\n", mWide, mHigh, SDL_GetError());
        // Tells a failure with no window at all from a failed switch: while SDL still reports a
        // surface, the method goes on with that one.
        if (SDL_GetVideoSurface() == nullptr) {
            exitWithoutWindow("cannot make a window on", SDL_GetError());
        }
    }
    int stencilBits = 0;
    if (SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencilBits) == 0 && stencilBits > 0) {
        screenGLStencilBufferSupported = true;
    }
    applyGLState();
}

void ScreenGL::toggleFullScreen() {
    // setupSurface reads the flipped flag and may still settle on another mode. The viewport and
    // the hook come after it because both act on the context that is current then; textures
    // uploaded earlier could be lost with the old one.
    mFullScreen = !mFullScreen;
    setupSurface();
    applyViewport();
    if (sContextChangedHook != nullptr) sContextChangedHook();
}

void ScreenGL::prepareMinimize(bool inFromFullScreen) {
    mWasFullScreenBeforeMinimize = inFromFullScreen;
    // Asked before the grab is released, since afterwards the query would report it as off. The
    // answer decides whether the grab comes back on restore. The window itself is iconified later,
    // in start, once the current frame has been swapped.
    mWasInputGrabbedBeforeMinimize = SDL_WM_GrabInput(SDL_GRAB_QUERY) == SDL_GRAB_ON;
    SDL_WM_GrabInput(SDL_GRAB_OFF);
    mWantToMimimize = true;
    // Tab itself is not passed on, but a playback must pause at this frame.
    int x, y;
    SDL_GetMouseState(&x, &y);
    record(recordedKeyEvent(RECORDED_KEY_DOWN, 9, x, y));
}

void ScreenGL::deliverKey(KeyEventKind inKind, int inKey) {
    int x, y;
    SDL_GetMouseState(&x, &y);
    deliverKeyAt(inKind, inKey, x, y);
}

void ScreenGL::deliverKeyAt(KeyEventKind inKind, int inKey, int inX, int inY) {
    RecordedEventKind kind = RECORDED_KEY_DOWN;
    switch (inKind) {
        case KEY_EVENT_PRESS:
            kind = RECORDED_KEY_DOWN;
            break;
        case KEY_EVENT_RELEASE:
            kind = RECORDED_KEY_UP;
            break;
        case SPECIAL_KEY_EVENT_PRESS:
            kind = RECORDED_SPECIAL_DOWN;
            break;
        case SPECIAL_KEY_EVENT_RELEASE:
            kind = RECORDED_SPECIAL_UP;
            break;
    }
    int recordedKey = inKey;
    bool character = inKind == KEY_EVENT_PRESS || inKind == KEY_EVENT_RELEASE;
    // Codes 33 to 126 are masked: 'a' (97) is written as 'X' (88) while the handlers still receive
    // 97. Space (32), control codes such as 27 and special keys are written unchanged.
    if (character && mRecordedKeysMasked && inKey > 32 && inKey < 127) {
        recordedKey = 'X';
    }
    // Recorded before dispatch, so the key is added ahead of any time or network event that its
    // handler sets off.
    record(recordedKeyEvent(kind, recordedKey, inX, inY));
    dispatchKeyEvent(&mKeyboardHandlerVector, inKind, inKey, inX, inY);
}

void ScreenGL::deliverMouse(MouseEventKind inKind, int inX, int inY) {
    record(recordedMouseEvent(
        inKind == MOUSE_EVENT_DRAG ? RECORDED_MOUSE_DRAG : RECORDED_MOUSE_MOVE, inX, inY));
    mPointer.x = inX;
    mPointer.y = inY;
    dispatchMouseEvent(&mMouseHandlerVector, inKind, inX, inY);
}

void ScreenGL::deliverButton(int inButton, bool inPressed, int inX, int inY) {
    // The wheel is neither recorded nor delivered.
    if (inButton == SDL_BUTTON_WHEELUP || inButton == SDL_BUTTON_WHEELDOWN) return;
    // One recorded event stands for both dispatches below. Playback calls this method again and so
    // produces the move and the press or release anew; recording the move as well would deliver it
    // twice.
    record(recordedButtonEvent(inButton, inPressed, inX, inY));
    mPointer.x = inX;
    mPointer.y = inY;
    mPointer.held = inPressed;
    mPointer.anyButtonEvent = true;
    mPointer.lastWasPress = inPressed;
    mPointer.eventX = inX;
    mPointer.eventY = inY;
    mPointer.framesSinceEvent = 0;
    // The move goes out first, so handlers that follow the pointer are at the click position when
    // the press or release arrives.
    dispatchMouseEvent(&mMouseHandlerVector, MOUSE_EVENT_MOVE, inX, inY);
    dispatchMouseEvent(&mMouseHandlerVector, inPressed ? MOUSE_EVENT_PRESS : MOUSE_EVENT_RELEASE,
                       inX, inY);
}

void ScreenGL::pumpLiveEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // The library's modifier state, and for key events also the event's
        // own: a re-created window can start with a state that misses a
        // modifier still held.
        unsigned int mods = SDL_GetModState();
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) mods |= event.key.keysym.mod;
        bool altOrMeta = (mods & (KMOD_ALT | KMOD_META)) != 0;
        switch (event.type) {
            case SDL_QUIT:
                // Closing the window pauses the game; "%" then quits.
                deliverKey(KEY_EVENT_PRESS, 27);
                break;
            case SDL_ACTIVEEVENT:
                // mMinimized is set in start after iconifying, so activation at other times is
                // ignored here. The remembered full-screen and grab states from prepareMinimize
                // are put back.
                if (mMinimized && event.active.gain && (event.active.state & SDL_APPACTIVE)) {
                    if (mWasFullScreenBeforeMinimize) {
                        printf("Restoring to fullscreen after Alt-tab\n");
                        toggleFullScreen();
                    } else {
                        printf("Restoring to window after Alt-tab\n");
                    }
                    mMinimized = false;
                    mWantToMimimize = false;
                    mWasFullScreenBeforeMinimize = false;
                    if (mWasInputGrabbedBeforeMinimize) SDL_WM_GrabInput(SDL_GRAB_ON);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                bool pressed = event.type == SDL_KEYDOWN;
                SDLKey sym = event.key.keysym.sym;
                // The switch is offered only when the game began in full screen; otherwise this
                // key is translated and delivered like other keys. The break keeps a handled press
                // from reaching the game.
                if (pressed && sym == SDLK_RETURN && altOrMeta && mStartedFullScreen) {
                    printf("Toggling fullscreen\n");
                    toggleFullScreen();
                    break;
                }
                if (pressed && sym == SDLK_TAB && altOrMeta && !mMinimized) {
                    // Full screen is left before iconifying. Since toggleFullScreen has changed
                    // mFullScreen by then, the earlier state is passed on as an argument for the
                    // restore branch above.
                    if (mFullScreen) {
                        printf("Minimizing from fullscreen on Alt-tab\n");
                        toggleFullScreen();
                        prepareMinimize(true);
                    } else {
                        prepareMinimize(false);
                    }
                    break;
                }
                KeyTranslation t =
                    translateKeyEvent(pressed, sym, event.key.keysym.unicode, event.key.keysym.mod);
                if (t.kind == KEY_TRANSLATION_SPECIAL) {
                    deliverKey(pressed ? SPECIAL_KEY_EVENT_PRESS : SPECIAL_KEY_EVENT_RELEASE,
                               t.code);
                } else if (t.kind == KEY_TRANSLATION_CHARACTER) {
                    deliverKey(pressed ? KEY_EVENT_PRESS : KEY_EVENT_RELEASE, t.code);
                }
                break;
            }
            case SDL_MOUSEMOTION: {
                bool held =
                    (event.motion.state & (SDL_BUTTON(1) | SDL_BUTTON(2) | SDL_BUTTON(3))) != 0;
                deliverMouse(held ? MOUSE_EVENT_DRAG : MOUSE_EVENT_MOVE, event.motion.x,
                             event.motion.y);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                deliverButton(event.button.button, event.type == SDL_MOUSEBUTTONDOWN,
                              event.button.x, event.button.y);
                break;
            default:
                break;
        }
    }
}

void ScreenGL::start() {
    while (true) {
        unsigned long startMs = getPlatformMilliseconds();

        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int i = 0; i < mRedrawListenerVector.size(); i++) {
            (*mRedrawListenerVector.getElement(i))->fireRedraw();
        }

        // Input comes before drawing, so its effect can show in the same frame. Playback takes the
        // place of live input here, and the rest of the frame is the same for both.
        if (mPlaybackEvents) {
            playbackFrame();
        } else {
            pumpLiveEvents();
        }

        for (int i = 0; i < mSceneHandlerVector.size(); i++) {
            (*mSceneHandlerVector.getElement(i))->drawScene();
        }
        for (int i = 0; i < mRedrawListenerVector.size(); i++) {
            (*mRedrawListenerVector.getElement(i))->postRedraw();
        }
        SDL_GL_SwapBuffers();

        if (mWantToMimimize) {
            mWantToMimimize = false;
            SDL_WM_IconifyWindow();
            mMinimized = true;
        }
        // Runs once per frame whether or not events came, matching the single readBatch per frame
        // in playbackFrame; skipping quiet frames would shift later events to earlier frames.
        // Coming after the drawing, it also takes in events recorded while handlers draw.
        if (mRecordingEvents && mRecordingOrPlaybackStarted) {
            mWriter.writeBatch();
        }
        // deliverButton sets this to 0 before the drawing, so a click reads as 0 in its own frame
        // and as 1 in the next.
        mPointer.framesSinceEvent++;

        // Covers the whole frame, including drawing and the buffer swap. The pacer is later told
        // both the sleep asked for and the sleep measured, since the two can differ.
        long elapsed = (long)(getPlatformMilliseconds() - startMs);
        unsigned long sleepMs = mPacer.startSleep(elapsed, mMaxFrameRate);
        if (sleepMs > 0) {
            unsigned long before = getPlatformMilliseconds();
            platformSleepMilliseconds(sleepMs);
            mPacer.finishSleep(sleepMs, getPlatformMilliseconds() - before);
        }
    }
}

void ScreenGL::playbackFrame() {
    // Until startRecordingOrPlayback is called, no batch is read and the replayed clock stands
    // still, but the playback keys already work.
    if (!mRecordingOrPlaybackStarted) {
        pumpPlaybackControls();
        return;
    }
    // The recorded clock moves one second per full-rate second of frames,
    // whatever the speed keys do, between its recorded ticks.
    mFramesSinceLastTimeTick++;
    // With a full rate of 60, the 60th frame since the last tick adds one second and restarts the
    // count.
    if (mFramesSinceLastTimeTick >= mFullFrameRate) {
        mFramesSinceLastTimeTick = 0;
        mLastTimeValue++;
    }
    std::vector<RecordedEvent> events;
    // When no further batch can be read, playback ends, and the next frame takes live input.
    if (!mReader.readBatch(&events)) {
        stopPlayback();
        return;
    }
    for (const RecordedEvent &e : events) {
        // The values depend on the kind: keys hold code, x, y; motion holds x, y; a button holds
        // its number, 1 for pressed, then x, y; a time event holds the seconds.
        const int *v = e.values;
        switch (e.kind) {
            case RECORDED_KEY_DOWN:
                deliverKeyAt(KEY_EVENT_PRESS, v[0], v[1], v[2]);
                break;
            case RECORDED_KEY_UP:
                deliverKeyAt(KEY_EVENT_RELEASE, v[0], v[1], v[2]);
                break;
            case RECORDED_SPECIAL_DOWN:
                deliverKeyAt(SPECIAL_KEY_EVENT_PRESS, v[0], v[1], v[2]);
                break;
            case RECORDED_SPECIAL_UP:
                deliverKeyAt(SPECIAL_KEY_EVENT_RELEASE, v[0], v[1], v[2]);
                break;
            case RECORDED_MOUSE_DRAG:
                deliverMouse(MOUSE_EVENT_DRAG, v[0], v[1]);
                break;
            case RECORDED_MOUSE_MOVE:
                deliverMouse(MOUSE_EVENT_MOVE, v[0], v[1]);
                break;
            case RECORDED_MOUSE_BUTTON:
                deliverButton(v[0], v[1] == 1, v[2], v[3]);
                break;
            case RECORDED_TIME:
                // The recorded second began at this frame: count the frames
                // towards the next one from here.
                mLastTimeValue = v[0];
                mFramesSinceLastTimeTick = 0;
                break;
        }
        if (!mPlaybackEvents) {
            break;
        }
    }
    if (mPlaybackEvents) {
        pumpPlaybackControls();
    }
}

// During playback the player's own input is not delivered; only the keys
// that end playback, toggle its display or change its speed act.
void ScreenGL::pumpPlaybackControls() {
    SDL_Event event;
    // stopPlayback clears the flag. Events still queued at that point are left for pumpLiveEvents
    // in the next frame.
    while (mPlaybackEvents && SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            // Sent at the replayed pointer position, because the player's own mouse plays no part
            // during playback.
            dispatchKeyEvent(&mKeyboardHandlerVector, KEY_EVENT_PRESS, 27, mPointer.x, mPointer.y);
            continue;
        }
        if (event.type != SDL_KEYDOWN) {
            continue;
        }
        unsigned int mods = SDL_GetModState() | event.key.keysym.mod;
        bool command = (mods & (KMOD_CTRL | KMOD_ALT | KMOD_META)) != 0;
        KeyTranslation t = translateKeyEvent(true, event.key.keysym.sym, event.key.keysym.unicode,
                                             event.key.keysym.mod);
        bool isCharacter = t.kind == KEY_TRANSLATION_CHARACTER;
        // The q is matched by key symbol, not by translated character, so it does not matter what
        // character the modifier turns it into.
        if ((isCharacter && t.code == 27) || (event.key.keysym.sym == SDLK_q && command)) {
            printf("User terminated recorded event playback with ESC\n");
            stopPlayback();
            return;
        }
        if (!isCharacter) {
            continue;
        }
        if (t.code == '%') {
            mShouldShowPlaybackDisplay = !mShouldShowPlaybackDisplay;
        } else if (mAllowSlowdownKeysDuringPlayback) {
            // The faster rates are multiples of mFullFrameRate and not of the current rate, so
            // repeated presses do not add up: with 60, '*' gives 120, '(' 240 and ')' 480, while
            // '^' gives 2 at any full rate.
            switch (t.code) {
                case '^':
                    mMaxFrameRate = 2;
                    break;
                case '&':
                    mMaxFrameRate = mFullFrameRate;
                    break;
                case '*':
                    mMaxFrameRate = 2 * mFullFrameRate;
                    break;
                case '(':
                    mMaxFrameRate = 4 * mFullFrameRate;
                    break;
                case ')':
                    mMaxFrameRate = 8 * mFullFrameRate;
                    break;
                default:
                    break;
            }
        }
    }
}

// The game goes on live from a clean state: nothing held, real clock and
// network, and nothing recorded.
void ScreenGL::stopPlayback() {
    // Cleared before the releases below, so a handler that calls getTime while reacting to them
    // already gets the real clock.
    mPlaybackEvents = false;
    mReader.close();
    setWebEventPlayback(nullptr);
    mMaxFrameRate = mFullFrameRate;
    // The dispatched release carries no button number, so handlers see five equal releases at the
    // last replayed position. They are sent whether or not a button was down, so handlers must
    // accept a release without a press.
    for (int button = 1; button <= 5; button++) {
        dispatchMouseEvent(&mMouseHandlerVector, MOUSE_EVENT_RELEASE, mPointer.x, mPointer.y);
    }
    mPointer.held = false;
    // Held keys are not tracked here, so a release goes out for each code in the range, and again
    // for the special codes below. Handlers get these at the same pointer position and must ignore
    // keys they never saw pressed.
    for (int key = 0; key <= 254; key++) {
        dispatchKeyEvent(&mKeyboardHandlerVector, KEY_EVENT_RELEASE, key, mPointer.x, mPointer.y);
    }
    for (int code = 1; code <= 119; code++) {
        dispatchKeyEvent(&mKeyboardHandlerVector, SPECIAL_KEY_EVENT_RELEASE, code, mPointer.x,
                         mPointer.y);
    }
}
