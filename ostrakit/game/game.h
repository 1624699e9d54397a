// The contract between the platform layer and the game.
//
// The game implements the callbacks; the platform (the SDL/OpenGL build, or a
// headless stand-in for tools and tests) implements the services.  The
// drawing functions and sprite loading are declared in the drawing
// interface's own header.
#ifndef OSTRAKIT_GAME_H
#define OSTRAKIT_GAME_H

#include <time.h>

struct doublePair;
class Image;

// ---- Callbacks the game implements ---------------------------------------

const char *getWindowTitle();
const char *getAppName();
const char *getFontTGAFileName();
char *getCustomRecordedGameData();
// True: the recorded pointer is drawn over a played-back game.
char showMouseDuringPlayback();
char *getHashSalt();
bool getUsesSound();
bool isNonIntegerScalingAllowed();

void initDrawString(int inWidth, int inHeight);
void freeDrawString();
void drawString(const char *inString, char inForceCenter);

void initFrameDrawer(int inWidth, int inHeight, int inTargetFrameRate,
                     const char *inCustomRecordedGameData, char inPlayingBack);
void freeFrameDrawer();
void drawFrame(char inUpdate);

void pointerMove(float inX, float inY);
void pointerDown(float inX, float inY);
void pointerDrag(float inX, float inY);
void pointerUp(float inX, float inY);

void keyDown(unsigned char inASCII);
void keyUp(unsigned char inASCII);
void specialKeyDown(int inKey);
void specialKeyUp(int inKey);

// Interleaved stereo, signed 16-bit little-endian samples; audio thread.
void getSoundSamples(unsigned char *inBuffer, int inLengthToFillInBytes);

// ---- Services the platform offers -----------------------------------------

void pauseGame();
char isPaused();
void blockQuitting(char inNoQuitting);
char isQuittingBlocked();
void wakeUpPauseFrameRate();

void setViewCenterPosition(float inX, float inY);
doublePair getViewCenterPosition();
void setViewSize(float inSize);
void setCursorVisible(char inIsVisible);
void grabInput(char inGrabOn);
void setMouseReportingMode(char inWorldCoordinates);
char isCommandKeyDown();

// Whole seconds, like time(); the recorded clock while a game plays back.
time_t game_time(time_t *outT);

const char *translate(const char *inTranslationKey);

void loadingFailed(const char *inFailureMessage);

char isClipboardSupported();
// "" while a recorded game plays back: the live clipboard is never part of
// a game.
char *getClipboardText();

// While set, a game being recorded gets a placeholder letter for every
// printable character typed, so a secret typed into the game (the download
// code) never lands in the recording.  The game itself gets the real keys.
void setRecordedKeysMasked(char inMasked);

int getSampleRate();
void setSoundPlaying(char inPlaying);
void lockAudio();
void unlockAudio();

void saveScreenShot(const char *inPrefix);
Image *getScreenRegion(double inX, double inY, double inWidth, double inHeight);

// Web requests and raw sockets behind integer handles.  Handles start at 0
// and are never reused.
int startWebRequest(const char *inMethod, const char *inURL, const char *inBody);
int stepWebRequest(int inHandle);  // 0 in progress, 1 finished, -1 failed
char *getWebResult(int inHandle);  // new string or null
// Why a request's step answered -1: no failure (yet), no answer at all (bad
// address, unknown host, connection refused or lost), or an answer that is
// no usable HTTP response (not found, malformed, too large).
enum WebRequestFailure {
    WEB_FAILURE_NONE = 0,
    WEB_FAILURE_NO_ANSWER = 1,
    WEB_FAILURE_BAD_ANSWER = 2
};
int getWebRequestFailure(int inHandle);
void clearWebRequest(int inHandle);

int openSocketConnection(const char *inNumericalAddress, int inPort);
int sendToSocket(int inHandle, unsigned char *inData, int inDataLength);
int readFromSocket(int inHandle, unsigned char *inDataBuffer, int inBytesToRead);
void closeSocket(int inHandle);

#endif
