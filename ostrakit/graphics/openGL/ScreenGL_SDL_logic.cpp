/*
 * Makes the screen's decisions as plain calculations on the values passed in, without opening a
 * window or calling SDL functions. chooseVideoMode compares sizes by whole-number aspect ratio and
 * falls back through ever looser searches. translateKeyEvent turns a key symbol into a special
 * code or a character, trying the special codes first. FramePacer is the one piece that keeps
 * state: startSleep gives the time to sleep, and finishSleep must then report the measured time so
 * that the next frame can make up for the difference.
 */
#include "ostrakit/graphics/openGL/ScreenGL_SDL_logic.h"

#include <SDL/SDL_keysym.h>

#include <stdlib.h>

#include "ostrakit/game/platforms/SDL/platformSupport.h"

// The division drops the fraction, so nearly equal shapes compare as equal: 1366x768 gives 136600
// / 768 = 177, the same as 1920x1080. The long long keeps width x 100 from overflowing an int.
int computeAspectRatio(int inWidth, int inHeight) {
    if (inHeight <= 0) return 0;
    return (int)((long long)inWidth * 100 / inHeight);
}

// Sum of the width and height differences: from 800x600 to 1024x768 it is 224 + 168 = 392.
static long modeDistance(const VideoModeSize &inMode, int inWide, int inHigh) {
    return labs((long)inMode.w - inWide) + labs((long)inMode.h - inHigh);
}

// Index of the nearest mode passing the filter, or -1.
template <class Filter>
static int findNearest(const VideoModeSize *inModes, int inNumModes, int inWide, int inHigh,
                       Filter inFilter) {
    int best = -1;
    long bestDistance = 0;
    for (int i = 0; i < inNumModes; i++) {
        if (!inFilter(inModes[i])) continue;
        long d = modeDistance(inModes[i], inWide, inHigh);
        // The strict comparison keeps the earlier mode on a tie; best < 0 lets the first mode that
        // passes the filter in whatever its distance.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

VideoModeChoice chooseVideoMode(int inRequestedWide, int inRequestedHigh, bool inFullScreen,
                                bool inForceSpecifiedDimensions, int inDesktopWide,
                                int inDesktopHigh, VideoModeListKind inListKind,
                                const VideoModeSize *inModes, int inNumModes) {
    // Starts as the request itself, so the early returns below hand it back unchanged except for
    // the field they set.
    VideoModeChoice choice = {inRequestedWide, inRequestedHigh, inFullScreen, false};
    int aspect = computeAspectRatio(inDesktopWide, inDesktopHigh);

    platformLog(PLATFORM_LOG_INFO, "Current screen configuration is %dx%d with aspect ratio %.2f",
                inDesktopWide, inDesktopHigh, aspect / 100.0);
    platformLog(PLATFORM_LOG_INFO, "Checking if requested video mode (%dx%d) is available",
                inRequestedWide, inRequestedHigh);

    // An empty list counts as no modes. The last fallback below relies on this, as it indexes the
    // list without testing the result.
    if (inListKind == VIDEO_MODES_NONE || (inListKind == VIDEO_MODES_LIST && inNumModes <= 0)) {
        platformLog(PLATFORM_LOG_CRITICAL, "ERROR:  No video modes available");
        choice.fatal = true;
        return choice;
    }
    if (inListKind == VIDEO_MODES_ANY) {
        platformLog(PLATFORM_LOG_INFO, "All resolutions available");
        return choice;
    }

    // Forced dimensions are never replaced by another size: without an exact match only full
    // screen is given up. The aspect ratio plays no part here.
    if (inForceSpecifiedDimensions && inFullScreen) {
        for (int i = 0; i < inNumModes; i++) {
            if (inModes[i].w == inRequestedWide && inModes[i].h == inRequestedHigh) {
                return choice;
            }
        }
        platformLog(PLATFORM_LOG_WARNING,
                    "  Could not find a full-screen match for the forced screen "
                    "dimensions %d x %d\n",
                    inRequestedWide, inRequestedHigh);
        platformLog(PLATFORM_LOG_WARNING, "Reverting to windowed mode");
        choice.fullScreen = false;
        return choice;
    }

    platformLog(PLATFORM_LOG_INFO, "Available video modes:");
    bool accepted = false;
    // Runs through the whole list even after a match, so that the log shows all the modes.
    for (int i = 0; i < inNumModes; i++) {
        const VideoModeSize &m = inModes[i];
        platformLog(PLATFORM_LOG_DETAIL, "   %d x %d\n", m.w, m.h);
        bool ratioMatches = computeAspectRatio(m.w, m.h) == aspect;
        if (ratioMatches) {
            platformLog(PLATFORM_LOG_DETAIL, "   ^^^^ this mode matches current aspect ratio");
        }
        if (m.w == inRequestedWide && m.h == inRequestedHigh) {
            platformLog(PLATFORM_LOG_DETAIL, "   ^^^^ this mode matches requested mode");
            // An exact size match is not enough: it must also have the desktop's ratio. Asking for
            // 640x480 (133) on a 1920x1080 desktop (177) goes on to the searches below.
            if (ratioMatches) {
                accepted = true;
            } else {
                platformLog(PLATFORM_LOG_DETAIL,
                            "        but it doesn't match current aspect ratio");
            }
        }
    }
    if (accepted) return choice;

    platformLog(PLATFORM_LOG_WARNING, "Warning:  No match for requested video mode");
    platformLog(PLATFORM_LOG_INFO, "Trying to find the closest match");
    int w = inRequestedWide, h = inRequestedHigh;
    // First search: at least as large as the request in both directions and of the desktop's
    // ratio. With 640x480 requested on a 177 desktop, 1280x720 is taken here even if 640x480 is in
    // the list.
    int found = findNearest(inModes, inNumModes, w, h, [&](const VideoModeSize &m) {
        return m.w >= w && m.h >= h && computeAspectRatio(m.w, m.h) == aspect;
    });
    if (found >= 0) {
        platformLog(PLATFORM_LOG_INFO,
                    "Picking closest available large-enough resolution that matches "
                    "current aspect ratio:  %d x %d\n",
                    inModes[found].w, inModes[found].h);
    } else {
        platformLog(PLATFORM_LOG_WARNING, "Warning:  No match for current aspect ratio");
        platformLog(PLATFORM_LOG_INFO, "Trying to find the closest off-ratio match");
        // Second search drops the ratio. A listed mode equal to the request has distance 0 and
        // wins here.
        found = findNearest(inModes, inNumModes, w, h,
                            [&](const VideoModeSize &m) { return m.w >= w && m.h >= h; });
        if (found >= 0) {
            platformLog(PLATFORM_LOG_INFO,
                        "Picking closest available large-enough resolution:  %d x %d\n",
                        inModes[found].w, inModes[found].h);
        } else {
            platformLog(PLATFORM_LOG_WARNING, "Warning:  No sufficiently sized resolution found");
            platformLog(PLATFORM_LOG_INFO, "Considering closest-match smaller resolution");
            // Last search accepts every mode, and the list is known not to be empty, so found is a
            // valid index.
            found =
                findNearest(inModes, inNumModes, w, h, [](const VideoModeSize &) { return true; });
            platformLog(PLATFORM_LOG_INFO, "Picking closest available resolution:  %d x %d\n",
                        inModes[found].w, inModes[found].h);
        }
    }
    choice.wide = inModes[found].w;
    choice.high = inModes[found].h;
    return choice;
}

// Relies on SDL 1.2 numbering F1 to F12 consecutively, so F5 gives 5. Zero is free to mean "none"
// because the codes start at 1.
int getSpecialKeyCode(int inSDLKeySym) {
    if (inSDLKeySym >= SDLK_F1 && inSDLKeySym <= SDLK_F12) return inSDLKeySym - SDLK_F1 + 1;
    switch (inSDLKeySym) {
        case SDLK_LEFT:
            return KEY_LEFT;
        case SDLK_UP:
            return KEY_UP;
        case SDLK_RIGHT:
            return KEY_RIGHT;
        case SDLK_DOWN:
            return KEY_DOWN;
        case SDLK_PAGEUP:
            return KEY_PAGE_UP;
        case SDLK_PAGEDOWN:
            return KEY_PAGE_DOWN;
        case SDLK_HOME:
            return KEY_HOME;
        case SDLK_END:
            return KEY_END;
        case SDLK_INSERT:
            return KEY_INSERT;
        case SDLK_RSHIFT:
            return KEY_RIGHT_SHIFT;
        case SDLK_LSHIFT:
            return KEY_LEFT_SHIFT;
        case SDLK_RCTRL:
            return KEY_RIGHT_CTRL;
        case SDLK_LCTRL:
            return KEY_LEFT_CTRL;
        case SDLK_RALT:
            return KEY_RIGHT_ALT;
        case SDLK_LALT:
            return KEY_LEFT_ALT;
        case SDLK_RMETA:
            return KEY_RIGHT_META;
        case SDLK_LMETA:
            return KEY_LEFT_META;
        default:
            return 0;
    }
}

// The key symbols whose own value is the character they deliver.
static bool keySymIsCharacter(int inSym) {
    // The highest value accepted is 255, so the caller's cast to unsigned char loses nothing.
    return inSym == 8 || inSym == 9 || inSym == 12 || inSym == 13 || inSym == 19 || inSym == 27 ||
           (inSym >= 32 && inSym <= 36) || (inSym >= 38 && inSym <= 64) ||
           (inSym >= 91 && inSym <= 122) || inSym == 127 || (inSym >= 160 && inSym <= 255);
}

unsigned char translateKeyCharacter(int inSDLKeySym, unsigned int inUnicode,
                                    unsigned int inModifiers) {
    unsigned char c = 0;
    // Without a translated character that fits in 8 bits, as on release, the key symbol itself is
    // used if it stands for a character.
    if (inUnicode != 0 && inUnicode < 256) {
        c = (unsigned char)inUnicode;
    } else if (keySymIsCharacter(inSDLKeySym)) {
        c = (unsigned char)inSDLKeySym;
    }
    // Shift and caps lock cancel each other out. On a release of A with shift held, the symbol 97
    // becomes 97 - 97 + 65 = 65, the same 'A' the press delivered; a character that is already
    // upper case passes unchanged.
    bool shift = (inModifiers & KMOD_SHIFT) != 0;
    bool caps = (inModifiers & KMOD_CAPS) != 0;
    // Plain ASCII upper-casing: the other 8-bit codes are not letters of one
    // known code page.
    if (shift != caps && c >= 'a' && c <= 'z') c = (unsigned char)(c - 'a' + 'A');
    return c;
}

KeyTranslation translateKeyEvent(bool inPressed, int inSDLKeySym, unsigned int inUnicode,
                                 unsigned int inModifiers) {
    KeyTranslation t = {KEY_TRANSLATION_NONE, 0};
    if (inPressed) {
        // Tested before the ordinary translation, which would otherwise deliver the q or the
        // control character. Code 27 is Escape.
        bool command = (inModifiers & (KMOD_CTRL | KMOD_ALT | KMOD_META)) != 0;
        if ((inSDLKeySym == SDLK_q && command) || inUnicode == 17) {
            t.kind = KEY_TRANSLATION_CHARACTER;
            t.code = 27;
            return t;
        }
    }
    // A key with a special code is reported by that code even when SDL also supplies a character
    // for it.
    int special = getSpecialKeyCode(inSDLKeySym);
    if (special != 0) {
        t.kind = KEY_TRANSLATION_SPECIAL;
        t.code = special;
        return t;
    }
    unsigned char c = translateKeyCharacter(inSDLKeySym, inUnicode, inModifiers);
    if (c != 0) {
        t.kind = KEY_TRANSLATION_CHARACTER;
        t.code = c;
    }
    return t;
}

// The square may be larger than the window, and x or y is then negative. An 800x600 image in an
// 800x600 window gives side 800, x 0 and y -100; in a 1280x720 window a 640x480 image gives side
// 640, x 320 and y 40.
ViewportRect computeViewport(int inWindowWide, int inWindowHigh, int inImageWide, int inImageHigh) {
    ViewportRect r;
    r.side = inImageWide > inImageHigh ? inImageWide : inImageHigh;
    r.x = (inWindowWide - r.side) / 2;
    r.y = (inWindowHigh - r.side) / 2;
    return r;
}

unsigned long computeFrameSleep(long inElapsedMs, long inCarriedOversleepMs,
                                unsigned int inMaxFrameRate) {
    // A negative time, as from a clock that was set back, counts as 0 so that it cannot lengthen
    // the sleep beyond the budget.
    if (inElapsedMs < 0) inElapsedMs = 0;
    if (inMaxFrameRate == 0) inMaxFrameRate = 1;
    // Whole milliseconds: 60 frames per second gives 16, and a rate above 1000 gives 0, so no
    // sleep. With 10 ms elapsed and 2 ms carried over, 16 - 12 = 4 ms are left.
    long budget = (long)(1000 / inMaxFrameRate);
    long used = inCarriedOversleepMs + inElapsedMs;
    if (used < budget) return (unsigned long)(budget - used);
    return 0;
}

unsigned long FramePacer::startSleep(long inElapsedMs, unsigned int inMaxFrameRate) {
    unsigned long sleep = computeFrameSleep(inElapsedMs, mOversleepMs, inMaxFrameRate);
    // A late frame's debt is dropped here, not passed on to shorten later sleeps. After a result
    // above 0 the old value stays until finishSleep replaces it.
    if (sleep == 0) mOversleepMs = 0;
    return sleep;
}

// Negative when the sleep ended early, which lengthens the next one: 4 ms requested and 7 measured
// carry 3, while 4 requested and 3 measured carry -1.
void FramePacer::finishSleep(unsigned long inRequestedMs, unsigned long inMeasuredMs) {
    mOversleepMs = (long)inMeasuredMs - (long)inRequestedMs;
}
