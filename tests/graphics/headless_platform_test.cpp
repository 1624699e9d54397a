// Platform services of the windowless build.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "ostrakit/game/doublePair.h"
#include "ostrakit/game/platforms/headless/platformHeadless.h"

namespace {

TEST(HeadlessPlatformTest, LoadingFailureKeepsACopyOfTheLastMessage) {
    // The stored message outlives a single test, so it is cleared here at the start and again at
    // the end.
    clearHeadlessLoadingFailed();
    EXPECT_EQ(getHeadlessLoadingFailedMessage(), nullptr);
    char message[] = "first failure";
    // Capture starts before the first failure, so the printed messages land in the log and not in
    // the test output.
    testing::internal::CaptureStdout();
    loadingFailed(message);
    message[0] = 'X';
    loadingFailed("second failure");
    std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(getHeadlessLoadingFailedMessage(), nullptr);
    EXPECT_STREQ(getHeadlessLoadingFailedMessage(), "second failure");
    EXPECT_NE(log.find("second failure"), std::string::npos);
    clearHeadlessLoadingFailed();
    EXPECT_EQ(getHeadlessLoadingFailedMessage(), nullptr);
}

TEST(HeadlessPlatformTest, ShellStateAndServicesWithoutAScreen) {
    bool wasPaused = isPaused();
    // pauseGame is a toggle: the first call flips whatever state was found and the second puts it
    // back.
    pauseGame();
    EXPECT_EQ(isPaused() != 0, !wasPaused);
    pauseGame();
    blockQuitting(true);
    EXPECT_TRUE(isQuittingBlocked());
    blockQuitting(false);
    // 3.5 and -2 are exact in float, so they can be compared exactly as doubles.
    setViewCenterPosition(3.5f, -2);
    doublePair center = getViewCenterPosition();
    EXPECT_EQ(center.x, 3.5);
    EXPECT_EQ(center.y, -2);
    // A key without a translation comes back as its own text.
    EXPECT_STREQ(translate("noSuchKeyAnywhere"), "noSuchKeyAnywhere");
    char *clip = getClipboardText();
    EXPECT_STREQ(clip, "");
    // The clipboard text belongs to the caller, even when it is empty.
    delete[] clip;
    EXPECT_EQ(getScreenRegion(0, 0, 10, 10), nullptr);
    time_t stored = 0;
    time_t now = game_time(&stored);
    EXPECT_EQ(now, stored);
    // The two clocks are read at different moments, so a second may tick over in between.
    EXPECT_LE(labs((long)(now - time(nullptr))), 2);
}

TEST(HeadlessPlatformTest, AudioLockExcludesOtherThreads) {
    std::atomic<bool> entered(false);
    lockAudio();
    // The thread blocks in lockAudio while the test holds the lock, so entered cannot become true
    // before unlockAudio, however the threads are scheduled.
    std::thread other([&]() {
        lockAudio();
        entered = true;
        unlockAudio();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load());
    // Must come before join: the other thread cannot finish until it gets the lock.
    unlockAudio();
    other.join();
    EXPECT_TRUE(entered.load());
}

}  // namespace
