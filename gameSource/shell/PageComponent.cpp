/*
 * Passes steps, drawing and input down a tree of components, and tool tips and waiting requests up
 * it. The base_ methods for steps, drawing and input visit the children in the order added and
 * then call the node's own hook, which subclasses override. Drawing and pointer routing both apply
 * the node's position, so children and hooks work in local coordinates. The upward calls need
 * mParent, which addComponent sets, and do nothing without it.
 */
#include "shell/PageComponent.h"

#include "ostrakit/game/game.h"

PageComponent::PageComponent(double inX, double inY)
    : mX(inX),
      mY(inY),
      mParent(nullptr),
      mVisible(true),
      mIgnoreEvents(false),
      mMouseEventHog(nullptr) {}

// The children are held as bare pointers and are not deleted here; their lifetime is managed
// outside this class.
PageComponent::~PageComponent() {}

doublePair PageComponent::getCenter() { return {mX, mY}; }

void PageComponent::setParent(PageComponent *inParent) { mParent = inParent; }

void PageComponent::setVisible(char inIsVisible) { mVisible = inIsVisible; }

char PageComponent::isVisible() { return mVisible; }

// An override that returns false stops steps and input for the component while it is still drawn.
char PageComponent::isActive() { return true; }

void PageComponent::setPosition(double inX, double inY) {
    mX = inX;
    mY = inY;
}

doublePair PageComponent::getPosition() { return {mX, mY}; }

void PageComponent::setIgnoreEvents(char inIgnoreEvents) { mIgnoreEvents = inIgnoreEvents; }

// The child must not be null. Duplicates are not filtered: a child added twice is stepped and
// drawn twice.
void PageComponent::addComponent(PageComponent *inComponent) {
    mComponents.push_back(inComponent);
    inComponent->setParent(this);
}

// Asked by the parent, so a hidden or inactive child cuts off its whole subtree.
bool PageComponent::receivesEvents(PageComponent *inChild) {
    return inChild->isVisible() && inChild->isActive();
}

void PageComponent::base_step() {
    for (int i = 0; i < mComponents.size(); i++) {
        PageComponent *child = *mComponents.getElement(i);
        if (receivesEvents(child)) {
            child->base_step();
        }
    }
    step();
}

void PageComponent::base_draw(doublePair inViewCenter, double inViewSize) {
    doublePair oldCenter = getViewCenterPosition();
    // Moving the view by minus the position moves the drawing by plus it: with the view at (0, 0)
    // and the node at (3, 2), the view goes to (-3, -2) and local (0, 0) appears at (3, 2). Nested
    // nodes add up.
    setViewCenterPosition((float)(oldCenter.x - mX), (float)(oldCenter.y - mY));
    for (int i = 0; i < mComponents.size(); i++) {
        PageComponent *child = *mComponents.getElement(i);
        // Inactive children are still drawn; only hidden ones are not.
        if (child->isVisible()) {
            child->base_draw(inViewCenter, inViewSize);
        }
    }
    draw();
    // Siblings drawn next rely on the parent's view being back in place.
    setViewCenterPosition((float)oldCenter.x, (float)oldCenter.y);
}

void PageComponent::routePointer(PointerEvent inEvent, float inX, float inY) {
    // Releases still pass, so a component pressed before events were ignored can finish its press.
    if (mIgnoreEvents && inEvent != POINTER_UP) {
        return;
    }
    // A pointer at (5, 4) over a node at (3, 2) becomes (2, 2), which each child then reduces by
    // its own position.
    float x = (float)(inX - mX);
    float y = (float)(inY - mY);

    auto deliver = [&](PageComponent *inChild) {
        switch (inEvent) {
            case POINTER_MOVE:
                inChild->base_pointerMove(x, y);
                break;
            case POINTER_DOWN:
                inChild->base_pointerDown(x, y);
                break;
            case POINTER_DRAG:
                inChild->base_pointerDrag(x, y);
                break;
            case POINTER_UP:
                inChild->base_pointerUp(x, y);
                break;
        }
    };

    if (mMouseEventHog != nullptr) {
        // A hog that is hidden or inactive still blocks its siblings: no child gets the event
        // then.
        if (receivesEvents(mMouseEventHog)) {
            deliver(mMouseEventHog);
        }
    } else {
        for (int i = 0; i < mComponents.size(); i++) {
            PageComponent *child = *mComponents.getElement(i);
            if (receivesEvents(child)) {
                deliver(child);
            }
        }
    }

    // The node's own hook runs whether or not a child hogs the pointer.
    switch (inEvent) {
        case POINTER_MOVE:
            pointerMove(x, y);
            break;
        case POINTER_DOWN:
            pointerDown(x, y);
            break;
        case POINTER_DRAG:
            pointerDrag(x, y);
            break;
        case POINTER_UP:
            pointerUp(x, y);
            break;
    }
}

void PageComponent::base_pointerMove(float inX, float inY) { routePointer(POINTER_MOVE, inX, inY); }

void PageComponent::base_pointerDown(float inX, float inY) { routePointer(POINTER_DOWN, inX, inY); }

void PageComponent::base_pointerDrag(float inX, float inY) { routePointer(POINTER_DRAG, inX, inY); }

void PageComponent::base_pointerUp(float inX, float inY) { routePointer(POINTER_UP, inX, inY); }

void PageComponent::base_keyDown(unsigned char inASCII) {
    if (mIgnoreEvents) {
        return;
    }
    for (int i = 0; i < mComponents.size(); i++) {
        PageComponent *child = *mComponents.getElement(i);
        if (receivesEvents(child)) {
            child->base_keyDown(inASCII);
        }
    }
    keyDown(inASCII);
}

// Unlike base_keyDown, this does not check mIgnoreEvents, so a key held when events were switched
// off still gets its release.
void PageComponent::base_keyUp(unsigned char inASCII) {
    for (int i = 0; i < mComponents.size(); i++) {
        PageComponent *child = *mComponents.getElement(i);
        if (receivesEvents(child)) {
            child->base_keyUp(inASCII);
        }
    }
    keyUp(inASCII);
}

void PageComponent::base_specialKeyDown(int inKeyCode) {
    if (mIgnoreEvents) {
        return;
    }
    for (int i = 0; i < mComponents.size(); i++) {
        PageComponent *child = *mComponents.getElement(i);
        if (receivesEvents(child)) {
            child->base_specialKeyDown(inKeyCode);
        }
    }
    specialKeyDown(inKeyCode);
}

// Releases pass while events are ignored, as in base_keyUp.
void PageComponent::base_specialKeyUp(int inKeyCode) {
    for (int i = 0; i < mComponents.size(); i++) {
        PageComponent *child = *mComponents.getElement(i);
        if (receivesEvents(child)) {
            child->base_specialKeyUp(inKeyCode);
        }
    }
    specialKeyUp(inKeyCode);
}

// Reaches hidden and inactive children too, so no hog or old state is left below this node.
void PageComponent::base_clearState() {
    mMouseEventHog = nullptr;
    for (int i = 0; i < mComponents.size(); i++) {
        (*mComponents.getElement(i))->base_clearState();
    }
    clearState();
}

// Climbs one parent per call until an override such as GamePage's takes the tip.
void PageComponent::setToolTip(const char *inTip) {
    if (mParent != nullptr) {
        mParent->setToolTip(inTip);
    }
}

void PageComponent::clearToolTip(const char *inTipToClear) {
    if (mParent != nullptr) {
        mParent->clearToolTip(inTipToClear);
    }
}

void PageComponent::setWaiting(char inWaiting, char inWarningOnly) {
    if (mParent != nullptr) {
        mParent->setWaiting(inWaiting, inWarningOnly);
    }
}

// Works one level up only: siblings lose pointer events, while the grandparent routes as before.
// Passing false clears the parent's hog, whichever child it was.
void PageComponent::setHogMouseEvents(char inHogMouseEvents) {
    if (mParent != nullptr) {
        mParent->setMouseEventHog(inHogMouseEvents ? this : nullptr);
    }
}

void PageComponent::setMouseEventHog(PageComponent *inHog) { mMouseEventHog = inHog; }
