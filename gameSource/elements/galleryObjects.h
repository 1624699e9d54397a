// Gallery paintings: bought at auction and hung in a house's gallery.  A
// table loaded once by initGalleryObjects from <elements>/gallery; each
// picture is doubled, given a soft dark frame and handed to the element
// picture receiver.
#ifndef BRICKLORE_GALLERY_OBJECTS_H
#define BRICKLORE_GALLERY_OBJECTS_H

#include "ostrakit/graphics/Image.h"

struct galleryObjectRecord {
    int id;
    char *name;
    char *description;
};

void initGalleryObjects();
void freeGalleryObjects();

int getNumGalleryObjectRecords();
const galleryObjectRecord *getGalleryObjectRecordAt(int inIndex);

// True when a loaded painting has the id.
bool isGalleryObjectIDKnown(int inID);

// The record of a loaded painting; for any other id an empty record with
// that id and "" texts (and no picture: shown as an empty slot).
galleryObjectRecord getGalleryObjectRecord(int inID);
// Where the painting's record stands in load order (its picture's index for
// the picture receiver); -1 for an id that is no loaded painting.
int getGalleryObjectRecordIndex(int inID);
const char *getGalleryObjectName(int inID);
const char *getGalleryObjectDescription(int inID);

// Id of the first painting whose folder name equals inName exactly, else -1.
int getGalleryObjectID(const char *inName);

// New array of every painting id in load order.
int *getFullGalleryObjectIDList(int *outNumIDs);

// The framed picture: inImage (already doubled) with its red, green and blue
// multiplied by 0.25 + 0.75 * a blurred inner-rectangle mask.  Changes the
// image in place.
void shadeGalleryFrame(Image *inImage);

#endif
