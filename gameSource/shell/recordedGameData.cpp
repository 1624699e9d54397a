/*
 * Turns the settings into one line of text and reads them back with a matching scanf pattern, so
 * both format strings must change together.
 */
#include "shell/recordedGameData.h"

#include <stdio.h>

namespace {
const char kFormat[] =
    "version%d_mouseSpeed%f_musicOff%d_diffHighlightsOff%d_webRetrySeconds%d_"
    "downloadCode%s_email%s";
}

std::string formatRecordedGameData(const RecordedGameData &inData) {
    std::string text;
    // The first pass writes nothing and only measures; the second fills the buffer. The extra
    // character holds snprintf's terminator and is cut off afterwards.
    for (int pass = 0; pass < 2; pass++) {
        int n = snprintf(pass == 0 ? nullptr : &text[0], text.size(), kFormat, inData.version,
                         (double)inData.mouseSpeed, inData.musicOff, inData.diffHighlightsOff,
                         inData.webRetrySeconds, inData.downloadCode.c_str(), inData.email.c_str());
        if (n < 0) {
            return "";
        }
        if (pass == 0) {
            text.assign((size_t)n + 1, '\0');
        } else {
            text.resize((size_t)n);
        }
    }
    return text;
}

bool parseRecordedGameData(const char *inText, RecordedGameData *ioData) {
    if (inText == nullptr) {
        return false;
    }
    // Each buffer is one longer than its scanf width, for the terminator. A nine-character code
    // would swallow the "_" before "email", so the literal fails and only five fields count.
    char code[11] = "";
    char email[100] = "";
    int numRead = sscanf(inText,
                         "version%d_mouseSpeed%f_musicOff%d_diffHighlightsOff%d_"
                         "webRetrySeconds%d_downloadCode%10s_email%99s",
                         &ioData->version, &ioData->mouseSpeed, &ioData->musicOff,
                         &ioData->diffHighlightsOff, &ioData->webRetrySeconds, code, email);
    if (numRead != 7) {
        return false;
    }
    ioData->downloadCode = code;
    ioData->email = email;
    return true;
}
