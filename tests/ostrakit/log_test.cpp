/*
 * Exercises the logging classes through the text they produce: stdout is captured or a log file is
 * read back, split into lines, and cut down to the message part for comparison. The AppLog tests
 * work on one process-wide log, so a level they change has to be put back. FileLog tests that
 * depend on time pass fakeClock and move gFakeNow by hand, setting it before the log is built.
 * File tests write under scratch folders, and some put a folder where a file should go to make
 * opening or copying fail.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ostrakit/system/Thread.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/log/FileLog.h"
#include "ostrakit/util/log/PrintLog.h"
#include "ostrakit/util/printUtils.h"
#include "testFiles.h"

using testfiles::InsideScratchDir;
using testfiles::pathExists;
using testfiles::readFile;
using testfiles::ScratchDir;
using testfiles::take;

namespace {

// Logged while this file's static objects are built, before main.
struct LogsAtStaticInit {
    // The message goes out before the level is read, so both a write and a query have to work
    // before main. The level is kept in a field because a gtest check can only look at it later.
    LogsAtStaticInit() {
        AppLog::info("logged from a static initialiser");
        level = AppLog::getLoggingLevel();
    }
    int level;
};
LogsAtStaticInit gLogsAtStaticInit;

// getline drops the newline, and a final newline adds no empty element: "a\nb\n" gives two entries
// and empty text gives none. That lets the tests use the size as a count of logged lines.
std::vector<std::string> lines(const std::string &inText) {
    std::vector<std::string> out;
    std::istringstream stream(inText);
    std::string line;
    while (std::getline(stream, line)) {
        out.push_back(line);
    }
    return out;
}

// The message part of a log line.
std::string messageOf(const std::string &inLine) {
    // The inner search finds " ms) | ", which is 7 characters long, so adding 7 lands on the
    // logger name. The next " | " ends that name, and the message starts 3 characters later.
    // Anything after that is kept whole, including a further " | " inside the message itself.
    size_t at = inLine.find(" | ", inLine.find(" ms) | ") + 7);
    return at == std::string::npos ? "<no message>" : inLine.substr(at + 3);
}

std::vector<std::string> messagesIn(const std::string &inText) {
    std::vector<std::string> out;
    for (const std::string &line : lines(inText)) {
        out.push_back(messageOf(line));
    }
    return out;
}

// Shared by every test that passes fakeClock and not reset between tests, so each of them assigns
// its own start value before it constructs a FileLog.
time_t gFakeNow = 1000000;
time_t fakeClock() { return gFakeNow; }

}  // namespace

// The clock is read on both sides of the two log calls, because the second may change while they
// run and the stamp can then match either reading.
TEST(PrintLog, LineHasLevelTimeLoggerAndMessage) {
    PrintLog log;
    testing::internal::CaptureStdout();
    time_t before = time(nullptr);
    log.logString(Log::INFO_LEVEL, "New game starting up");
    log.logString("network", Log::ERROR_LEVEL, "code %d", 42);
    time_t after = time(nullptr);
    std::vector<std::string> out = lines(testing::internal::GetCapturedStdout());
    ASSERT_EQ(out.size(), 2u);
    // The groups are 1 the level digit, 2 the date, 3 the milliseconds, 4 the logger name and 5
    // the message. The day of the month may be padded with a space, which is why its first place
    // accepts a blank.
    std::regex shape(
        R"(L(\d) \| ([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4}) \((\d{1,3}) ms\) \| ([a-z]+) \| (.*))");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(out[0], match, shape)) << out[0];
    // Info is level 4 and error is level 2, so a lower number means a more severe message. A call
    // without a logger name is filed under "general".
    EXPECT_EQ(match[1], "4");
    EXPECT_EQ(match[4], "general");
    EXPECT_EQ(match[5], "New game starting up");
    // The date is the C library's own rendering of the current time.
    // time() reads a coarse clock that may lag the log's clock by a tick,
    // so the second after `after` counts too.
    std::string stamps[3];
    for (int i = 0; i < 3; i++) {
        // Index 0 is the time before logging, 1 the time after, and 2 one second later still.
        time_t t = i == 0 ? before : after + (i - 1);
        char text[64];
        ctime_r(&t, text);
        // ctime_r ends its text with a newline, which the log line does not have at this point, so
        // the last character is cut off.
        stamps[i] = std::string(text, strlen(text) - 1);
    }
    EXPECT_TRUE(match[2] == stamps[0] || match[2] == stamps[1] || match[2] == stamps[2])
        << match[2];
    ASSERT_TRUE(std::regex_match(out[1], match, shape)) << out[1];
    EXPECT_EQ(match[1], "2");
    EXPECT_EQ(match[4], "network");
    EXPECT_EQ(match[5], "code 42");
}

// A message passes when it is at least as severe as the set level: at DETAIL_LEVEL the trace
// message is dropped and the detail message still gets through. DEACTIVATE_LEVEL stops even
// critical errors.
TEST(PrintLog, LevelFiltersMessages) {
    PrintLog log;
    EXPECT_EQ(log.getLoggingLevel(), Log::TRACE_LEVEL);
    log.setLoggingLevel(Log::DETAIL_LEVEL);
    testing::internal::CaptureStdout();
    log.logString(Log::TRACE_LEVEL, "trace");
    log.logString(Log::DETAIL_LEVEL, "detail");
    log.logPrintf(Log::CRITICAL_ERROR_LEVEL, "critical %s", "x");
    log.setLoggingLevel(Log::DEACTIVATE_LEVEL);
    log.logString(Log::CRITICAL_ERROR_LEVEL, "silenced");
    EXPECT_EQ(messagesIn(testing::internal::GetCapturedStdout()),
              (std::vector<std::string>{"detail", "critical x"}));
}

TEST(PrintLog, LongMessagesAreWrittenWhole) {
    PrintLog log;
    std::string longText;
    // With the two angle brackets the message comes to 1502 characters, so a formatter that cut
    // text at a fixed buffer of 1024, say, would fail here.
    for (int i = 0; i < 1500; i++) {
        longText.push_back((char)('A' + i % 26));
    }
    testing::internal::CaptureStdout();
    log.logString(Log::INFO_LEVEL, "<%s>", longText.c_str());
    EXPECT_EQ(messagesIn(testing::internal::GetCapturedStdout()),
              std::vector<std::string>{"<" + longText + ">"});
}

// The plain calls must copy their text as it is, since a stray %n or %s taken as a format would
// read or write through arguments that were never passed. Only the calls ending in F format, so
// "%d%%" with 7 becomes "7%".
TEST(AppLog, PlainTextIsNeverAFormat) {
    testing::internal::CaptureStdout();
    AppLog::info("100%s done %n %d");
    AppLog::error("network", "50% %x");
    AppLog::warningF("%d%%", 7);
    AppLog::namedDetailF("sound", "rate %d", 44100);
    // A null message has to come out as "(null)" and not crash. The cast gives the null the type
    // of a plain text argument.
    AppLog::criticalError((const char *)nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(messagesIn(out), (std::vector<std::string>{"100%s done %n %d", "50% %x", "7%",
                                                         "rate 44100", "(null)"}));
    EXPECT_NE(out.find("| network | 50% %x"), std::string::npos);
    EXPECT_NE(out.find("| sound | rate 44100"), std::string::npos);
}

TEST(AppLog, DefaultLogExistsBeforeMainAndSetLogKeepsTheLevel) {
    EXPECT_EQ(gLogsAtStaticInit.level, Log::TRACE_LEVEL);
    ASSERT_NE(AppLog::getLog(), nullptr);
    // A fresh PrintLog starts at TRACE_LEVEL, so finding WARNING_LEVEL after setLog proves that
    // the level was carried over to the new object.
    AppLog::setLoggingLevel(Log::WARNING_LEVEL);
    // AppLog takes over the object, so the test keeps no pointer and deletes nothing.
    AppLog::setLog(new PrintLog());
    EXPECT_EQ(AppLog::getLoggingLevel(), Log::WARNING_LEVEL);
    testing::internal::CaptureStdout();
    AppLog::info("dropped");
    AppLog::warning("kept");
    AppLog::getLog()->logString(Log::ERROR_LEVEL, "direct %d", 1);
    EXPECT_EQ(messagesIn(testing::internal::GetCapturedStdout()),
              (std::vector<std::string>{"kept", "direct 1"}));
    // Installing the same object again must not delete it.
    AppLog::setLog(AppLog::getLog());
    // Passing null must still leave a usable log in place, with the warning level kept.
    AppLog::setLog(nullptr);
    ASSERT_NE(AppLog::getLog(), nullptr);
    EXPECT_EQ(AppLog::getLoggingLevel(), Log::WARNING_LEVEL);
    // The level outlives this test, and others expect info and detail messages to get through.
    AppLog::setLoggingLevel(Log::TRACE_LEVEL);
}

TEST(FileLog, AppendsLinesAndPrintsOnlyTheFlaggedMessage) {
    ScratchDir dir;
    std::string name = dir / "log.txt";
    ASSERT_TRUE(testfiles::writeFile(name, "earlier line\n"));
    {
        // Opening must append: the earlier line stays first, and the three messages bring the file
        // to four lines.
        FileLog log(name.c_str(), 3600);
        EXPECT_EQ(take(log.getLogFileName()), name);
        testing::internal::CaptureStdout();
        log.logString(Log::INFO_LEVEL, "first");
        // The flag covers one message only. "second 2" reaches stdout as well as the file, and
        // "third" goes to the file alone.
        log.printOutNextMessage();
        log.logString(Log::WARNING_LEVEL, "second %d", 2);
        log.logString(Log::INFO_LEVEL, "third");
        EXPECT_EQ(messagesIn(testing::internal::GetCapturedStdout()),
                  std::vector<std::string>{"second 2"});
        // Each message is on disk as soon as it is logged.
        EXPECT_EQ(lines(readFile(name)).size(), 4u);
    }
    std::vector<std::string> written = lines(readFile(name));
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[0], "earlier line");
    EXPECT_EQ(messageOf(written[1]), "first");
    EXPECT_EQ(written[2].substr(0, 5), "L3 | ");
    EXPECT_EQ(messageOf(written[3]), "third");
}

// The age is checked after the message is written, so the message that triggers a rotation travels
// into the backup with the older ones and the log is left empty. With a limit of 3600, an age of
// 3600 does nothing and 3601 rotates.
TEST(FileLog, RotationMovesEverythingIntoTheBackup) {
    ScratchDir dir;
    std::string name = dir / "log.txt";
    gFakeNow = 1000000;
    FileLog log(name.c_str(), 3600, fakeClock);
    log.setLoggingLevel(Log::DETAIL_LEVEL);
    log.logString(Log::INFO_LEVEL, "one");
    gFakeNow += 3600;  // exactly an hour is not more than an hour
    log.logString(Log::TRACE_LEVEL, "dropped by level");
    log.logString(Log::INFO_LEVEL, "two");
    EXPECT_FALSE(pathExists(name + ".backup"));
    gFakeNow += 1;
    log.logString(Log::DETAIL_LEVEL, "three");
    EXPECT_EQ(messagesIn(readFile(name + ".backup")),
              (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(readFile(name), "");
    // The clock has not moved since the rotation, so "four" stays in the log only if the age is
    // counted afresh from that point. Counted from the start it would still be 3601 and would
    // rotate again.
    log.logString(Log::INFO_LEVEL, "four");
    EXPECT_EQ(messagesIn(readFile(name)), std::vector<std::string>{"four"});
    gFakeNow += 4000;
    log.logString(Log::INFO_LEVEL, "five");
    // The second rotation replaces the backup, so "one", "two" and "three" are gone from it.
    EXPECT_EQ(messagesIn(readFile(name + ".backup")), (std::vector<std::string>{"four", "five"}));
    EXPECT_EQ(readFile(name), "");
}

TEST(FileLog, LogAndBackupAreOwnerOnly) {
    ScratchDir dir;
    std::string name = dir / "log.txt";
    // A log an older version left readable to others, and a backup too.
    ASSERT_TRUE(testfiles::writeFile(name, "earlier\n"));
    ASSERT_TRUE(testfiles::writeFile(name + ".backup", "older\n"));
    ASSERT_EQ(chmod(name.c_str(), 0644), 0);
    ASSERT_EQ(chmod((name + ".backup").c_str(), 0644), 0);
    // With an empty umask nothing is masked out of the mode, so 0600 has to come from FileLog
    // itself.
    mode_t saved = umask(0);
    gFakeNow = 2000000;
    FileLog log(name.c_str(), 10, fakeClock);
    umask(saved);
    auto mode = [](const std::string &inPath) {
        struct stat status;
        // A failed stat gives 0, which matches none of the expected modes, so a missing file fails
        // the check too.
        return stat(inPath.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
    };
    EXPECT_EQ(mode(name), 0600u);
    log.logString(Log::INFO_LEVEL, "a request");
    // Eleven seconds is more than the limit of 10, so the next message triggers the rotation.
    gFakeNow += 11;
    log.logString(Log::INFO_LEVEL, "another");
    // The earlier log went into the backup with the new lines, over the
    // older backup.
    std::string backup = readFile(name + ".backup");
    // "earlier\n" is 8 characters and lacks the log line layout, so it is compared separately and
    // the rest is parsed from offset 8.
    EXPECT_EQ(backup.substr(0, 8), "earlier\n");
    EXPECT_EQ(messagesIn(backup.substr(8)), (std::vector<std::string>{"a request", "another"}));
    EXPECT_EQ(mode(name + ".backup"), 0600u);
    EXPECT_EQ(mode(name), 0600u);
}

TEST(FileLog, FailedBackupKeepsEveryMessageInTheLog) {
    ScratchDir dir;
    std::string name = dir / "log.txt";
    // A folder where the backup should go makes the copy fail.
    ASSERT_EQ(mkdir((name + ".backup").c_str(), 0777), 0);
    gFakeNow = 5000;
    // With a limit of 0, each later second makes a rotation due, so both "b" and "c" try to make a
    // backup. The log may be emptied only after a copy has succeeded, or "a" would be lost.
    FileLog log(name.c_str(), 0, fakeClock);
    log.logString(Log::INFO_LEVEL, "a");
    gFakeNow += 1;
    log.logString(Log::INFO_LEVEL, "b");
    gFakeNow += 1;
    log.logString(Log::INFO_LEVEL, "c");
    EXPECT_EQ(messagesIn(readFile(name)), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(FileLog, UnwritablePathFallsBackToDefaultLog) {
    InsideScratchDir inside;
    ASSERT_TRUE(inside.ok());
    testing::internal::CaptureStdout();
    {
        // None of the folders in this path exist, so the open fails. The fallback name is relative
        // and lands in the current folder.
        FileLog log("no/such/folder/log.txt", 3600);
        EXPECT_EQ(take(log.getLogFileName()), "default.log");
        log.logString(Log::INFO_LEVEL, "rescued");
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Log file no/such/folder/log.txt failed to open.\n"), std::string::npos);
    EXPECT_NE(out.find("Writing log to default file:  default.log\n"), std::string::npos);
    EXPECT_EQ(messagesIn(readFile("default.log")), std::vector<std::string>{"rescued"});

    // A folder in place of the log file: same fallback.
    ASSERT_EQ(mkdir("log.txt", 0777), 0);
    {
        FileLog log("log.txt", 3600);
        log.logString(Log::INFO_LEVEL, "again");
    }
    // The second fallback appends to default.log, so the message from the first one is still
    // there.
    EXPECT_EQ(messagesIn(readFile("default.log")), (std::vector<std::string>{"rescued", "again"}));
}

TEST(FileLog, WithoutAnyFileMessagesAreDropped) {
    InsideScratchDir inside;
    ASSERT_TRUE(inside.ok());
    // With a folder named default.log in the way, the fallback cannot open either. Logging must
    // then drop the message without printing it, and the file name is null.
    ASSERT_EQ(mkdir("default.log", 0777), 0);
    testing::internal::CaptureStdout();
    FileLog log("missing/log.txt", 0);
    log.logString(Log::CRITICAL_ERROR_LEVEL, "nowhere to go");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Default log file default.log failed to open.\n"), std::string::npos);
    EXPECT_EQ(out.find("nowhere to go"), std::string::npos);
    EXPECT_EQ(log.getLogFileName(), nullptr);
}

namespace {

class LoggingThread : public Thread {
  public:
    LoggingThread(Log *inLog, int inId) : mLog(inLog), mId(inId) {}
    void run() override {
        for (int i = 0; i < 300; i++) {
            mLog->logString(Log::INFO_LEVEL, "thread %d message %d", mId, i);
        }
    }

  private:
    // Borrowed, not owned: the four threads share one log, which must outlive them.
    Log *mLog;
    int mId;
};

}  // namespace

TEST(FileLog, ConcurrentWritersLoseAndMangleNothing) {
    ScratchDir dir;
    std::string name = dir / "log.txt";
    gFakeNow = 0;
    {
        // The inner scope destroys the log after all threads are joined and before the file is
        // read.
        FileLog log(name.c_str(), 3600, fakeClock);
        std::vector<LoggingThread *> threads;
        for (int t = 0; t < 4; t++) {
            threads.push_back(new LoggingThread(&log, t));
            ASSERT_TRUE(threads.back()->start());
        }
        for (LoggingThread *thread : threads) {
            thread->join();
            delete thread;
        }
    }
    std::vector<std::string> messages = messagesIn(readFile(name));
    // Four threads with 300 messages each make 1200 lines.
    ASSERT_EQ(messages.size(), 1200u);
    // Holds the next index expected from each thread. Lines of different threads may interleave
    // freely, but within one thread they must run 0, 1, 2 and so on, so a lost, repeated or
    // reordered line shows up as a mismatch.
    std::vector<int> next(4, 0);
    for (const std::string &message : messages) {
        int thread = -1, index = -1;
        // Two conversions must succeed, which catches lines torn by another writer. The range
        // checks below then protect the index into next.
        ASSERT_EQ(sscanf(message.c_str(), "thread %d message %d", &thread, &index), 2) << message;
        ASSERT_GE(thread, 0);
        ASSERT_LT(thread, 4);
        EXPECT_EQ(index, next[thread]++);
    }
}

TEST(ThreadPrintF, PrintsFormattedText) {
    testing::internal::CaptureStdout();
    int length = threadPrintF("%s=%d\n", "value", 12);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "value=12\n");
    // The result is the number of characters printed: 5 for "value", 1 for "=", 2 for "12" and 1
    // for the newline.
    EXPECT_EQ(length, 9);
}
