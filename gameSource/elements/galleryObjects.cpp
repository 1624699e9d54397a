/*
 * Builds the in-memory table of paintings from the gallery element folder and answers lookups by
 * id, name and load index. initGalleryObjects empties the old table, visits the painting folders
 * and builds the id index once the records are in. The picture of a kept painting is doubled,
 * framed by shadeGalleryFrame and handed to the picture receiver; the table itself keeps just id,
 * name and description. Lookups by id pass through findPainting, and the loaded texts belong to
 * the table until freeGalleryObjects runs.
 */
#include "elements/galleryObjects.h"

#include <string.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "elements/elementPictures.h"
#include "elements/gameElements.h"
#include "elements/houseObjects.h"
#include "ostrakit/graphics/filters/FastBlurFilter.h"
#include "ostrakit/graphics/tgaFiles.h"
#include "ostrakit/util/stringUtils.h"

namespace {

SimpleVector<galleryObjectRecord> galleryObjects;
int idSpaceSize = 0;
int *idToIndexMap = nullptr;

// Pictures of one size share one mask while loading.
std::map<std::pair<int, int>, std::vector<double>> frameMasks;

// The mask is twice the picture's size, so the zeros around the picture bleed inwards when blurred
// and its edges turn dark. For a width of 100 the picture covers columns 50 to 149 and the ones
// fill 52 to 147, two pixels in from each side. The returned reference holds until frameMasks is
// cleared, since std::map does not move its entries when others are added.
const std::vector<double> &getFrameMask(int inW, int inH) {
    auto key = std::make_pair(inW, inH);
    auto found = frameMasks.find(key);
    if (found != frameMasks.end()) {
        return found->second;
    }
    int maskW = inW * 2;
    int maskH = inH * 2;
    std::vector<double> mask((size_t)maskW * (size_t)maskH, 0.0);
    for (int y = inH / 2 + 2; y <= inH / 2 + inH - 3; y++) {
        for (int x = inW / 2 + 2; x <= inW / 2 + inW - 3; x++) {
            mask[(size_t)y * maskW + x] = 1.0;
        }
    }
    FastBlurFilter blur;
    for (int i = 0; i < 4; i++) {
        blur.apply(mask.data(), maskW, maskH);
    }
    return frameMasks.emplace(key, std::move(mask)).first->second;
}

// The range test comes first because the index is null while idSpaceSize is 0.
const galleryObjectRecord *findPainting(int inID) {
    if (inID < 0 || inID >= idSpaceSize || idToIndexMap[inID] < 0) {
        return nullptr;
    }
    return galleryObjects.getElement(idToIndexMap[inID]);
}

bool readPainting(const char *inFolder, const char *inName, galleryObjectRecord *outRecord) {
    memset(outRecord, 0, sizeof(*outRecord));
    char *infoPath = joinElementPath(inFolder, "info.txt");
    bool found = readInfoFile(infoPath, &outRecord->id, &outRecord->description);
    delete[] infoPath;
    if (!found) {
        return false;
    }
    if (outRecord->id < 0 || outRecord->id > maxElementID) {
        std::string problem = "painting id " + std::to_string(outRecord->id) + " is outside 0.." +
                              std::to_string(maxElementID) + "; painting skipped";
        reportElementProblem(inFolder, problem.c_str());
        delete[] outRecord->description;
        return false;
    }

    char *picture = nullptr;
    SimpleVector<char *> *names = listElementFolder(inFolder);
    for (int i = 0; i < names->size(); i++) {
        const char *name = *names->getElement(i);
        // A folder with several matching names uses the last one listed; the earlier path is freed
        // here.
        if (strstr(name, ".tga") != nullptr) {
            delete[] picture;
            picture = joinElementPath(inFolder, name);
        }
    }
    freeStringVector(names);

    Image *image = picture != nullptr ? readTGAFileBase(picture) : nullptr;
    if (image == nullptr) {
        reportElementProblem(picture != nullptr ? picture : inFolder,
                             picture != nullptr ? "painting picture could not be read; skipped"
                                                : "no painting picture; skipped");
        delete[] picture;
        delete[] outRecord->description;
        return false;
    }
    delete[] picture;

    Image *doubled = doubleImage(image);
    delete image;
    shadeGalleryFrame(doubled);
    if (ElementPictureReceiver *receiver = getElementPictureReceiver()) {
        // The record is pushed by initGalleryObjects after this method returns, so the present
        // size is the index it will get. Nothing after this call may reject the painting, or the
        // receiver's numbering would run ahead of the table's.
        receiver->paintingRead(galleryObjects.size(), doubled);
    }
    delete doubled;

    outRecord->name = stringDuplicate(inName);
    return true;
}

}  // namespace

void shadeGalleryFrame(Image *inImage) {
    int w = inImage->getWidth();
    int h = inImage->getHeight();
    if (w <= 0 || h <= 0 || inImage->getNumChannels() < 3) {
        return;
    }
    const std::vector<double> &mask = getFrameMask(w, h);
    int maskW = w * 2;
    for (int c = 0; c < 3; c++) {
        double *channel = inImage->getChannel(c);
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                double m = mask[(size_t)(h / 2 + y) * maskW + (w / 2 + x)];
                // A mask value of 0 leaves a quarter of the brightness, 0.5 leaves 0.625 and 1
                // leaves the colour as it was.
                channel[y * w + x] *= 0.25 + 0.75 * m;
            }
        }
    }
}

void initGalleryObjects() {
    freeGalleryObjects();

    forEachElementFolder("gallery", [](const char *inFolder, const char *inName) {
        galleryObjectRecord record;
        if (readPainting(inFolder, inName, &record)) {
            galleryObjects.push_back(record);
            if (record.id + 1 > idSpaceSize) {
                idSpaceSize = record.id + 1;
            }
        }
    });
    // The masks are needed just while pictures load; a later shadeGalleryFrame call builds its own
    // again.
    frameMasks.clear();

    idToIndexMap = makeElementIDIndex(galleryObjects, idSpaceSize);
}

void freeGalleryObjects() {
    for (int i = 0; i < galleryObjects.size(); i++) {
        galleryObjectRecord *record = galleryObjects.getElement(i);
        delete[] record->name;
        delete[] record->description;
    }
    galleryObjects.deleteAll();
    if (ElementPictureReceiver *receiver = getElementPictureReceiver()) {
        receiver->paintingsFreed();
    }
    delete[] idToIndexMap;
    idToIndexMap = nullptr;
    idSpaceSize = 0;
}

int getNumGalleryObjectRecords() { return galleryObjects.size(); }

const galleryObjectRecord *getGalleryObjectRecordAt(int inIndex) {
    return galleryObjects.getElement(inIndex);
}

bool isGalleryObjectIDKnown(int inID) { return findPainting(inID) != nullptr; }

// The record is a shallow copy: its texts still belong to the table, or are literals for an
// unknown id, so the caller must not free them.
galleryObjectRecord getGalleryObjectRecord(int inID) {
    const galleryObjectRecord *record = findPainting(inID);
    if (record == nullptr) {
        galleryObjectRecord empty = {inID, const_cast<char *>(""), const_cast<char *>("")};
        return empty;
    }
    return *record;
}

int getGalleryObjectRecordIndex(int inID) {
    return findPainting(inID) != nullptr ? idToIndexMap[inID] : -1;
}

const char *getGalleryObjectName(int inID) { return getGalleryObjectRecord(inID).name; }

const char *getGalleryObjectDescription(int inID) {
    return getGalleryObjectRecord(inID).description;
}

int getGalleryObjectID(const char *inName) {
    if (inName == nullptr) {
        return -1;
    }
    for (int i = 0; i < galleryObjects.size(); i++) {
        if (strcmp(galleryObjects.getElement(i)->name, inName) == 0) {
            return galleryObjects.getElement(i)->id;
        }
    }
    return -1;
}

// The caller frees the array. With no paintings it still has one unused entry, and an id shared by
// two folders appears twice.
int *getFullGalleryObjectIDList(int *outNumIDs) {
    *outNumIDs = galleryObjects.size();
    int *ids = new int[galleryObjects.size() > 0 ? galleryObjects.size() : 1];
    for (int i = 0; i < galleryObjects.size(); i++) {
        ids[i] = galleryObjects.getElement(i)->id;
    }
    return ids;
}
