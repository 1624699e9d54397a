// The recorded-game file: header, numbering, batches, and the playback
// reader's handling of files it did not write.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ostrakit/graphics/openGL/ScreenGL_SDL_recording.h"

namespace {

// Runs the recording header, file naming, writer and reader against real files in a temporary
// folder that a stack object creates and removes. Files come either from the writer or from batch
// lines typed by hand behind a formatted header, whose salted digest has to match before the
// reader opens the file. Batches are then read in file order: input and time events go to the
// caller's vector, while web and socket answers wait in the reader, by handle, until they are
// taken. The later tests feed damaged files and check how much of a line, and of the playback,
// survives.
class TempFolder {
  public:
    TempFolder() {
        // A writable array, because mkdtemp replaces the six X characters in place.
        char name[] = "/tmp/recordingTestXXXXXX";
        mPath = mkdtemp(name);
    }
    // Runs even when an ASSERT leaves the test early, so failed tests leave no folder behind. The
    // quotes keep the path a single argument for the shell.
    ~TempFolder() { system(("rm -rf '" + mPath + "'").c_str()); }
    std::string file(const std::string &inName) const { return mPath + "/" + inName; }
    // Returns void because ASSERT_NE needs that. A failure here leaves only this helper, and the
    // calling test goes on.
    void write(const std::string &inName, const std::string &inContent) const {
        FILE *f = fopen(file(inName).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // The length comes from the string and not from a terminator, so content with NUL bytes is
        // written whole.
        fwrite(inContent.data(), 1, inContent.size(), f);
        fclose(f);
    }
    std::string read(const std::string &inName) const {
        FILE *f = fopen(file(inName).c_str(), "rb");
        std::string s;
        // A missing file reads the same as an empty one; callers notice it only because they
        // compare against expected content.
        if (f == nullptr) return s;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) s.append(buffer, n);
        fclose(f);
        return s;
    }
    const std::string &path() const { return mPath; }

  private:
    std::string mPath;
};

// The salt goes into the digest only and is not a field of the header. Two sample headers with
// different salts therefore differ in nothing but the digest.
RecordingHeader sampleHeader(const char *inSalt) {
    RecordingHeader h;
    h.seed = 1766300000;
    h.frameRate = 60;
    h.wide = 640;
    h.high = 480;
    h.fullScreen = false;
    h.customData = "version35_musicOff0";
    h.digest = recordingDigest(h.customData.c_str(), inSalt);
    return h;
}

TEST(RecordingHeader, RoundTripsAndRefusesWhatCannotBePlayed) {
    RecordingHeader h = sampleHeader("salt");
    std::string line = formatRecordingHeader(h);
    // The expected text is spelled out so that a change of the format fails here, even if
    // formatting and parsing change together. The trailing newline matters: the first batch line
    // follows directly.
    EXPECT_EQ(
        "1766300000 seed, 60 fps, 640x480, fullScreen=0, version35_musicOff0 " + h.digest + "\n",
        line);
    RecordingHeader back;
    ASSERT_TRUE(parseRecordingHeader(line.c_str(), &back));
    EXPECT_EQ(h.seed, back.seed);
    EXPECT_EQ(h.frameRate, back.frameRate);
    EXPECT_EQ(640, back.wide);
    EXPECT_EQ(480, back.high);
    EXPECT_EQ(h.customData, back.customData);
    EXPECT_EQ(h.digest, back.digest);

    // Apart from the empty string, each line has a single defect: no digest, a zero frame rate, a
    // zero width, a negative height, or no number before "seed".
    const char *bad[] = {
        "",
        "12 seed, 60 fps, 640x480, fullScreen=0, data",  // no digest
        "12 seed, 0 fps, 640x480, fullScreen=0, data ABC",
        "12 seed, 60 fps, 0x480, fullScreen=0, data ABC",
        "12 seed, 60 fps, 640x-4, fullScreen=0, data ABC",
        "seed, 60 fps, 640x480, fullScreen=0, data ABC",
    };
    for (const char *line : bad) {
        EXPECT_FALSE(parseRecordingHeader(line, &back)) << line;
    }
}

TEST(RecordingHeader, DigestIsSha1OfCustomDataAndSalt) {
    // SHA-1("abc"), the standard's own example.
    EXPECT_EQ("A9993E364706816ABA3E25717850C26C9CD0D89D", recordingDigest("ab", "c"));
}

TEST(RecordingFiles, NumbersFillTheFirstGapAndDotFilesAreNeverPlayed) {
    TempFolder t;
    EXPECT_EQ(t.file("recordedGame00001.txt"), nextRecordingFileName(t.path().c_str()));
    t.write("recordedGame00001.txt", "x");
    t.write("recordedGame00003.txt", "x");
    // With 1 and 3 taken the answer is 2, not 4: the lowest free number is used, not the highest
    // plus one. Once 2 is filled, the next free number is 4.
    EXPECT_EQ(t.file("recordedGame00002.txt"), nextRecordingFileName(t.path().c_str()));
    t.write("recordedGame00002.txt", "x");
    EXPECT_EQ(t.file("recordedGame00004.txt"), nextRecordingFileName(t.path().c_str()));

    TempFolder p;
    // An empty folder, a folder with only a dot file and a folder that does not exist give the
    // same answer, so a caller needs a single check for "nothing to play".
    EXPECT_EQ("", findPlaybackFile(p.path().c_str()));
    p.write(".hidden", "x");
    EXPECT_EQ("", findPlaybackFile(p.path().c_str()));
    p.write("game.txt", "x");
    EXPECT_EQ(p.file("game.txt"), findPlaybackFile(p.path().c_str()));
    EXPECT_EQ("", findPlaybackFile((p.path() + "/missing").c_str()));
}

TEST(RecordingWriter, OneLinePerFrameFlushedAsItGoes) {
    TempFolder t;
    RecordingWriter w;
    ASSERT_TRUE(w.open(t.file("r.txt"), sampleHeader("salt")));
    // No event was added before this call, so the batch is the line "0". Frames without input must
    // still take a line, or later events would be replayed too early.
    w.writeBatch();
    // Events gather until writeBatch puts them on one line behind their count. The key is written
    // as code, key, x, y and the button as code, button, pressed, x, y, which gives "2 kd 97 10 20
    // mb 1 1 3 4".
    w.addEvent(recordedKeyEvent(RECORDED_KEY_DOWN, 97, 10, 20));
    w.addEvent(recordedButtonEvent(1, true, 3, 4));
    w.writeBatch();
    // Still open: what is written so far is already in the file.
    std::string content = t.read("r.txt");
    std::string header = formatRecordingHeader(sampleHeader("salt"));
    EXPECT_EQ(header + "0\n2 kd 97 10 20 mb 1 1 3 4\n", content);
    // No writeBatch follows this event; close has to write the pending batch itself, as the last
    // line "1 t 1766300001" shows.
    w.addEvent(recordedTimeEvent(1766300001));
    w.close();
    EXPECT_EQ(header + "0\n2 kd 97 10 20 mb 1 1 3 4\n1 t 1766300001\n", t.read("r.txt"));
}

TEST(RecordingWriter, AFileThatCannotBeWrittenStopsTheRecording) {
    RecordingWriter w;
    // On Linux this device can be opened but refuses every write. To return false, open must push
    // the header out and check the result, not just test that the file opened.
    EXPECT_FALSE(w.open("/dev/full", sampleHeader("salt")));
    EXPECT_FALSE(w.isOpen());
    w.addEvent("kd 1 2 3");
    w.writeBatch();  // nothing to write to, and no failure later
    TempFolder t;
    // The parent folders do not exist, and open is not expected to create them.
    EXPECT_FALSE(w.open(t.file("missing/folder/r.txt"), sampleHeader("salt")));
}

// Puts a valid header in front of hand-written batches, so that a test reaches the batch parser.
// The batches are passed as a std::string, which lets them carry NUL bytes.
std::string recordingWith(const std::string &inBatches, const char *inSalt = "salt") {
    return formatRecordingHeader(sampleHeader(inSalt)) + inBatches;
}

TEST(RecordingReader, ReplaysWhatTheWriterWrote) {
    TempFolder t;
    {
        // The inner block ends the writer before the reader opens the file. Its destructor closes
        // the recording, which adds one more batch of count 0.
        RecordingWriter w;
        ASSERT_TRUE(w.open(t.file("r.txt"), sampleHeader("salt")));
        w.addEvent(recordedKeyEvent(RECORDED_KEY_DOWN, 255, 1, 2));
        w.addEvent(recordedKeyEvent(RECORDED_SPECIAL_UP, 119, 3, 4));
        w.addEvent(recordedMouseEvent(RECORDED_MOUSE_DRAG, 5, 6));
        w.writeBatch();
        w.writeBatch();
        // The line breaks and double blanks can't be told from separators, so the body has to be
        // read by its length. The size less one leaves out the terminating NUL.
        const char body[] = "OK\nline two  with blanks\n";
        w.addEvent(recordedWebEvent(7, WEB_EVENT_BODY, body, (int)sizeof(body) - 1));
        w.addEvent(recordedWebEvent(7, WEB_EVENT_FINISHED, nullptr, 0));
        // A zero byte and a byte with the top bit set show that the data survives being stored as
        // text and is not cut at the zero or sign-extended.
        const unsigned char bytes[] = {0x00, 0xFF, 0x41};
        w.addEvent(recordedSocketEvent(3, SOCKET_EVENT_RECEIVED, 3, bytes));
        // A sent event carries only its count, here 9, so there is no data to pass.
        w.addEvent(recordedSocketEvent(3, SOCKET_EVENT_SENT, 9, nullptr));
        w.addEvent(recordedTimeEvent(42));
        w.writeBatch();
    }
    RecordingReader r;
    RecordingHeader h;
    ASSERT_TRUE(r.open(t.file("r.txt"), "salt", &h));
    EXPECT_EQ(640, h.wide);
    // Reading the header does not count as progress: the fraction is exactly zero until a batch is
    // read.
    EXPECT_EQ(0.0f, r.getDoneFraction());

    std::vector<RecordedEvent> events;
    ASSERT_TRUE(r.readBatch(&events));
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(RECORDED_KEY_DOWN, events[0].kind);
    // 255 and, below, 119 are the highest character and special code the reader accepts; the table
    // of dropped entries tries 256 and 120.
    EXPECT_EQ(255, events[0].values[0]);
    EXPECT_EQ(RECORDED_SPECIAL_UP, events[1].kind);
    EXPECT_EQ(119, events[1].values[0]);
    EXPECT_EQ(RECORDED_MOUSE_DRAG, events[2].kind);
    EXPECT_EQ(6, events[2].values[1]);

    // The test empties the vector between reads, so the sizes checked hold whether or not
    // readBatch does so itself.
    events.clear();
    ASSERT_TRUE(r.readBatch(&events));
    EXPECT_TRUE(events.empty());

    events.clear();
    ASSERT_TRUE(r.readBatch(&events));
    // The line holds five entries, two web, two socket and one time, yet only the time event
    // reaches the vector. The other four wait in the reader under handles 7 and 3.
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(RECORDED_TIME, events[0].kind);
    EXPECT_EQ(42, events[0].values[0]);

    int type;
    ASSERT_TRUE(r.peekWebEvent(7, &type));
    EXPECT_EQ(WEB_EVENT_BODY, type);
    // Peeking leaves the entry in place and taking removes it. The caller owns the returned array
    // and must release it with delete[].
    char *body = r.takeWebEvent(7);
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ("OK\nline two  with blanks\n", body);
    delete[] body;
    ASSERT_TRUE(r.peekWebEvent(7, &type));
    EXPECT_EQ(WEB_EVENT_FINISHED, type);
    // A finished event has no body, so null is the normal result here. The entry is consumed all
    // the same, as the failing peek after it shows.
    EXPECT_EQ(nullptr, r.takeWebEvent(7));
    EXPECT_FALSE(r.peekWebEvent(7, &type));

    int count;
    ASSERT_TRUE(r.peekSocketEvent(3, &type, &count));
    EXPECT_EQ(SOCKET_EVENT_RECEIVED, type);
    EXPECT_EQ(3, count);
    // The byte count is known only from the peek before, since taking an entry returns just the
    // array, and zero bytes may be part of the data.
    unsigned char *bytes = r.takeSocketEvent(3);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(0x00, bytes[0]);
    EXPECT_EQ(0xFF, bytes[1]);
    EXPECT_EQ(0x41, bytes[2]);
    delete[] bytes;
    ASSERT_TRUE(r.peekSocketEvent(3, &type, &count));
    EXPECT_EQ(SOCKET_EVENT_SENT, type);
    EXPECT_EQ(9, count);
    EXPECT_EQ(nullptr, r.takeSocketEvent(3));

    // Closing wrote the last (empty) frame.
    events.clear();
    EXPECT_TRUE(r.readBatch(&events));
    EXPECT_TRUE(events.empty());
    // False means the end of the recording. An empty frame returns true with no events, so callers
    // must not take an empty vector for the end.
    EXPECT_FALSE(r.readBatch(&events));
    EXPECT_GT(r.getDoneFraction(), 0.5f);
}

// Found by fuzzing: socket hex with a NUL in it decoded fewer bytes than its
// count, and the reader copied the count.
TEST(RecordingReader, DropsSocketHexWithANul) {
    TempFolder t;
    // The explicit length keeps the string from ending at the first NUL: 13 characters, 2 NULs, 14
    // characters and the newline make 30. The first entry has the four characters that a count of
    // 2 needs, but only two of them are hex digits.
    t.write("r.txt", recordingWith(std::string("2 xs 4 2 2 7F\0\0 xs 5 2 2 7F00\n", 30)));
    RecordingReader r;
    RecordingHeader h;
    ASSERT_TRUE(r.open(t.file("r.txt"), "salt", &h));
    std::vector<RecordedEvent> events;
    ASSERT_TRUE(r.readBatch(&events));
    int type, count;
    EXPECT_FALSE(r.peekSocketEvent(4, &type, &count));
    // The second entry of the same line is still delivered, so dropping the first one must consume
    // exactly its own characters.
    ASSERT_TRUE(r.peekSocketEvent(5, &type, &count));
    EXPECT_EQ(2, count);
    unsigned char *bytes = r.takeSocketEvent(5);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(0x7F, bytes[0]);
    EXPECT_EQ(0x00, bytes[1]);
    delete[] bytes;
}

// Found by fuzzing: a count that fails to read after its sign left the rest
// of the number to be read as the next batch.
TEST(RecordingReader, TheEndOfPlaybackIsFinal) {
    TempFolder t;
    t.write("r.txt", recordingWith("1 kd 65 1 1\n+-5\n1 kd 66 1 1\n"));
    RecordingReader r;
    RecordingHeader h;
    ASSERT_TRUE(r.open(t.file("r.txt"), "salt", &h));
    std::vector<RecordedEvent> events;
    ASSERT_TRUE(r.readBatch(&events));
    ASSERT_EQ(1u, events.size());
    events.clear();
    EXPECT_FALSE(r.readBatch(&events));
    // Asking again must not resume at the key 66 line behind the broken count. The number of
    // batches played also stays at 1, because failed reads are not counted.
    EXPECT_FALSE(r.readBatch(&events));
    EXPECT_FALSE(r.readBatch(&events));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(1, r.getNumBatchesPlayed());

    // Opened again, it plays from the start.
    ASSERT_TRUE(r.open(t.file("r.txt"), "salt", &h));
    // Opening has to reset the end state along with the file, or a reader used twice would stay
    // finished.
    EXPECT_TRUE(r.readBatch(&events));
}

TEST(RecordingReader, RefusesAFileOfAnotherSaltOrWithoutHeader) {
    TempFolder t;
    // This file is well formed, and only its digest differs, having been made with another salt.
    t.write("other.txt", recordingWith("0\n", "another salt"));
    t.write("garbage.txt", "hello\n0\n");
    t.write("empty.txt", "");
    RecordingReader r;
    RecordingHeader h;
    EXPECT_FALSE(r.open(t.file("other.txt"), "salt", &h));
    EXPECT_FALSE(r.open(t.file("garbage.txt"), "salt", &h));
    EXPECT_FALSE(r.open(t.file("empty.txt"), "salt", &h));
    EXPECT_FALSE(r.open(t.file("missing.txt"), "salt", &h));
    // The same reader went through four failed opens, and none of them may leave a file open.
    EXPECT_FALSE(r.isOpen());
}

// Files that the game did not write: nothing outside what it could have
// sent is delivered, and nothing is allocated for a length the file cannot
// hold.
TEST(RecordingReader, DropsEntriesTheGameCouldNotHaveWritten) {
    struct Case {
        const char *name;
        // Lengths count what is left of the file, final newline included. After "wb 1 2 6 " the
        // bytes "abcd" and the newline remain, which is 5, so a length of 6 is refused while 5 is
        // accepted.
        const char *batches;
        // A value out of range costs only its own entry, so key 65 after character 256 is
        // delivered. After an unknown code nothing more is, since the reader can't tell how many
        // fields to skip.
        size_t inputEvents;
        bool webPending;
        bool socketPending;
    } cases[] = {
        {"character above 255", "2 kd 256 1 1 kd 65 1 1\n", 1, false, false},
        {"negative character", "1 ku -1 1 1\n", 0, false, false},
        {"special code above 119", "2 sd 120 1 1 su 119 1 1\n", 1, false, false},
        {"web body longer than the file", "1 wb 1 2 999999999 abc\n", 0, false, false},
        {"negative web body", "1 wb 1 2 -5 abc\n", 0, false, false},
        // Found by fuzzing: the check of what is left overflowed.
        {"web body of the largest length", "1 wb 1 2 9223372036854775807 abc\n", 0, false, false},
        {"web body length beyond a long", "1 wb 1 2 99999999999999999999 abc\n", 0, false, false},
        {"web body one byte beyond the end", "1 wb 1 2 6 abcd\n", 0, false, false},
        {"web body up to the end", "1 wb 4 2 5 abcd\n", 0, true, false},
        {"socket count above the file", "1 xs 1 2 5000 00FF\n", 0, false, false},
        {"negative socket count", "1 xs 1 2 -3 00\n", 0, false, false},
        {"socket hex that is not hex", "1 xs 1 2 2 zzzz\n", 0, false, false},
        {"unknown code, then a key", "2 zz kd 65 1 1\n", 0, false, false},
        {"sound web answer", "1 wb 4 2 2 OK\n", 0, true, false},
        {"sound socket answer", "1 xs 4 2 1 7F\n", 0, false, true},
    };
    for (const Case &c : cases) {
        TempFolder t;
        t.write("r.txt", recordingWith(c.batches));
        RecordingReader r;
        RecordingHeader h;
        ASSERT_TRUE(r.open(t.file("r.txt"), "salt", &h)) << c.name;
        std::vector<RecordedEvent> events;
        // The return value is left unchecked, as this table is only about what gets delivered.
        r.readBatch(&events);
        EXPECT_EQ(c.inputEvents, events.size()) << c.name;
        int type, count;
        // Rows with an answer to refuse use handle 1 and the accepted ones handle 4, so the peek
        // asks for the handle that the row wrote.
        EXPECT_EQ(c.webPending, r.peekWebEvent(c.webPending ? 4 : 1, &type)) << c.name;
        EXPECT_EQ(c.socketPending, r.peekSocketEvent(c.socketPending ? 4 : 1, &type, &count))
            << c.name;
    }
}

// A batch is its line: whatever is wrong in it, the next line is the next
// frame's batch, read as written.
TEST(RecordingReader, ABadEntrySpoilsItsOwnFrameOnly) {
    struct Case {
        const char *name;
        // Given without a newline; the loop adds it along with the frames that follow.
        const char *badLine;
        int keysKept;  // events of the bad line still delivered
    } cases[] = {
        {"unknown code", "3 kd 65 1 1 zz 4 5 kd 66 1 1", 1},
        {"unknown code of three letters", "2 kdx 65 1 1 kd 66 1 1", 0},
        {"field that is no number", "3 kd 65 1 1 kd x 1 1 kd 66 1 1", 1},
        {"missing field", "2 kd 65 1 1 kd 66 1", 1},
        {"fewer events than counted", "5 kd 65 1 1 kd 66 1 1", 2},
        {"web type that is no number", "2 wb 3 q 12 kd 65 1 1", 0},
        {"mouse button without position", "2 kd 65 1 1 mb 1 1", 1},
        {"count only", "4", 0},
    };
    for (const Case &c : cases) {
        TempFolder t;
        // Frames of their own before and after, the last one with a web
        // answer whose body holds blanks.
        t.write("r.txt", recordingWith(std::string("1 kd 60 1 1\n") + c.badLine +
                                       "\n2 kd 70 2 3 t 99\n1 wb 4 2 5 a b c\n0\n"));
        RecordingReader r;
        RecordingHeader h;
        ASSERT_TRUE(r.open(t.file("r.txt"), "salt", &h)) << c.name;
        std::vector<std::vector<RecordedEvent>> frames;
        std::vector<RecordedEvent> events;
        // The file has five lines: key 60, the bad line, a key with a time, a web answer and an
        // empty frame. No writer closed this file, so there is no extra frame at the end.
        while (r.readBatch(&events)) {
            frames.push_back(events);
            events.clear();
        }
        ASSERT_EQ(5u, frames.size()) << c.name;
        EXPECT_EQ(5, r.getNumBatchesPlayed()) << c.name;
        ASSERT_EQ(1u, frames[0].size()) << c.name;
        EXPECT_EQ(60, frames[0][0].values[0]) << c.name;
        // The events before the broken one are kept and the rest of the line is lost. "3 kd 65 1 1
        // zz 4 5 kd 66 1 1" keeps only key 65.
        ASSERT_EQ((size_t)c.keysKept, frames[1].size()) << c.name;
        for (int i = 0; i < c.keysKept; i++) {
            EXPECT_EQ(RECORDED_KEY_DOWN, frames[1][i].kind) << c.name;
            // The sound keys in a bad line are 65 and then 66, so this also proves that events are
            // kept from the front and in order.
            EXPECT_EQ(65 + i, frames[1][i].values[0]) << c.name;
        }
        ASSERT_EQ(2u, frames[2].size()) << c.name;
        EXPECT_EQ(RECORDED_KEY_DOWN, frames[2][0].kind) << c.name;
        EXPECT_EQ(70, frames[2][0].values[0]) << c.name;
        EXPECT_EQ(3, frames[2][0].values[2]) << c.name;
        EXPECT_EQ(RECORDED_TIME, frames[2][1].kind) << c.name;
        EXPECT_EQ(99, frames[2][1].values[0]) << c.name;
        EXPECT_TRUE(frames[3].empty()) << c.name;
        EXPECT_TRUE(frames[4].empty()) << c.name;
        // The answer is still there after playback has ended. The bad line with a web entry uses
        // handle 3, so it can't be mistaken for this one.
        char *body = r.takeWebEvent(4);
        ASSERT_NE(nullptr, body) << c.name;
        EXPECT_STREQ("a b c", body) << c.name;
        delete[] body;
    }
}

}  // namespace
