// The music player: a grid of notes for four instrument parts, each a loop
// of grid steps, mixed from the parts' timbres and envelopes, passed through
// the output filters, and scaled by a master loudness that fades at one
// full step per second.
//
// Everything but getMusicSamples runs on the main thread and takes the
// audio lock itself where it changes what the audio thread reads (except
// addMusicFilter, whose caller holds it).
#ifndef BRICKLORE_MUSIC_PLAYER_H
#define BRICKLORE_MUSIC_PLAYER_H

class SoundFilter;

// Builds the sounds and the note grid; silent until notes are toggled and
// the loudness is raised.
void initMusicPlayer();
// Frees notes, sounds and filters.
void freeMusicPlayer();

// Appends an output filter, owned from now on; the caller holds the audio
// lock.
void addMusicFilter(SoundFilter *inFilter);

// The target of the master loudness (0 .. 1); the audible gain moves there
// by 1 / sampleRate per sample frame.
void setMusicLoudness(double inLoudness);
// The audible gain now.
double getMusicLoudness();

// Every part starts again at its first column.
void restartMusic();
// Clears every note toggle; notes already sounding play to their end.
void clearNotes();

// The output rate the player mixes at (the platform's, when it has one).
int getMusicSampleRate();

// Audio thread: fills inBuffer with interleaved stereo signed 16-bit
// little-endian frames (4 bytes each); bytes past the last whole frame are
// zeroed.  Never waits on a lock and never allocates.
void getMusicSamples(unsigned char *inBuffer, int inLengthToFillInBytes);

// seededMusic: the piece of a seed (0 is silence).
void setMusicFromSeed(int inSeed);
// seededMusic: the four parts' timbres and envelopes.
void setDefaultMusicSounds();

#endif
