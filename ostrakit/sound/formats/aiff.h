#ifndef OSTRAKIT_SOUND_FORMATS_AIFF_H
#define OSTRAKIT_SOUND_FORMATS_AIFF_H

#include <cstdint>

// Length of the header written by getAIFFHeader.
#define AIFF_HEADER_LENGTH 54

// The most sample frames one AIFF file can describe for this layout: the
// FORM size (data bytes + 46) must fit its unsigned 32-bit field, and the
// frame count its own field (also limited to a non-negative int here).
// 0 for a layout getAIFFHeader rejects.
int getAIFFMaxSampleFrames(int inNumChannels, int inSampleSizeInBits);

// A new 54-byte AIFF header (FORM, COMM and the start of SSND, all numbers
// big-endian) for sample data that the caller writes right after it.
//
// Channels must be 1-65535, bits per sample 1-32, the rate at least 1 Hz
// and the frame count non-negative; otherwise the result is null and
// *outHeaderLength 0.  A frame count above getAIFFMaxSampleFrames is
// lowered to that maximum, so write no more frames than that.
//
// Data bytes are frames x channels x bytes per sample, where a sample takes
// whole bytes (bits rounded up to a multiple of 8), as AIFF stores them.
unsigned char *getAIFFHeader(int inNumChannels, int inSampleSizeInBits, int inSampleRateInHertz,
                             int inNumSampleFrames, int *outHeaderLength);

#endif
