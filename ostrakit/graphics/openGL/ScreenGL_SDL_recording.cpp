/*
 * Writes a game session to a file and reads it back for playback. After a header line come the
 * batches, each a count followed by its events and a newline, such as "2 kd 97 10 20 mm 11 20".
 * The recorded...Event functions build the event texts that RecordingWriter joins into batches.
 * RecordingReader::open checks the header and its digest before readBatch can be used. Input and
 * time events go straight to the caller's list, while web and socket events wait in queues until
 * they are peeked at and taken by handle.
 */
#include "ostrakit/graphics/openGL/ScreenGL_SDL_recording.h"

#include <dirent.h>
#include <string.h>
#include <sys/stat.h>

#include "ostrakit/crypto/hashes/sha1.h"
#include "ostrakit/formats/encodingUtils.h"
#include "ostrakit/game/platforms/SDL/platformSupport.h"
#include "ostrakit/io/file/fileUtils.h"
#include "ostrakit/util/stringUtils.h"

// Must stay in step with the sscanf pattern in parseRecordingHeader. The custom data is read back
// there as one word, so it comes back whole only if it holds no white space.
std::string formatRecordingHeader(const RecordingHeader &inHeader) {
    char *line =
        autoSprintf("%u seed, %u fps, %dx%d, fullScreen=%d, %s %s\n", inHeader.seed,
                    inHeader.frameRate, inHeader.wide, inHeader.high, inHeader.fullScreen ? 1 : 0,
                    inHeader.customData.c_str(), inHeader.digest.c_str());
    std::string s = line;
    delete[] line;
    return s;
}

bool parseRecordingHeader(const char *inLine, RecordingHeader *outHeader) {
    if (inLine == nullptr) {
        return false;
    }
    // No word in the line can be longer than the line itself, so a buffer of this size holds
    // whatever the unbounded %s reads.
    size_t n = strlen(inLine) + 1;
    std::vector<char> custom(n, '\0');
    // A SHA-1 digest in hex is 40 characters, plus the ending NUL; %40s keeps to that limit.
    char digest[41] = {0};
    unsigned int seed = 0, rate = 0;
    int wide = 0, high = 0, full = 0;
    int read = sscanf(inLine, "%u seed, %u fps, %dx%d, fullScreen=%d, %s %40s", &seed, &rate, &wide,
                      &high, &full, custom.data(), digest);
    // All seven fields must be there, the digest included. A refused line leaves outHeader
    // untouched.
    if (read < 7 || rate == 0 || wide <= 0 || high <= 0) {
        return false;
    }
    outHeader->seed = seed;
    outHeader->frameRate = rate;
    outHeader->wide = wide;
    outHeader->high = high;
    outHeader->fullScreen = full != 0;
    outHeader->customData = custom.data();
    outHeader->digest = digest;
    return true;
}

// Hashes the custom data followed directly by the salt, with null counting as empty. The writer
// and the reader must use the same salt, or RecordingReader::open refuses the file.
std::string recordingDigest(const char *inCustomData, const char *inHashSalt) {
    std::string text = inCustomData != nullptr ? inCustomData : "";
    text += inHashSalt != nullptr ? inHashSalt : "";
    char *digest = computeSHA1Digest(text.c_str());
    std::string s = digest != nullptr ? digest : "";
    delete[] digest;
    return s;
}

// Tries recordedGame00001.txt, then 00002 and so on, and returns the first path that stat cannot
// find, so a gap left by a deleted file is filled again. A missing folder also makes stat fail,
// and then the first name is returned.
std::string nextRecordingFileName(const char *inFolder) {
    for (int n = 1;; n++) {
        char *name = autoSprintf("%s/recordedGame%05d.txt", inFolder, n);
        std::string path = name;
        delete[] name;
        struct stat s;
        if (stat(path.c_str(), &s) != 0) {
            return path;
        }
    }
}

// Takes the first entry in the directory's own order, which is not sorted, so the folder should
// hold just the one recording. The result is empty when the folder cannot be opened or has no
// suitable entry.
std::string findPlaybackFile(const char *inFolder) {
    DIR *d = opendir(inFolder);
    if (d == nullptr) {
        return "";
    }
    std::string found;
    struct dirent *e;
    while ((e = readdir(d)) != nullptr) {
        // Passes over "." and ".." as well as hidden files.
        if (e->d_name[0] != '.') {
            found = std::string(inFolder) + "/" + e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

// ---------------------------------------------------------------- events

static std::string takeText(char *inText) {
    std::string s = inText != nullptr ? inText : "";
    delete[] inText;
    return s;
}

// Gives the code, key and position: key 97 pressed at 10, 20 becomes "kd 97 10 20". Kinds without
// a case of their own are written as key down.
std::string recordedKeyEvent(RecordedEventKind inKind, int inKey, int inX, int inY) {
    const char *code = "kd";
    switch (inKind) {
        case RECORDED_KEY_UP:
            code = "ku";
            break;
        case RECORDED_SPECIAL_DOWN:
            code = "sd";
            break;
        case RECORDED_SPECIAL_UP:
            code = "su";
            break;
        default:
            break;
    }
    return takeText(autoSprintf("%s %d %d %d", code, inKey, inX, inY));
}

std::string recordedMouseEvent(RecordedEventKind inKind, int inX, int inY) {
    return takeText(autoSprintf("%s %d %d", inKind == RECORDED_MOUSE_DRAG ? "md" : "mm", inX, inY));
}

// Button, then 1 for pressed or 0 for released, then the position: "mb 1 1 10 20".
std::string recordedButtonEvent(int inButton, bool inPressed, int inX, int inY) {
    return takeText(autoSprintf("mb %d %d %d %d", inButton, inPressed ? 1 : 0, inX, inY));
}

std::string recordedTimeEvent(long inSeconds) { return takeText(autoSprintf("t %ld", inSeconds)); }

// The body is written raw behind its length, as in "5 hello", so it may contain blanks and
// newlines: the reader goes by the length, not by a separator.
std::string recordedWebEvent(int inHandle, int inType, const char *inBody, int inBodyLength) {
    if (inType != WEB_EVENT_BODY || inBody == nullptr || inBodyLength < 0) {
        return takeText(autoSprintf("wb %u %d", (unsigned int)inHandle, inType));
    }
    std::string s = takeText(
        autoSprintf("wb %u %d %u ", (unsigned int)inHandle, inType, (unsigned int)inBodyLength));
    // Appended by length, so NUL bytes in the body are kept too.
    s.append(inBody, (size_t)inBodyLength);
    return s;
}

// The byte count is written for all types, but the bytes follow only for received data. They are
// in hex, two digits a byte, so 3 bytes add a blank and 6 digits.
std::string recordedSocketEvent(int inHandle, int inType, int inNumBytes,
                                const unsigned char *inBytes) {
    std::string s =
        takeText(autoSprintf("xs %u %d %d", (unsigned int)inHandle, inType, inNumBytes));
    if (inType == SOCKET_EVENT_RECEIVED && inNumBytes > 0 && inBytes != nullptr) {
        s += " ";
        s += takeText(hexEncode(inBytes, inNumBytes));
    }
    return s;
}

// ---------------------------------------------------------------- writer

RecordingWriter::~RecordingWriter() { close(); }

bool RecordingWriter::open(const std::string &inPath, const RecordingHeader &inHeader) {
    // Finishes a recording that is still open, including its last batch, before the new file takes
    // its place.
    close();
    // What the player typed (the e-mail) and the server's answers: owner-only.
    mFile = openOwnerOnly(inPath, "wb");
    if (mFile == nullptr) {
        platformLog(PLATFORM_LOG_ERROR, "Failed to open event recording file");
        return false;
    }
    platformLog(PLATFORM_LOG_INFO, "Recording game into file %s", inPath.c_str());
    std::string header = formatRecordingHeader(inHeader);
    // Flushing here makes a write error show up before the recording is reported as started.
    if (fwrite(header.data(), 1, header.size(), mFile) != header.size() || fflush(mFile) != 0) {
        platformLog(PLATFORM_LOG_ERROR, "Failed to write the recording header; not recording");
        fclose(mFile);
        mFile = nullptr;
        return false;
    }
    return true;
}

// Writes the collected events as one batch. An empty batch still gets its "0" line, so that each
// writeBatch call has its counterpart in one readBatch call on playback.
void RecordingWriter::writeBatch() {
    if (mFile == nullptr) {
        // Events are discarded when nothing is being recorded, so the list does not keep growing.
        mBatch.clear();
        return;
    }
    std::string line;
    if (mBatch.empty()) {
        line = "0\n";
    } else {
        line = std::to_string(mBatch.size());
        for (const std::string &e : mBatch) {
            line += " ";
            line += e;
        }
        line += "\n";
    }
    mBatch.clear();
    // Flushed batch by batch, so the batches before a crash of the program are already with the
    // system. After a failure the file is closed, and later calls merely empty the list.
    if (fwrite(line.data(), 1, line.size(), mFile) != line.size() || fflush(mFile) != 0) {
        platformLog(PLATFORM_LOG_ERROR,
                    "Failed to write to the event recording file; "
                    "recording stopped");
        fclose(mFile);
        mFile = nullptr;
    }
}

void RecordingWriter::close() {
    if (mFile == nullptr) {
        return;
    }
    writeBatch();
    // writeBatch closes the file itself when the write fails, so the pointer has to be tested
    // again.
    if (mFile != nullptr) {
        fclose(mFile);
        mFile = nullptr;
    }
}

// ---------------------------------------------------------------- reader

RecordingReader::~RecordingReader() { close(); }

void RecordingReader::close() {
    if (mFile != nullptr) {
        fclose(mFile);
        mFile = nullptr;
    }
}

// Opens the file, measures it and checks the header; on failure no file stays open. outHeader is
// set only on success.
bool RecordingReader::open(const std::string &inPath, const char *inHashSalt,
                           RecordingHeader *outHeader) {
    close();
    mFile = fopen(inPath.c_str(), "rb");
    if (mFile == nullptr) {
        platformLog(PLATFORM_LOG_ERROR, "Failed to open event playback file");
        return false;
    }
    mNumBatches = 0;
    mNumBatchesPlayed = 0;
    mEnded = false;
    int c;
    std::string firstLine;
    bool inFirstLine = true;
    // Reads to the end once to count newlines for getDoneFraction, collecting the header line on
    // the way. The position at the end is then the file size, which bytesLeft needs.
    while ((c = fgetc(mFile)) != EOF) {
        if (c == '\n') {
            mNumBatches++;
            inFirstLine = false;
        } else if (inFirstLine) {
            firstLine += (char)c;
        }
    }
    mFileSize = ftell(mFile);
    platformLog(PLATFORM_LOG_INFO, "Playing back game from file %s", inPath.c_str());

    RecordingHeader header;
    if (!parseRecordingHeader(firstLine.c_str(), &header)) {
        platformLog(PLATFORM_LOG_ERROR, "Failed to parse playback header data");
        close();
        return false;
    }
    // The header's custom data must give the digest stored beside it when hashed with the caller's
    // salt; otherwise the file is not played.
    if (recordingDigest(header.customData.c_str(), inHashSalt) != header.digest) {
        platformLog(PLATFORM_LOG_ERROR, "Hash check failed for custom data in playback file");
        close();
        return false;
    }
    // Batches start after the header line.
    fseek(mFile, (long)firstLine.size() + 1, SEEK_SET);
    *outHeader = header;
    return true;
}

// Used to check a length taken from the file before memory is set aside for it. A position that
// cannot be read counts as nothing left. The file must be open.
long RecordingReader::bytesLeft() {
    long at = ftell(mFile);
    return at < 0 || at > mFileSize ? 0 : mFileSize - at;
}

float RecordingReader::getDoneFraction() const {
    if (mNumBatches <= 0) {
        return 0;
    }
    return (float)mNumBatchesPlayed / (float)mNumBatches;
}

// Skips blanks but puts the next character back, and returns false at a newline or the end of the
// file. Without this stop, fscanf would skip the newline itself and take the next batch's count
// for a field of this one.
bool RecordingReader::skipToNextEvent() {
    int c;
    do {
        c = fgetc(mFile);
    } while (c == ' ' || c == '\t' || c == '\r');
    if (c == EOF) {
        return false;
    }
    ungetc(c, mFile);
    return c != '\n';
}

// Reads the numbers after an event code. On failure the rest of the line is dropped, so the next
// readBatch starts at the following count; the caller must then leave the batch.
bool RecordingReader::readFields(int inCount, int *outValues) {
    for (int i = 0; i < inCount; i++) {
        if (!skipToNextEvent() || fscanf(mFile, "%d", &outValues[i]) != 1) {
            skipRestOfLine();
            return false;
        }
    }
    return true;
}

void RecordingReader::skipRestOfLine() {
    int c;
    do {
        c = fgetc(mFile);
    } while (c != EOF && c != '\n');
}

// Appends to outEvents without clearing it. Returns false only when no batch could be started; a
// batch that breaks off early still returns true with the events read so far.
bool RecordingReader::readBatch(std::vector<RecordedEvent> *outEvents) {
    if (mFile == nullptr || mEnded) {
        return false;
    }
    int count;
    // The %d skips the newline left over from the batch before.
    if (fscanf(mFile, "%d", &count) != 1) {
        // A failed read may have taken a sign, after which a number could
        // be read: the end stays the end.
        mEnded = true;
        printf("Reached end of recorded event file during playback\n");
        return false;
    }
    for (int i = 0; i < count; i++) {
        // Two letters and the ending NUL. %2s stops at a blank, so the one-letter code "t" is read
        // as well.
        char code[3] = {0};
        // The line holds fewer events than its count says: the batch ends here, and the newline is
        // left for the next count.
        if (!skipToNextEvent() || fscanf(mFile, "%2s", code) != 1) {
            break;
        }
        RecordedEvent e = {RECORDED_TIME, {0, 0, 0, 0}};
        if (strcmp(code, "kd") == 0 || strcmp(code, "ku") == 0 || strcmp(code, "sd") == 0 ||
            strcmp(code, "su") == 0) {
            if (!readFields(3, e.values)) {
                break;
            }
            bool special = code[0] == 's';
            bool down = code[1] == 'd';
            e.kind = special ? (down ? RECORDED_SPECIAL_DOWN : RECORDED_SPECIAL_UP)
                             : (down ? RECORDED_KEY_DOWN : RECORDED_KEY_UP);
            // 119 is KEY_LEFT_META, the highest special code, and 255 the highest value the
            // unsigned char of keyPressed can hold.
            int limit = special ? 119 : 255;
            if (e.values[0] < 0 || e.values[0] > limit) {
                platformLog(PLATFORM_LOG_ERROR, "Dropped %s event with code %d from playback file",
                            code, e.values[0]);
                // The fields of the dropped event have already been read, so the next event can
                // follow as usual.
                continue;
            }
            outEvents->push_back(e);
        } else if (strcmp(code, "md") == 0 || strcmp(code, "mm") == 0) {
            if (!readFields(2, e.values)) {
                break;
            }
            e.kind = code[1] == 'd' ? RECORDED_MOUSE_DRAG : RECORDED_MOUSE_MOVE;
            outEvents->push_back(e);
        } else if (strcmp(code, "mb") == 0) {
            if (!readFields(4, e.values)) {
                break;
            }
            e.kind = RECORDED_MOUSE_BUTTON;
            // Brings the pressed field down to 1 or 0, with any other number counting as released.
            e.values[1] = e.values[1] == 1 ? 1 : 0;
            outEvents->push_back(e);
        } else if (strcmp(code, "t") == 0) {
            if (!readFields(1, e.values)) {
                break;
            }
            e.kind = RECORDED_TIME;
            outEvents->push_back(e);
        } else if (strcmp(code, "wb") == 0) {
            int fields[2];
            if (!readFields(2, fields)) {
                break;
            }
            int handle = fields[0], type = fields[1];
            PendingWebEvent w = {handle, type, "", false};
            if (type == WEB_EVENT_BODY) {
                // The test below runs with the blank still unread, so the length must be less than
                // the bytes left: with 6 left, " hello" passes with length 5, and a length of 6 is
                // refused.
                long length;
                // One blank, then the body, which must fit in what is left
                // (a length too large for a long reads as the largest).
                if (!skipToNextEvent() || fscanf(mFile, "%ld", &length) != 1 || length < 0 ||
                    length >= bytesLeft() || fgetc(mFile) == EOF) {
                    platformLog(PLATFORM_LOG_ERROR,
                                "Failed to read web event body text from playback file");
                    continue;
                }
                w.body.resize((size_t)length);
                if (length > 0 && fread(&w.body[0], 1, (size_t)length, mFile) != (size_t)length) {
                    platformLog(PLATFORM_LOG_ERROR,
                                "Failed to read web event body text from playback file");
                    continue;
                }
                // Tells an empty body from none at all, which takeWebEvent passes on as "" and
                // null.
                w.hasBody = true;
            }
            // Not added to outEvents: the event waits here until takeWebEvent is called with its
            // handle.
            mPendingWeb.push_back(w);
        } else if (strcmp(code, "xs") == 0) {
            int fields[3];
            if (!readFields(3, fields)) {
                break;
            }
            int handle = fields[0], type = fields[1], numBytes = fields[2];
            PendingSocketEvent s = {handle, type, numBytes, {}};
            if (type == SOCKET_EVENT_RECEIVED && numBytes != 0) {
                // Needs one blank and two digits a byte, so 3 bytes take 7. The fgetc then
                // consumes the blank.
                if (numBytes < 0 || 2 * (long)numBytes + 1 > bytesLeft() || fgetc(mFile) == EOF) {
                    platformLog(PLATFORM_LOG_ERROR,
                                "Failed to read socket event body hex from playback file");
                    continue;
                }
                std::string hex((size_t)numBytes * 2, '\0');
                if (fread(&hex[0], 1, hex.size(), mFile) != hex.size()) {
                    platformLog(PLATFORM_LOG_ERROR,
                                "Failed to read socket event body hex from playback file");
                    continue;
                }
                // A NUL would end the text early and decode fewer bytes.
                unsigned char *bytes =
                    hex.find('\0') == std::string::npos ? hexDecode(hex.c_str()) : nullptr;
                if (bytes == nullptr) {
                    platformLog(PLATFORM_LOG_ERROR,
                                "Failed to read socket event body hex from playback file");
                    continue;
                }
                // The text held exactly two digits for each byte, so numBytes bytes are copied
                // before the decoded array is freed.
                s.bytes.assign(bytes, bytes + numBytes);
                delete[] bytes;
            }
            mPendingSocket.push_back(s);
        } else {
            platformLog(PLATFORM_LOG_ERROR, "Unknown code '%s' in playback file\n", code);
            // The length of an unknown event cannot be told, so the rest of the line is given up
            // and playback goes on with the next batch.
            skipRestOfLine();
            break;
        }
    }
    mNumBatchesPlayed++;
    return true;
}

// Reports the oldest waiting event of this handle and leaves it in the queue. outType is not set
// when there is none.
bool RecordingReader::peekWebEvent(int inHandle, int *outType) {
    for (const PendingWebEvent &w : mPendingWeb) {
        if (w.handle == inHandle) {
            *outType = w.type;
            return true;
        }
    }
    return false;
}

// Removes the oldest event of this handle and returns its body as a NUL-terminated array that the
// caller frees with delete[]. Null means either no event or one without a body, so peekWebEvent is
// needed to tell them apart.
char *RecordingReader::takeWebEvent(int inHandle) {
    for (auto it = mPendingWeb.begin(); it != mPendingWeb.end(); ++it) {
        if (it->handle == inHandle) {
            char *body = nullptr;
            if (it->hasBody) {
                body = new char[it->body.size() + 1];
                memcpy(body, it->body.data(), it->body.size());
                body[it->body.size()] = '\0';
            }
            mPendingWeb.erase(it);
            return body;
        }
    }
    return nullptr;
}

// Call this before takeSocketEvent, which removes the event and does not give the number of bytes.
bool RecordingReader::peekSocketEvent(int inHandle, int *outType, int *outNumBodyBytes) {
    for (const PendingSocketEvent &s : mPendingSocket) {
        if (s.handle == inHandle) {
            *outType = s.type;
            *outNumBodyBytes = s.numBytes;
            return true;
        }
    }
    return false;
}

unsigned char *RecordingReader::takeSocketEvent(int inHandle) {
    for (auto it = mPendingSocket.begin(); it != mPendingSocket.end(); ++it) {
        if (it->handle == inHandle) {
            unsigned char *bytes = nullptr;
            // The array gets no ending NUL, and the caller frees it with delete[]. An event
            // without bytes is still removed, but returns null.
            if (!it->bytes.empty()) {
                bytes = new unsigned char[it->bytes.size()];
                memcpy(bytes, it->bytes.data(), it->bytes.size());
            }
            mPendingSocket.erase(it);
            return bytes;
        }
    }
    return nullptr;
}
