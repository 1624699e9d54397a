/*
 * Gives the drawing tests an OpenGL window on a private X server. openTestWindow starts the server
 * through startXvfb, points the environment at its display and then brings up SDL. The process id
 * and the SDL flag are shared state that tells closeTestWindow whether there is a server it should
 * stop.
 */
#include "glTestContext.h"

#include <SDL/SDL.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t xvfbPid = -1;
bool sdlUp = false;

bool startXvfb(std::string *outDisplay, std::string *outError) {
    int fds[2];
    if (pipe(fds) != 0) {
        *outError = "pipe failed";
        return false;
    }
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        *outError = "fork failed";
        return false;
    }
    if (pid == 0) {
        // The server must not outlive a test that dies.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no signal would come, so the changed parent
        // id is checked as well.
        if (getppid() != parent) {
            _exit(1);
        }
        close(fds[0]);
        int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, 0);
            dup2(devNull, 1);
            dup2(devNull, 2);
        }
        char fdText[16];
        // The write end stays open across exec, and its number tells Xvfb where to report.
        snprintf(fdText, sizeof(fdText), "%d", fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fdText, "-screen", "0", "320x240x24", "-nolisten",
               "tcp", "-noreset", (char *)nullptr);
        // Reached only when exec fails; exiting closes the child's write end, so the parent reads
        // end of file.
        _exit(127);
    }
    // While the parent held its own write end, a dead server would never give end of file and poll
    // would run to its timeout.
    close(fds[1]);
    xvfbPid = pid;
    std::string number;
    struct pollfd waitFor = {fds[0], POLLIN, 0};
    // Xvfb writes the display number it took, then a newline.
    while (true) {
        // The 20 seconds apply to each byte, not to the whole number.
        int ready = poll(&waitFor, 1, 20000);
        if (ready <= 0) {
            *outError = "Xvfb did not report a display in time";
            break;
        }
        char c;
        ssize_t got = read(fds[0], &c, 1);
        if (got <= 0) {
            *outError = "Xvfb exited before reporting a display";
            break;
        }
        if (c == '\n') {
            break;
        }
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        return false;
    }
    *outDisplay = ":" + number;
    return true;
}

}  // namespace

bool openTestWindow(int inWidth, int inHeight, std::string *outError) {
    std::string display;
    if (!startXvfb(&display, outError)) {
        // startXvfb can fail after the fork, so the child may still need stopping and reaping.
        closeTestWindow();
        return false;
    }
    // These must be set before SDL_Init, which connects to the display named here.
    setenv("DISPLAY", display.c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0) {
        *outError = std::string("SDL_Init: ") + SDL_GetError();
        closeTestWindow();
        return false;
    }
    // From here on closeTestWindow returns early and leaves the server running.
    sdlUp = true;
    // SDL reads these attributes when it sets the video mode, so they must come first.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    if (SDL_SetVideoMode(inWidth, inHeight, 0, SDL_OPENGL) == nullptr) {
        *outError = std::string("SDL_SetVideoMode: ") + SDL_GetError();
        closeTestWindow();
        return false;
    }
    return true;
}

void closeTestWindow() {
    // SDL and the GL driver stay loaded until the process ends, so the
    // leak checker can still name the libraries their leftovers belong to;
    // the server then goes with the process (parent-death signal).
    if (sdlUp) {
        return;
    }
    if (xvfbPid > 0) {
        kill(xvfbPid, SIGTERM);
        int status;
        // Up to 50 polls 100 ms apart give the server about 5 seconds to exit before SIGKILL.
        for (int i = 0; i < 50; i++) {
            if (waitpid(xvfbPid, &status, WNOHANG) == xvfbPid) {
                xvfbPid = -1;
                return;
            }
            usleep(100000);
        }
        kill(xvfbPid, SIGKILL);
        waitpid(xvfbPid, &status, 0);
        xvfbPid = -1;
    }
}
