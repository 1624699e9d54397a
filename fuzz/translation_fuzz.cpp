// The language file: any text loads, every key found in it translates to a
// text within the limits, and keys missing from it translate to themselves.
#include <string.h>

#include "fuzzSupport.h"
#include "ostrakit/util/TranslationManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    std::string text = cText(std::string((const char *)inData, inSize));
    TranslationManager::setLanguageData(text.c_str());
    int count = TranslationManager::getNumTranslations();
    FUZZ_CHECK(count >= 0, "negative count");

    // Every word of the text as a key, and a few fixed ones.
    std::vector<std::string> keys = {"okay", "", "loginFailed", std::string(150, 'k')};
    size_t start = 0;
    while (start < text.size() && keys.size() < 64) {
        size_t end = text.find_first_of(" \t\r\n\"", start);
        if (end == std::string::npos) end = text.size();
        if (end > start) keys.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    for (const std::string &key : keys) {
        const char *translated = TranslationManager::translate(key.c_str());
        FUZZ_CHECK(translated != nullptr, "null translation");
        FUZZ_CHECK(strlen(translated) <= (size_t)TranslationManager::MAX_TEXT_LENGTH ||
                       strcmp(translated, key.c_str()) == 0,
                   "text longer than the limit for key %s", key.c_str());
    }
    const char *missing = TranslationManager::translate("no-such-key-\x01");
    FUZZ_CHECK(strcmp(missing, "no-such-key-\x01") == 0 ||
                   text.find("no-such-key-\x01") != std::string::npos,
               "a missing key did not translate to itself");
    return 0;
}
