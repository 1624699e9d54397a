// The last page of a run: a translated message and an optional reason
// text, shown after a server shutdown or the player's permanent death.
#ifndef BRICKLORE_FINAL_MESSAGE_PAGE_H
#define BRICKLORE_FINAL_MESSAGE_PAGE_H

#include "shell/GamePage.h"

class FinalMessagePage : public GamePage {
  public:
    FinalMessagePage();
    virtual ~FinalMessagePage();

    virtual void draw(doublePair inViewCenter, double inViewSize) override;
    virtual void makeActive(char inFresh) override;

    // Stores the pointer (a language key with static lifetime).
    void setMessageKey(const char *inKey);
    // Copies the text; null clears it.
    void setSubMessage(const char *inText);

    const char *getMessageKey() { return mKey; }
    const char *getSubMessage() { return mSubMessage; }

  protected:
    const char *mKey;
    char *mSubMessage;
};

#endif
