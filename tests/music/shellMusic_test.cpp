// The shell's use of the music player: started with its reverb, loud or
// muted by musicOff, faded out while paused and back on resume, stopped at
// exit.  The platform's audio callback is played by the test.
#include <vector>

#include "music/musicPlayer.h"
#include "music/musicPlayerState.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "shell/gameShell.h"
#include "shell/shellState.h"
#include "shellTestSupport.h"

namespace {

class ShellMusicTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        dropMainFonts();
    }
    void TearDown() override {
        stopShell();
        ShellTest::TearDown();
    }
    void start(const char *inData) {
        initDrawString(640, 480);
        initFrameDrawer(640, 480, 60, inData, false);
    }
    // One second of the audio thread.
    void playOneSecond() {
        // Each call asks for 512 sample frames of 4 bytes. 22050 / 512 + 1 is 44 calls, so 22528
        // frames, just over the 22050 of a full second; the surplus lets a one-second fade reach
        // its end value exactly.
        std::vector<unsigned char> buffer(4 * 512);
        for (int i = 0; i < 22050 / 512 + 1; i++) getSoundSamples(buffer.data(), 4 * 512);
    }
};

const char *musicOnData =
    "version35_mouseSpeed1.000000_musicOff0_diffHighlightsOff0_webRetrySeconds10_"
    "downloadCode**********_email*";
const char *musicOffData =
    "version35_mouseSpeed1.000000_musicOff1_diffHighlightsOff0_webRetrySeconds10_"
    "downloadCode**********_email*";

}  // namespace

TEST_F(ShellMusicTest, StartsWithReverbAndFadesAroundThePause) {
    start(musicOnData);
    ASSERT_EQ(music::soundFilters.size(), 1);
    ASSERT_NE(music::musicTimbres[0], nullptr);
    // The fade moves only as samples are fetched, so nothing is audible before the first audio
    // callback.
    EXPECT_EQ(getMusicLoudness(), 0);
    playOneSecond();
    EXPECT_EQ(getMusicLoudness(), 1.0);

    drawFrame(false);
    playOneSecond();
    EXPECT_EQ(getMusicLoudness(), 0);
    drawFrame(false);
    // Resuming after the fade out has ended must start a new fade from 0 back to full loudness.
    drawFrame(true);
    playOneSecond();
    EXPECT_EQ(getMusicLoudness(), 1.0);

    // Called here, ahead of the stop in TearDown, so the release of the filter and the timbres can
    // be checked.
    freeFrameDrawer();
    EXPECT_EQ(music::soundFilters.size(), 0);
    EXPECT_EQ(music::musicTimbres[0], nullptr);
}

TEST_F(ShellMusicTest, MusicOffStaysSilentThroughAPause) {
    start(musicOffData);
    EXPECT_EQ(musicOff, 1);
    playOneSecond();
    EXPECT_EQ(getMusicLoudness(), 0);
    drawFrame(false);
    drawFrame(true);
    // With the music off, the resume must not start the fade in that the test above expects.
    playOneSecond();
    EXPECT_EQ(getMusicLoudness(), 0);
}

TEST_F(ShellMusicTest, HalfASecondOfPauseFadesHalfWay) {
    start(musicOnData);
    playOneSecond();
    drawFrame(false);
    // 11025 frames are half of 22050, fetched in one call: a linear fade from 1 over one second
    // then stands at 0.5.
    std::vector<unsigned char> buffer(4 * 11025);
    getSoundSamples(buffer.data(), (int)buffer.size());
    EXPECT_NEAR(getMusicLoudness(), 0.5, 1e-6);
}
