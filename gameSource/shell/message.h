// Centred message text and player-name helpers shared by the pages.
#ifndef BRICKLORE_MESSAGE_H
#define BRICKLORE_MESSAGE_H

#include "ostrakit/game/doublePair.h"

// Draws the translated text of a language key (a literal that is no key is
// drawn as it is) centred on inCenter with mainFont, white or red at
// opacity inFade.  "##" splits the text into lines 0.75 units apart.
void drawMessage(const char *inMessage, doublePair inCenter, char inRed = false,
                 double inFade = 1.0);

// Takes ownership of inName (freeing it) and returns a new string.
// Underscores become blanks; "You" becomes the translated "nameYou".
// makePossessive (formatText.h) follows the same ownership rule.
char *nameParse(char *inName);

#endif
