// What the player and their wife were paid while away, shown once after a
// check-out that reports payments, before the edit page.
#ifndef BRICKLORE_PAYMENT_REPORT_PAGE_H
#define BRICKLORE_PAYMENT_REPORT_PAGE_H

#include <string>

#include "shell/GamePage.h"
#include "widgets/ActionListener.h"
#include "widgets/Button.h"

class PaymentReportPage : public GamePage, public ActionListener {
  public:
    PaymentReportPage();
    virtual ~PaymentReportPage();

    virtual char getDone() { return mDone; }
    virtual void actionPerformed(GUIComponent *inTarget) override;

    void setPayments(const std::string &inWifeName, int inPaymentCount, int inYouPaidTotal,
                     int inWifePaidTotal);

    virtual void makeActive(char inFresh) override;
    virtual void draw(doublePair inViewCenter, double inViewSize) override;

    TextButton *getDoneButton() { return &mDoneButton; }

  protected:
    TextButton mDoneButton;
    char mDone;
    std::string mWifeName;
    int mPaymentCount;
    int mYouPaidTotal;
    int mWifePaidTotal;
};

#endif
