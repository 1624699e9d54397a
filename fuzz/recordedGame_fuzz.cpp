// Recorded games as the playback reads them: the input is the file in the
// folder "playbackGame".  The reader checks the header and its digest,
// the game reads its settings from the header's custom data, and every
// frame replays one batch (input and clock events, web and socket answers
// that the handles then take).  None may crash or hang, the reader must
// deliver only what the game could have recorded, and what it delivers,
// written back by the recorder, must play back identically.
//
// So that the batches are reached, a header that parses is also tried with
// its digest made right for the fuzz installation's salt.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "fuzzSupport.h"
#include "ostrakit/graphics/openGL/ScreenGL_SDL_recording.h"
#include "shell/recordedGameData.h"

namespace {

std::string folder;
std::string salt;

// The handles a played-back game asks about: the game's own start at 0 and
// only grow; -1 is what the recorder writes for a handle it was given
// wrongly.
const int kFirstHandle = -1;
const int kLastHandle = 15;

struct WebAnswer {
    int handle;
    int type;
    bool hasBody;
    std::string body;  // as the game sees it: up to the first NUL
    bool operator==(const WebAnswer &o) const {
        return handle == o.handle && type == o.type && hasBody == o.hasBody && body == o.body;
    }
};

struct SocketAnswer {
    int handle;
    int type;
    int numBytes;
    std::vector<unsigned char> bytes;
    bool operator==(const SocketAnswer &o) const {
        return handle == o.handle && type == o.type && numBytes == o.numBytes && bytes == o.bytes;
    }
};

// One frame as the game sees it.
struct Frame {
    std::vector<RecordedEvent> events;
    std::vector<WebAnswer> web;
    std::vector<SocketAnswer> sockets;
};

bool sameEvents(const std::vector<RecordedEvent> &inA, const std::vector<RecordedEvent> &inB) {
    if (inA.size() != inB.size()) return false;
    for (size_t i = 0; i < inA.size(); i++) {
        if (inA[i].kind != inB[i].kind ||
            memcmp(inA[i].values, inB[i].values, sizeof(inA[i].values)) != 0) {
            return false;
        }
    }
    return true;
}

void writeFile(const std::string &inPath, const std::string &inContent) {
    FILE *f = fopen(inPath.c_str(), "wb");
    if (f == nullptr) abort();
    if (fwrite(inContent.data(), 1, inContent.size(), f) != inContent.size()) abort();
    fclose(f);
}

// What the handles take from the reader after a batch, as the web and
// socket handles of the platform do.
void takeAnswers(RecordingReader *inReader, Frame *ioFrame) {
    for (int h = kFirstHandle; h <= kLastHandle; h++) {
        int type = 0;
        while (inReader->peekWebEvent(h, &type)) {
            char *body = inReader->takeWebEvent(h);
            FUZZ_CHECK((body != nullptr) == (type == WEB_EVENT_BODY),
                       "web answer of type %d for handle %d %s a body", type, h,
                       body != nullptr ? "with" : "without");
            WebAnswer w = {h, type, body != nullptr, body != nullptr ? body : ""};
            delete[] body;
            ioFrame->web.push_back(w);
        }
        int count = 0;
        while (inReader->peekSocketEvent(h, &type, &count)) {
            unsigned char *bytes = inReader->takeSocketEvent(h);
            bool withBytes = type == SOCKET_EVENT_RECEIVED && count > 0;
            FUZZ_CHECK((bytes != nullptr) == withBytes,
                       "socket answer of type %d, %d bytes, for handle %d %s bytes", type, count, h,
                       bytes != nullptr ? "with" : "without");
            SocketAnswer s = {h, type, count, {}};
            if (bytes != nullptr) s.bytes.assign(bytes, bytes + count);
            delete[] bytes;
            ioFrame->sockets.push_back(s);
        }
    }
}

// Plays a recording to its end; false when it cannot be opened.
bool play(const std::string &inPath, RecordingHeader *outHeader, std::vector<Frame> *outFrames,
          size_t inFileSize) {
    RecordingReader reader;
    if (!reader.open(inPath, salt.c_str(), outHeader)) {
        FUZZ_CHECK(!reader.isOpen(), "a refused file stays open");
        return false;
    }
    FUZZ_CHECK(reader.getDoneFraction() == 0, "done before playing");
    while (true) {
        Frame frame;
        if (!reader.readBatch(&frame.events)) break;
        // Every batch reads at least its count from the file.
        FUZZ_CHECK(outFrames->size() < inFileSize, "more batches than bytes");
        for (const RecordedEvent &e : frame.events) {
            switch (e.kind) {
                case RECORDED_KEY_DOWN:
                case RECORDED_KEY_UP:
                    FUZZ_CHECK(e.values[0] >= 0 && e.values[0] <= 255, "character %d", e.values[0]);
                    break;
                case RECORDED_SPECIAL_DOWN:
                case RECORDED_SPECIAL_UP:
                    FUZZ_CHECK(e.values[0] >= 0 && e.values[0] <= 119, "special code %d",
                               e.values[0]);
                    break;
                case RECORDED_MOUSE_BUTTON:
                    FUZZ_CHECK(e.values[1] == 0 || e.values[1] == 1, "button state %d",
                               e.values[1]);
                    break;
                default:
                    break;
            }
        }
        takeAnswers(&reader, &frame);
        for (const WebAnswer &w : frame.web) {
            FUZZ_CHECK(w.body.size() <= inFileSize, "a body longer than the file");
        }
        outFrames->push_back(frame);
        FUZZ_CHECK(reader.getNumBatchesPlayed() == (int)outFrames->size(), "batches played");
    }
    std::vector<RecordedEvent> more;
    FUZZ_CHECK(!reader.readBatch(&more) && more.empty(), "a batch after the end");
    return true;
}

// The recorder writing what the game was given.
std::string record(const std::string &inPath, const RecordingHeader &inHeader,
                   const std::vector<Frame> &inFrames) {
    RecordingWriter writer;
    if (!writer.open(inPath, inHeader)) abort();
    for (const Frame &f : inFrames) {
        for (const RecordedEvent &e : f.events) {
            switch (e.kind) {
                case RECORDED_KEY_DOWN:
                case RECORDED_KEY_UP:
                case RECORDED_SPECIAL_DOWN:
                case RECORDED_SPECIAL_UP:
                    writer.addEvent(
                        recordedKeyEvent(e.kind, e.values[0], e.values[1], e.values[2]));
                    break;
                case RECORDED_MOUSE_DRAG:
                case RECORDED_MOUSE_MOVE:
                    writer.addEvent(recordedMouseEvent(e.kind, e.values[0], e.values[1]));
                    break;
                case RECORDED_MOUSE_BUTTON:
                    writer.addEvent(recordedButtonEvent(e.values[0], e.values[1] == 1, e.values[2],
                                                        e.values[3]));
                    break;
                case RECORDED_TIME:
                    writer.addEvent(recordedTimeEvent(e.values[0]));
                    break;
            }
        }
        for (const WebAnswer &w : f.web) {
            writer.addEvent(recordedWebEvent(w.handle, w.type, w.hasBody ? w.body.c_str() : nullptr,
                                             (int)w.body.size()));
        }
        for (const SocketAnswer &s : f.sockets) {
            writer.addEvent(recordedSocketEvent(s.handle, s.type, s.numBytes,
                                                s.bytes.empty() ? nullptr : s.bytes.data()));
        }
        writer.writeBatch();
    }
    writer.close();
    FILE *file = fopen(inPath.c_str(), "rb");
    std::string content;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) content.append(buffer, n);
    fclose(file);
    return content;
}

void checkSettings(const std::string &inCustomData) {
    RecordedGameData data;
    if (!parseRecordedGameData(inCustomData.c_str(), &data)) return;
    FUZZ_CHECK(data.downloadCode.size() <= 10 && data.email.size() <= 99,
               "settings text longer than its field");
    // Written back, the settings read the same (the mouse speed with the six
    // decimals it is written with).
    std::string text = formatRecordedGameData(data);
    RecordedGameData back;
    FUZZ_CHECK(parseRecordedGameData(text.c_str(), &back), "settings do not read back: %s",
               text.c_str());
    char sixDecimals[512];
    snprintf(sixDecimals, sizeof(sixDecimals), "%f", (double)data.mouseSpeed);
    float speed = strtof(sixDecimals, nullptr);
    FUZZ_CHECK(back.version == data.version && back.musicOff == data.musicOff &&
                   back.diffHighlightsOff == data.diffHighlightsOff &&
                   back.webRetrySeconds == data.webRetrySeconds &&
                   back.downloadCode == data.downloadCode && back.email == data.email &&
                   (back.mouseSpeed == speed || (isnan(back.mouseSpeed) && isnan(speed))),
               "settings read back differently: %s", text.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    salt = readFirstLine(BRICKLORE_SOURCE_DIR "/fuzz/settings/hashSalt.ini");
    if (salt.empty()) abort();
    folder = makeScratchFolder("recording");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    std::string file((const char *)inData, inSize);
    std::string path = folder + "/playback.txt";
    std::string again = folder + "/recorded.txt";

    // The header as the reader sees it: the first line (NUL ends the text).
    size_t lineEnd = file.find('\n');
    std::string firstLine = file.substr(0, lineEnd);
    RecordingHeader header;
    bool parsed = parseRecordingHeader(cText(firstLine).c_str(), &header);
    if (parsed) {
        FUZZ_CHECK(header.frameRate > 0 && header.wide > 0 && header.high > 0 &&
                       !header.customData.empty() && header.digest.size() <= 40,
                   "a header that cannot be played was taken");
        std::string line = formatRecordingHeader(header);
        RecordingHeader back;
        FUZZ_CHECK(parseRecordingHeader(line.c_str(), &back) && back.seed == header.seed &&
                       back.frameRate == header.frameRate && back.wide == header.wide &&
                       back.high == header.high && back.fullScreen == header.fullScreen &&
                       back.customData == header.customData && back.digest == header.digest,
                   "the header reads back differently: %s", line.c_str());
        checkSettings(header.customData);
    }

    // The file as it is: played only with the right digest.
    writeFile(path, file);
    RecordingHeader opened;
    std::vector<Frame> frames;
    bool playable =
        parsed && recordingDigest(header.customData.c_str(), salt.c_str()) == header.digest;
    FUZZ_CHECK(play(path, &opened, &frames, inSize) == playable,
               "the reader %s a file it should %s", playable ? "refused" : "took",
               playable ? "take" : "refuse");
    if (!parsed || lineEnd == std::string::npos) return 0;

    if (!playable) {
        // The same batches after a header with the right digest.
        header.digest = recordingDigest(header.customData.c_str(), salt.c_str());
        file = formatRecordingHeader(header) + file.substr(lineEnd + 1);
        writeFile(path, file);
        FUZZ_CHECK(play(path, &opened, &frames, file.size()), "a header with its digest refused");
    }
    FUZZ_CHECK(opened.customData == header.customData && opened.seed == header.seed &&
                   opened.frameRate == header.frameRate,
               "the reader gave another header");

    // Recorded again, the game would be given the very same frames, and one
    // empty frame more (the recorder writes the frame in progress when it
    // closes).
    std::string recorded = record(again, opened, frames);
    std::vector<Frame> replayed;
    RecordingHeader reopened;
    FUZZ_CHECK(play(again, &reopened, &replayed, recorded.size()),
               "the recorder's file is refused");
    FUZZ_CHECK(replayed.size() == frames.size() + 1, "%zu frames recorded again as %zu",
               frames.size(), replayed.size());
    for (size_t i = 0; i < frames.size(); i++) {
        FUZZ_CHECK(sameEvents(frames[i].events, replayed[i].events) &&
                       frames[i].web == replayed[i].web && frames[i].sockets == replayed[i].sockets,
                   "frame %zu plays back differently when recorded again", i);
    }
    const Frame &last = replayed.back();
    FUZZ_CHECK(last.events.empty() && last.web.empty() && last.sockets.empty(),
               "the closing frame is not empty");
    return 0;
}
