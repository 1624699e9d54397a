// One-line tips on the first visit of the edit, self-test and robbery
// pages.  A tip goes with the first key or click on its page (which still
// reaches the page) and is remembered in a setting, so it never shows again.
// No tips while a recorded game plays back: it shows what was recorded.
#ifndef BRICKLORE_FIRST_VISIT_TIPS_H
#define BRICKLORE_FIRST_VISIT_TIPS_H

class GamePage;

// Once a frame after the page table: a page just entered shows its tip
// unless it has been seen.
void noteFirstVisitPage(GamePage *inCurrent);
// A key or click is about to reach the current page.
void noteFirstVisitAction();
// The same for a special key; a modifier held alone (shift, Ctrl, Alt,
// Meta) is no action.
void noteFirstVisitSpecialKey(int inKey);
// On the tip line, when the page shows no tool tip of its own.
void drawFirstVisitTip(GamePage *inCurrent);

// The language key of the tip showing now, or null.
const char *getFirstVisitTipShowing();
// The setting that remembers a page's tip as seen, or null for a page
// without one.
const char *firstVisitTipSetting(const GamePage *inPage);

// Forgets the page last seen (a fresh page set).
void resetFirstVisitTips();

#endif
