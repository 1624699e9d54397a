// The rules that move the game from one page to the next.  Each page
// module contributes its rows; the shell applies them after stepping the
// current page.  Pages never switch pages themselves.
#ifndef BRICKLORE_PAGE_TABLE_H
#define BRICKLORE_PAGE_TABLE_H

#include "ostrakit/util/SimpleVector.h"

class GamePage;

enum QuitBlocking { QUIT_UNCHANGED = 0, QUIT_BLOCK = 1, QUIT_UNBLOCK = 2 };

struct PageRow {
    // The current page this row applies to (a page global's address, so
    // rows can be declared before the pages are built).
    GamePage **from;
    // Reads the pages' getters; true when this row decides.
    bool (*condition)();
    GamePage **to;
    // Hands the old page's results to the new one (setters copy); may be
    // null.
    void (*handOver)();
    QuitBlocking quitting;
    // Runs after the new page's activation; may be null.
    void (*afterActivation)();
    // A match does not end the evaluation: a later matching row of the same
    // page overrides it.
    bool laterRowsOverride;
};

class PageTable {
  public:
    void addRow(const PageRow &inRow);
    void clear();
    int getNumRows() { return mRows.size(); }

    // Tries the rows of inCurrent in order and performs the switch of the
    // deciding row: hand-over, quitting, fresh activation, after-hook.
    // Returns the page that is current afterwards.
    GamePage *apply(GamePage *inCurrent);

  private:
    SimpleVector<PageRow> mRows;
};

#endif
