/*
 * Logs the player in by a chain of three requests, each started from the answer to the one before.
 * The reflector names the game server, that server turns the e-mail into a user id and sequence
 * number, and a last check then confirms the account. Step works out which answer it is waiting
 * for from mHaveServerURL and the global userID, so a failure path must leave these two at the
 * point where the next try should begin. The typed account is saved only once the last check
 * succeeds.
 */
#include "pages/LoginPage.h"

#include <ctype.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "ostrakit/game/game.h"
#include "ostrakit/network/web/URLUtils.h"
#include "ostrakit/util/SettingsManager.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"
#include "protocol/loginState.h"
#include "protocol/serverResponse.h"
#include "shell/message.h"
#include "shell/shellState.h"

namespace {

// Download codes never contain 0, 1, I or O, so none can be misread.
const char *downloadCodeChars = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ-";

// Frames every answer is held back after the login button, so the login
// message is always seen: one second at the target frame rate.
int minRequestSteps = 60;

enum LoginPhase { REFLECTOR_PHASE, USER_PHASE, TICKET_PHASE };

}  // namespace

bool isUsableServerURL(const char *inURL) {
    if (inURL == nullptr || strncmp(inURL, "http://", 7) != 0 || strstr(inURL, ".php") == nullptr) {
        return false;
    }
    for (const char *p = inURL; *p != '\0'; p++) {
        // Where char is signed, a byte above 127 would be negative and fail the test below; as
        // unsigned it passes.
        unsigned char c = (unsigned char)*p;
        if (c <= 32 || c == 127) {
            return false;
        }
    }
    return true;
}

LoginPage::LoginPage()
    : mEmailField(mainFontFixed, mainFont, 0, 1, 16, false, translate("email"), nullptr, " "),
      mTicketField(mainFontFixed, mainFont, 0, -1, 16, true, translate("downloadCode"),
                   downloadCodeChars, nullptr),
      mAtSignButton(mainFont, 6, 1, "@"),
      mPasteButton(mainFont, 6, -1, translate("paste"), 'v', 'V'),
      mLoginButton(mainFont, 4, -4, translate("loginButton")),
      mHaveServerURL(false),
      mLoggedIn(false),
      mLoginBlocked(false),
      mRequestSteps(0),
      mRequest("Server response: ") {
    minRequestSteps = (int)(60 / frameRateFactor);

    // The code is a credential: shown as stars, kept as typed.
    mTicketField.setDrawMasked(true);

    mFields[0] = &mEmailField;
    mFields[1] = &mTicketField;

    addComponent(&mEmailField);
    addComponent(&mTicketField);
    addComponent(&mAtSignButton);
    addComponent(&mPasteButton);
    addComponent(&mLoginButton);

    mAtSignButton.setMouseOverTip(translate("atSignTip"));
    mPasteButton.setMouseOverTip(translate("pasteTip"));
    mLoginButton.setMouseOverTip(translate("loginButtonTip"));
    mAtSignButton.addActionListener(this);
    mPasteButton.addActionListener(this);
    mLoginButton.addActionListener(this);

    setTipPosition(true);
}

LoginPage::~LoginPage() {}

void LoginPage::acceptInput() {
    mEmailField.setActive(true);
    mTicketField.setActive(true);
    mEmailField.focus();
    setWaiting(false);
}

// Leaves the server address and user id alone; callers that want the next try to start at an
// earlier request reset them themselves.
void LoginPage::failAndAcceptInput(const char *inStatusKey) {
    AppLog::infoF("Login did not go through: %s", inStatusKey);
    setStatus(inStatusKey, true);
    acceptInput();
    mLoginButton.setVisible(true);
}

void LoginPage::forgetServerURL() {
    delete[] serverURL;
    serverURL = nullptr;
    mHaveServerURL = false;
}

// With neither field focused nothing happens. The second test must be an else, or focus just moved
// to the second field would jump straight back.
void LoginPage::switchFields() {
    if (mFields[0]->isFocused()) {
        mFields[1]->focus();
    } else if (mFields[1]->isFocused()) {
        mFields[0]->focus();
    }
}

// Begins with the user request when an address is already held, otherwise with the reflector. Only
// a fresh login resets the step count; the call from step passes false, so the hold on answers is
// served once per login rather than once per request.
void LoginPage::startLogin(char inFreshLogin) {
    if (inFreshLogin) {
        mRequestSteps = 0;
    }
    mLoginButton.setVisible(false);
    mEmailField.unfocus();
    mTicketField.unfocus();
    mEmailField.setActive(false);
    mTicketField.setActive(false);

    char *encoded = URLUtils::urlEncode(mEmailField.getText().c_str());

    // Neither request is signed: the ticket needs the user id it asks for.
    if (mHaveServerURL) {
        mRequest.getUnsigned(fieldText("%s?action=check_user&email=%s", serverURL, encoded));
    } else {
        mRequest.getUnsigned(fieldText("%s?action=reflect&email=%s",
                                       reflectorURL != nullptr ? reflectorURL : "", encoded));
    }
    delete[] encoded;

    setStatus("loginMessage", false);
    setWaiting(true);
}

void LoginPage::step() {
    mPasteButton.setVisible(isClipboardSupported() && mTicketField.isFocused());
    mAtSignButton.setVisible(mEmailField.isFocused());

    if (mRequest.isRunning()) {
        mRequestSteps++;
    }

    LoginPhase phase = TICKET_PHASE;
    if (!mHaveServerURL) {
        phase = REFLECTOR_PHASE;
    } else if (userID == -1) {
        phase = USER_PHASE;
    }
    if (phase == TICKET_PHASE && mLoggedIn) {
        return;
    }
    if (!mRequest.isRunning()) {
        return;
    }

    // With a minimum of 60, steps 1 to 60 are held and the answer is first taken in step 61.
    if (mRequestSteps <= minRequestSteps) {
        // The answer is held back; the request still moves on.
        mRequest.stepOnly();
        return;
    }
    std::string body;
    int result = mRequest.take(&body);
    // Only the last phase ends the waiting here; earlier ones carry it into the next request or
    // end it in their own branch.
    if (phase == TICKET_PHASE && result != 0) {
        setWaiting(false);
    }
    if (result == 0) {
        return;
    }
    // An address already held survives a failed request, so the next try goes straight to
    // check_user. After the ticket request userID must be cleared as well, or step would take the
    // next check_user answer for a ticket answer.
    if (result == -1) {
        failAndAcceptInput("err_webRequest");
        if (phase == TICKET_PHASE) {
            userID = -1;
        }
        return;
    }

    ServerResponse response(body.c_str());

    if (phase == REFLECTOR_PHASE) {
        if (response.isDenied()) {
            failAndAcceptInput("loginFailed");
        } else {
            char *trimmed = trimWhitespace(body.c_str());
            if (isUsableServerURL(trimmed)) {
                delete[] serverURL;
                serverURL = trimmed;
                mHaveServerURL = true;
                startLogin(false);
            } else {
                delete[] trimmed;
                failAndAcceptInput("reflectorFailed");
            }
        }
    } else if (phase == USER_PHASE) {
        if (response.isDenied()) {
            forgetServerURL();
            failAndAcceptInput("loginFailed");
            return;
        }
        // Read into locals: the login state changes only for a complete,
        // well-formed answer, so a broken one cannot leave a user id behind
        // that would skip the ticket check on the next try.
        int minVersion = 0, readUserID = -1, admin = 0;
        // Wider than the int it ends up in, so that 3000000000 is read as it stands and then
        // refused by the range check.
        long long sequenceNumber = 0;
        char endWord[10] = "";
        // "12 345 7 0 OK" fills all five values, with 345 as the user id and 7 as the sequence
        // number. In "12 345 7 OK" the fourth number fails to parse, so numRead is 3 and the
        // answer is refused.
        int numRead = sscanf(body.c_str(), "%d %d %lld %d %9s", &minVersion, &readUserID,
                             &sequenceNumber, &admin, endWord);
        // Every ticket counts the sequence number up by one: a number the
        // client cannot count up from is a bad answer.
        if (numRead < 5 || sequenceNumber < 0 || sequenceNumber >= INT_MAX) {
            failAndAcceptInput("err_badServerResponse");
        } else if (minVersion > versionNumber) {
            // The version is judged before the end word. Input is not accepted again: the fields
            // stay inactive and the login button hidden, and mLoginBlocked keeps makeActive from
            // undoing this.
            setStatus("outOfDateClient", true);
            mLoginBlocked = true;
            setWaiting(false);
        } else if (strcmp(endWord, "OK") != 0 || readUserID == -1) {
            failAndAcceptInput("err_badServerResponse");
        } else {
            // Setting userID moves step on to TICKET_PHASE, so it belongs together with the
            // check_hmac request started below, whose fields also carry it.
            userID = readUserID;
            serverSequenceNumber = (int)sequenceNumber;
            playerIsAdmin = admin;
            delete[] downloadCode;
            downloadCode = stringDuplicate(mTicketField.getText().c_str());
            mRequest.get("check_hmac", fieldText("&user_id=%d", userID));
            setWaiting(true);
        }
    } else {
        // "DENIED" first, and "OK" only as a whole word, so that an answer
        // such as "NOT_OK" or "DENIED OK" is no success.
        if (!response.isDenied() && response.hasOK()) {
            AppLog::infoF("Request not denied, result %s\n", body.c_str());
            mLoggedIn = true;
            delete[] userEmail;
            userEmail = stringDuplicate(mEmailField.getText().c_str());
            delete[] downloadCode;
            downloadCode = stringDuplicate(mTicketField.getText().c_str());
            if (!gamePlayingBack) {
                if (!SettingsManager::setPrivateSetting("email", userEmail)) {
                    AppLog::warning("Could not save the e-mail setting");
                }
                if (!SettingsManager::setPrivateSetting("downloadCode", downloadCode)) {
                    AppLog::warning("Could not save the download code setting");
                }
            }
        } else {
            // A refusal sends the next try back to the reflector, with no user id left that would
            // skip the user request.
            userID = -1;
            forgetServerURL();
            failAndAcceptInput("loginFailed");
        }
    }
}

void LoginPage::draw(doublePair, double) { drawMessage("quitMessage", {0, -7}, false, 1.0); }

void LoginPage::makeActive(char inFresh) {
    // A running request, a finished login or an outdated client each keep the fields from being
    // reopened.
    bool idle = !mRequest.isRunning() && !mLoggedIn && !mLoginBlocked;
    if (idle) {
        acceptInput();
    }
    if (!inFresh) {
        return;
    }
    setStatus(nullptr, false);
    if (idle && userEmail != nullptr && downloadCode != nullptr) {
        mEmailField.setText(userEmail);
        mTicketField.setText(downloadCode);
        mLoginButton.setVisible(false);
        startLogin(true);
    }
}

void LoginPage::makeNotActive() {
    mEmailField.unfocus();
    mTicketField.unfocus();
}

void LoginPage::actionPerformed(GUIComponent *inTarget) {
    if (inTarget == &mLoginButton) {
        startLogin(true);
    } else if (inTarget == &mAtSignButton) {
        mEmailField.insertCharacter('@');
    } else if (inTarget == &mPasteButton) {
        char *text = getClipboardText();
        // The field keeps only the characters a code may hold.
        mTicketField.setText(text);
        delete[] text;
    }
}

void LoginPage::keyDown(unsigned char inASCII) {
    // While a request runs, Enter must not start a second one.
    if (mRequest.isRunning() || mLoggedIn) {
        return;
    }
    if (inASCII == 9) {
        switchFields();
    } else if (inASCII == 10 || inASCII == 13) {
        if (mTicketField.isFocused()) {
            startLogin(true);
        } else if (mEmailField.isFocused()) {
            switchFields();
        }
    }
}

void LoginPage::specialKeyDown(int inKeyCode) {
    if (mRequest.isRunning() || mLoggedIn) {
        return;
    }
    // Up and down arrows.
    if (inKeyCode == 101 || inKeyCode == 103) {
        switchFields();
    }
}
