/*
 * Gives a shell test its working directory, fonts and reset shared state, and takes them down
 * afterwards.
 */
#include "shellTestSupport.h"

#include "ostrakit/game/Font.h"
#include "protocol/serialWebRequests.h"
#include "shell/GamePage.h"
#include "shell/shellState.h"
#include "widgets/TextField.h"

void ShellTest::SetUp() {
    fakePlatform::reset();
    mDir.reset(new TempWorkingDirectory());
    writeTestFont("font_8_16.tga", 8, 16);
    writeTestFont("font_4_8.tga", 4, 8);
    mainFont = new Font("font_8_16.tga", 1, 4, false, 1.0, 0);
    mainFontFixed = new Font("font_8_16.tga", 1, 4, true, 1.0, 0);
    // Starting the shell at 30 frames a second leaves a factor of 2.0, so the 60-frame values
    // return here.
    frameRateFactor = 1.0;
    TextField::setDeleteRepeatDelays(30, 2);
    GamePage::resetSharedState();
    resetWebRequestSerial();
    clearRecordedDraws();
}

void ShellTest::TearDown() {
    dropMainFonts();
    resetWebRequestSerial();
    GamePage::resetSharedState();
    mDir.reset();
}

void dropMainFonts() {
    delete mainFont;
    delete mainFontFixed;
    // Nulled because TearDown calls this again after a fixture's own SetUp has; deleting null does
    // nothing.
    mainFont = nullptr;
    mainFontFixed = nullptr;
}
