/*
 * Draws a closing message looked up by key, with an optional line of plain text under it that the
 * page owns.
 */
#include "shell/FinalMessagePage.h"

#include "ostrakit/game/Font.h"
#include "ostrakit/util/stringUtils.h"
#include "shell/message.h"
#include "shell/shellState.h"

FinalMessagePage::FinalMessagePage() : mKey(""), mSubMessage(nullptr) {}

FinalMessagePage::~FinalMessagePage() { delete[] mSubMessage; }

void FinalMessagePage::setMessageKey(const char *inKey) { mKey = inKey != nullptr ? inKey : ""; }

void FinalMessagePage::setSubMessage(const char *inText) {
    delete[] mSubMessage;
    mSubMessage = inText != nullptr ? stringDuplicate(inText) : nullptr;
}

void FinalMessagePage::makeActive(char inFresh) {
    // The waiting state is shared by all pages, so a wait left on by the page before is ended
    // here.
    if (inFresh) {
        setWaiting(false, false);
    }
}

void FinalMessagePage::draw(doublePair, double) {
    drawMessage(mKey, {0, 1}, false, 1.0);
    // Without a reason text the page shows the translated message alone.
    if (mSubMessage != nullptr) {
        // The server's reason text is shown as it is, never translated.
        if (mainFont != nullptr) {
            setDrawColor(1, 1, 1, 1);
            mainFont->drawString(mSubMessage, {0, -3}, alignCenter);
        }
    }
}
