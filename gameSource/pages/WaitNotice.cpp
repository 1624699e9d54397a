/*
 * Watches a page's request without owning it and adds words, then a way back, as the wait grows.
 * step() updates the button and draw() asks getWords() afresh, so both vanish once the request
 * stops running. A click cancels the request and leaves a note for takeReturnToLogin().
 */
#include "pages/WaitNotice.h"

#include "elements/formatText.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "ostrakit/game/gameGraphics.h"
#include "pages/PageRequest.h"
#include "shell/shellState.h"

// Static, so a click on any page's notice reaches the same poll.
bool WaitNotice::sReturnToLogin = false;

WaitNotice::WaitNotice(PageRequest *inRequest)
    : PageComponent(0, 0),
      mRequest(inRequest),
      mBackButton(mainFont, -4, -4, translate("waitBackToLogin")) {
    addComponent(&mBackButton);
    mBackButton.addActionListener(this);
    mBackButton.setVisible(false);
}

void WaitNotice::step() {
    // Strictly more than the limit: at 30 seconds the button is still hidden.
    mBackButton.setVisible(mRequest->isRunning() &&
                           mRequest->getWaitedSeconds() > sWayBackAfterSeconds);
}

std::string WaitNotice::getWords() {
    if (!mRequest->isRunning() || mRequest->getWaitedSeconds() <= sWordsAfterSeconds) {
        return "";
    }
    int attempt = mRequest->getAttempt();
    // An attempt count of 0 is shown as try 1. The formatted text is ours to free once copied.
    char *text = formatText(translate("waitingForServer"),
                            {mRequest->getServerAddress().c_str(), attempt > 0 ? attempt : 1});
    std::string words = text;
    delete[] text;
    return words;
}

void WaitNotice::draw() {
    std::string words = getWords();
    if (words.empty()) {
        return;
    }
    // Under the waiting icon and its slow-response warning in the top
    // right corner, in the small font so that a long address still fits
    // the window.
    setDrawColor(1, 1, 1, 1);
    tinyFont->drawString(words.c_str(), {9.75, 5.5}, alignRight);
}

void WaitNotice::actionPerformed(GUIComponent *inTarget) {
    if (inTarget != &mBackButton) {
        return;
    }
    mRequest->cancel();
    mBackButton.setVisible(false);
    setWaiting(false);
    sReturnToLogin = true;
}

bool WaitNotice::takeReturnToLogin() {
    bool asked = sReturnToLogin;
    // Reading clears the request, so one click leads to login once.
    sReturnToLogin = false;
    return asked;
}
