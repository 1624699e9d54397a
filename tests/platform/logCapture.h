// Collects platform log lines for the duration of a test.
#ifndef TESTS_PLATFORM_LOG_CAPTURE_H
#define TESTS_PLATFORM_LOG_CAPTURE_H

#include <string>
#include <vector>

#include "ostrakit/game/platforms/SDL/platformSupport.h"

struct LogLine {
    int level;
    std::string text;
};

class LogCapture {
  public:
    LogCapture() {
        lines().clear();
        setPlatformLogSink(&LogCapture::sink);
    }
    ~LogCapture() { setPlatformLogSink(nullptr); }

    const std::vector<LogLine> &get() const { return lines(); }

    // Index of the first line equal to inText at or after inFrom, or -1.
    int find(const std::string &inText, size_t inFrom = 0) const {
        for (size_t i = inFrom; i < lines().size(); i++) {
            if (lines()[i].text == inText) return (int)i;
        }
        return -1;
    }
    int levelOf(const std::string &inText) const {
        int i = find(inText);
        return i < 0 ? -1 : lines()[(size_t)i].level;
    }

  private:
    static std::vector<LogLine> &lines() {
        static std::vector<LogLine> l;
        return l;
    }
    static void sink(int inLevel, const char *inText) { lines().push_back({inLevel, inText}); }
};

#endif
