// For the test and benchmark programs that draw game pages on the real
// platform: testPage.cpp gives the platform its string drawer (on
// mainFont), and these load what the pages draw with.
#pragma once

#include <string>

// The frame rate factor of the shell and a view over the whole window: how
// a page program's initFrameDrawer begins.
void startPageView(int inTargetFrameRate);

// mainFont, mainFontFixed, numbersFontFixed and tinyFont, as the edit and
// robbery pages use them; freeShellFonts deletes them.
void loadShellFonts();
void freeShellFonts();

// House objects, tools, gallery objects and house transitions; freed in
// the opposite order.
void loadPageElements();
void freePageElements();

// The first inCount paintings of the loaded gallery objects as a gallery
// list ("#" for none).
std::string firstPaintingsGallery(int inCount);
