// The words under the waiting icon while a page's request goes unanswered:
// where the game is waiting and on which try, and after a long wait a way
// back to the login page.
#ifndef BRICKLORE_WAIT_NOTICE_H
#define BRICKLORE_WAIT_NOTICE_H

#include <string>

#include "shell/PageComponent.h"
#include "widgets/ActionListener.h"
#include "widgets/Button.h"

class PageRequest;

class WaitNotice : public PageComponent, public ActionListener {
  public:
    // Seconds of waiting before the words show, and before the way back.
    static const int sWordsAfterSeconds = 5;
    static const int sWayBackAfterSeconds = 30;

    explicit WaitNotice(PageRequest *inRequest);

    virtual void step() override;
    virtual void draw() override;
    virtual void actionPerformed(GUIComponent *inTarget) override;

    // The words drawn now, "" while none show (read by tests).
    std::string getWords();
    TextButton *getBackButton() { return &mBackButton; }

    // True once since the player last chose the way back; the shell then
    // shows the login page.
    static bool takeReturnToLogin();

  private:
    PageRequest *mRequest;
    TextButton mBackButton;

    static bool sReturnToLogin;
};

#endif
