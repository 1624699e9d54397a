#include "pages/MenuRequestPage.h"

#include <string>

#include "ostrakit/game/game.h"
#include "ostrakit/util/log/AppLog.h"
#include "shell/shellState.h"

void readAnswerFields(const ServerResponse &inResponse,
                      std::initializer_list<AnswerField> inFields) {
    for (const AnswerField &field : inFields) {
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

void readFamilyNames(const ServerResponse &inResponse, int inFirstToken, std::string *outWife,
                     std::string *outSon, std::string *outDaughter) {
    readAnswerFields(inResponse, {{"Wife", inFirstToken, outWife, nullptr},
                                  {"Son", inFirstToken + 1, outSon, nullptr},
                                  {"Daughter", inFirstToken + 2, outDaughter, nullptr}});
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

std::unique_ptr<ServerResponse> MenuRequestPage::takeResponse(const char *inDeniedKey) {
    return mRequest.takeResponseFor(this, inDeniedKey,
                                    [this](const char *inStatusKey) { fail(inStatusKey); });
}
