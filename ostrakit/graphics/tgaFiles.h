// TGA image files, read and written without any drawing.
#ifndef OSTRAKIT_TGA_FILES_H
#define OSTRAKIT_TGA_FILES_H

#include "ostrakit/graphics/Image.h"

// A new image read from the folder "graphics" under the working directory,
// or null (with a logged critical error) when the file is missing or not a
// 24/32-bit uncompressed true-colour TGA.
Image *readTGAFile(const char *inTGAFileName);

// The same with the name relative to the working directory.
Image *readTGAFileBase(const char *inTGAFileName);

// Writes a 3- or 4-channel image relative to the working directory.  True
// only when the whole file was written.
char writeTGAFile(const char *inTGAFileName, Image *inImage);

#endif
