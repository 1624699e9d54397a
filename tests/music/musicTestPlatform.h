// The three platform services the music player uses, scripted for the
// tests: a settable sample rate and an audio lock that counts its use.  Also
// a log that keeps its lines and a counter of heap allocations.
#ifndef BRICKLORE_TEST_MUSIC_PLATFORM_H
#define BRICKLORE_TEST_MUSIC_PLATFORM_H

#include <string>
#include <vector>

#include "ostrakit/util/log/Log.h"

namespace musicTestPlatform {

extern int sampleRate;
extern int lockCalls;
extern int lockDepth;
// The lock lockAudio takes; a test's stand-in audio thread holds it around
// each callback, as the audio device does.
void runLikeTheAudioDevice(void (*inCallback)(unsigned char *, int), unsigned char *inBuffer,
                           int inLength);
// Heap allocations since the program started (operator new of any form).
long allocationCount();

}  // namespace musicTestPlatform

// Installs a log that keeps every line as the application log, for its
// lifetime.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    bool contains(const std::string &inText) const;
};

#endif
