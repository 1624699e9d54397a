// What a page's buttons answer: each button raises its own flag when it
// fires, the shell reads the flags through the page's getters, and the page
// lowers them all when it is freshly shown.
#ifndef BRICKLORE_BUTTON_FLAGS_H
#define BRICKLORE_BUTTON_FLAGS_H

#include <utility>
#include <vector>

#include "widgets/Button.h"

class ButtonFlags {
  public:
    // Puts inButton on inPage, which hears its clicks, and ties it to inFlag.
    template <typename Page>
    void addButton(Page *inPage, Button *inButton, char *inFlag) {
        inPage->addComponent(inButton);
        inButton->addActionListener(inPage);
        mFlags.emplace_back(inButton, inFlag);
    }

    // Raises inTarget's flag; false when inTarget is none of the buttons.
    bool raise(GUIComponent *inTarget) {
        for (const auto &entry : mFlags) {
            if (entry.first == inTarget) {
                *entry.second = true;
                return true;
            }
        }
        return false;
    }

    void lowerAll() {
        for (const auto &entry : mFlags) {
            *entry.second = false;
        }
    }

  private:
    std::vector<std::pair<GUIComponent *, char *>> mFlags;
};

#endif
