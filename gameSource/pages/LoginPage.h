// The first page of every run: e-mail and download code, then three
// requests (reflector, user, ticket).  A saved account logs in without a
// key press.
#ifndef BRICKLORE_LOGIN_PAGE_H
#define BRICKLORE_LOGIN_PAGE_H

#include "pages/PageRequest.h"
#include "shell/GamePage.h"
#include "widgets/ActionListener.h"
#include "widgets/Button.h"
#include "widgets/TextField.h"

class LoginPage : public GamePage, public ActionListener {
  public:
    LoginPage();
    virtual ~LoginPage();

    char getLoginDone() { return mLoggedIn; }
    char isLoginBlocked() { return mLoginBlocked; }
    // Back to the start, logged out, for the way back from a long wait: the
    // next activation asks for the account instead of logging in by itself.
    void startOver();

    virtual void actionPerformed(GUIComponent *inTarget) override;
    virtual void step() override;
    virtual void draw(doublePair inViewCenter, double inViewSize) override;
    virtual void makeActive(char inFresh) override;
    virtual void makeNotActive() override;
    virtual void keyDown(unsigned char inASCII) override;
    virtual void specialKeyDown(int inKeyCode) override;

    // For tests and the shell's drawing checks.
    TextField *getEmailField() { return &mEmailField; }
    TextField *getTicketField() { return &mTicketField; }
    TextButton *getLoginButton() { return &mLoginButton; }
    Button *getAtSignButton() { return &mAtSignButton; }
    Button *getPasteButton() { return &mPasteButton; }
    const char *getStatusKey() { return mStatusMessageKey; }
    // The key of the last failure shown (also when shown filled in).
    const char *getFailureKey() { return mFailureKey; }
    const char *getStatusText() { return mStatusMessage; }
    char isStatusError() { return mStatusError; }
    char isRequestOpen() { return mRequest.isRunning(); }
    PageRequest *getRequest() { return &mRequest; }

  protected:
    void startLogin(char inFreshLogin);
    void acceptInput();
    void switchFields();
    // With inAddress, the key's text is filled with it.
    void failAndAcceptInput(const char *inStatusKey, const char *inAddress = nullptr);
    void forgetServerURL();

    TextField mEmailField;
    TextField mTicketField;
    TextField *mFields[2];
    TextButton mAtSignButton;
    KeyEquivalentTextButton mPasteButton;
    TextButton mLoginButton;

    char mHaveServerURL;
    char mLoggedIn;
    char mLoginBlocked;
    char mNoAutoLogin;
    int mRequestSteps;
    const char *mFailureKey;
    PageRequest mRequest;
};

// True when a reflector's answer (already trimmed) may be used as the game
// server's address: "http://", ".php", and no blanks or control characters.
bool isUsableServerURL(const char *inURL);

#endif
