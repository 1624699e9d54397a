/*
 * Turns files of the element folder into strings, numbers and yes-or-no answers for the loaders,
 * and holds the settings they share, such as the folder path, the signature key and the problem
 * handler. The text readers build on readElementFile: readInfoFile and readPluralFile pass its
 * result to readDescription, while checkSignatureFile trims and compares it. Problems go through
 * reportElementProblem to the installed handler or the logging default. Settings are consulted
 * while files are being visited, so they have to be in place before loading starts.
 */
#include "elements/gameElements.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "elements/elementPictures.h"
#include "ostrakit/crypto/hashes/sha1.h"
#include "ostrakit/game/game.h"
#include "ostrakit/io/file/File.h"
#include "ostrakit/io/file/fileUtils.h"
#include "ostrakit/util/SettingsManager.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"

namespace {

char *elementsFolder = nullptr;

char *overrideKey = nullptr;
char *settingKey = nullptr;
// Tells a setting that was looked for and not found from one not yet looked for; without it a
// missing key would be read and reported at each request.
bool settingKeyRead = false;

ElementProblemHandler problemHandler = nullptr;
bool signaturesChecked = true;

void defaultProblemHandler(const char *inPath, const char *inProblem) {
    AppLog::warningF("%s: %s", inPath, inProblem);
}

}  // namespace

// Pointers obtained earlier from getGameElementsFolder end here, as the old string is freed.
void setGameElementsFolder(const char *inPath) {
    delete[] elementsFolder;
    elementsFolder = inPath != nullptr ? stringDuplicate(inPath) : nullptr;
}

const char *getGameElementsFolder() {
    return elementsFolder != nullptr ? elementsFolder : "gameElements";
}

void setElementSignatureKey(const char *inKey) {
    delete[] overrideKey;
    overrideKey = nullptr;
    // The setting is read again on next use.
    delete[] settingKey;
    settingKey = nullptr;
    settingKeyRead = false;
    if (inKey != nullptr && inKey[0] != '\0') {
        overrideKey = stringDuplicate(inKey);
    }
}

// An override wins, even while checks are off. The returned pointer lasts until
// setElementSignatureKey is next called.
const char *getElementSignatureKey() {
    if (overrideKey != nullptr) {
        return overrideKey;
    }
    if (!signaturesChecked) {
        // Nothing is checked, so a missing key is no problem to report.
        return "";
    }
    if (!settingKeyRead) {
        // Set before the read, so a problem handler that asks for the key while it is being called
        // does not start a second read and report.
        settingKeyRead = true;
        settingKey = SettingsManager::getStringSetting("signatureKey");
        if (settingKey == nullptr) {
            char *file = SettingsManager::getSettingsFileName("signatureKey");
            reportElementProblem(file, "no signature key; every signed file will fail its check");
            delete[] file;
        }
    }
    return settingKey != nullptr ? settingKey : "";
}

void setElementProblemHandler(ElementProblemHandler inHandler) { problemHandler = inHandler; }

namespace {
ElementPictureReceiver *pictureReceiver = nullptr;
}  // namespace

void setElementPictureReceiver(ElementPictureReceiver *inReceiver) { pictureReceiver = inReceiver; }

ElementPictureReceiver *getElementPictureReceiver() { return pictureReceiver; }

void reportElementProblem(const char *inPath, const char *inProblem) {
    ElementProblemHandler handler =
        problemHandler != nullptr ? problemHandler : defaultProblemHandler;
    // Handlers get empty strings in place of nulls, so they can format both without testing.
    handler(inPath != nullptr ? inPath : "", inProblem != nullptr ? inProblem : "");
}

void setElementSignaturesChecked(bool inChecked) { signaturesChecked = inChecked; }

bool areElementSignaturesChecked() { return signaturesChecked; }

void reportSignatureFailure(const char *inLanguageKey, const char *inFolderPath) {
    if (!signaturesChecked) {
        return;
    }
    std::string message = translate(inLanguageKey);
    message += "\n";
    message += inFolderPath;
    loadingFailed(message.c_str());

    std::string problem = "signature mismatch (";
    problem += inLanguageKey;
    problem += ")";
    reportElementProblem(inFolderPath, problem.c_str());
}

char *joinElementPath(const char *inFolder, const char *inName) {
    return stringDuplicate(joinPath(inFolder, inName).c_str());
}

bool elementFileExists(const char *inPath) {
    File file(nullptr, inPath);
    return file.exists();
}

bool elementIsFolder(const char *inPath) { return isFolder(inPath); }

char *readElementFile(const char *inPath, int *outLength) {
    if (outLength != nullptr) {
        *outLength = 0;
    }
    std::string content;
    if (!readWholeFile(inPath, &content)) {
        return nullptr;
    }
    char *result = new char[content.size() + 1];
    memcpy(result, content.data(), content.size());
    result[content.size()] = '\0';
    if (outLength != nullptr) {
        *outLength = (int)content.size();
    }
    return result;
}

SimpleVector<char *> *listElementFolder(const char *inPath) {
    SimpleVector<char *> *names = new SimpleVector<char *>();
    for (const std::string &name : listFolder(inPath)) {
        names->push_back(stringDuplicate(name.c_str()));
    }
    return names;
}

// The listing is taken before the first visit. Loose files are passed over, and both strings last
// just for the call, so a visitor copies what it keeps.
void forEachElementFolder(const char *inFamily,
                          const std::function<void(const char *, const char *)> &inVisit) {
    std::string family = joinPath(getGameElementsFolder(), inFamily);
    for (const std::string &name : listFolder(family)) {
        std::string folder = joinPath(family, name);
        if (isFolder(folder)) {
            inVisit(folder.c_str(), name.c_str());
        }
    }
}

void freeStringVector(SimpleVector<char *> *inVector) {
    if (inVector == nullptr) {
        return;
    }
    for (int i = 0; i < inVector->size(); i++) {
        delete[] * inVector->getElement(i);
    }
    delete inVector;
}

bool isPlainDecimalName(const char *inName, int *outNumber) {
    if (inName == nullptr || inName[0] == '\0') {
        return false;
    }
    // Refusing leading zeros gives each number one spelling, so folders 7 and 07 cannot claim the
    // same state slot; a lone 0 passes.
    if (inName[0] == '0' && inName[1] != '\0') {
        return false;
    }
    long value = 0;
    for (const char *p = inName; *p != '\0'; p++) {
        if (*p < '0' || *p > '9') {
            return false;
        }
        // Below 214748364 another digit still fits in 32 bits, which matters where long is that
        // small. For 9999999999 the value reaches 999999999 after nine digits, and the tenth sets
        // it to INT_MAX, where it stays.
        if (value < INT_MAX / 10) {
            value = value * 10 + (*p - '0');
        } else {
            value = INT_MAX;
        }
    }
    if (value > INT_MAX) {
        value = INT_MAX;
    }
    if (outNumber != nullptr) {
        *outNumber = (int)value;
    }
    return true;
}

bool readDescription(const char *inString, char **outDescription) {
    *outDescription = nullptr;
    if (inString == nullptr) {
        return false;
    }
    const char *start = strchr(inString, '"');
    if (start == nullptr) {
        return false;
    }
    start++;
    const char *end = strchr(start, '"');
    // A missing closing quote takes the text to the end of the string. There is no escape
    // character, so a double quote cannot be part of a description.
    size_t length = end != nullptr ? (size_t)(end - start) : strlen(start);
    if (length == 0) {
        return false;
    }
    if (length > maxDescriptionLength) {
        length = maxDescriptionLength;
    }
    char *text = new char[length + 1];
    memcpy(text, start, length);
    text[length] = '\0';
    *outDescription = text;
    return true;
}

bool readInfoFile(const char *inPath, int *outID, char **outDescription) {
    *outDescription = nullptr;
    char *content = readElementFile(inPath);
    if (content == nullptr) {
        return false;
    }

    // The id as "%d" reads it: white space, an optional sign, digits.
    const char *p = content;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') {
        p++;
    }
    const char *digits = p;
    if (*digits == '+' || *digits == '-') {
        digits++;
    }
    // strtol gives 0 when there are no digits, which would pass for a real id 0, so that case is
    // refused here.
    if (*digits < '0' || *digits > '9') {
        delete[] content;
        return false;
    }
    errno = 0;
    long id = strtol(p, nullptr, 10);
    // An id of 5000000000 ends as INT_MAX, which the loaders refuse as above maxElementID instead
    // of seeing a wrapped, plausible number.
    if (id > INT_MAX) {
        id = INT_MAX;
    } else if (id < INT_MIN) {
        id = INT_MIN;
    }

    // The caller's id is set only after a description is found, so it keeps its old value on
    // failure.
    bool found = readDescription(content, outDescription);
    delete[] content;
    if (!found) {
        return false;
    }
    *outID = (int)id;
    return true;
}

bool readPluralFile(const char *inPath, char **outText) {
    *outText = nullptr;
    char *content = readElementFile(inPath);
    if (content == nullptr) {
        return false;
    }
    bool found = readDescription(content, outText);
    delete[] content;
    return found;
}

// A missing signature file counts as a mismatch, and so does a null digest. Trimming lets the file
// end in a line break.
bool checkSignatureFile(const char *inSignaturePath, const char *inExpectedDigest) {
    char *content = readElementFile(inSignaturePath);
    if (content == nullptr) {
        return false;
    }
    char *trimmed = trimWhitespace(content);
    delete[] content;
    bool match = inExpectedDigest != nullptr && strcmp(trimmed, inExpectedDigest) == 0;
    delete[] trimmed;
    return match;
}

char *computeTextDigest(const char *inText) { return computeSHA1Digest(inText); }
