/*
 * Backs the tests with process-wide state: a settable rate, one mutex behind both the audio lock
 * calls and the simulated device callback, and a count raised by the replaced operator new. Lock
 * calls are counted but the callback's own hold is not, so a test can tell whether the callback
 * itself locked. Log lines go through one formatter into a list shared by every LogCapture.
 */
#include "musicTestPlatform.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <mutex>
#include <new>

#include "ostrakit/game/game.h"
#include "ostrakit/util/log/AppLog.h"

namespace musicTestPlatform {

int sampleRate = 22050;
int lockCalls = 0;
int lockDepth = 0;

namespace {
// Atomic because threads may allocate at the same time without holding the audio lock.
std::atomic<long> allocations(0);
// Recursive, so a thread that already holds it can call lockAudio again; lockDepth then reads 2.
std::recursive_mutex audioLock;
}  // namespace

void runLikeTheAudioDevice(void (*inCallback)(unsigned char *, int), unsigned char *inBuffer,
                           int inLength) {
    std::lock_guard<std::recursive_mutex> hold(audioLock);
    inCallback(inBuffer, inLength);
}

long allocationCount() { return allocations.load(); }

void countAllocation() { allocations++; }

}  // namespace musicTestPlatform

int getSampleRate() { return musicTestPlatform::sampleRate; }

void lockAudio() {
    // The mutex is taken before the counters change and released after, so they are only written
    // under it.
    musicTestPlatform::audioLock.lock();
    musicTestPlatform::lockCalls++;
    musicTestPlatform::lockDepth++;
}

void unlockAudio() {
    // An unlock without a matching lock ends the test run here, before the depth goes negative.
    if (musicTestPlatform::lockDepth <= 0) abort();
    musicTestPlatform::lockDepth--;
    musicTestPlatform::audioLock.unlock();
}

// Every allocation is counted, so a test can see that the audio callback
// makes none.
void *operator new(size_t inSize) {
    musicTestPlatform::countAllocation();
    // malloc(0) may return null, which would be taken for a failure, so a size of 0 asks for 1
    // byte.
    void *p = malloc(inSize > 0 ? inSize : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void *operator new[](size_t inSize) {
    musicTestPlatform::countAllocation();
    void *p = malloc(inSize > 0 ? inSize : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
// The memory came from malloc, so each form of delete must hand it to free.
void operator delete(void *inP) noexcept { free(inP); }
void operator delete[](void *inP) noexcept { free(inP); }
void operator delete(void *inP, size_t) noexcept { free(inP); }
void operator delete[](void *inP, size_t) noexcept { free(inP); }

namespace {

std::vector<std::string> capturedLines;

void keep(const char *inFormat, va_list inArguments) {
    char buffer[1024];
    // Longer lines are cut to 1023 characters plus the terminator.
    vsnprintf(buffer, sizeof(buffer), inFormat, inArguments);
    capturedLines.push_back(buffer);
}

class KeepingLog : public Log {
  public:
    void setLoggingLevel(int) override {}
    int getLoggingLevel() override { return TRACE_LEVEL; }
    void logString(int, const char *inFormatString, ...) override {
        va_list a;
        va_start(a, inFormatString);
        keep(inFormatString, a);
        va_end(a);
    }
    void logPrintf(int, const char *inFormatString, ...) override {
        va_list a;
        va_start(a, inFormatString);
        keep(inFormatString, a);
        va_end(a);
    }
    void logString(const char *, int, const char *inFormatString, ...) override {
        va_list a;
        va_start(a, inFormatString);
        keep(inFormatString, a);
        va_end(a);
    }
    void logStringV(int, const char *inFormatString, va_list inArguments) override {
        keep(inFormatString, inArguments);
    }
    void logStringV(const char *, int, const char *inFormatString, va_list inArguments) override {
        keep(inFormatString, inArguments);
    }
};

}  // namespace

LogCapture::LogCapture() {
    // Drops what an earlier capture kept, so contains sees only lines logged since this one began.
    capturedLines.clear();
    AppLog::setLog(new KeepingLog());
    AppLog::setLoggingLevel(Log::TRACE_LEVEL);
}

LogCapture::~LogCapture() { AppLog::setLog(nullptr); }

bool LogCapture::contains(const std::string &inText) const {
    for (const std::string &line : capturedLines) {
        // The text must lie within a single line; a match never spans two.
        if (line.find(inText) != std::string::npos) return true;
    }
    return false;
}
