// The SDL platform's entry, its scene handler and its module state, as far
// as other platform code (and tests) need to see them.
#ifndef OSTRAKIT_GAMESDL_H
#define OSTRAKIT_GAMESDL_H

#include "ostrakit/game/platforms/SDL/gameSDL_logic.h"
#include "ostrakit/graphics/Color.h"
#include "ostrakit/graphics/openGL/ScreenGL_SDL.h"

// Reads the start-up settings, opens window and audio, runs the frame loop.
// Returns only when the media library cannot start (with 0).
int mainFunction(int inNumArgs, char **inArgs);

// Connects the screen to the game's callbacks and owns the shell keys.
class GameSceneHandler : public SceneHandlerGL,
                         public MouseHandlerGL,
                         public KeyboardHandlerGL,
                         public RedrawListenerGL {
  public:
    explicit GameSceneHandler(ScreenGL *inScreen);
    ~GameSceneHandler() override;

    void drawScene() override;

    void mouseMoved(int inX, int inY) override;
    void mouseDragged(int inX, int inY) override;
    void mousePressed(int inX, int inY) override;
    void mouseReleased(int inX, int inY) override;

    char isFocused() override { return true; }
    void keyPressed(unsigned char inKey, int inX, int inY) override;
    void specialKeyPressed(int inKey, int inX, int inY) override;
    void keyReleased(unsigned char inKey, int inX, int inY) override;
    void specialKeyReleased(int inKey, int inX, int inY) override;

    void fireRedraw() override;

    ScreenGL *mScreen;
    // Pause, quit blocking, hard-to-quit and speed key state.
    ShellKeyState mShell;
    bool mPrintFrameRate = true;
    unsigned long mNumFrames = 0;
    unsigned long mFrameBatchSize = 100;
    unsigned long mFrameBatchStartTimeMilliseconds;
    Color mBackgroundColor;
};

#endif
