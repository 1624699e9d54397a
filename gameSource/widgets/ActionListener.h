// Click notification of every widget: the widget itself is the source.
#ifndef BRICKLORE_ACTION_LISTENER_H
#define BRICKLORE_ACTION_LISTENER_H

class GUIComponent;

class ActionListener {
  public:
    virtual ~ActionListener() {}
    virtual void actionPerformed(GUIComponent *inTarget) = 0;
};

#endif
