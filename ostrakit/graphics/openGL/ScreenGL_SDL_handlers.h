// The four handler interfaces through which the screen hands out its frame
// and input events, and the dispatch rules shared by the live input, the
// tests and (later) playback.  No SDL or OpenGL in here.
#ifndef OSTRAKIT_SCREENGL_SDL_HANDLERS_H
#define OSTRAKIT_SCREENGL_SDL_HANDLERS_H

#include "ostrakit/util/SimpleVector.h"

class SceneHandlerGL {
  public:
    virtual ~SceneHandlerGL() {}
    virtual void drawScene() = 0;
};

class MouseHandlerGL {
  public:
    bool mHandlerFlagged = false;

    virtual ~MouseHandlerGL() {}
    // Window pixels, y downwards.
    virtual void mouseMoved(int inX, int inY) = 0;
    virtual void mouseDragged(int inX, int inY) = 0;
    virtual void mousePressed(int inX, int inY) = 0;
    virtual void mouseReleased(int inX, int inY) = 0;
};

class KeyboardHandlerGL {
  public:
    bool mHandlerFlagged = false;
    // Set by a handler to keep the event from the handlers after it.
    bool mEatEvent = false;

    virtual ~KeyboardHandlerGL() {}
    virtual char isFocused() = 0;
    virtual void keyPressed(unsigned char inKey, int inX, int inY) = 0;
    virtual void keyReleased(unsigned char inKey, int inX, int inY) = 0;
    virtual void specialKeyPressed(int inKey, int inX, int inY) = 0;
    virtual void specialKeyReleased(int inKey, int inX, int inY) = 0;
};

class RedrawListenerGL {
  public:
    virtual ~RedrawListenerGL() {}
    // Before each frame is drawn.
    virtual void fireRedraw() = 0;
    // After each frame is drawn.
    virtual void postRedraw() {}
};

enum KeyEventKind {
    KEY_EVENT_PRESS,
    KEY_EVENT_RELEASE,
    SPECIAL_KEY_EVENT_PRESS,
    SPECIAL_KEY_EVENT_RELEASE
};

enum MouseEventKind { MOUSE_EVENT_MOVE, MOUSE_EVENT_DRAG, MOUSE_EVENT_PRESS, MOUSE_EVENT_RELEASE };

// Calls every handler registered when the dispatch starts (handlers added by
// a handler wait for the next event).  When any handler is focused, only the
// focused ones are called; a handler that sets mEatEvent ends the dispatch.
void dispatchKeyEvent(SimpleVector<KeyboardHandlerGL *> *inHandlers, KeyEventKind inKind, int inKey,
                      int inX, int inY);

// Every handler registered at the start, in order.
void dispatchMouseEvent(SimpleVector<MouseHandlerGL *> *inHandlers, MouseEventKind inKind, int inX,
                        int inY);

#endif
