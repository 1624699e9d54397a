// The game's settings carried in a recorded game's header (the custom data
// of the recording): written when recording starts, read back on playback
// so that the played-back game runs as it was recorded.
#ifndef BRICKLORE_RECORDED_GAME_DATA_H
#define BRICKLORE_RECORDED_GAME_DATA_H

#include <string>

struct RecordedGameData {
    int version = 0;
    float mouseSpeed = 1.0f;
    int musicOff = 0;
    int diffHighlightsOff = 0;
    int webRetrySeconds = 10;
    // Placeholders, never the player's own: "**********" and "*" stand for
    // no download code and no e-mail.
    std::string downloadCode = "**********";
    std::string email = "*";
};

// "version%d_mouseSpeed%f_musicOff%d_diffHighlightsOff%d_webRetrySeconds%d_
// downloadCode%s_email%s".
std::string formatRecordedGameData(const RecordedGameData &inData);

// Reads what formatRecordedGameData writes (a download code of exactly ten
// characters, an e-mail of at most 99).  False when not all seven fields are
// there; ioData then holds what was read before the first missing one (its
// defaults otherwise), and only its numbers are to be used.
bool parseRecordedGameData(const char *inText, RecordedGameData *ioData);

#endif
