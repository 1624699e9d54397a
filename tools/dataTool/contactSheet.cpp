// contact-sheet: one picture of every object state (all orientations and
// layers), every tool and every painting, at twice their size, each group
// labelled with its folder name in the game's own font.  Groups are laid out
// in folder order, left to right, wrapping into lines.
#include <stdio.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "elements/gameElements.h"
#include "elements/houseObjects.h"
#include "ostrakit/game/gameGraphics.h"
#include "toolSupport.h"

namespace {

const int scale = 2;
const int padding = 4;
const int layerGap = 8;
const int groupGap = 24;
// The width at which a line wraps, not a hard limit: a single wider group gets a line of its own
// and the sheet grows to hold it.
const int sheetWidth = 1200;

// One labelled entry of the sheet. Copies share the same Image pointers and there is no
// destructor, so runContactSheet deletes the cells once, from its groups list, after drawing.
struct Group {
    std::string label;
    // Owned frames; null entries are gaps between layers.
    std::vector<Image *> cells;
};

// The label font: a 16 x 16 grid of glyph cells, ink where red is set.
struct LabelFont {
    // Null when the font is missing or unreadable. The cell sizes then stay 0, so labels take no
    // room and drawLabel draws nothing.
    std::unique_ptr<Image> image;
    int cellW = 0;
    int cellH = 0;

    int width(const std::string &inText) const { return (int)inText.size() * cellW; }
    int height() const { return image != nullptr ? cellH : 0; }
};

// A checkerboard of 8-pixel squares in two greys: (0, 0) gives 0.55, (8, 0) gives 0.7 and (8, 8)
// gives 0.55 again. It lets transparent parts be told from painted ones.
double background(int inX, int inY) { return ((inX / 8 + inY / 8) % 2 == 0) ? 0.55 : 0.7; }

// Square frames of a vertical strip (the whole picture when not square).
void addFrames(Group *inGroup, const std::string &inPath, bool inSplitFrames) {
    Image *image = readTGAFileBase(inPath.c_str());
    if (image == nullptr) {
        return;
    }
    int w = image->getWidth();
    int h = image->getHeight();
    // A 16 x 64 strip gives 4 frames. A picture wider than tall, or one not to be split, gives 0
    // and is kept whole below.
    int count = (inSplitFrames && w > 0 && h >= w) ? std::min(h / w, maxObjectOrientations) : 0;
    if (count == 0) {
        // The group takes over the image here, so it must not be deleted in this function.
        inGroup->cells.push_back(image);
        return;
    }
    for (int f = 0; f < count; f++) {
        inGroup->cells.push_back(image->getSubImage(0, f * w, w, w));
    }
    // The frames are images of their own, so the strip they were cut from is no longer needed.
    delete image;
}

// Must advance exactly as the drawing loop in runContactSheet does. Two 16-pixel frames take 36 +
// 36 - 4 = 68, and a layer gap between them adds 12. The padding after the last cell is taken off
// again.
int cellsWidth(const Group &inGroup) {
    int width = 0;
    for (Image *cell : inGroup.cells) {
        width += (cell != nullptr ? cell->getWidth() * scale : layerGap) + padding;
    }
    return width - padding;
}

int cellsHeight(const Group &inGroup) {
    int height = 0;
    for (Image *cell : inGroup.cells) {
        if (cell != nullptr) {
            height = std::max(height, cell->getHeight() * scale);
        }
    }
    return height;
}

int groupWidth(const Group &inGroup, const LabelFont &inFont) {
    // A label may be wider than its pictures: "floor 0" in 8-pixel cells needs 56 pixels, a single
    // 16-pixel frame only 32. The larger width keeps neighbouring labels apart.
    return std::max(cellsWidth(inGroup), inFont.width(inGroup.label));
}

// Draws a picture at (inX, inY): transparent pixels (the lower-left colour
// of a 3-channel picture, or alpha) show the background.
void drawCell(Image *inSheet, Image *inCell, int inX, int inY) {
    int w = inCell->getWidth();
    int h = inCell->getHeight();
    int sheetW = inSheet->getWidth();
    // Index of the first pixel in the last row, the lower-left corner whose colour counts as
    // transparent.
    int key = w * (h - 1);
    bool hasAlpha = inCell->getNumChannels() >= 4;
    for (int y = 0; y < h * scale; y++) {
        for (int x = 0; x < w * scale; x++) {
            // Each source pixel fills a block of scale x scale: at scale 2, x = 4 and x = 5 both
            // read column 2. Nothing is smoothed, so the pixels stay sharp.
            int source = (y / scale) * w + x / scale;
            double alpha = 1.0;
            if (hasAlpha) {
                alpha = inCell->getChannel(3)[source];
            } else if (inCell->getChannel(0)[source] == inCell->getChannel(0)[key] &&
                       inCell->getChannel(1)[source] == inCell->getChannel(1)[key] &&
                       inCell->getChannel(2)[source] == inCell->getChannel(2)[key]) {
                alpha = 0.0;
            }
            // Nothing is clipped here, so the sheet must already be large enough for the whole
            // scaled cell. The layout in runContactSheet sees to that.
            int target = (inY + y) * sheetW + inX + x;
            for (int c = 0; c < 3; c++) {
                double value = inCell->getChannel(c)[source];
                // An alpha of 0.25 with value 1.0 over 0.55 gives 0.25 + 0.4125 = 0.6625. The
                // background is taken at sheet coordinates, so its squares line up from cell to
                // cell.
                inSheet->getChannel(c)[target] =
                    alpha * value + (1 - alpha) * background(inX + x, inY + y);
            }
        }
    }
}

void drawLabel(Image *inSheet, const LabelFont &inFont, const std::string &inText, int inX,
               int inY) {
    if (inFont.image == nullptr) {
        return;
    }
    Image *font = inFont.image.get();
    int fontW = font->getWidth();
    double *red = font->getChannel(0);
    int sheetW = inSheet->getWidth();
    for (size_t i = 0; i < inText.size(); i++) {
        // The cast keeps bytes above 127 from becoming negative indexes. 'A' is 65, so its glyph
        // is in column 1 of row 4.
        unsigned char c = (unsigned char)inText[i];
        int cellX = (c % 16) * inFont.cellW;
        int cellY = (c / 16) * inFont.cellH;
        for (int y = 0; y < inFont.cellH; y++) {
            for (int x = 0; x < inFont.cellW; x++) {
                // Red equal to that of the font's first pixel is taken as the font's background,
                // even when it is above 0.
                if (red[(cellY + y) * fontW + cellX + x] > 0 &&
                    red[(cellY + y) * fontW + cellX + x] != red[0]) {
                    int target = (inY + y) * sheetW + inX + (int)i * inFont.cellW + x;
                    for (int ch = 0; ch < 3; ch++) {
                        inSheet->getChannel(ch)[target] = 0.95;
                    }
                }
            }
        }
    }
}

std::vector<std::string> sortedFolders(const std::string &inFolder) {
    std::vector<std::string> names;
    for (const std::string &name : listFolder(inFolder)) {
        if (isFolder(joinPath(inFolder, name))) {
            names.push_back(name);
        }
    }
    // Sorted so that the layout does not depend on the order in which the folder is listed.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

int runContactSheet(const ToolOptions &inOptions) {
    if (!requireElementFolder(inOptions)) {
        return 1;
    }
    LabelFont font;
    std::string fontPath = joinPath(graphicsFolder(inOptions), "font_8_16.tga");
    if (fileExists(fontPath)) {
        font.image.reset(readTGAFileBase(fontPath.c_str()));
        if (font.image != nullptr) {
            font.cellW = font.image->getWidth() / 16;
            font.cellH = font.image->getHeight() / 16;
        }
    }

    std::vector<Group> groups;
    std::string objects = joinPath(inOptions.elements, "houseObjects");
    for (const std::string &name : sortedFolders(objects)) {
        std::string objectFolder = joinPath(objects, name);
        for (int state : stateFolderNumbers(objectFolder)) {
            std::string stateFolder = joinPath(objectFolder, std::to_string(state));
            // Fixed places for front, behind and under, so the layers appear in this order however
            // the files are listed.
            std::string layers[3];
            for (const std::string &file : listFolder(stateFolder)) {
                switch (classifyStateFile(file.c_str())) {
                    case stateFileFront:
                        layers[0] = joinPath(stateFolder, file);
                        break;
                    case stateFileBehind:
                        layers[1] = joinPath(stateFolder, file);
                        break;
                    case stateFileUnder:
                        layers[2] = joinPath(stateFolder, file);
                        break;
                    default:
                        break;
                }
            }
            Group group;
            group.label = name + " " + std::to_string(state);
            for (const std::string &layer : layers) {
                if (layer.empty()) {
                    continue;
                }
                // The gap goes in before a further layer, never before the first one that gave a
                // picture.
                if (!group.cells.empty()) {
                    group.cells.push_back(nullptr);
                }
                addFrames(&group, layer, true);
            }
            if (!group.cells.empty()) {
                groups.push_back(group);
            }
        }
    }
    // Tools and paintings have one picture each, which is drawn whole, so a tall one is not cut
    // into frames.
    for (const char *family : {"tools", "gallery"}) {
        std::string folder = joinPath(inOptions.elements, family);
        for (const std::string &name : sortedFolders(folder)) {
            std::string elementFolder = joinPath(folder, name);
            std::string picture = lastPicture(elementFolder, true);
            Group group;
            group.label = name;
            if (!picture.empty()) {
                addFrames(&group, picture, false);
            }
            // An element without a readable picture gets no entry, and so no label either.
            if (!group.cells.empty()) {
                groups.push_back(group);
            }
        }
    }

    // Lines of groups, each line as tall as its tallest group.
    struct Placed {
        // Points into groups, which must therefore not grow or be reordered once the placing has
        // begun.
        const Group *group;
        int x;
        int y;
    };
    std::vector<Placed> placed;
    int x = padding;
    int y = padding;
    int lineHeight = 0;
    int width = 1;
    for (const Group &group : groups) {
        int w = groupWidth(group, font);
        // The first test keeps a group that is too wide from wrapping at the start of a line.
        // Otherwise a group of 120 at x = 1100 reaches 1220 and moves to the next line.
        if (x > padding && x + w > sheetWidth) {
            x = padding;
            y += lineHeight + padding;
            lineHeight = 0;
        }
        placed.push_back({&group, x, y});
        x += w + groupGap;
        // Takes the gap off again and adds the right margin. A first group of 56 moves x from 4 to
        // 84, and the width becomes 84 - 24 + 4 = 64.
        width = std::max(width, x - groupGap + padding);
        lineHeight = std::max(lineHeight, font.height() + 2 + cellsHeight(group));
    }
    int height = y + lineHeight + padding;

    // Created only now because its size follows from the layout. With no groups it is 1 x 8
    // pixels.
    Image sheet(width, height, 3, true);
    for (int c = 0; c < 3; c++) {
        double *channel = sheet.getChannel(c);
        for (int i = 0; i < width * height; i++) {
            channel[i] = 0.2;
        }
    }
    int pictures = 0;
    for (const Placed &p : placed) {
        drawLabel(&sheet, font, p.group->label, p.x, p.y);
        int cellX = p.x;
        int cellY = p.y + font.height() + (font.height() > 0 ? 2 : 0);
        for (Image *cell : p.group->cells) {
            if (cell == nullptr) {
                cellX += layerGap + padding;
                continue;
            }
            drawCell(&sheet, cell, cellX, cellY);
            cellX += cell->getWidth() * scale + padding;
            pictures++;
        }
    }
    // The pixels have been copied to the sheet, so the frames can go before it is written, and a
    // failed write leaks none of them.
    for (Group &group : groups) {
        for (Image *cell : group.cells) {
            delete cell;
        }
    }

    if (!writeTGAFile(inOptions.out.c_str(), &sheet)) {
        fprintf(stderr, "%s: cannot write the contact sheet\n", inOptions.out.c_str());
        return 1;
    }
    printf("contact-sheet: %d pictures in %d groups, %d x %d, written to %s\n", pictures,
           (int)groups.size(), width, height, inOptions.out.c_str());
    return 0;
}
