/*
 * Keeps one in-memory table of keys and texts and answers lookups from it. Choosing a folder or
 * language reloads the table from a file, while setLanguageData fills it from a string; both go
 * through the same parser, which discards the old table first. The public functions are thin
 * guards over a single object built on first use, and they check a tear-down flag before touching
 * it, so calls during exit get fallback answers. Lookups can also write, since an unknown key is
 * added. There is no locking, so callers on several threads must take turns.
 */
#include "ostrakit/util/TranslationManager.h"

#include <ctype.h>
#include <string.h>

#include "ostrakit/io/file/File.h"
#include "ostrakit/util/SimpleVector.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"

namespace {

// Constant-initialised, so valid before and after every static object.
bool sTranslationsTornDown = false;

void freeStrings(SimpleVector<char *> *inStrings) {
    for (int i = 0; i < inStrings->size(); i++) {
        delete[] * inStrings->getElement(i);
    }
    inStrings->deleteAll();
}

// isspace is undefined for negative values other than EOF, and bytes above 127, as in UTF-8 text,
// are negative where char is signed; hence the cast.
bool isWhitespace(char inC) { return isspace((unsigned char)inC) != 0; }

// The language name becomes part of a file path; a name that could leave the
// language folder is not one.
bool isSafeLanguageName(const char *inName) {
    return inName != nullptr && strchr(inName, '/') == nullptr && strchr(inName, '\\') == nullptr &&
           strstr(inName, "..") == nullptr;
}

// The two vectors run in parallel: the text at an index belongs to the key at the same index, so
// entries must be added to and cleared from both together.
struct TranslationManagerStaticMembers {
    char *mDirectoryName;
    char *mLanguageName;
    SimpleVector<char *> *mTranslationKeys;
    SimpleVector<char *> *mNaturalLanguageStrings;

    TranslationManagerStaticMembers()
        : mDirectoryName(nullptr),
          mLanguageName(nullptr),
          mTranslationKeys(new SimpleVector<char *>()),
          mNaturalLanguageStrings(new SimpleVector<char *>()) {
        // Runs after the initialisers because it frees the previous names, which must be null by
        // now, and empties both vectors, which must exist.
        setDirectoryAndLanguage("languages", "English");
    }

    ~TranslationManagerStaticMembers() {
        sTranslationsTornDown = true;
        delete[] mDirectoryName;
        delete[] mLanguageName;
        freeStrings(mTranslationKeys);
        freeStrings(mNaturalLanguageStrings);
        delete mTranslationKeys;
        delete mNaturalLanguageStrings;
    }

    void setDirectoryAndLanguage(const char *inDirectoryName, const char *inLanguageName) {
        // Copy first: the arguments may be the stored names themselves.
        char *directoryName = stringDuplicate(inDirectoryName);
        char *languageName = stringDuplicate(inLanguageName);
        delete[] mDirectoryName;
        delete[] mLanguageName;
        mDirectoryName = directoryName;
        mLanguageName = languageName;

        char *data = nullptr;
        File directory(nullptr, mDirectoryName);
        if (directory.isDirectory()) {
            char *fileName = concatonate(mLanguageName, ".txt");
            File *languageFile = directory.getChildFile(fileName);
            delete[] fileName;
            if (languageFile != nullptr) {
                data = languageFile->readFileContents();
                delete languageFile;
            }
        }
        // A missing folder or file still replaces the table, with an empty one, so keys then
        // translate to themselves rather than to the previous language's texts. The parser copies
        // what it keeps, so data can be freed afterwards.
        setTranslationData(data != nullptr ? data : "");
        delete[] data;
    }

    void setTranslationData(const char *inData) {
        freeStrings(mTranslationKeys);
        freeStrings(mNaturalLanguageStrings);

        const int maxKey = TranslationManager::MAX_KEY_LENGTH;
        const size_t maxText = (size_t)TranslationManager::MAX_TEXT_LENGTH;
        const char *p = inData;
        for (;;) {
            while (*p != '\0' && isWhitespace(*p)) {
                p++;
            }
            if (*p == '\0') {
                break;
            }
            // The key ends at whitespace, at its opening quote, or at the
            // length limit (the rest of a longer key is skipped below).
            const char *keyStart = p;
            while (*p != '\0' && !isWhitespace(*p) && *p != '"' && p - keyStart < maxKey) {
                p++;
            }
            size_t keyLength = (size_t)(p - keyStart);

            // The search starts where the key stopped, so filler is passed over: hi "Hello" bye =
            // "See you" yields the pairs hi/Hello and bye/See you. A key of 120 characters keeps
            // its first 99, and the other 21 are skipped here.
            const char *openingQuote = strchr(p, '"');
            if (openingQuote == nullptr) {
                break;
            }
            const char *textStart = openingQuote + 1;
            const char *closingQuote = strchr(textStart, '"');
            size_t textLength =
                closingQuote != nullptr ? (size_t)(closingQuote - textStart) : strlen(textStart);
            // With a "" b "x", neither a nor b is stored.
            if (textLength == 0) {
                // An empty text ends the table here.
                break;
            }
            // closingQuote was found in the full text, so parsing resumes after the real end of a
            // shortened text and its tail is not taken for keys.
            if (textLength > maxText) {
                textLength = maxText;
            }
            char *key = new char[keyLength + 1];
            memcpy(key, keyStart, keyLength);
            key[keyLength] = '\0';
            char *text = new char[textLength + 1];
            memcpy(text, textStart, textLength);
            text[textLength] = '\0';
            mTranslationKeys->push_back(key);
            mNaturalLanguageStrings->push_back(text);

            // A last text without a closing quote is kept up to the end of the data, and nothing
            // is left to parse after it.
            if (closingQuote == nullptr) {
                break;
            }
            p = closingQuote + 1;
        }
    }

    // Searches linearly with exact comparison; if the data holds a key twice, the earlier entry
    // wins.
    const char *translate(const char *inKey) {
        int count = mTranslationKeys->size();
        for (int i = 0; i < count; i++) {
            if (strcmp(*mTranslationKeys->getElement(i), inKey) == 0) {
                return *mNaturalLanguageStrings->getElement(i);
            }
        }
        // Two separate copies are needed, as each vector frees its own strings. Storing the entry
        // also makes repeated lookups of this key return the same pointer until the table is
        // replaced.
        char *text = stringDuplicate(inKey);
        mTranslationKeys->push_back(stringDuplicate(inKey));
        mNaturalLanguageStrings->push_back(text);
        return text;
    }
};

// Built (and the default language loaded) on first use, so other static
// initialisers may translate.
TranslationManagerStaticMembers &staticMembers() {
    static TranslationManagerStaticMembers members;
    return members;
}

}  // namespace

void TranslationManager::setDirectoryName(const char *inName) {
    if (sTranslationsTornDown) {
        return;
    }
    TranslationManagerStaticMembers &members = staticMembers();
    members.setDirectoryAndLanguage(inName, members.mLanguageName);
}

void TranslationManager::setLanguage(const char *inLanguageName) {
    if (sTranslationsTornDown) {
        return;
    }
    TranslationManagerStaticMembers &members = staticMembers();
    if (!isSafeLanguageName(inLanguageName)) {
        AppLog::warningF("Language name \"%s\" holds a path part, using English instead",
                         inLanguageName != nullptr ? inLanguageName : "(none)");
        inLanguageName = "English";
    }
    members.setDirectoryAndLanguage(members.mDirectoryName, inLanguageName);
}

void TranslationManager::setLanguageData(const char *inData) {
    if (sTranslationsTornDown) {
        return;
    }
    // Only the table changes: getLanguage still reports the last chosen name, and the next
    // setLanguage or setDirectoryName replaces this data from a file.
    staticMembers().setTranslationData(inData != nullptr ? inData : "");
}

char *TranslationManager::getDirectoryName() {
    if (sTranslationsTornDown) {
        // A new string even here, because callers release the result with delete[].
        return stringDuplicate("languages");
    }
    return stringDuplicate(staticMembers().mDirectoryName);
}

char *TranslationManager::getLanguage() {
    if (sTranslationsTornDown) {
        return stringDuplicate("English");
    }
    return stringDuplicate(staticMembers().mLanguageName);
}

char **TranslationManager::getAvailableLanguages(int *outNumLanguages) {
    *outNumLanguages = 0;
    char *directoryName = getDirectoryName();
    File directory(nullptr, directoryName);
    delete[] directoryName;

    SimpleVector<char *> names;
    int numFiles = 0;
    File **files = directory.isDirectory() ? directory.getChildFiles(&numFiles) : nullptr;
    for (int i = 0; i < numFiles; i++) {
        char *fileName = files[i]->getFileName();
        // The name is cut at the first match: "French.txt" gives "French", and "notes.txt.bak"
        // gives "notes".
        char *extension = strstr(fileName, ".txt");
        if (extension != nullptr) {
            *extension = '\0';
            names.push_back(stringDuplicate(fileName));
        }
        delete[] fileName;
        delete files[i];
    }
    delete[] files;
    *outNumLanguages = names.size();
    return names.getElementArray();
}

const char *TranslationManager::translate(const char *inTranslationKey) {
    // Handled before the table is consulted, so null never reaches strcmp or gets stored as a key.
    if (inTranslationKey == nullptr) {
        return "";
    }
    if (sTranslationsTornDown) {
        return inTranslationKey;
    }
    return staticMembers().translate(inTranslationKey);
}

int TranslationManager::getNumTranslations() {
    if (sTranslationsTornDown) {
        return 0;
    }
    // Includes the unknown keys that translate has added, not just the loaded ones.
    return staticMembers().mTranslationKeys->size();
}
