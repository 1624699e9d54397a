/*
 * Gives the shared shell state its starting values, which hold until start-up code replaces them.
 */
#include "shell/shellState.h"

const int versionNumber = 35;

double frameRateFactor = 1.0;

double frameRateFactorFor(int inTargetFrameRate) {
    if (inTargetFrameRate <= 0) {
        return 1.0;
    }
    // A target of 30 frames gives 2.0, so each frame moves things twice as far as at 60.
    return 60.0 / inTargetFrameRate;
}

int musicOff = 0;
int diffHighlightsOff = 0;

char upKey = 'w';
char leftKey = 'a';
char downKey = 's';
char rightKey = 'd';

bool gamePlayingBack = false;
bool initDone = false;

int screenW = 640;
int screenH = 480;
double viewHeightFraction = 0.75;
double viewWidth = 20;
doublePair lastScreenViewCenter = {0, 0};

Font *mainFont = nullptr;
Font *mainFontFixed = nullptr;
Font *numbersFontFixed = nullptr;
Font *tinyFont = nullptr;

char *reflectorURL = nullptr;

CustomRandomSource randSource(34957197);
