/*
 * Chooses the next page from one shared list of rows, in which the order of adding is the order of
 * priority. A row's condition is called just when the row belongs to the current page, so
 * conditions may assume that page exists. The hand-over runs before activation, so the new page
 * wakes up with its data already set.
 */
#include "shell/PageTable.h"

#include "shell/GamePage.h"
#include "ostrakit/game/game.h"

void PageTable::addRow(const PageRow &inRow) { mRows.push_back(inRow); }

void PageTable::clear() { mRows.deleteAll(); }

GamePage *PageTable::apply(GamePage *inCurrent) {
    if (inCurrent == nullptr) {
        return nullptr;
    }
    const PageRow *decided = nullptr;
    for (int i = 0; i < mRows.size(); i++) {
        const PageRow *row = mRows.getElement(i);
        if (row->from == nullptr || *row->from != inCurrent || row->condition == nullptr) {
            continue;
        }
        if (!row->condition()) {
            continue;
        }
        decided = row;
        if (!row->laterRowsOverride) {
            break;
        }
    }
    // A match whose destination is still null keeps the current page, and rows after it are not
    // tried unless it allows overriding.
    if (decided == nullptr || decided->to == nullptr || *decided->to == nullptr) {
        return inCurrent;
    }

    GamePage *next = *decided->to;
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
