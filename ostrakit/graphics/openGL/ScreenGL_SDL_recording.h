// Recorded games: the file a recording writes and a playback reads, without
// a window.  The screen (ScreenGL) records every input event, clock tick and
// network answer of a frame as one batch line and replays them batch by
// batch; this module owns the file format.
//
// File: a header line "%u seed, %u fps, %dx%d, fullScreen=%d, <custom data>
// <digest>", the digest being the upper-case hex SHA-1 of the custom data
// followed by the installation's hash salt; then one line per frame, "0" or
// the event count and the events, separated by single blanks.  A web body is
// written raw after its byte length, so it may hold blanks and line breaks.
#ifndef OSTRAKIT_SCREENGL_SDL_RECORDING_H
#define OSTRAKIT_SCREENGL_SDL_RECORDING_H

#include <stdio.h>

#include <deque>
#include <string>
#include <vector>

#include "ostrakit/game/platforms/webEventRecorder.h"

struct RecordingHeader {
    unsigned int seed = 0;
    unsigned int frameRate = 0;
    int wide = 0;
    int high = 0;
    bool fullScreen = false;
    std::string customData;
    std::string digest;
};

// The header line, line break included.
std::string formatRecordingHeader(const RecordingHeader &inHeader);

// False when fewer than the seven fields are there, or the frame rate is 0
// or a side 0 or less (such a file cannot be played).
bool parseRecordingHeader(const char *inLine, RecordingHeader *outHeader);

// Upper-case hex SHA-1 of inCustomData followed by inHashSalt.
std::string recordingDigest(const char *inCustomData, const char *inHashSalt);

// inFolder/recordedGame%05d.txt for the first n = 1, 2, ... not taken.
std::string nextRecordingFileName(const char *inFolder);

// The first entry of inFolder in listing order whose name does not start
// with "."; "" when there is none (or no folder).
std::string findPlaybackFile(const char *inFolder);

// What a batch replays, in file order.
enum RecordedEventKind {
    RECORDED_KEY_DOWN,
    RECORDED_KEY_UP,
    RECORDED_SPECIAL_DOWN,
    RECORDED_SPECIAL_UP,
    RECORDED_MOUSE_DRAG,
    RECORDED_MOUSE_MOVE,
    RECORDED_MOUSE_BUTTON,
    RECORDED_TIME
};

struct RecordedEvent {
    RecordedEventKind kind;
    // Keys: key or code, x, y.  Drag/move: x, y.  Button: button, pressed
    // (1) or released, x, y.  Time: seconds.
    int values[4];
};

// The event texts of a batch.
std::string recordedKeyEvent(RecordedEventKind inKind, int inKey, int inX, int inY);
std::string recordedMouseEvent(RecordedEventKind inKind, int inX, int inY);
std::string recordedButtonEvent(int inButton, bool inPressed, int inX, int inY);
std::string recordedTimeEvent(long inSeconds);
std::string recordedWebEvent(int inHandle, int inType, const char *inBody, int inBodyLength);
std::string recordedSocketEvent(int inHandle, int inType, int inNumBytes,
                                const unsigned char *inBytes);

// Writes a recording: the header, then one batch per frame.
class RecordingWriter {
  public:
    ~RecordingWriter();
    // Creates the file and writes the header; false (logged) when it cannot.
    bool open(const std::string &inPath, const RecordingHeader &inHeader);
    bool isOpen() const { return mFile != nullptr; }
    void addEvent(const std::string &inEvent) { mBatch.push_back(inEvent); }
    // Writes this frame's batch and flushes it, so a crash loses at most the
    // frame in progress.  A failed write closes the file (logged): the game
    // goes on unrecorded.
    void writeBatch();
    // Writes the pending batch and closes the file.
    void close();

  private:
    FILE *mFile = nullptr;
    std::vector<std::string> mBatch;
};

// Reads a recording back and answers the network handles from it.
class RecordingReader : public WebEventPlayback {
  public:
    ~RecordingReader();
    // Opens the file, counts its lines and checks its header against the hash
    // salt; false (logged) when it cannot be played.
    bool open(const std::string &inPath, const char *inHashSalt, RecordingHeader *outHeader);
    bool isOpen() const { return mFile != nullptr; }
    void close();

    // Replays the next batch: input and clock events go to outEvents,
    // network answers to the pending queues.  False at the end of the file
    // (nothing more can be read), and from then on.  Entries the game could not have produced
    // (characters outside 0..255, special codes outside 0..119, a body
    // longer than what is left of the file) are dropped with a log line.
    // A batch is one line: an unknown code, or a field that is missing or
    // no number, drops the rest of its line, and a line with fewer events
    // than its count ends its batch, so a bad entry spoils one frame only.
    bool readBatch(std::vector<RecordedEvent> *outEvents);

    int getNumBatches() const { return mNumBatches; }
    int getNumBatchesPlayed() const { return mNumBatchesPlayed; }
    // Batches played / line breaks in the file; 0 without a file.
    float getDoneFraction() const;

    bool peekWebEvent(int inHandle, int *outType) override;
    char *takeWebEvent(int inHandle) override;
    bool peekSocketEvent(int inHandle, int *outType, int *outNumBodyBytes) override;
    unsigned char *takeSocketEvent(int inHandle) override;

  private:
    struct PendingWebEvent {
        int handle;
        int type;
        std::string body;
        bool hasBody;
    };
    struct PendingSocketEvent {
        int handle;
        int type;
        int numBytes;
        std::vector<unsigned char> bytes;
    };

    long bytesLeft();
    // Skips the blanks before the next event of a batch; false when the
    // line ends first (the line break is left for the next batch).
    bool skipToNextEvent();
    // Reads inCount numbers of an event from its line; false (the rest of
    // the line skipped) when one is missing or no number.
    bool readFields(int inCount, int *outValues);
    void skipRestOfLine();

    FILE *mFile = nullptr;
    long mFileSize = 0;
    int mNumBatches = 0;
    int mNumBatchesPlayed = 0;
    bool mEnded = false;
    std::deque<PendingWebEvent> mPendingWeb;
    std::deque<PendingSocketEvent> mPendingSocket;
};

#endif
