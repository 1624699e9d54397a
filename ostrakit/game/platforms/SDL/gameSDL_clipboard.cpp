// The system clipboard's text, read from the X11 CLIPBOARD selection through
// the window SDL opened.  Kept apart from the drawing code because Xlib's
// names (Font, Window, ...) clash with ours.
#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <string.h>

#include <string>

#include "ostrakit/game/game.h"
#include "ostrakit/game/platforms/SDL/platformSupport.h"

static char *copyText(const char *inText) {
    size_t n = strlen(inText);
    char *c = new char[n + 1];
    memcpy(c, inText, n + 1);
    return c;
}

char isClipboardSupported() { return true; }

// gameSDL.cpp: a recorded game is being played back.
bool isPlatformPlayingBack();

// Asks the CLIPBOARD owner for the text in one target and waits (bounded) for
// its answer; true when a SelectionNotify arrived, outHasProperty tells
// whether the owner delivered anything.
static bool requestSelection(Display *inDisplay, Window inWindow, Atom inSelection, Atom inTarget,
                             Atom inProperty, bool *outHasProperty) {
    XConvertSelection(inDisplay, inSelection, inTarget, inProperty, inWindow, CurrentTime);
    XFlush(inDisplay);
    XEvent event;
    for (int waited = 0; waited < 1000; waited += 5) {
        if (XCheckTypedWindowEvent(inDisplay, inWindow, SelectionNotify, &event)) {
            *outHasProperty = event.xselection.property != None;
            return true;
        }
        platformSleepMilliseconds(5);
    }
    return false;
}

char *getClipboardText() {
    if (isPlatformPlayingBack()) {
        return copyText("");
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr) {
        return copyText("");
    }
    Display *d = info.info.x11.display;
    Window w = info.info.x11.window != 0 ? info.info.x11.window : info.info.x11.wmwindow;
    if (w == 0) return copyText("");

    if (info.info.x11.lock_func != nullptr) info.info.x11.lock_func();
    std::string text;
    Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    Atom property = XInternAtom(d, "BRICKLORE_CLIPBOARD", False);
    Atom incr = XInternAtom(d, "INCR", False);
    if (XGetSelectionOwner(d, clipboard) != None) {
        bool has = false;
        bool answered =
            requestSelection(d, w, clipboard, XInternAtom(d, "UTF8_STRING", False), property, &has);
        if (answered && !has)
            answered = requestSelection(d, w, clipboard, XA_STRING, property, &has);
        if (answered && has) {
            Atom type;
            int format;
            unsigned long numItems, bytesAfter;
            unsigned char *data = nullptr;
            if (XGetWindowProperty(d, w, property, 0, 1 << 20, True, AnyPropertyType, &type,
                                   &format, &numItems, &bytesAfter, &data) == Success &&
                data != nullptr) {
                // Transfers in pieces (INCR) are for very large texts; they
                // are not followed.
                if (type != incr && format == 8) {
                    text.assign((const char *)data, strnlen((const char *)data, numItems));
                }
                XFree(data);
            }
        }
    }
    if (info.info.x11.unlock_func != nullptr) info.info.x11.unlock_func();
    return copyText(text.c_str());
}
