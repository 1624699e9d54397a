// Gallery paintings: bought at auction and hung in a house's gallery.  A
// table loaded once by initGalleryObjects from <elements>/gallery; each
// picture is doubled and given a soft dark frame.
#ifndef BRICKLORE_GALLERY_OBJECTS_H
#define BRICKLORE_GALLERY_OBJECTS_H

#include "ostrakit/game/gameGraphics.h"

struct galleryObjectRecord {
    int id;
    char *name;
    char *description;
    SpriteHandle sprite;
};

void initGalleryObjects();
void freeGalleryObjects();

int getNumGalleryObjectRecords();
const galleryObjectRecord *getGalleryObjectRecordAt(int inIndex);

// True when a loaded painting has the id.
bool isGalleryObjectIDKnown(int inID);

// The record of a loaded painting; for any other id an empty record with
// that id, "" texts and no sprite (shown as an empty slot).
galleryObjectRecord getGalleryObjectRecord(int inID);
SpriteHandle getGalleryObjectSprite(int inID);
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
