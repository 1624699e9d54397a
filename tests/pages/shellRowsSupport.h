// The whole shell driven frame by frame against a loopback game server, as
// the page-table row tests use it: login answers, a 640 x 480 start,
// frames until a condition holds, clicks at world positions.
#ifndef BRICKLORE_TEST_SHELL_ROWS_SUPPORT_H
#define BRICKLORE_TEST_SHELL_ROWS_SUPPORT_H

#include <unistd.h>

#include <string>

#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "protocol/loginState.h"
#include "shell/gameShell.h"
#include "shell/shellState.h"
#include "shellTestSupport.h"

template <class Base>
class ShellRowsTest : public Base {
  protected:
    // The shell builds its own fonts; no login has happened yet.
    void SetUp() override {
        Base::SetUp();
        dropMainFonts();
        delete[] serverURL;
        serverURL = nullptr;
        userID = -1;
    }
    void TearDown() override {
        stopShell();
        Base::TearDown();
    }

    // The reflector at inRoot, the server at inServerURL, user 7 at
    // sequence 100; with inSavedAccount also the saved account, so the
    // shell logs in by itself as soon as it starts.
    template <class Server>
    void answerLogin(Server &inServer, const std::string &inRoot, const std::string &inServerURL,
                     bool inSavedAccount = true) {
        inServer.answer("reflect", inServerURL);
        inServer.answer("check_user", "30 7 100 0 OK");
        inServer.answer("check_hmac", "OK");
        this->mDir->writeSetting("reflectorURL", inRoot + "/reflector.php");
        if (inSavedAccount) {
            saveAccount();
        }
    }
    void saveAccount() {
        this->mDir->writeSetting("email", "me@example.com");
        this->mDir->writeSetting("downloadCode", "ABCD-EFGH");
    }

    void start() {
        initDrawString(640, 480);
        initFrameDrawer(640, 480, 60, "", false);
    }
    // One frame, with a pause so the loopback server can answer.
    void frame() {
        drawFrame(true);
        usleep(300);
    }
    // Frames until inDone() holds; false when it never did.
    template <class F>
    bool runUntil(F inDone, int inMaxFrames = 6000) {
        for (int i = 0; i < inMaxFrames && !inDone(); i++) {
            frame();
        }
        return inDone();
    }
    // A click, then the frame in which the shell applies the rows.
    void click(double inX, double inY) {
        pointerMove((float)inX, (float)inY);
        pointerDown((float)inX, (float)inY);
        pointerUp((float)inX, (float)inY);
        drawFrame(true);
    }
};

#endif
