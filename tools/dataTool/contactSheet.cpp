// contact-sheet: one picture of every object state (all orientations and
// layers), every tool and every painting, at twice their size.  States are
// laid out in folder order, left to right, wrapping into lines.
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gameElements.h"
#include "houseObjects.h"
#include "ostrakit/game/gameGraphics.h"
#include "toolSupport.h"

namespace {

const int scale = 2;
const int padding = 4;
const int layerGap = 8;
const int groupGap = 24;
const int sheetWidth = 1200;

struct Cell {
    Image *image;  // owned; null for a gap
    int gapWidth;
};

typedef std::vector<Cell> Row;

// Colour of the checkered background at a sheet position.
double background(int inX, int inY) {
    return ((inX / 8 + inY / 8) % 2 == 0) ? 0.55 : 0.7;
}

// Square frames of a vertical strip (the whole picture when not square).
std::vector<Image *> framesOf(Image *inImage) {
    std::vector<Image *> frames;
    int w = inImage->getWidth();
    int h = inImage->getHeight();
    int count = (w > 0 && h >= w) ? h / w : 0;
    if (count == 0) {
        frames.push_back(inImage->copy());
        return frames;
    }
    count = std::min(count, maxObjectOrientations);
    for (int f = 0; f < count; f++) {
        frames.push_back(inImage->getSubImage(0, f * w, w, w));
    }
    return frames;
}

void addPicture(Row *inRow, const std::string &inPath, bool inSplitFrames) {
    Image *image = readTGAFileBase(inPath.c_str());
    if (image == nullptr) {
        return;
    }
    if (inSplitFrames) {
        for (Image *frame : framesOf(image)) {
            inRow->push_back({frame, 0});
        }
        delete image;
    } else {
        inRow->push_back({image, 0});
    }
}

int rowWidth(const Row &inRow) {
    int width = padding;
    for (const Cell &cell : inRow) {
        width += (cell.image != nullptr ? cell.image->getWidth() * scale : cell.gapWidth) + padding;
    }
    return width;
}

int rowHeight(const Row &inRow) {
    int height = 0;
    for (const Cell &cell : inRow) {
        if (cell.image != nullptr) {
            height = std::max(height, cell.image->getHeight() * scale);
        }
    }
    return height + padding;
}

// Draws a cell at (inX, inY): transparent pixels (the lower-left colour of a
// 3-channel picture, or alpha) show the background.
void drawCell(Image *inSheet, Image *inCell, int inX, int inY) {
    int w = inCell->getWidth();
    int h = inCell->getHeight();
    int sheetW = inSheet->getWidth();
    int key = w * (h - 1);
    bool hasAlpha = inCell->getNumChannels() >= 4;
    for (int y = 0; y < h * scale; y++) {
        for (int x = 0; x < w * scale; x++) {
            int source = (y / scale) * w + x / scale;
            double alpha = 1.0;
            if (hasAlpha) {
                alpha = inCell->getChannel(3)[source];
            } else if (inCell->getChannel(0)[source] == inCell->getChannel(0)[key] &&
                       inCell->getChannel(1)[source] == inCell->getChannel(1)[key] &&
                       inCell->getChannel(2)[source] == inCell->getChannel(2)[key]) {
                alpha = 0.0;
            }
            int target = (inY + y) * sheetW + inX + x;
            for (int c = 0; c < 3; c++) {
                double value = inCell->getChannel(c)[source];
                inSheet->getChannel(c)[target] =
                    alpha * value + (1 - alpha) * background(inX + x, inY + y);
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
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

int runContactSheet(const ToolOptions &inOptions) {
    if (!isFolder(inOptions.elements)) {
        fprintf(stderr, "%s: not a folder\n", inOptions.elements.c_str());
        return 1;
    }
    std::vector<Row> rows;

    std::string objects = joinPath(inOptions.elements, "houseObjects");
    for (const std::string &name : sortedFolders(objects)) {
        std::string objectFolder = joinPath(objects, name);
        for (int state : stateFolderNumbers(objectFolder)) {
            std::string stateFolder = joinPath(objectFolder, std::to_string(state));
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
            Row row;
            for (int l = 0; l < 3; l++) {
                if (layers[l].empty()) {
                    continue;
                }
                if (!row.empty()) {
                    row.push_back({nullptr, layerGap});
                }
                addPicture(&row, layers[l], true);
            }
            if (!row.empty()) {
                rows.push_back(row);
            }
        }
    }

    for (const char *family : {"tools", "gallery"}) {
        std::string folder = joinPath(inOptions.elements, family);
        Row row;
        for (const std::string &name : sortedFolders(folder)) {
            std::string elementFolder = joinPath(folder, name);
            std::string picture;
            for (const std::string &file : listFolder(elementFolder)) {
                if (file.find(".tga") != std::string::npos &&
                    file.find("_shadeMap.tga") == std::string::npos) {
                    picture = joinPath(elementFolder, file);
                }
            }
            if (!picture.empty()) {
                addPicture(&row, picture, false);
            }
        }
        if (!row.empty()) {
            rows.push_back(row);
        }
    }

    // Pack the groups (one per state, tools, paintings) into lines no wider
    // than sheetWidth, a wide gap between groups.
    std::vector<Row> lines;
    for (Row &group : rows) {
        bool fits = !lines.empty() &&
                    rowWidth(lines.back()) + groupGap + rowWidth(group) - padding <= sheetWidth;
        if (!fits) {
            lines.push_back(Row());
        } else {
            lines.back().push_back({nullptr, groupGap});
        }
        for (Cell &cell : group) {
            lines.back().push_back(cell);
        }
    }
    rows.swap(lines);

    int width = 1;
    int height = padding;
    for (const Row &row : rows) {
        width = std::max(width, rowWidth(row));
        height += rowHeight(row);
    }
    Image sheet(width, height, 3, true);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            for (int c = 0; c < 3; c++) {
                sheet.getChannel(c)[y * width + x] = 0.2;
            }
        }
    }
    int y = padding;
    int pictures = 0;
    for (Row &row : rows) {
        int x = padding;
        int thisRowHeight = rowHeight(row);
        for (Cell &cell : row) {
            if (cell.image != nullptr) {
                drawCell(&sheet, cell.image, x, y);
                x += cell.image->getWidth() * scale + padding;
                delete cell.image;
                pictures++;
            } else {
                x += cell.gapWidth + padding;
            }
        }
        y += thisRowHeight;
    }
    if (!writeTGAFile(inOptions.out.c_str(), &sheet)) {
        fprintf(stderr, "%s: cannot write the contact sheet\n", inOptions.out.c_str());
        return 1;
    }
    printf("contact-sheet: %d pictures in %d rows, %d x %d, written to %s\n", pictures,
           (int)rows.size(), width, height, inOptions.out.c_str());
    return 0;
}
