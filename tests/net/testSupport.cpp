/*
 * Gives the network tests a clock that stands still until a test moves it, a digest worked out by
 * Python, and a scratch working directory for setting files. The clock is a plain global read by
 * game_time. The directory change holds for the whole process, so objects that overlap must be
 * destroyed in reverse order of their creation.
 */
#include "testSupport.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ostrakit/game/game.h"

time_t testClockSeconds = 1000000;

time_t game_time(time_t *outT) {
    if (outT != nullptr) {
        *outT = testClockSeconds;
    }
    return testClockSeconds;
}

// Inside single quotes the shell leaves everything but the quote itself alone, so each quote
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
static std::string shellQuote(const std::string &inText) {
    std::string quoted = "'";
    for (char c : inText) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string pythonHmacSha1(const std::string &inKey, const std::string &inData) {
    std::string command =
        "python3 -c 'import hmac,hashlib,sys; "
        "print(hmac.new(sys.argv[1].encode(), sys.argv[2].encode(), hashlib.sha1)"
        ".hexdigest().upper())' " +
        shellQuote(inKey) + " " + shellQuote(inData);
    // Key and data travel as program arguments, never as part of the Python source. If Python
    // prints nothing, the result is an empty string.
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "<python failed>";
    }
    char buffer[128] = {0};
    if (fgets(buffer, sizeof(buffer), pipe) == nullptr) {
        buffer[0] = '\0';
    }
    pclose(pipe);
    std::string digest = buffer;
    // Python's print ends the digest with a newline, which would break a comparison.
    while (!digest.empty() && (digest.back() == '\n' || digest.back() == '\r')) {
        digest.pop_back();
    }
    return digest;
}

std::string takeString(char *inString) {
    if (inString == nullptr) {
        // A marker that keeps null apart from an empty string in a test's comparison.
        return "<null>";
    }
    std::string copy = inString;
    delete[] inString;
    return copy;
}

TempSettingsFolder::TempSettingsFolder() {
    // An array, not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char folder[] = "/tmp/brickloreSettingsXXXXXX";
    if (mkdtemp(folder) == nullptr) {
        abort();
    }
    mFolder = folder;
    mkdir((mFolder + "/settings").c_str(), 0700);
    char previous[4096];
    if (getcwd(previous, sizeof(previous)) == nullptr || chdir(folder) != 0) {
        abort();
    }
    mPrevious = previous;
}

TempSettingsFolder::~TempSettingsFolder() {
    // Leaves the folder before it is deleted, so the process is not left in a directory that no
    // longer exists.
    if (chdir(mPrevious.c_str()) != 0) {
        abort();
    }
    std::string command = "rm -rf '" + mFolder + "'";
    if (system(command.c_str()) != 0) {
        fprintf(stderr, "could not remove %s\n", mFolder.c_str());
    }
}

void TempSettingsFolder::write(const std::string &inName, const std::string &inContent) {
    // An existing setting of the same name is replaced.
    FILE *file = fopen((mFolder + "/settings/" + inName + ".ini").c_str(), "w");
    if (file == nullptr) {
        abort();
    }
    fputs(inContent.c_str(), file);
    fclose(file);
}
