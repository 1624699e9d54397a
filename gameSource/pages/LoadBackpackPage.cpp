/*
 * Joins a backpack loader to a live page: loader activity counts as player activity, loader
 * messages become the page's status, and each fresh visit restarts the loader.
 */
#include "pages/LoadBackpackPage.h"

#include "widgets/EyedropperStatusDisplay.h"

LoadBackpackPage::LoadBackpackPage() {
    addComponent(&mLoader);
    mLoader.setActivityHandler([this]() { actionHappened(); });
    mLoader.setStatusHandler(
        [this](const char *inKey, char inError) { setStatus(inKey, inError); });
}

void LoadBackpackPage::makeActive(char inFresh) {
    LiveHousePage::makeActive(inFresh);
    if (inFresh) {
        setStatus(nullptr, false);
        mLoader.startVisit();
    }
}

void LoadBackpackPage::drawUnderComponents(doublePair, double) {
    drawBalance(mLoader.getLootValue(), 0);
}
