/*
 * Shows the figures given to setPayments() as up to three lines of text and waits for the okay
 * button, whose press getDone() then reports. The figures stay until they are set again, since
 * makeActive() resets only the flags.
 */
#include "pages/PaymentReportPage.h"

#include "elements/formatText.h"
#include "ostrakit/game/game.h"
#include "ostrakit/util/stringUtils.h"
#include "shell/message.h"
#include "shell/shellState.h"

namespace {

// The formatted text is a heap array owned here and is made anew for each draw.
void drawFormatted(const char *inKey, std::initializer_list<TextArg> inArgs, double inY) {
    char *text = formatText(translate(inKey), inArgs);
    drawMessage(text, {0, inY}, false, 1.0);
    delete[] text;
}

}  // namespace

PaymentReportPage::PaymentReportPage()
    : mDoneButton(mainFont, 4, -4, translate("okay")),
      mDone(false),
      mPaymentCount(0),
      mYouPaidTotal(0),
      mWifePaidTotal(0) {
    addComponent(&mDoneButton);
    mDoneButton.addActionListener(this);
}

PaymentReportPage::~PaymentReportPage() {}

void PaymentReportPage::actionPerformed(GUIComponent *inTarget) {
    if (inTarget == &mDoneButton) {
        mDone = true;
    }
}

void PaymentReportPage::setPayments(const std::string &inWifeName, int inPaymentCount,
                                    int inYouPaidTotal, int inWifePaidTotal) {
    mWifeName = inWifeName;
    mPaymentCount = inPaymentCount;
    mYouPaidTotal = inYouPaidTotal;
    mWifePaidTotal = inWifePaidTotal;
}

void PaymentReportPage::makeActive(char inFresh) {
    if (inFresh) {
        // Without this a second showing would count as finished at once.
        mDone = false;
        mStatusError = false;
    }
}

void PaymentReportPage::draw(doublePair, double) {
    // Counts of 0 and 1 take the singular text, 2 and up the plural.
    drawFormatted(mPaymentCount < 2 ? "workReport" : "workReportPlural", {mPaymentCount}, 1);
    drawFormatted("youEarnReport", {mYouPaidTotal}, 0);
    // A wife total below 1 leaves her line out.
    if (mWifePaidTotal >= 1) {
        drawFormatted("wifeEarnReport", {mWifeName.c_str(), mWifePaidTotal}, -1);
    }
}
