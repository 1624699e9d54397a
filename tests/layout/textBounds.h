// The text-bounds check: every line a page draws, measured by its font,
// must lie inside the window, and inside the box (button, field, picker,
// grid) it is drawn in, which must lie inside the window too; a line drawn
// in no box must not run into one; no two lines may cross, or stand closer
// than a word gap on one baseline; and a label drawn up to a point and the
// value drawn from there on the same line must read as one phrase.
#ifndef BRICKLORE_TEXT_BOUNDS_H
#define BRICKLORE_TEXT_BOUNDS_H

#include <string>
#include <vector>

class Font;
class PageComponent;

// A rectangle in window coordinates: world units from the window's centre.
struct TextRect {
    double left, right, bottom, top;
};

struct DrawnLine {
    std::string text;
    TextRect rect;
    // The y it was drawn at, in window coordinates.
    double baseline;
    // The font's word gap: a space and the spacing around it.
    double spaceWidth;
    bool rightAligned, leftAligned;
};

struct LayoutBox {
    std::string name;
    TextRect rect;
};

// Records every line drawn by any font while it lives.
class TextLineRecorder {
  public:
    TextLineRecorder();
    ~TextLineRecorder();
    TextLineRecorder(const TextLineRecorder &) = delete;
    TextLineRecorder &operator=(const TextLineRecorder &) = delete;

    const std::vector<DrawnLine> &lines() const;
    void clear();
};

// The boxes of the visible components of a page drawn with its origin at
// the window's centre.
std::vector<LayoutBox> layoutBoxesOf(PageComponent *inPage);

// Each fault as one readable line; empty when the layout is sound.
std::vector<std::string> textBoundsFaults(const std::vector<DrawnLine> &inLines,
                                          const std::vector<LayoutBox> &inBoxes,
                                          double inWindowWidth, double inWindowHeight);

#endif
