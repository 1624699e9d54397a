/*
 * Picks the page that follows the current one by testing rows in the order added, then runs the
 * chosen row's switch steps in a fixed order.
 */
#include "shell/PageTable.h"

#include "ostrakit/game/game.h"
#include "shell/GamePage.h"

void PageTable::addRow(const PageRow &inRow) { mRows.push_back(inRow); }

void PageTable::clear() { mRows.deleteAll(); }

GamePage *PageTable::apply(GamePage *inCurrent) {
    if (inCurrent == nullptr) {
        return nullptr;
    }
    const PageRow *decided = nullptr;
    for (int i = 0; i < mRows.size(); i++) {
        const PageRow *row = mRows.getElement(i);
        if (row->from.get() != inCurrent || row->condition == nullptr) {
            continue;
        }
        if (!row->condition()) {
            continue;
        }
        // If A, with laterRowsOverride, and a later B both match, B decides; if B fails, A stands.
        decided = row;
        if (!row->laterRowsOverride) {
            break;
        }
    }
    GamePage *next = decided != nullptr ? decided->to.get() : nullptr;
    // An empty target slot keeps the current page, and the row's hooks do not run.
    if (next == nullptr) {
        return inCurrent;
    }

    if (decided->handOver != nullptr) {
        decided->handOver();
    }
    if (decided->quitting == QUIT_BLOCK) {
        blockQuitting(true);
    } else if (decided->quitting == QUIT_UNBLOCK) {
        blockQuitting(false);
    }
    next->base_makeActive(true);
    if (decided->afterActivation != nullptr) {
        decided->afterActivation();
    }
    return next;
}
