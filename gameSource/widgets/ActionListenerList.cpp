#include "widgets/ActionListenerList.h"

void ActionListenerList::addActionListener(ActionListener *inListener) {
    mListenerVector.push_back(inListener);
}

void ActionListenerList::removeActionListener(ActionListener *inListener) {
    for (int i = 0; i < mListenerVector.size(); i++) {
        if (*mListenerVector.getElement(i) == inListener) {
            mListenerVector.deleteElement(i);
            return;
        }
    }
}

char ActionListenerList::isListening(ActionListener *inListener) {
    for (int i = 0; i < mListenerVector.size(); i++) {
        if (*mListenerVector.getElement(i) == inListener) {
            return true;
        }
    }
    return false;
}

void ActionListenerList::fireActionPerformed(GUIComponent *inSource) {
    // A listener may remove itself (or others) while being called; walk a
    // copy so nobody is skipped or called through a stale slot.
    int count = mListenerVector.size();
    SimpleVector<ActionListener *> listeners;
    for (int i = 0; i < count; i++) {
        listeners.push_back(*mListenerVector.getElement(i));
    }
    for (int i = 0; i < count; i++) {
        (*listeners.getElement(i))->actionPerformed(inSource);
    }
}
