/*
 * Fetches houses or logged robberies a page at a time, shows them as rows and lets the player pick
 * one. Buttons and search change the position, the search words or the ignore flags, and then call
 * refreshList, which empties the list and sends the request. While a request runs, step waits for
 * it and gives the body to takeAnswer; afterwards it reveals the rows one by one and then shows
 * the paging buttons. A position of -1 sends no skip, and the answer then tells where the page
 * begins. Listeners are called both when a list is reloaded and when a row is picked, so they
 * should ask getSelectedHouse which it was.
 */
#include "pages/RobPickList.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "elements/formatText.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/drawUtils.h"
#include "ostrakit/game/game.h"
#include "ostrakit/network/web/URLUtils.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"
#include "protocol/loginState.h"
#include "protocol/serverResponse.h"
#include "shell/GamePage.h"
#include "shell/ownedString.h"
#include "shell/shellState.h"

namespace {

// Serves both as the limit sent to the server and as the distance moved by the up and down
// buttons, so the two stay in step.
const int linesPerPage = 8;
const double lineHeight = 0.75;
const double lineWidthLeft = 7.25;
const double lineWidthRight = 7.25;
// The centre of the first row, chosen so that a full page is centred on 0: 0.75 * 8 / 2 - 0.375 =
// 2.625. The eighth row then lies at -2.625.
const double topOffset = lineHeight * linesPerPage / 2 - lineHeight / 2;
// Names end at x -0.25, so the widest one starts at -7.125, just inside the row's left edge at
// -7.25.
const double nameWidth = 6.875;

double measure(const char *inText) {
    // Without a font every text measures 0, so trimName takes all names as fitting and does not
    // shorten them.
    return mainFont != nullptr ? mainFont->measureString(inText) : 0;
}

// Cuts word inIndex to its initial and "." (an empty word stays empty).
void shortenWord(SimpleVector<char *> *ioWords, int inIndex) {
    char *word = *ioWords->getElement(inIndex);
    // An empty word has no initial; without this return its terminating zero would be formatted as
    // a letter.
    if (word[0] == '\0') {
        return;
    }
    char *shortened = autoSprintf("%c.", word[0]);
    // The list owns its words, so the old one is freed and the shorter one takes its place.
    delete[] word;
    *ioWords->getElement(inIndex) = shortened;
}

char *joinWords(SimpleVector<char *> *inWords, const char *inGlue) {
    char **array = inWords->getElementArray();
    char *joined = join(array, inWords->size(), inGlue);
    // Frees just the array of pointers; the words still belong to the list.
    delete[] array;
    return joined;
}

// Frees the strings and empties the list, but not the list object itself, which may be on the
// stack or the heap.
void freeWords(SimpleVector<char *> *inWords) {
    for (int i = 0; i < inWords->size(); i++) {
        delete[] * inWords->getElement(i);
    }
    inWords->deleteAll();
}

// Row i of parts (a "#"-split row) into outRecord; false when it has not
// exactly seven parts.
bool readRow(char **inParts, int inNumParts, HouseRecord *outRecord) {
    // Checked first because everything below reads parts 0 to 6.
    if (inNumParts != 7) {
        return false;
    }
    // Each number is set to 0 before it is read, since sscanf leaves its target alone when the
    // text does not start with a number.
    outRecord->uniqueID = 0;
    sscanf(inParts[0], "%d", &outRecord->uniqueID);
    // Kept as the server sent it, because the ignore request must name the house in that form and
    // not in the trimmed one shown to the player.
    outRecord->rawCharacterName = inParts[1];
    outRecord->characterName = trimName(inParts[1], nameWidth);
    outRecord->lastRobberName = trimName(inParts[2], nameWidth);
    outRecord->bountyFlag = 0;
    outRecord->lootValue = 0;
    // A leading "b" marks a bounty: "b250" gives the flag and a value of 250, while "250" gives
    // the same value without the flag.
    if (inParts[3][0] == 'b') {
        outRecord->bountyFlag = 1;
        sscanf(inParts[3] + 1, "%d", &outRecord->lootValue);
    } else {
        sscanf(inParts[3], "%d", &outRecord->lootValue);
    }
    outRecord->stat = 0;
    sscanf(inParts[4], "%d", &outRecord->stat);
    outRecord->robberDeaths = 0;
    sscanf(inParts[5], "%d", &outRecord->robberDeaths);
    outRecord->flag = 0;
    sscanf(inParts[6], "%d", &outRecord->flag);
    outRecord->selected = false;
    // Rows start hidden, and step reveals them one after another.
    outRecord->draw = false;
    return true;
}

// The last word of a three-word name, else the whole name; new string.
char *lastNameOf(const char *inName) {
    int numWords = 0;
    char **words = split(inName, " ", &numWords);
    // "A. B. Smith" gives "Smith", while a name of two words comes back whole. Either way the
    // caller gets a new string to delete.
    char *result = numWords == 3 ? stringDuplicate(words[2]) : stringDuplicate(inName);
    for (int i = 0; i < numWords; i++) {
        delete[] words[i];
    }
    delete[] words;
    return result;
}

}  // namespace

// Makes a name readable and tries to fit it into the width. Underscores become spaces, and a name
// that is too wide loses its second word to an initial and then, if needed, its first. "John Henry
// Smith" becomes "John H. Smith" and then "J. H. Smith".
std::string trimName(const char *inRawName, double inWidth) {
    char found;
    char *name = replaceAll(inRawName != nullptr ? inRawName : "", "_", " ", &found);
    // Compared as a whole and with case, so a longer name that merely contains the word is left
    // alone. The translated word is returned without being measured.
    if (strcmp(name, "You") == 0) {
        delete[] name;
        return translate("nameYou");
    }
    if (measure(name) <= inWidth) {
        return ownedString(name);
    }
    int numWords = 0;
    char **parts = split(name, " ", &numWords);
    SimpleVector<char *> words;
    for (int i = 0; i < numWords; i++) {
        words.push_back(parts[i]);
    }
    // Only the array goes; the strings in it have moved into words and are freed by freeWords.
    delete[] parts;
    // A single word is not cut, so it can come back wider than asked.
    if (numWords >= 2) {
        // Cuts at most two words and stops as soon as the name fits. Later words stay whole, so
        // the result may still be too wide.
        for (int cut = 1; cut >= 0 && measure(name) > inWidth; cut--) {
            shortenWord(&words, cut);
            delete[] name;
            name = joinWords(&words, " ");
        }
    }
    freeWords(&words);
    return ownedString(name);
}

RobPickList::RobPickList(double inX, double inY, char inRobberyLog, GamePage *inParentPage)
    : PageComponent(inX, inY),
      mParentPage(inParentPage),
      mArePagesLeft(0),
      mCurrentSkip(inRobberyLog ? 0 : -1),
      mProgressiveDrawSteps(0),
      mRobberyLog(inRobberyLog),
      mSkullSprite(loadSprite("skull.tga", true)),
      mHover(false),
      mUpButton("up.tga", 8.25, 1, 1 / 16.0),
      mDownButton("down.tga", 8.25, -1, 1 / 16.0),
      mSearchField(mainFontFixed, mainFont, 0, 4, 8, false, translate("nameSearch"),
                   "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ "),
      mFilterButton(mainFont, 4, 4, translate("filter")),
      mIgnoreButton(mainFont, -4, 6, translate("ignoreHouse")),
      mClearIgnoreListButton(mainFont, 4, 6, translate("clearIgnoreList")),
      mAppliedSearchWords(stringDuplicate("")),
      mIgnoreSet(false),
      mIgnoreTarget(nullptr),
      mAnyPossiblyIgnored(true),
      mClearIgnoreListSet(false),
      mShownTip(nullptr) {
    addComponent(&mUpButton);
    addComponent(&mDownButton);
    addComponent(&mSearchField);
    addComponent(&mFilterButton);
    addComponent(&mIgnoreButton);
    addComponent(&mClearIgnoreListButton);

    // The paging buttons stay hidden until step has revealed a whole page and knows which way the
    // list goes on.
    mUpButton.setVisible(false);
    mDownButton.setVisible(false);
    mIgnoreButton.setVisible(false);
    mClearIgnoreListButton.setVisible(false);
    mIgnoreButton.setMouseOverTip(translate("ignoreTip"));
    mClearIgnoreListButton.setMouseOverTip(translate("clearIgnoreListTip"));
    // The same widget serves both lists, so texts are chosen by mRobberyLog throughout.
    mFilterButton.setMouseOverTip(translate(mRobberyLog ? "filterTapesTip" : "filterTip"));
    mUpButton.setMouseOverTip(translate("listUpTip"));
    mDownButton.setMouseOverTip(translate("listDownTip"));

    mUpButton.addActionListener(this);
    mDownButton.addActionListener(this);
    mSearchField.addActionListener(this);
    mFilterButton.addActionListener(this);
    mIgnoreButton.addActionListener(this);
    mClearIgnoreListButton.addActionListener(this);
}

RobPickList::~RobPickList() {
    clearHouseList();
    // The sprite may be null, and both this destructor and draw allow for that.
    if (mSkullSprite != nullptr) {
        freeSprite(mSkullSprite);
    }
    delete[] mAppliedSearchWords;
    delete[] mIgnoreTarget;
    delete[] mShownTip;
}

void RobPickList::clearHouseList() { mHouseList.clear(); }

// Returns the picked row, or null when none is picked. The pointer leads into mHouseList, so it
// goes bad with the next refreshList; copy what you need before calling that.
HouseRecord *RobPickList::getSelectedHouse() {
    for (int i = 0; i < (int)mHouseList.size(); i++) {
        if (mHouseList[i].selected) {
            return &mHouseList[i];
        }
    }
    return nullptr;
}

// Empties the list and asks for a page. The first flag keeps the applied search words, the second
// keeps the position; without them the search is cleared and the list goes back to its start.
void RobPickList::refreshList(char inPreserveSearch, char inPreservePosition) {
    clearHouseList();
    // The tip belongs to a row that has just been removed.
    clearRowTip();
    mUpButton.setVisible(false);
    mDownButton.setVisible(false);
    mIgnoreButton.setVisible(false);
    // In the robbery log neither ignore button is ever shown.
    if (!mRobberyLog) {
        mClearIgnoreListButton.setVisible(mAnyPossiblyIgnored);
    }
    mSearchField.focus();

    if (!inPreserveSearch) {
        delete[] mAppliedSearchWords;
        mAppliedSearchWords = stringDuplicate("");
        mSearchField.setText("");
    }
    // A position of -1 is left alone, because it asks for a page without naming a start. A
    // position of 16 goes back to 0, so a new search does not begin in its middle.
    if (!inPreservePosition && mCurrentSkip != -1) {
        mCurrentSkip = 0;
    }

    char *ignorePart = stringDuplicate("");
    if (mIgnoreSet && mIgnoreTarget != nullptr) {
        // A name from the server goes back encoded, so it cannot add or
        // change fields.
        char *encoded = URLUtils::urlEncode(mIgnoreTarget);
        delete[] ignorePart;
        ignorePart = autoSprintf("&add_to_ignore_list=%s", encoded);
        delete[] encoded;
    }
    // Both ignore requests are good for one request. Dropping the flags here keeps later paging
    // from sending them again.
    mIgnoreSet = false;
    const char *clearPart = mClearIgnoreListSet ? "&clear_ignore_list=1" : "";
    mClearIgnoreListSet = false;
    // A position of 16 gives "&skip=16", and -1 gives no field at all. Both branches make a new
    // string, so it can be deleted below without asking which it was.
    char *skipPart =
        mCurrentSkip != -1 ? autoSprintf("&skip=%d", mCurrentSkip) : stringDuplicate("");

    mRequest.post(mRobberyLog ? "list_logged_robberies" : "list_houses",
                  fieldText("%s&limit=%d&name_search=%s%s%s&user_id=%d", skipPart, linesPerPage,
                            mAppliedSearchWords, ignorePart, clearPart, userID));
    delete[] skipPart;
    delete[] ignorePart;

    // The old selection is gone by now, so listeners can react to having no picked house.
    fireActionPerformed(this);
    setWaiting(true);
}

// Goes back one page and sends the request. Near the start the position is held at 0: 3 - 8 gives
// -5 and becomes 0.
void RobPickList::pageUp() {
    mCurrentSkip -= linesPerPage;
    if (mCurrentSkip < 0) {
        mCurrentSkip = 0;
    }
    refreshList(true, true);
}

void RobPickList::takeAnswer(const char *inBody) {
    ServerResponse response(inBody);
    if (response.isDenied()) {
        mParentPage->setStatus("listFetchFailed", true);
        return;
    }
    // A success must clear the error that an earlier failed fetch left on the page.
    mParentPage->setStatus(nullptr, false);

    int numTokens = response.getNumTokens();
    // An answer is made of rows, then a "pages#skip" token, then the closing OK, so it has at
    // least two tokens even when there are no rows. Ten tokens mean eight rows, with the position
    // in token 8.
    bool spoiled = numTokens < 2 || !response.endsWithOK();
    if (numTokens >= 2) {
        int pagesLeft = 0, skip = 0;
        // Both numbers must be read before either is stored, so a half readable token does not
        // change the position.
        if (sscanf(response.getToken(numTokens - 2), "%d#%d", &pagesLeft, &skip) == 2) {
            mArePagesLeft = pagesLeft;
            // The server's position replaces the one asked for. This is what turns -1 into a real
            // position that the paging buttons can count from.
            mCurrentSkip = skip;
        } else {
            spoiled = true;
        }
    }
    int rowsRead = 0;
    // Stops at the first bad row, and also skips all rows when the frame of the answer was already
    // wrong.
    for (int i = 0; !spoiled && i < numTokens - 2; i++) {
        int numParts = 0;
        char **parts = split(response.getToken(i), "#", &numParts);
        HouseRecord record;
        if (readRow(parts, numParts, &record)) {
            record.position.x = 0;
            // Placed by the number of rows already in the list: the third row gets 2.625 - 0.75 *
            // 2 = 1.125.
            record.position.y = topOffset - lineHeight * mHouseList.size();
            mHouseList.push_back(record);
            rowsRead++;
        } else {
            AppLog::errorF("Unexpected number of parts (%d) on house list line: %d", numParts, i);
            spoiled = true;
        }
        // The record holds its own copies of the texts, so the parts can go whether or not the row
        // was taken.
        for (int p = 0; p < numParts; p++) {
            delete[] parts[p];
        }
        delete[] parts;
    }
    // Can happen when the last house on a page has just been ignored. Each retry moves back by 8
    // and the test needs a position of at least 1, so the retries end at the start of the list.
    if (numTokens >= 2 && rowsRead == 0 && mCurrentSkip >= 1) {
        // An empty page past the end: go back one page by itself.
        pageUp();
    }
    if (spoiled) {
        // A list that is partly read is dropped whole, so the player is not offered half a page.
        clearHouseList();
        mParentPage->setStatus("listFetchFailed", true);
    }
}

void RobPickList::step() {
    if (mRequest.isRunning()) {
        // Held at 0 while waiting, so the first row of the new list gets its full delay.
        mProgressiveDrawSteps = 0;
        std::string body;
        int result = mRequest.takeFor(this, &body);
        // 0 means the request is still running, and -1 that it failed; otherwise the body is
        // ready.
        if (result == 0) {
            return;
        }
        if (result == -1) {
            mParentPage->setStatus("err_webRequest", true);
            return;
        }
        takeAnswer(body.c_str());
        return;
    }

    mProgressiveDrawSteps++;
    // At a factor of 1 the counter passes the limit on every third step, so a page of eight rows
    // is complete after 24 steps.
    if (mProgressiveDrawSteps > 2 * frameRateFactor) {
        mProgressiveDrawSteps = 0;
        for (int i = 0; i < (int)mHouseList.size(); i++) {
            if (!mHouseList[i].draw) {
                mHouseList[i].draw = true;
                // One row per turn: leaving the loop here is what makes the rows appear in order
                // from the top.
                break;
            }
        }
    }
    // An empty list counts as fully shown, so the up button can still appear on an empty page.
    bool allShown = true;
    for (int i = 0; i < (int)mHouseList.size(); i++) {
        allShown = allShown && mHouseList[i].draw;
    }
    if (allShown) {
        // Going down needs both a full page of 8 rows and the server's word that pages are left.
        mDownButton.setVisible((int)mHouseList.size() > linesPerPage - 1 && mArePagesLeft != 0);
        mUpButton.setVisible(mCurrentSkip > 0);
    }
}

void RobPickList::actionPerformed(GUIComponent *inTarget) {
    if (inTarget == &mUpButton) {
        pageUp();
    } else if (inTarget == &mDownButton) {
        // The new position may lie past the end; takeAnswer deals with the empty page that
        // follows.
        mCurrentSkip += linesPerPage;
        refreshList(true, true);
    } else if (inTarget == &mFilterButton || inTarget == &mSearchField) {
        // Pressing the filter button and an action from the search field do the same. The typed
        // text counts only from here on, so paging keeps using the words applied last.
        SimpleVector<char *> *words = tokenizeString(mSearchField.getText().c_str());
        delete[] mAppliedSearchWords;
        if (words->size() > 0) {
            // A plus sign stands for a space in a form field, so "ab cd" is sent as "ab+cd".
            mAppliedSearchWords = joinWords(words, "+");
        } else {
            mAppliedSearchWords = stringDuplicate("");
            // With the search emptied, the next request names no start and leaves the position to
            // the server.
            mCurrentSkip = -1;
        }
        freeWords(words);
        // The list came from tokenizeString on the heap, and freeWords has freed only its words.
        delete words;
        // The search must be preserved here, or refreshList would wipe the words that were just
        // applied.
        refreshList(true, false);
    } else if (inTarget == &mIgnoreButton) {
        HouseRecord *selected = getSelectedHouse();
        if (selected == nullptr) {
            return;
        }
        mIgnoreSet = true;
        delete[] mIgnoreTarget;
        // Copied, because refreshList clears the list that holds this record before it builds the
        // request.
        mIgnoreTarget = stringDuplicate(selected->rawCharacterName.c_str());
        // Lets refreshList show the clear button again, since there is now something to clear.
        mAnyPossiblyIgnored = true;
        // The position is kept, so the player stays on the same page with the house removed from
        // it.
        refreshList(true, true);
    } else if (inTarget == &mClearIgnoreListButton) {
        mClearIgnoreListSet = true;
        // Has to be set before refreshList, which decides from it whether the clear button shows.
        mAnyPossiblyIgnored = false;
        mClearIgnoreListButton.setVisible(false);
        if (mAppliedSearchWords[0] == '\0') {
            mCurrentSkip = -1;
        }
        refreshList(true, false);
    }
}

// Returns the index of the row under the point, or -1. Selection, hovering and tips all go through
// it, so they agree on what counts as a hit.
int RobPickList::rowAt(float inX, float inY) {
    if (inX <= -lineWidthLeft || inX >= lineWidthRight) {
        return -1;
    }
    for (int i = 0; i < (int)mHouseList.size(); i++) {
        HouseRecord *r = &mHouseList[i];
        // A row not yet revealed cannot be hit. The test is strict, so a point exactly on the
        // border between two rows, such as y 2.25 between the first and second, hits neither.
        if (r->draw && fabs(inY - r->position.y) < lineHeight / 2) {
            return i;
        }
    }
    return -1;
}

void RobPickList::clearRowTip() {
    // The page's tip is cleared only when this list has set it, so the tips of other widgets are
    // not wiped by pointer moves outside the rows.
    if (mHover && mParentPage != nullptr) {
        mParentPage->setToolTip(nullptr);
    }
    mHover = false;
}

void RobPickList::setTip(HouseRecord *inRecord) {
    char *tip;
    // The log speaks of the robber and adds the loot; the house list speaks of the owner, with the
    // name in the possessive. The arguments must follow the order of the placeholders in the
    // translated texts.
    if (mRobberyLog) {
        char *last = lastNameOf(inRecord->lastRobberName.c_str());
        tip = formatText(
            translate(inRecord->bountyFlag ? "replayPickListBountyTip" : "replayPickListTip"),
            {last, inRecord->lootValue, inRecord->stat, inRecord->robberDeaths});
        delete[] last;
    } else {
        char *possessive =
            makePossessive(lastNameOf(inRecord->characterName.c_str()),
                           translate("possessiveEnding"), translate("possessiveEndingAfterS"));
        tip = formatText(translate("robPickListTip"),
                         {inRecord->stat, possessive, inRecord->robberDeaths});
        delete[] possessive;
    }
    if (mParentPage != nullptr) {
        mParentPage->setToolTip(tip);
    }
    delete[] tip;
    // Remembered so that clearRowTip knows there is a tip of this list to take away.
    mHover = true;
}

void RobPickList::selectAt(float inX, float inY) {
    int hit = rowAt(inX, inY);
    // A click beside the rows removes the tip but keeps the selection.
    if (hit == -1) {
        clearRowTip();
        return;
    }
    for (int i = 0; i < (int)mHouseList.size(); i++) {
        // Sets every row, so exactly one is selected afterwards and getSelectedHouse can stop at
        // the first.
        mHouseList[i].selected = (i == hit);
    }
    setTip(&mHouseList[hit]);
    if (!mRobberyLog) {
        mIgnoreButton.setVisible(true);
        // The clear button stays away while a house is picked and comes back with the next
        // refreshList if something may be ignored.
        mClearIgnoreListButton.setVisible(false);
    }
    fireActionPerformed(this);
}

// Hovering shows a row's tip without selecting it or telling the listeners.
void RobPickList::pointerMove(float inX, float inY) {
    int hit = rowAt(inX, inY);
    if (hit == -1) {
        clearRowTip();
    } else {
        setTip(&mHouseList[hit]);
    }
}

void RobPickList::pointerDown(float inX, float inY) { selectAt(inX, inY); }
// Dragging selects as well, so the selection follows the pointer over the rows, and listeners may
// be told about the same row several times.
void RobPickList::pointerDrag(float inX, float inY) { selectAt(inX, inY); }
void RobPickList::pointerUp(float inX, float inY) { selectAt(inX, inY); }

void RobPickList::drawTitleAndHeaders() {
    if (mainFont == nullptr) {
        return;
    }
    setDrawColor(1, 1, 1, 1);
    mainFont->drawString(translate(mRobberyLog ? "tapesListTitle" : "robListTitle"), {0, 7},
                         alignCenter);
    // The title shows even over an empty list, but column headers without rows would label
    // nothing.
    if (mHouseList.size() == 0 || tinyFont == nullptr) {
        return;
    }
    // Over the columns of the rows below: name, loot, tries or moves, deaths.
    int numHeaders = 0;
    char **headers =
        split(translate(mRobberyLog ? "tapesListHeaders" : "robListHeaders"), "##", &numHeaders);
    // The small font's ink between the first row (top at 3) and the search
    // field and filter button (bottom at 3.5).
    const double headerY = 3.1875;
    const doublePair positions[] = {
        {-0.25, headerY}, {1.25, headerY}, {5.25, headerY}, {6.75, headerY}};
    const TextAlignment alignments[] = {alignRight, alignLeft, alignRight, alignRight};
    setDrawColor(0.6f, 0.6f, 0.6f, 1);
    for (int i = 0; i < numHeaders; i++) {
        // There are four positions; further headers in a translation are freed but not drawn.
        if (i < 4) {
            tinyFont->drawString(headers[i], positions[i], alignments[i]);
        }
        delete[] headers[i];
    }
    delete[] headers;
}

void RobPickList::draw() {
    drawTitleAndHeaders();
    // The empty message waits for the request to finish, so a list still loading is not called
    // empty.
    if (mHouseList.size() == 0 && !mRequest.isRunning()) {
        setDrawColor(1, 1, 1, 1);
        if (mainFont != nullptr) {
            // Say what is empty: no robberies yet, no house at all, or none
            // of that name.
            const char *key = mRobberyLog                      ? "emptyTapesList"
                              : mAppliedSearchWords[0] != '\0' ? "emptySearchList"
                                                               : "emptyRobList";
            doublePair center = {0, 0};
            mainFont->drawString(translate(key), center, alignCenter);
        }
        return;
    }
    // Counts the rows drawn so far, which gives the stripes their alternating shades.
    int shown = 0;
    for (int i = 0; i < (int)mHouseList.size(); i++) {
        HouseRecord *r = &mHouseList[i];
        if (!r->draw) {
            continue;
        }
        if (r->selected) {
            if (!mRobberyLog && r->flag) {
                setDrawColor(0.31f, 0.125f, 0.5f, 1);
            } else {
                setDrawColor(0.35f, 0.35f, 0.15f, 1);
            }
        } else if (shown % 2 == 0) {
            setDrawColor(0.15f, 0.15f, 0.15f, 1);
        } else {
            setDrawColor(0.2f, 0.2f, 0.2f, 1);
        }
        shown++;
        drawRect(r->position.x - lineWidthLeft, r->position.y - lineHeight / 2,
                 r->position.x + lineWidthRight, r->position.y + lineHeight / 2);

        // The text colour depends on the kind of list, on the selection and on the flag; each pair
        // below gives the colour for flag 1 first.
        if (mRobberyLog) {
            if (r->selected) {
                r->flag == 1 ? setDrawColor(1, 1, 0, 1) : setDrawColor(0, 1, 0, 1);
            } else {
                r->flag == 1 ? setDrawColor(1, 1, 1, 1) : setDrawColor(0, 1, 0.25f, 1);
            }
        } else {
            if (r->selected) {
                r->flag == 1 ? setDrawColor(0.63f, 0.25f, 1, 1) : setDrawColor(1, 1, 0, 1);
            } else {
                r->flag == 1 ? setDrawColor(0.5f, 0, 1, 1) : setDrawColor(1, 1, 1, 1);
            }
        }
        // Without a font the row's bar is still drawn, but its texts and the skull are skipped.
        if (mainFont == nullptr) {
            continue;
        }
        doublePair namePos = {r->position.x - 0.25, r->position.y};
        // Each list shows the other party: the log names the robber, the house list the owner.
        mainFont->drawString((mRobberyLog ? r->lastRobberName : r->characterName).c_str(), namePos,
                             alignRight);
        // The skull stands in the gap between the name, which ends at -0.25, and the value, which
        // starts at 1.25.
        if (r->bountyFlag && mSkullSprite != nullptr) {
            doublePair skullPos = {r->position.x + 0.5, r->position.y};
            drawSprite(mSkullSprite, skullPos, 1 / 16.0);
        }
        char *value = autoSprintf("$%d", r->lootValue);
        doublePair valuePos = {r->position.x + 1.25, r->position.y};
        mainFont->drawString(value, valuePos, alignLeft);
        delete[] value;
        char *stat = autoSprintf("%d", r->stat);
        // This and the other column positions repeat the x values in drawTitleAndHeaders; change
        // both together or the headers drift off their columns.
        doublePair statPos = {r->position.x + 5.25, r->position.y};
        mainFont->drawString(stat, statPos, alignRight);
        delete[] stat;
        // Set last in the row because the deaths are red whatever the row's state; the next row
        // sets its own colours again.
        setDrawColor(1, 0, 0, 1);
        char *deaths = autoSprintf("%d", r->robberDeaths);
        doublePair deathPos = {r->position.x + 6.75, r->position.y};
        mainFont->drawString(deaths, deathPos, alignRight);
        delete[] deaths;
    }
}
