// The pause panel and the notepad typed while paused.  The notes live for
// the whole run, one paragraph per pause, and are never saved.
#ifndef BRICKLORE_PAUSE_SCREEN_H
#define BRICKLORE_PAUSE_SCREEN_H

// Per frame while paused: the held-delete repeat and the fade-in.
void stepPauseScreenPaused();
// Per frame while running: the fade-out; once it reaches 0 the current
// paragraph is closed.
void stepPauseScreenRunning();
float getPauseScreenFade();

void drawPauseScreen();

// A key typed while paused (after the shell's own keys): Enter resumes,
// Delete/Backspace delete, printable characters are noted.
void pauseScreenKeyDown(unsigned char inASCII);
// Delete/Backspace released, paused or not.
void pauseScreenKeyUp(unsigned char inASCII);

// The notepad text, or null; not a copy.
const char *getUserTypedMessage();

// Frees the notes and puts everything back to its start.
void resetPauseScreen();

#endif
