// The piece of a seed and the default sound set (declared with the player's
// interface in musicPlayer.h); the generator the pieces are drawn from.
#ifndef BRICKLORE_SEEDED_MUSIC_H
#define BRICKLORE_SEEDED_MUSIC_H

#include "music/musicPlayer.h"
#include "ostrakit/util/random/CustomRandomSource.h"

// Reseeded with each piece's seed; used under the audio lock only.
extern CustomRandomSource musicRandSource;

#endif
