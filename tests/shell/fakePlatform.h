// The platform services for the shell tests, with knobs the tests turn:
// translations, the game clock, modifier keys, clipboard, pause and quit
// state.  Web requests are the real handle table over loopback.
#ifndef BRICKLORE_TEST_FAKE_PLATFORM_H
#define BRICKLORE_TEST_FAKE_PLATFORM_H

#include <time.h>

#include <map>
#include <string>
#include <vector>

namespace fakePlatform {

// translate() answers from this table; unknown keys come back unchanged.
extern std::map<std::string, std::string> translations;
// When set, translate() answers from the translation manager instead, as
// the real platform does.
extern bool translateWithManager;
extern time_t clockSeconds;
extern bool commandKeyDown;
extern bool clipboardSupported;
extern std::string clipboardText;
// What the page last asked of a recording: typed characters masked.
extern bool recordedKeysMasked;
extern bool paused;
extern bool quittingBlocked;
extern int wakeUpCalls;
extern std::vector<std::string> screenShotPrefixes;
extern std::string loadingFailedMessage;
extern float viewSize;
extern float musicLoudness;

// Everything back to its start; the view centre to (0, 0).
void reset();

}  // namespace fakePlatform

// A temporary working directory (with "settings" and "graphics" folders),
// left and removed on destruction.
class TempWorkingDirectory {
  public:
    TempWorkingDirectory();
    ~TempWorkingDirectory();
    const std::string &path() const { return mFolder; }
    void writeSetting(const std::string &inName, const std::string &inContent);
    // Empty when missing.
    std::string readSetting(const std::string &inName);
    // -1 when missing.
    int settingMode(const std::string &inName);

  private:
    std::string mFolder;
    std::string mPrevious;
};

#endif
