// Game server answers as every page reads them (tokens, numbers, OK and
// DENIED), by blanks and by lines.
#include <string.h>

#include "fuzzSupport.h"
#include "protocol/serverResponse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    std::string text = cText(std::string((const char *)inData, inSize));
    for (bool byLines : {false, true}) {
        ServerResponse response(text.c_str(), byLines);
        int n = response.getNumTokens();
        FUZZ_CHECK(n >= 0, "negative token count");
        // Goes one step past both ends: with n = 2 it asks for -1, 0, 1 and 2, and only 0 and 1
        // may give a token.
        for (int i = -1; i <= n; i++) {
            const char *token = response.getToken(i);
            FUZZ_CHECK((token != nullptr) == (i >= 0 && i < n), "token %d of %d", i, n);
            // The value is ignored; the call only has to survive missing and non-numeric tokens.
            response.getInt(i);
        }
        bool ends = response.endsWithOK();
        FUZZ_CHECK(!ends || response.hasOK(), "ends with OK but has none");
        FUZZ_CHECK(response.isWellFormed(n) == ends, "well-formed disagrees with ends-with-OK");
        // The search covers the raw text, so DENIED inside a longer word counts as well.
        FUZZ_CHECK(response.isDenied() == (strstr(text.c_str(), "DENIED") != nullptr),
                   "DENIED anywhere");
        response.contains("OUT_OF_TIME");
    }
    return 0;
}
