/*
 * Maps each setting name to a path in one shared folder and converts between that file's words and
 * strings, ints or floats. Reads funnel through getSetting, which returns every word;
 * getStringSetting keeps the first, and the numeric getters parse that. Writes funnel through
 * writeSetting, where one flag separates private from ordinary files. The only state kept in
 * memory is the folder name, so each read goes back to the file and a changed folder applies from
 * the next call. During exit, once that name is freed, the initial one is used instead.
 */
#include "ostrakit/util/SettingsManager.h"

#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "ostrakit/io/file/File.h"
#include "ostrakit/io/file/Path.h"
#include "ostrakit/util/stringUtils.h"

namespace {

// Constant-initialised, so valid before and after every static object.
bool sSettingsTornDown = false;

struct SettingsManagerStaticMembers {
    char *mDirectoryName;

    SettingsManagerStaticMembers() : mDirectoryName(stringDuplicate("settings")) {}
    ~SettingsManagerStaticMembers() {
        // Raised before the name is freed: static objects destroyed later may still ask for
        // settings, and the flag steers them away from this dead object.
        sSettingsTornDown = true;
        delete[] mDirectoryName;
        mDirectoryName = nullptr;
    }
};

// Built on first use, so other static initialisers may read settings.
SettingsManagerStaticMembers &staticMembers() {
    static SettingsManagerStaticMembers members;
    return members;
}

// The folder name, falling back to the initial one if called during exit.
const char *directoryName() {
    if (sSettingsTornDown) {
        return "settings";
    }
    return staticMembers().mDirectoryName;
}

void freeWords(SimpleVector<char *> *inWords) {
    for (int i = 0; i < inWords->size(); i++) {
        delete[] * inWords->getElement(i);
    }
    delete inWords;
}

}  // namespace

void SettingsManager::setDirectoryName(const char *inName) {
    if (sSettingsTornDown) {
        return;
    }
    SettingsManagerStaticMembers &members = staticMembers();
    char *copy = stringDuplicate(inName);
    delete[] members.mDirectoryName;
    members.mDirectoryName = copy;
}

char *SettingsManager::getDirectoryName() { return stringDuplicate(directoryName()); }

char *SettingsManager::getSettingsFileName(const char *inSettingName) {
    return getSettingsFileName(inSettingName, "ini");
}

char *SettingsManager::getSettingsFileName(const char *inSettingName, const char *inExtension) {
    // In the initial folder, "width" with "ini" gives "settings/width.ini" where the delimiter is
    // a slash. The caller releases the result with delete[].
    return autoSprintf("%s%c%s.%s", directoryName(), Path::getDelimiter(), inSettingName,
                       inExtension);
}

FILE *SettingsManager::getSettingsFile(const char *inSettingName, const char *inReadWriteFlags) {
    char *fileName = getSettingsFileName(inSettingName);
    // Writing through this handle goes straight to the file, without the atomic replacement that
    // writeSetting uses. The caller must close it.
    FILE *file = fopen(fileName, inReadWriteFlags);
    delete[] fileName;
    return file;
}

SimpleVector<char *> *SettingsManager::getSetting(const char *inSettingName) {
    char *fileName = getSettingsFileName(inSettingName);
    File file(nullptr, fileName);
    delete[] fileName;
    char *contents = file.readFileContents();
    if (contents == nullptr) {
        // An unreadable file gives an empty vector, not null, so callers can use size() and free
        // the result without a check.
        return new SimpleVector<char *>();
    }
    SimpleVector<char *> *words = tokenizeString(contents);
    delete[] contents;
    return words;
}

char *SettingsManager::getStringSetting(const char *inSettingName) {
    SimpleVector<char *> *words = getSetting(inSettingName);
    char *first = nullptr;
    if (words->size() > 0) {
        // Copied because freeWords releases the words themselves as well as the vector.
        first = stringDuplicate(*words->getElement(0));
    }
    freeWords(words);
    return first;
}

int SettingsManager::getIntSetting(const char *inSettingName, bool *outValueFound) {
    *outValueFound = false;
    char *text = getStringSetting(inSettingName);
    if (text == nullptr) {
        return 0;
    }
    // Like scanning "%d", but a value the int cannot hold is refused rather
    // than left to undefined overflow.
    char *end;
    // strtol sets errno on overflow but never resets it, so a leftover ERANGE would otherwise
    // reject a good value.
    errno = 0;
    long value = strtol(text, &end, 10);
    bool converted = end != text;
    // Where long has 64 bits, "3000000000" converts without ERANGE and only the INT_MAX test
    // refuses it; where long has 32 bits, ERANGE does.
    bool inRange = errno != ERANGE && value >= INT_MIN && value <= INT_MAX;
    delete[] text;
    if (!converted || !inRange) {
        return 0;
    }
    *outValueFound = true;
    return (int)value;
}

int SettingsManager::getIntSetting(const char *inSettingName, int inDefaultValue) {
    bool found;
    int value = getIntSetting(inSettingName, &found);
    return found ? value : inDefaultValue;
}

float SettingsManager::getFloatSetting(const char *inSettingName, bool *outValueFound) {
    *outValueFound = false;
    char *text = getStringSetting(inSettingName);
    if (text == nullptr) {
        return 0;
    }
    char *end;
    errno = 0;
    // "1e999" overflows to infinity and "nan" parses as a number, so both count as converted and
    // are stopped only by isfinite.
    float value = strtof(text, &end);
    bool converted = end != text;
    delete[] text;
    // Infinity and NaN (written or from overflow) would poison whatever
    // arithmetic the setting feeds.
    if (!converted || !isfinite(value)) {
        return 0;
    }
    *outValueFound = true;
    return value;
}

float SettingsManager::getFloatSetting(const char *inSettingName, float inDefaultValue) {
    bool found;
    float value = getFloatSetting(inSettingName, &found);
    return found ? value : inDefaultValue;
}

bool SettingsManager::writeSetting(const char *inSettingName, SimpleVector<char *> *inSettingVector,
                                   bool inOwnerOnly) {
    char *joined;
    // An empty vector writes an empty file, which getSetting then reads as no words, just like a
    // missing setting.
    if (inSettingVector->size() == 0) {
        joined = stringDuplicate("");
    } else {
        char **values = inSettingVector->getElementArray();
        // The values "640" and "480" are stored as "640\n480". Only the array is freed here; the
        // strings stay the caller's.
        joined = join(values, inSettingVector->size(), "\n");
        delete[] values;
    }
    char *fileName = getSettingsFileName(inSettingName);
    File file(nullptr, fileName);
    delete[] fileName;
    bool written = file.writeToFileAtomically(reinterpret_cast<unsigned char *>(joined),
                                              (int)strlen(joined), inOwnerOnly);
    delete[] joined;
    return written;
}

bool SettingsManager::setSetting(const char *inSettingName, SimpleVector<char *> *inSettingVector) {
    return writeSetting(inSettingName, inSettingVector, false);
}

bool SettingsManager::setSetting(const char *inSettingName, const char *inSettingValue) {
    SimpleVector<char *> values;
    // A value with a space is stored whole but read back as several words: after "full screen",
    // getStringSetting returns "full".
    values.push_back(const_cast<char *>(inSettingValue));
    return writeSetting(inSettingName, &values, false);
}

bool SettingsManager::setSetting(const char *inSettingName, int inSettingValue) {
    char *text = autoSprintf("%d", inSettingValue);
    bool written = setSetting(inSettingName, text);
    delete[] text;
    return written;
}

bool SettingsManager::setSetting(const char *inSettingName, float inSettingValue) {
    // "%f" keeps six decimals, so 0.1234567 comes back as about 0.123457 and 0.0000001 as zero.
    char *text = autoSprintf("%f", (double)inSettingValue);
    bool written = setSetting(inSettingName, text);
    delete[] text;
    return written;
}

bool SettingsManager::setPrivateSetting(const char *inSettingName, const char *inSettingValue) {
    SimpleVector<char *> values;
    values.push_back(const_cast<char *>(inSettingValue));
    return writeSetting(inSettingName, &values, true);
}

bool SettingsManager::setPrivateSetting(const char *inSettingName,
                                        SimpleVector<char *> *inSettingVector) {
    return writeSetting(inSettingName, inSettingVector, true);
}
