// Shared readers of the element data folder: the generic info and plural
// files, signature checks, the signature key and the reporting of data
// problems.  Used by the house object, tool, gallery and transition loaders.
#ifndef BRICKLORE_GAME_ELEMENTS_H
#define BRICKLORE_GAME_ELEMENTS_H

#include <functional>

#include "ostrakit/util/SimpleVector.h"

// Element ids outside this range are skipped by every loader, as are state
// folders numbered above maxElementStateNumber, so a stray number in the data
// cannot make a lookup table huge.
#define maxElementID 1000000
#define maxElementStateNumber 9999

// Longest description kept from an info, plural or sub-info file.
#define maxDescriptionLength 999

// ---- Where the data lives ---------------------------------------------------

// The element folder, "gameElements" (relative to the working directory)
// unless set otherwise; the tools and tests point it elsewhere.  The string
// is copied.
void setGameElementsFolder(const char *inPath);
const char *getGameElementsFolder();

// The signature key.  Unless set here, it is the setting "signatureKey"
// (first word of settings/signatureKey.ini), read on first use.  Null or ""
// returns to the setting, read afresh.  The key is never printed or logged.
void setElementSignatureKey(const char *inKey);

// The key in use (owned here), or "" when there is none, in which case every
// keyed signature fails.
const char *getElementSignatureKey();

// ---- Problem reports --------------------------------------------------------

// Every problem a loader finds is reported with the path it concerns.  The
// default handler logs "path: problem" as a warning; tools install
// their own to collect problems.  Null restores the default.
typedef void (*ElementProblemHandler)(const char *inPath, const char *inProblem);
void setElementProblemHandler(ElementProblemHandler inHandler);
void reportElementProblem(const char *inPath, const char *inProblem);

// Signature checks are on unless a program that reads the elements only for
// their rules turns them off; while off, reportSignatureFailure does nothing
// and no key is read (the key in use is "").
void setElementSignaturesChecked(bool inChecked);
bool areElementSignaturesChecked();

// A failed signature check: the message "<translated key>\n<folder path>" goes
// to loadingFailed, and the problem is reported for the folder.
void reportSignatureFailure(const char *inLanguageKey, const char *inFolderPath);

// ---- Files ------------------------------------------------------------------

// inFolder + "/" + inName, new string.
char *joinElementPath(const char *inFolder, const char *inName);

bool elementFileExists(const char *inPath);
bool elementIsFolder(const char *inPath);

// The whole file as new[] bytes with a NUL after them (so it also serves as
// a string), or null when it cannot be read.  outLength may be null.
char *readElementFile(const char *inPath, int *outLength = nullptr);

// Names of a folder's entries (without "." and ".."), in directory-listing
// order; new vector of new strings, empty when the folder cannot be read.
SimpleVector<char *> *listElementFolder(const char *inPath);

// Frees a vector of new[] strings and the vector.
void freeStringVector(SimpleVector<char *> *inVector);

// Calls inVisit(folderPath, name) for every folder inside the family folder
// inFamily ("houseObjects", "tools", "gallery") of the element folder, in
// listing order.  Nothing when the family folder is missing.
void forEachElementFolder(const char *inFamily,
                          const std::function<void(const char *, const char *)> &inVisit);

// A new[] table from id to the index of the record with that id, -1 for ids
// no record has; later records win a shared id.  inIDSpaceSize is one more
// than the largest id (0 gives a table of one unused entry).
template <class Record>
int *makeElementIDIndex(SimpleVector<Record> &inRecords, int inIDSpaceSize) {
    int *index = new int[inIDSpaceSize > 0 ? inIDSpaceSize : 1];
    for (int i = 0; i < inIDSpaceSize; i++) {
        index[i] = -1;
    }
    for (int i = 0; i < inRecords.size(); i++) {
        index[inRecords.getElement(i)->id] = i;
    }
    return index;
}

// True when inName is a decimal number written exactly as "%d" prints a
// non-negative one ("7", "12"; not "07", "+7", "7a" or "").  The value goes to
// outNumber (saturated at a large value for absurdly long names).
bool isPlainDecimalName(const char *inName, int *outNumber);

// ---- Info files ---------------------------------------------------------------

// The quoted text of inString: after its first double quote, one to 999
// characters up to the next double quote or the end.  False (and null) when
// there is no quote or the text is empty.
bool readDescription(const char *inString, char **outDescription);

// An info file: an integer at the start (leading white space allowed), then
// a quoted description.  False when the file is missing, does not start with
// an integer, or has no description.  Ids that do not fit an int saturate.
bool readInfoFile(const char *inPath, int *outID, char **outDescription);

// A file holding only a quoted text.
bool readPluralFile(const char *inPath, char **outText);

// ---- Signatures ---------------------------------------------------------------

// True when the file exists and its content, with surrounding white space
// removed, equals inExpectedDigest exactly (case-sensitive).
bool checkSignatureFile(const char *inSignaturePath, const char *inExpectedDigest);

// Upper-case hex SHA-1 of a text, new string.
char *computeTextDigest(const char *inText);

#endif
