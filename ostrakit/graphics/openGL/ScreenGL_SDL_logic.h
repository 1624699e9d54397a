// The screen's decisions that need no window: video mode choice, key
// translation, viewport.  ScreenGL_SDL applies them to SDL and OpenGL.
#ifndef OSTRAKIT_SCREENGL_SDL_LOGIC_H
#define OSTRAKIT_SCREENGL_SDL_LOGIC_H

// Width x 100 / height, integer: 4:3 is 133, 16:9 is 177, 16:10 is 160.
// 0 for a height of 0 or less.
int computeAspectRatio(int inWidth, int inHeight);

struct VideoModeSize {
    int w;
    int h;
};

enum VideoModeListKind {
    // The library offers no modes at all for the flags.
    VIDEO_MODES_NONE,
    // Any size is allowed (a window).
    VIDEO_MODES_ANY,
    // Only the listed sizes.
    VIDEO_MODES_LIST
};

struct VideoModeChoice {
    int wide;
    int high;
    bool fullScreen;
    // No usable mode: the caller ends the process with status -1.
    bool fatal;
};

// Picks the size to open, logging each step through platformLog.  The list
// is in the library's order (the first mode wins ties).
VideoModeChoice chooseVideoMode(int inRequestedWide, int inRequestedHigh, bool inFullScreen,
                                bool inForceSpecifiedDimensions, int inDesktopWide,
                                int inDesktopHigh, VideoModeListKind inListKind,
                                const VideoModeSize *inModes, int inNumModes);

// Special key codes handed to specialKeyPressed / specialKeyReleased.
enum {
    KEY_F1 = 1,
    KEY_F12 = 12,
    KEY_LEFT = 100,
    KEY_UP = 101,
    KEY_RIGHT = 102,
    KEY_DOWN = 103,
    KEY_PAGE_UP = 104,
    KEY_PAGE_DOWN = 105,
    KEY_HOME = 106,
    KEY_END = 107,
    KEY_INSERT = 108,
    KEY_RIGHT_SHIFT = 112,
    KEY_LEFT_SHIFT = 113,
    KEY_RIGHT_CTRL = 114,
    KEY_LEFT_CTRL = 115,
    KEY_RIGHT_ALT = 116,
    KEY_LEFT_ALT = 117,
    KEY_RIGHT_META = 118,
    KEY_LEFT_META = 119
};

// The special code of an SDL 1.2 key symbol, or 0 when it has none.
int getSpecialKeyCode(int inSDLKeySym);

// The character an SDL 1.2 key event delivers, or 0 for none.  inUnicode is
// the library's translated character (0 when it has none, always on release),
// inModifiers the event's own modifier bits.  Shift or caps lock, but not
// both, turn the character upper case.
unsigned char translateKeyCharacter(int inSDLKeySym, unsigned int inUnicode,
                                    unsigned int inModifiers);

enum KeyTranslationKind {
    KEY_TRANSLATION_NONE,
    KEY_TRANSLATION_SPECIAL,
    KEY_TRANSLATION_CHARACTER
};

struct KeyTranslation {
    KeyTranslationKind kind;
    // The special code or the character.
    int code;
};

// A key press or release as the handlers receive it.  On a press, Q with
// Ctrl, Alt or Meta (or a translated Ctrl-Q) becomes Escape, so the game
// pauses instead of the window closing under the player.  Returns and Tabs
// with Alt, which the screen handles itself, are not treated here.
KeyTranslation translateKeyEvent(bool inPressed, int inSDLKeySym, unsigned int inUnicode,
                                 unsigned int inModifiers);

struct ViewportRect {
    int x;
    int y;
    int side;
};

// A square of the larger image side, centred on the window.
ViewportRect computeViewport(int inWindowWide, int inWindowHigh, int inImageWide, int inImageHigh);

// Milliseconds to sleep after a frame that took inElapsedMs, given the
// oversleep carried over from the last frame, or 0 for no sleep.  A rate of
// 0 counts as 1 frame per second.
unsigned long computeFrameSleep(long inElapsedMs, long inCarriedOversleepMs,
                                unsigned int inMaxFrameRate);

// Keeps the frame loop's pacing state from frame to frame.
class FramePacer {
  public:
    // How long to sleep after this frame; 0 when the frame used its budget.
    // Clears the carried oversleep when no sleep is due.
    unsigned long startSleep(long inElapsedMs, unsigned int inMaxFrameRate);
    // Records how long the requested sleep really took.
    void finishSleep(unsigned long inRequestedMs, unsigned long inMeasuredMs);
    long getOversleep() const { return mOversleepMs; }

  private:
    long mOversleepMs = 0;
};

#endif
