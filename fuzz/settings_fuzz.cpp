// Settings files as a player may edit them: the input is the file's bytes,
// read back as an int, a float, a string and a list.  The reads must keep
// what the header promises and agree with each other.
#include <math.h>
#include <string.h>
#include <unistd.h>

#include "fuzzSupport.h"
#include "ostrakit/util/SettingsManager.h"

namespace {

std::string settingsFolder() {
    static std::string folder;
    if (folder.empty()) {
        // Memory-backed when there is one: every input is a file write.
        folder = makeScratchFolder("settings");
        SettingsManager::setDirectoryName(folder.c_str());
    }
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    std::string path = settingsFolder() + "/fuzzed.ini";
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr) abort();
    fwrite(inData, 1, inSize, file);
    fclose(file);

    bool intFound = false, floatFound = false;
    int intValue = SettingsManager::getIntSetting("fuzzed", &intFound);
    float floatValue = SettingsManager::getFloatSetting("fuzzed", &floatFound);
    char *word = SettingsManager::getStringSetting("fuzzed");
    SimpleVector<char *> *list = SettingsManager::getSetting("fuzzed");

    FUZZ_CHECK(list != nullptr, "getSetting gave null");
    FUZZ_CHECK((word == nullptr) == (list->size() == 0), "string and list disagree");
    if (word != nullptr) {
        FUZZ_CHECK(strcmp(word, *list->getElement(0)) == 0, "first word differs");
    }
    for (int i = 0; i < list->size(); i++) {
        const char *value = *list->getElement(i);
        FUZZ_CHECK(value != nullptr && value[0] != '\0', "empty word in the list");
        for (const char *c = value; *c; c++) {
            FUZZ_CHECK(*c != ' ' && *c != '\n' && *c != '\t' && *c != '\r', "white space kept");
        }
        delete[] value;
    }
    delete list;
    FUZZ_CHECK(!floatFound || isfinite(floatValue), "a float that is not finite");
    if (intFound) {
        FUZZ_CHECK(word != nullptr, "an int without a word");
        // Written back, the value reads the same.
        SettingsManager::setSetting("fuzzedCopy", intValue);
        bool again = false;
        FUZZ_CHECK(SettingsManager::getIntSetting("fuzzedCopy", &again) == intValue && again,
                   "int round trip");
    }
    if (floatFound) {
        SettingsManager::setSetting("fuzzedCopy", floatValue);
        bool again = false;
        float back = SettingsManager::getFloatSetting("fuzzedCopy", &again);
        // Floats are written with six decimals.
        char sixDecimals[512];
        snprintf(sixDecimals, sizeof(sixDecimals), "%f", (double)floatValue);
        float expected = strtof(sixDecimals, nullptr);
        FUZZ_CHECK(again && back == expected, "float round trip: %.9g vs %.9g", (double)expected,
                   (double)back);
    }
    delete[] word;
    return 0;
}
