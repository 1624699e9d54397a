/*
 * Hands one key or mouse event to the registered handlers in vector order. A dispatch first flags
 * the handlers present, then repeatedly takes the first one still flagged, clears its flag and
 * calls it, so the list may change between calls. Key events are also narrowed by focus and can be
 * stopped through mEatEvent, while mouse events go to all the flagged handlers that are still in
 * the list when their turn comes.
 */
#include "ostrakit/graphics/openGL/ScreenGL_SDL_handlers.h"

// A handler may add or remove handlers while it runs, so the vector is
// searched afresh for the first handler still flagged.
template <class T>
static T *nextFlagged(SimpleVector<T *> *inHandlers) {
    for (int i = 0; i < inHandlers->size(); i++) {
        T *h = *inHandlers->getElement(i);
        if (h->mHandlerFlagged) return h;
    }
    return nullptr;
}

static void callKeyHandler(KeyboardHandlerGL *inHandler, KeyEventKind inKind, int inKey, int inX,
                           int inY) {
    switch (inKind) {
        case KEY_EVENT_PRESS:
            inHandler->keyPressed((unsigned char)inKey, inX, inY);
            break;
        case KEY_EVENT_RELEASE:
            inHandler->keyReleased((unsigned char)inKey, inX, inY);
            break;
        case SPECIAL_KEY_EVENT_PRESS:
            inHandler->specialKeyPressed(inKey, inX, inY);
            break;
        case SPECIAL_KEY_EVENT_RELEASE:
            inHandler->specialKeyReleased(inKey, inX, inY);
            break;
    }
}

void dispatchKeyEvent(SimpleVector<KeyboardHandlerGL *> *inHandlers, KeyEventKind inKind, int inKey,
                      int inX, int inY) {
    // Settled once, before any handler runs: if focus is dropped during the dispatch, the
    // unfocused handlers are still skipped.
    bool someFocused = false;
    for (int i = 0; i < inHandlers->size(); i++) {
        if ((*inHandlers->getElement(i))->isFocused()) someFocused = true;
        (*inHandlers->getElement(i))->mHandlerFlagged = true;
    }
    KeyboardHandlerGL *h;
    while ((h = nextFlagged(inHandlers)) != nullptr) {
        // Cleared before the call, so each pass uses up one flag and the loop ends.
        h->mHandlerFlagged = false;
        if (someFocused && !h->isFocused()) continue;
        callKeyHandler(h, inKind, inKey, inX, inY);
        if (h->mEatEvent) {
            // Reset at once, or it would also end the dispatch of the next event this handler
            // gets.
            h->mEatEvent = false;
            break;
        }
    }
    // An eaten event leaves the handlers after it still flagged.
    for (int i = 0; i < inHandlers->size(); i++) {
        (*inHandlers->getElement(i))->mHandlerFlagged = false;
    }
}

void dispatchMouseEvent(SimpleVector<MouseHandlerGL *> *inHandlers, MouseEventKind inKind, int inX,
                        int inY) {
    for (int i = 0; i < inHandlers->size(); i++) {
        (*inHandlers->getElement(i))->mHandlerFlagged = true;
    }
    MouseHandlerGL *h;
    while ((h = nextFlagged(inHandlers)) != nullptr) {
        h->mHandlerFlagged = false;
        switch (inKind) {
            case MOUSE_EVENT_MOVE:
                h->mouseMoved(inX, inY);
                break;
            case MOUSE_EVENT_DRAG:
                h->mouseDragged(inX, inY);
                break;
            case MOUSE_EVENT_PRESS:
                h->mousePressed(inX, inY);
                break;
            case MOUSE_EVENT_RELEASE:
                h->mouseReleased(inX, inY);
                break;
        }
    }
    for (int i = 0; i < inHandlers->size(); i++) {
        (*inHandlers->getElement(i))->mHandlerFlagged = false;
    }
}
