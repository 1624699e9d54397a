// Tells the player that a checkout was lost.  Two of them: one after
// editing (back to the menu) and one after a robbery or self test in which
// the robber is gone (start over).
#ifndef BRICKLORE_STALE_HOUSE_PAGE_H
#define BRICKLORE_STALE_HOUSE_PAGE_H

#include "pages/ButtonFlags.h"
#include "shell/GamePage.h"
#include "widgets/ActionListener.h"
#include "widgets/Button.h"

class StaleHousePage : public GamePage, public ActionListener {
  public:
    explicit StaleHousePage(char inDead);

    virtual char getDone() { return mDone; }
    virtual void actionPerformed(GUIComponent *inTarget) override;

    void setOutOfTime(char inOutOfTime) { mOutOfTime = inOutOfTime; }
    virtual void makeActive(char inFresh) override;

    TextButton *getDoneButton() { return &mDoneButton; }
    const char *getStatusKey() { return mStatusMessageKey; }
    char isStatusError() { return mStatusError; }

  protected:
    TextButton mDoneButton;
    char mDone;
    ButtonFlags mButtonFlags;
    char mDead;
    char mOutOfTime;
};

#endif
