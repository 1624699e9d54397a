// The listeners of one widget, called in the order they were added.
#ifndef BRICKLORE_ACTION_LISTENER_LIST_H
#define BRICKLORE_ACTION_LISTENER_LIST_H

#include "ostrakit/util/SimpleVector.h"
#include "widgets/ActionListener.h"

class ActionListenerList {
  public:
    virtual ~ActionListenerList() {}

    // Not owned; the same listener may be added twice and is then called
    // twice.
    virtual void addActionListener(ActionListener *inListener);
    // Removes the first equal entry.
    virtual void removeActionListener(ActionListener *inListener);
    virtual char isListening(ActionListener *inListener);
    virtual void fireActionPerformed(GUIComponent *inSource);

  protected:
    SimpleVector<ActionListener *> mListenerVector;
};

#endif
