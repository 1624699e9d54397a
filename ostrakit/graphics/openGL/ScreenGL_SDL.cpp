#include "ostrakit/graphics/openGL/ScreenGL_SDL.h"

#include <GL/gl.h>
#include <SDL/SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ostrakit/game/platforms/SDL/platformSupport.h"

bool screenGLStencilBufferSupported = false;

void (*ScreenGL::sContextChangedHook)() = nullptr;

// The one screen, for code that reaches it without a pointer of its own.
ScreenGL *currentScreenGL = nullptr;

static char *copyString(const char *inString) {
    if (inString == nullptr) inString = "";
    size_t n = strlen(inString);
    char *c = new char[n + 1];
    memcpy(c, inString, n + 1);
    return c;
}

ScreenGL::ScreenGL(int inWide, int inHigh, char inFullScreen, unsigned int inMaxFrameRate,
                   char inRecordEvents, const char *inCustomRecordedGameData,
                   const char * /*inHashSalt*/, const char *inWindowName,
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
      mRandSeed((unsigned int)time(nullptr)) {
    currentScreenGL = this;
    srand(mRandSeed);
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

    // Playback of a recorded game would take its size and rate here.
    mStartedFullScreen = mFullScreen;
    setupSurface();
    SDL_WM_SetCaption(inWindowName != nullptr ? inWindowName : "", nullptr);
    // Held keys are repeated by the widgets themselves.
    SDL_EnableKeyRepeat(0, 0);
    SDL_EnableUNICODE(1);
}

ScreenGL::~ScreenGL() {
    if (currentScreenGL == this) currentScreenGL = nullptr;
    delete[] mCustomRecordedGameData;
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
    time_t t = time(nullptr);
    if (outT != nullptr) *outT = t;
    return t;
}

char ScreenGL::isKeyboardHandlerFocused() {
    for (int i = 0; i < mKeyboardHandlerVector.size(); i++) {
        if ((*mKeyboardHandlerVector.getElement(i))->isFocused()) return true;
    }
    return false;
}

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
    if (choice.fatal) exit(-1);
    mWide = choice.wide;
    mHigh = choice.high;
    if (choice.fullScreen != mFullScreen) {
        mFullScreen = choice.fullScreen;
        flags = SDL_OPENGL | (mFullScreen ? SDL_FULLSCREEN : 0);
    }

    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 1);
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1);
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    int bpp = info != nullptr ? info->vfmt->BitsPerPixel : 0;
    SDL_Surface *surface = SDL_SetVideoMode(mWide, mHigh, bpp, flags);
    if (surface == nullptr) {
        printf("Couldn't set %dx%d GL video mode: %s\n", mWide, mHigh, SDL_GetError());
    }
    int stencilBits = 0;
    if (SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencilBits) == 0 && stencilBits > 0) {
        screenGLStencilBufferSupported = true;
    }
    applyGLState();
}

void ScreenGL::toggleFullScreen() {
    mFullScreen = !mFullScreen;
    setupSurface();
    applyViewport();
    if (sContextChangedHook != nullptr) sContextChangedHook();
}

void ScreenGL::prepareMinimize(bool inFromFullScreen) {
    mWasFullScreenBeforeMinimize = inFromFullScreen;
    mWasInputGrabbedBeforeMinimize = SDL_WM_GrabInput(SDL_GRAB_QUERY) == SDL_GRAB_ON;
    SDL_WM_GrabInput(SDL_GRAB_OFF);
    mWantToMimimize = true;
    // A recording would note a Tab key press here.
}

void ScreenGL::deliverKey(KeyEventKind inKind, int inKey) {
    int x, y;
    SDL_GetMouseState(&x, &y);
    // Event recording joins here once it exists.
    dispatchKeyEvent(&mKeyboardHandlerVector, inKind, inKey, x, y);
}

void ScreenGL::deliverMouse(MouseEventKind inKind, int inX, int inY) {
    dispatchMouseEvent(&mMouseHandlerVector, inKind, inX, inY);
}

void ScreenGL::deliverButton(int inButton, bool inPressed, int inX, int inY) {
    // The wheel is neither recorded nor delivered.
    if (inButton == SDL_BUTTON_WHEELUP || inButton == SDL_BUTTON_WHEELDOWN) return;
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
                if (pressed && sym == SDLK_RETURN && altOrMeta && mStartedFullScreen) {
                    printf("Toggling fullscreen\n");
                    toggleFullScreen();
                    break;
                }
                if (pressed && sym == SDLK_TAB && altOrMeta && !mMinimized) {
                    if (mFullScreen) {
                        printf("Minimizing from fullscreen on Alt-tab\n");
                        toggleFullScreen();
                        prepareMinimize(true);
                    } else {
                        prepareMinimize(false);
                    }
                    break;
                }
                KeyTranslation t = translateKeyEvent(pressed, sym, event.key.keysym.unicode,
                                                     event.key.keysym.mod);
                if (t.kind == KEY_TRANSLATION_SPECIAL) {
                    deliverKey(pressed ? SPECIAL_KEY_EVENT_PRESS : SPECIAL_KEY_EVENT_RELEASE,
                               t.code);
                } else if (t.kind == KEY_TRANSLATION_CHARACTER) {
                    deliverKey(pressed ? KEY_EVENT_PRESS : KEY_EVENT_RELEASE, t.code);
                }
                break;
            }
            case SDL_MOUSEMOTION: {
                bool held = (event.motion.state &
                             (SDL_BUTTON(1) | SDL_BUTTON(2) | SDL_BUTTON(3))) != 0;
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

        // Playback would replay one recorded batch here instead.
        pumpLiveEvents();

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
        // A recording would write this frame's event batch here.

        long elapsed = (long)(getPlatformMilliseconds() - startMs);
        unsigned long sleepMs = mPacer.startSleep(elapsed, mMaxFrameRate);
        if (sleepMs > 0) {
            unsigned long before = getPlatformMilliseconds();
            platformSleepMilliseconds(sleepMs);
            mPacer.finishSleep(sleepMs, getPlatformMilliseconds() - before);
        }
    }
}
