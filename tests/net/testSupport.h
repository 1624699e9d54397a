// Shared helpers of the network tests: the game clock the tests drive, and
// Python's hmac module as an independent oracle for tickets.
#ifndef BRICKLORE_TEST_NET_SUPPORT_H
#define BRICKLORE_TEST_NET_SUPPORT_H

#include <time.h>

#include <string>

// The value game_time() returns in this test executable.
extern time_t testClockSeconds;

// HMAC-SHA1 of inData under inKey as computed by Python, upper-case hex;
// both strings must be plain printable ASCII.
std::string pythonHmacSha1(const std::string &inKey, const std::string &inData);

// Takes a new[] string (null allowed) and returns it as std::string.
std::string takeString(char *inString);

// A temporary working directory holding a "settings" folder with the given
// setting files; the previous working directory is restored on destruction.
class TempSettingsFolder {
  public:
    TempSettingsFolder();
    ~TempSettingsFolder();
    void write(const std::string &inName, const std::string &inContent);

  private:
    std::string mFolder;
    std::string mPrevious;
};
#endif
