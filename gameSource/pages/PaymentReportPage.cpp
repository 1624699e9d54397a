/*
 * Shows a few stored figures as translated lines of text and waits for one button. The caller
 * hands the figures to setPayments, makes the page active and polls getDone until the button sets
 * the flag; draw only reads what was stored.
 */
#include "pages/PaymentReportPage.h"

#include "elements/formatText.h"
#include "ostrakit/game/game.h"
#include "ostrakit/util/stringUtils.h"
#include "shell/message.h"
#include "shell/shellState.h"

namespace {

void drawFormatted(const char *inKey, std::initializer_list<TextArg> inArgs, double inY) {
    char *text = formatText(translate(inKey), inArgs);
    drawMessage(text, {0, inY}, false, 1.0);
    delete[] text;
}

}  // namespace

PaymentReportPage::PaymentReportPage()
    : mDoneButton(mainFont, 4, -4, translate("okay")),
      mDone(false),
      mWifeName(nullptr),
      mPaymentCount(0),
      mYouPaidTotal(0),
      mWifePaidTotal(0) {
    addComponent(&mDoneButton);
    mDoneButton.addActionListener(this);
}

PaymentReportPage::~PaymentReportPage() { delete[] mWifeName; }

void PaymentReportPage::actionPerformed(GUIComponent *inTarget) {
    if (inTarget == &mDoneButton) {
        mDone = true;
    }
}

void PaymentReportPage::setPayments(const char *inWifeName, int inPaymentCount, int inYouPaidTotal,
                                    int inWifePaidTotal) {
    delete[] mWifeName;
    // A null name becomes an empty string; the destructor frees the copy.
    mWifeName = stringDuplicate(inWifeName != nullptr ? inWifeName : "");
    mPaymentCount = inPaymentCount;
    mYouPaidTotal = inYouPaidTotal;
    mWifePaidTotal = inWifePaidTotal;
}

void PaymentReportPage::makeActive(char inFresh) {
    // Only the flags are reset, so payments set before activation survive it.
    if (inFresh) {
        mDone = false;
        mStatusError = false;
    }
}

void PaymentReportPage::draw(doublePair, double) {
    // Counts of 0 and 1 take the singular text, 2 and up the plural.
    drawFormatted(mPaymentCount < 2 ? "workReport" : "workReportPlural", {mPaymentCount}, 1);
    drawFormatted("youEarnReport", {mYouPaidTotal}, 0);
    // With a wife total of 0 this line is left out and two lines remain.
    if (mWifePaidTotal >= 1) {
        drawFormatted("wifeEarnReport", {mWifeName != nullptr ? mWifeName : "", mWifePaidTotal},
                      -1);
    }
}
