/*
 * Carries one request from start to answer for the pages built on it. While it runs the menu
 * button is hidden; takeResponse yields nothing until the request ends, and passes a failed or
 * refused one to fail, which shows the button again.
 */
#include "pages/MenuRequestPage.h"

#include <string>

#include "ostrakit/game/game.h"
#include "ostrakit/util/log/AppLog.h"
#include "shell/shellState.h"

void readAnswerFields(const ServerResponse &inResponse,
                      std::initializer_list<AnswerField> inFields) {
    for (const AnswerField &field : inFields) {
        // The text pointer decides the kind. With it null, number is written without a further
        // test, so each entry must set one of the two.
        if (field.text != nullptr) {
            *field.text = inResponse.getToken(field.token);
            if (field.logName != nullptr) {
                AppLog::infoF("%s = %s\n", field.logName, field.text->c_str());
            }
        } else {
            *field.number = inResponse.getInt(field.token);
            if (field.logName != nullptr) {
                AppLog::infoF("%s = %d\n", field.logName, *field.number);
            }
        }
    }
}

MenuRequestPage::MenuRequestPage()
    : mMenuButton(mainFont, 4, -4, translate("returnMenu")), mReturnToMenu(false) {
    addComponent(&mMenuButton);
    mMenuButton.addActionListener(this);
    mMenuButton.setMouseOverTip(translate("returnMenuTip"));
}

void MenuRequestPage::actionPerformed(GUIComponent *inTarget) {
    if (inTarget == &mMenuButton) {
        mReturnToMenu = true;
    }
}

void MenuRequestPage::startWaiting() {
    mMenuButton.setVisible(false);
    setStatus(nullptr, false);
    mReturnToMenu = false;
    setWaiting(true);
}

void MenuRequestPage::fail(const char *inStatusKey) {
    setStatus(inStatusKey, true);
    mMenuButton.setVisible(true);
}

// A null result alone does not tell a running request from a failed one, but for the latter fail
// has already run.
std::unique_ptr<ServerResponse> MenuRequestPage::takeResponse(const char *inDeniedKey) {
    std::string body;
    int result = mRequest.takeFor(this, &body);
    if (result == 0) {
        return nullptr;
    }
    if (result == -1) {
        fail("err_webRequest");
        return nullptr;
    }
    std::unique_ptr<ServerResponse> response(new ServerResponse(body.c_str()));
    if (response->isDenied()) {
        fail(inDeniedKey);
        return nullptr;
    }
    return response;
}
