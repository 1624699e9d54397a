// The rules that move the game from one page to the next.  Each page
// module contributes its rows; the shell applies them after stepping the
// current page.  Pages never switch pages themselves.
#ifndef BRICKLORE_PAGE_TABLE_H
#define BRICKLORE_PAGE_TABLE_H

#include <cstddef>

#include "ostrakit/util/SimpleVector.h"

class GamePage;

// Where a row finds a page: the address of a page pointer of any page class,
// read when the row is tried, so rows can name the shell's page pointers
// before the pages are built.
class PageSlot {
  public:
    PageSlot() = default;
    PageSlot(std::nullptr_t) {}
    template <class P>
    PageSlot(P *const *inSlot) : mSlot(inSlot), mRead(&readSlot<P>) {}

    // The page now in the slot, or null.
    GamePage *get() const { return mSlot != nullptr ? mRead(mSlot) : nullptr; }

  private:
    template <class P>
    static GamePage *readSlot(const void *inSlot) {
        return *static_cast<P *const *>(inSlot);
    }

    const void *mSlot = nullptr;
    GamePage *(*mRead)(const void *) = nullptr;
};

enum QuitBlocking { QUIT_UNCHANGED = 0, QUIT_BLOCK = 1, QUIT_UNBLOCK = 2 };

struct PageRow {
    // The current page this row applies to.
    PageSlot from;
    // Reads the pages' getters; true when this row decides.
    bool (*condition)();
    PageSlot to;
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
