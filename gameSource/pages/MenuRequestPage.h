// The base of the pages that, shown fresh, put one request to the server
// and wait for it (the own and the robbery check-out, the tape fetches): a
// failure or refusal shows its message and the way back to the menu.
#ifndef BRICKLORE_MENU_REQUEST_PAGE_H
#define BRICKLORE_MENU_REQUEST_PAGE_H

#include <initializer_list>
#include <memory>
#include <string>

#include "pages/PageRequest.h"
#include "protocol/serverResponse.h"
#include "shell/GamePage.h"
#include "widgets/ActionListener.h"
#include "widgets/Button.h"

// One value of a well-formed answer: its token read into text or number,
// and logged as "name = value" unless the name is null.
struct AnswerField {
    const char *logName;
    int token;
    std::string *text;
    int *number;
};
void readAnswerFields(const ServerResponse &inResponse,
                      std::initializer_list<AnswerField> inFields);
// The wife's, son's and daughter's names, three tokens from inFirstToken.
void readFamilyNames(const ServerResponse &inResponse, int inFirstToken, std::string *outWife,
                     std::string *outSon, std::string *outDaughter);

class MenuRequestPage : public GamePage, public ActionListener {
  public:
    MenuRequestPage();

    virtual char getReturnToMenu() { return mReturnToMenu; }
    virtual void actionPerformed(GUIComponent *inTarget) override;

    // Read by tests.
    TextButton *getMenuButton() { return &mMenuButton; }
    const char *getStatusKey() { return mStatusMessageKey; }
    char isStatusError() { return mStatusError; }
    char isRequestOpen() { return mRequest.isRunning(); }
    PageRequest *getRequest() { return &mRequest; }

  protected:
    // After the request is started: the button hides, the status clears
    // and the waiting icon shows.
    void startWaiting();
    // Shows the error and the button back.
    virtual void fail(const char *inStatusKey);
    // The answer once the request has ended (waiting stops).  Null while it
    // runs, and after a failed request or a refusal (inDeniedKey), which
    // have gone to fail.
    std::unique_ptr<ServerResponse> takeResponse(const char *inDeniedKey);

    PageRequest mRequest;
    TextButton mMenuButton;
    char mReturnToMenu;
};

#endif
