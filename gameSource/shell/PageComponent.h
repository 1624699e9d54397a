// A node of the on-screen tree: every page, button, field, picker and grid.
//
// Positions are relative to the parent's origin, in world units.  Steps,
// draws and input go down the tree (children first, then the node itself);
// tool tips and the waiting state go up to the page at the root.
#ifndef BRICKLORE_PAGE_COMPONENT_H
#define BRICKLORE_PAGE_COMPONENT_H

#include "ostrakit/game/doublePair.h"
#include "ostrakit/util/SimpleVector.h"

// The type an ActionListener receives as the source of a click.
class GUIComponent {
  public:
    virtual ~GUIComponent() {}
};

class PageComponent : public GUIComponent {
  public:
    PageComponent(double inX, double inY);
    virtual ~PageComponent();

    virtual doublePair getCenter();
    virtual void setParent(PageComponent *inParent);
    virtual void setVisible(char inIsVisible);
    virtual char isVisible();
    virtual char isActive();

    virtual void base_step();
    virtual void base_draw(doublePair inViewCenter, double inViewSize);
    virtual void base_keyDown(unsigned char inASCII);

    virtual void setToolTip(const char *inTip);
    virtual void clearToolTip(const char *inTipToClear);

    virtual void clearState() {}

    virtual void step() {}
    virtual void draw() {}
    virtual void pointerMove(float, float) {}
    virtual void pointerDown(float, float) {}
    virtual void pointerDrag(float, float) {}
    virtual void pointerUp(float, float) {}
    virtual void keyDown(unsigned char) {}
    virtual void keyUp(unsigned char) {}
    virtual void specialKeyDown(int) {}
    virtual void specialKeyUp(int) {}

    virtual void setWaiting(char inWaiting, char inWarningOnly = false);

    void setPosition(double inX, double inY);
    doublePair getPosition();
    void setIgnoreEvents(char inIgnoreEvents);

    void base_pointerMove(float inX, float inY);
    void base_pointerDown(float inX, float inY);
    void base_pointerDrag(float inX, float inY);
    void base_pointerUp(float inX, float inY);
    void base_keyUp(unsigned char inASCII);
    void base_specialKeyDown(int inKeyCode);
    void base_specialKeyUp(int inKeyCode);
    void base_clearState();

    void addComponent(PageComponent *inComponent);
    // The children in the order added, for checks that walk the tree.
    int getNumComponents() { return mComponents.size(); }
    PageComponent *getComponent(int inIndex) { return *mComponents.getElement(inIndex); }

    // Asks the parent to send all pointer events to this component only.
    void setHogMouseEvents(char inHogMouseEvents);
    void setMouseEventHog(PageComponent *inHog);

  protected:
    enum PointerEvent { POINTER_MOVE, POINTER_DOWN, POINTER_DRAG, POINTER_UP };
    void routePointer(PointerEvent inEvent, float inX, float inY);
    bool receivesEvents(PageComponent *inChild);

    SimpleVector<PageComponent *> mComponents;
    double mX, mY;
    PageComponent *mParent;
    char mVisible;
    char mIgnoreEvents;
    PageComponent *mMouseEventHog;
};

#endif
