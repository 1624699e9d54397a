// The help shown over any page with F1: the controls, the rules in brief
// and what the page beneath is for.  While it shows, the page keeps running
// but gets none of the keys or clicks meant for it; F1 or Esc closes it.
#ifndef BRICKLORE_HELP_OVERLAY_H
#define BRICKLORE_HELP_OVERLAY_H

#include <string>
#include <vector>

class Font;
class GamePage;

bool isHelpShowing();
void showHelp(bool inShow);

// The shell's input hooks.  Each returns true when the help took the event,
// which then must not reach the page (nor the pause screen).
// F1 opens or closes the help, paused or not.
bool helpTakesSpecialKeyDown(int inKey);
// While the help shows every key is its own; Esc closes it and undoes the
// pause (or resume) that the same Escape set off in the platform.
bool helpTakesKeyDown(unsigned char inASCII);
// Pointer events go nowhere while the help shows.
bool helpTakesPointer();

// Over everything else, when showing; inPage is the page beneath.
void drawHelp(const GamePage *inPage);

// The language key that says what a page is for.
const char *helpPageKey(const GamePage *inPage);

// Word-wraps a text to lines no wider than inWidth in inFont; a word wider
// than that alone stays whole on its own line.
std::vector<std::string> wrapToWidth(Font *inFont, const char *inText, double inWidth);

#endif
