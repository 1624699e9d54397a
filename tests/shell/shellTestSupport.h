// Fixture pieces shared by the shell tests: a working directory with the
// test fonts, the shell's fonts built from them, fresh shared state.
#ifndef BRICKLORE_TEST_SHELL_SUPPORT_H
#define BRICKLORE_TEST_SHELL_SUPPORT_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fakePlatform.h"
#include "ostrakit/game/game.h"
#include "recordingDraw.h"
#include "shell/shellState.h"

// Height of the test font's cell; with 8 x 16 cells one glyph pixel is
// 1/16 world unit and a line is lifted by 0.25.
const double testFontLift = 0.25;

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TempWorkingDirectory> mDir;
};

// The fonts freed; a test that runs the whole shell drops the fixture's
// this way, as the shell builds its own.
void dropMainFonts();
// The shell's pages and fonts freed (again: nothing happens twice) and
// quitting unblocked, so a fixture can stop the shell before its server goes.
// Inline, so the tests that never start the shell need not link it.
inline void stopShell() {
    if (initDone) {
        freeFrameDrawer();
    }
    freeDrawString();
    blockQuitting(false);
}

// Steps a component tree's root inFrames times.
template <class T>
void stepFrames(T *inRoot, int inFrames) {
    for (int i = 0; i < inFrames; i++) {
        inRoot->base_step();
    }
}

#endif
