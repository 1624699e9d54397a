// The drawing interface on fixed-function OpenGL: every sprite is its own
// texture drawn as one quad; batches of shapes go through vertex arrays.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "ostrakit/game/gameGraphics.h"
#include "ostrakit/game/platforms/openGL/SpriteGL.h"

namespace {

// What the caller last set; while a kept region records, these follow the
// recorded calls, so they always describe the state after the last call.
float lastR = 1, lastG = 1, lastB = 1;
// Kept too so a coloured batch can put the draw colour back afterwards.
float lastA = 1;
bool linearTextureFilterOn = false;
bool additiveBlendOn = false;
bool scissorOn = false;
GLint scissorBox[4] = {0, 0, 0, 0};

// The colour GL has now, for putting it back after a colour array.
float glColorNow[4] = {1, 1, 1, 1};

SpriteGL *asSprite(SpriteHandle inSprite) { return static_cast<SpriteGL *>(inSprite); }

// How a world rectangle's edges land on window pixels.
enum class EdgeRounding {
    // To the nearest pixel edge: the scissor box.
    nearest,
    // To the pixels whose centres a quad of the rectangle fills: a pixel
    // whose centre lies on the left or bottom edge is filled, one on the
    // right or top edge is not, after the rasteriser snaps the corners to
    // 1/256 pixel.  Where an edge falls on pixel centres, rounding to the
    // nearest edge would lose or add a row to float noise.
    filled
};

long edgePixel(double inWindowX, EdgeRounding inRounding) {
    if (inRounding == EdgeRounding::nearest) {
        return lrint(inWindowX);
    }
    double snapped = nearbyint(inWindowX * 256) / 256;
    return (long)ceil(snapped - 0.5);
}

// A world rectangle in window pixels.
void windowBox(double inX, double inY, double inWidth, double inHeight, GLint outBox[4],
               EdgeRounding inRounding = EdgeRounding::nearest) {
    GLdouble modelView[16];
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble startX, startY, endX, endY, z;
    gluProject(inX, inY, 0, modelView, projection, viewport, &startX, &startY, &z);
    gluProject(inX + inWidth, inY + inHeight, 0, modelView, projection, viewport, &endX, &endY, &z);
    long x0 = edgePixel(startX, inRounding), y0 = edgePixel(startY, inRounding);
    long x1 = edgePixel(endX, inRounding), y1 = edgePixel(endY, inRounding);
    // A negative extent is an error to GL; take the box from its lower corner.
    if (x1 < x0) {
        long t = x0;
        x0 = x1;
        x1 = t;
    }
    if (y1 < y0) {
        long t = y0;
        y0 = y1;
        y1 = t;
    }
    outBox[0] = (GLint)x0;
    outBox[1] = (GLint)y0;
    outBox[2] = (GLint)(x1 - x0);
    outBox[3] = (GLint)(y1 - y0);
}

GLenum triangleMode(char inStrip, char inFan) {
    if (inStrip) {
        return GL_TRIANGLE_STRIP;
    }
    if (inFan) {
        return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

int triangleVertexCount(int inNumTriangles, char inStrip, char inFan) {
    return (inStrip || inFan) ? inNumTriangles + 2 : inNumTriangles * 3;
}

// ---- What GL does for each call, now or when a record is drawn ------------

void execColor(const float inColor[4]) {
    glColor4f(inColor[0], inColor[1], inColor[2], inColor[3]);
    for (int i = 0; i < 4; i++) {
        glColorNow[i] = inColor[i];
    }
}

void execSprite(SpriteGL *inSprite, double inX, double inY, double inZoom, bool inLinear,
                bool inAlphaOnly) {
    if (inAlphaOnly) {
        // Colour from the draw colour; alpha = texture alpha * draw alpha.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_PRIMARY_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
        // Left on for the next alpha-only sprite; the next plain sprite puts
        // modulation back.
    } else {
        // An alpha-only sprite leaves the combiner set up; a no-op when the
        // mode is already plain modulation.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    inSprite->draw(0, 0, {inX, inY}, inZoom, inLinear, 1, nullptr);
}

void execBlend(bool inAdditive) {
    glBlendFunc(GL_SRC_ALPHA, inAdditive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

void execArrays(GLenum inMode, int inNumVertices, const double *inVertices, const float *inColors) {
    // Sprites leave texturing on.
    glDisable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_DOUBLE, 0, inVertices);
    if (inColors != nullptr) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, inColors);
    }
    glDrawArrays(inMode, 0, inNumVertices);
    if (inColors != nullptr) {
        glDisableClientState(GL_COLOR_ARRAY);
        // The current colour is undefined after a colour array.
        execColor(glColorNow);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}

void execScissor(bool inOn, const GLint inBox[4]) {
    if (inOn) {
        glScissor(inBox[0], inBox[1], inBox[2], inBox[3]);
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void execStencilAdd(bool inDrawColorToo, bool inAdd) {
    if (inDrawColorToo) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_ALPHA_TEST);
    } else {
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        // Only visible pixels mark the stencil.
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0);
    }
    glEnable(GL_STENCIL_TEST);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glStencilFunc(GL_ALWAYS, inAdd ? 1 : 0, 0xFFFFFFFF);
    glStencilMask(0xFFFFFFFF);
}

void execStencilThrough(bool inInvert) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_ALPHA_TEST);
    glStencilFunc(GL_EQUAL, inInvert ? 0 : 1, 0xFFFFFFFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void execStencilDisable() {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
}

void execStencilStop() {
    execStencilDisable();
    glClear(GL_STENCIL_BUFFER_BIT);
}

void execView(const GLdouble inProjection[16], const GLdouble inModelView[16]) {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(inProjection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(inModelView);
}

// The texture keeps its bytes, so a copy comes back after a context reload
// like any sprite.
struct ScreenCopy {
    SingleTextureGL *texture;
    GLint box[4];
};

// Whether this context can blit from a texture: framebuffer objects are
// core from GL 3.0 and an extension before.  BRICKLORE_NO_FRAMEBUFFER_BLIT
// takes the quad instead, as on a driver without them.
bool canBlitFromTextures() {
    static int known = getenv("BRICKLORE_NO_FRAMEBUFFER_BLIT") != nullptr ? 0 : -1;
    if (known < 0) {
        const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
        const char *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
        known = (version != nullptr && atoi(version) >= 3) ||
                (extensions != nullptr && strstr(extensions, "GL_ARB_framebuffer_object"));
    }
    return known == 1;
}

// A framebuffer blit of the copy.  The window's rows lie top first in
// memory, a texture's bottom first, so a blit between them flips, which the
// rasteriser does as a shaded quad; the copy keeps its rows top first and
// is blitted flipped, so the two flips cancel and the blit is a plain copy
// of rows.  False when it could not be done.
// inPart (x0, y0, x1, y1, window pixels inside the copy's box): only those
// pixels.
bool blitScreenCopy(ScreenCopy *inCopy, const GLint *inPart) {
    if (!canBlitFromTextures()) {
        return false;
    }
    GLint oldRead = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &oldRead);
    GLuint source = 0;
    glGenFramebuffers(1, &source);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           inCopy->texture->getTextureID(), 0);
    bool done = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (done) {
        // A blit is clipped by the scissor box, a copy is not.
        GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
        GLint x0 = inCopy->box[0], y0 = inCopy->box[1];
        GLint w = inCopy->box[2], h = inCopy->box[3];
        if (inPart == nullptr) {
            glBlitFramebuffer(0, h, w, 0, x0, y0, x0 + w, y0 + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        } else {
            // The copy's rows lie top first: window row y is its row y0 + h - y.
            GLint top = y0 + h;
            glBlitFramebuffer(inPart[0] - x0, top - inPart[1], inPart[2] - x0, top - inPart[3],
                              inPart[0], inPart[1], inPart[2], inPart[3], GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
        }
        if (scissor) {
            glEnable(GL_SCISSOR_TEST);
        }
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)oldRead);
    glDeleteFramebuffers(1, &source);
    return done;
}

void execScreenCopy(ScreenCopy *inCopy, const GLint *inPart = nullptr) {
    if (blitScreenCopy(inCopy, inPart)) {
        return;
    }
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Window pixels for the one quad, texels straight onto pixels.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(viewport[0], viewport[0] + viewport[2], viewport[1], viewport[1] + viewport[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    GLboolean blending = glIsEnabled(GL_BLEND);
    glDisable(GL_BLEND);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLint oldBox[4];
    glGetIntegerv(GL_SCISSOR_BOX, oldBox);
    if (inPart == nullptr) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        glScissor(inPart[0], inPart[1], inPart[2] - inPart[0], inPart[3] - inPart[1]);
        glEnable(GL_SCISSOR_TEST);
    }
    inCopy->texture->enable();
    inCopy->texture->setFilters(GL_NEAREST, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    double x0 = inCopy->box[0], y0 = inCopy->box[1];
    double x1 = x0 + inCopy->box[2], y1 = y0 + inCopy->box[3];
    // Texture row 0 is the copy's top row.
    glBegin(GL_QUADS);
    glTexCoord2d(0, 1);
    glVertex2d(x0, y0);
    glTexCoord2d(1, 1);
    glVertex2d(x1, y0);
    glTexCoord2d(1, 0);
    glVertex2d(x1, y1);
    glTexCoord2d(0, 0);
    glVertex2d(x0, y1);
    glEnd();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (blending) {
        glEnable(GL_BLEND);
    }
    glScissor(oldBox[0], oldBox[1], oldBox[2], oldBox[3]);
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

ScreenCopy *takeScreenCopy(const GLint inBox[4]) {
    if (inBox[2] <= 0 || inBox[3] <= 0) {
        return nullptr;
    }
    unsigned int w = (unsigned int)inBox[2], h = (unsigned int)inBox[3];
    size_t row = (size_t)w * 4;
    std::vector<unsigned char> bytes(row * h);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // In the window's own byte order, so that the blit back is a copy.
    glReadPixels(inBox[0], inBox[1], (GLsizei)w, (GLsizei)h, GL_BGRA, GL_UNSIGNED_BYTE,
                 bytes.data());
    // Read bottom row first; kept top row first (blitScreenCopy).
    std::vector<unsigned char> topFirst(row * h);
    for (unsigned int y = 0; y < h; y++) {
        memcpy(&topFirst[(size_t)y * row], &bytes[(size_t)(h - 1 - y) * row], row);
    }
    ScreenCopy *copy = new ScreenCopy;
    copy->texture = new SingleTextureGL(topFirst.data(), w, h, false, false, true);
    for (int i = 0; i < 4; i++) {
        copy->box[i] = inBox[i];
    }
    return copy;
}

// ---- Kept regions ------------------------------------------------------------
//
// While a region is open every call appends one command to the record: a
// header word (operation, payload words) and its payload, zero-padded to
// whole words.  Commands hold values, never pointers into the caller's
// memory, so two records compare byte for byte: equal records draw equal
// pictures.

struct DrawItem;

struct KeptRegion {
    ScreenCopy *copy = nullptr;
    // The commands the copy shows.
    std::vector<uint64_t> copied;
    // The drawing calls of the copy's commands, once looked for
    // (collectItems); an empty list with copiedItemsFound when the record
    // cannot be redrawn in parts.
    std::vector<DrawItem> *copiedItems = nullptr;
    bool copiedItemsFound = false;
    bool copiedItemsUsable = false;
};

enum Op : uint32_t {
    opSprite = 1,
    opColor,
    opBlend,
    opArrays,
    opScissor,
    opStencilAdd,
    opStencilThrough,
    opStencilDisable,
    opStencilStop,
    opView,
    opScreenCopy,
    opRegionBegin,
    opRegionEnd
};

std::vector<uint64_t> record;
// Where each open region's begin command starts.
std::vector<size_t> openRegions;
// Freed while recorded; deleted once the record is drawn.
std::vector<SpriteGL *> freedSprites;
std::vector<ScreenCopy *> freedCopies;
std::vector<KeptRegion *> freedRegions;

bool recording() { return !openRegions.empty(); }

// Room for a command; returns where its payload starts, zeroed.
size_t put(Op inOp, size_t inPayloadBytes) {
    size_t words = (inPayloadBytes + 7) / 8;
    size_t at = record.size();
    record.resize(at + 1 + words, 0);
    record[at] = ((uint64_t)inOp << 32) | (uint64_t)words;
    return at + 1;
}

void putBytes(size_t inWord, size_t inByteOffset, const void *inBytes, size_t inLength) {
    memcpy(reinterpret_cast<unsigned char *>(&record[inWord]) + inByteOffset, inBytes, inLength);
}

struct SpriteCommand {
    SpriteGL *sprite;
    uint64_t serial;
    uint64_t family;
    double x, y, zoom;
    int32_t linear, alphaOnly;
    int32_t width, height;
};

struct ArraysCommand {
    int32_t mode, count, colored, unused;
};

struct StateCommand {
    float color[4];
    int32_t additive;
    int32_t scissorOn;
    GLint scissorBox[4];
};

struct RegionBegin {
    KeptRegion *region;
    // Words from this command's header to the end of the region's end command.
    uint64_t span;
    GLint box[4];
    // A region that marks the stencil is always drawn: a copy would not put
    // the marks back.
    int32_t noCopy;
    int32_t unused;
    StateCommand start;
};

StateCommand currentState() {
    StateCommand s;
    memset(&s, 0, sizeof(s));
    s.color[0] = lastR;
    s.color[1] = lastG;
    s.color[2] = lastB;
    s.color[3] = lastA;
    s.additive = additiveBlendOn;
    s.scissorOn = scissorOn;
    for (int i = 0; i < 4; i++) {
        s.scissorBox[i] = scissorOn ? scissorBox[i] : 0;
    }
    return s;
}

void putView() {
    GLdouble matrices[32];
    glGetDoublev(GL_PROJECTION_MATRIX, matrices);
    glGetDoublev(GL_MODELVIEW_MATRIX, matrices + 16);
    // Not set by a record, but part of where its calls land.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    size_t at = put(opView, sizeof(matrices) + sizeof(viewport));
    putBytes(at, 0, matrices, sizeof(matrices));
    putBytes(at + 32, 0, viewport, sizeof(viewport));
}

template <typename T>
T payloadAt(size_t inWord) {
    T value;
    memcpy(&value, &record[inWord], sizeof(T));
    return value;
}

// ---- Drawing again only what changed ------------------------------------------
//
// A region whose calls differ from those of its copy is put back from the
// copy, and its calls are drawn again, in order and each exactly as before,
// but only inside the window boxes where the two records may draw
// differently: the boxes of the calls one has and the other has not (the
// two lists of drawing calls lined up by the shortest edit between them),
// and of the texels that changed in a sprite made in place of another.
// Outside those boxes every pixel comes from the same calls in the same
// order, so it is the copy's; inside, the box is cleared to the frame's
// clear colour, as the whole window is before a frame, and drawn.  The copy
// then takes the new pixels of the boxes.

// Window pixels, ends excluded.
struct PixelBox {
    long x0, y0, x1, y1;
};

bool isEmpty(const PixelBox &inBox) { return inBox.x0 >= inBox.x1 || inBox.y0 >= inBox.y1; }

PixelBox intersection(const PixelBox &inA, const PixelBox &inB) {
    return {std::max(inA.x0, inB.x0), std::max(inA.y0, inB.y0), std::min(inA.x1, inB.x1),
            std::min(inA.y1, inB.y1)};
}

PixelBox unionOf(const PixelBox &inA, const PixelBox &inB) {
    return {std::min(inA.x0, inB.x0), std::min(inA.y0, inB.y0), std::max(inA.x1, inB.x1),
            std::max(inA.y1, inB.y1)};
}

long areaOf(const PixelBox &inBox) {
    return isEmpty(inBox) ? 0 : (inBox.x1 - inBox.x0) * (inBox.y1 - inBox.y0);
}

PixelBox boxOfGL(const GLint inBox[4]) {
    return {inBox[0], inBox[1], (long)inBox[0] + inBox[2], (long)inBox[1] + inBox[3]};
}

// One drawing call of a record and what it draws with.
struct DrawItem {
    // Offsets from the record's start: the call's header, and the payload
    // of the view command it is drawn in.
    size_t at;
    size_t view;
    // The state it draws with: colour, blending, scissor, view.
    uint64_t state;
    // Of the call, a sprite's identity replaced by its family.
    uint64_t key;
    PixelBox box;
    bool scissorOn;
    PixelBox scissor;
};

uint64_t mixHash(uint64_t inHash, const void *inBytes, size_t inLength) {
    const unsigned char *b = static_cast<const unsigned char *>(inBytes);
    for (size_t i = 0; i < inLength; i++) {
        inHash = (inHash ^ b[i]) * 1099511628211ull;
    }
    return inHash;
}

const uint64_t hashStart = 14695981039346656037ull;

void projectToWindow(const GLdouble *inMatrices, const GLint *inViewport, double inX, double inY,
                     double *outX, double *outY) {
    const GLdouble *p = inMatrices, *m = inMatrices + 16;
    double e[4], c[4];
    for (int r = 0; r < 4; r++) {
        e[r] = m[r] * inX + m[4 + r] * inY + m[12 + r];
    }
    for (int r = 0; r < 4; r++) {
        c[r] = p[r] * e[0] + p[4 + r] * e[1] + p[8 + r] * e[2] + p[12 + r] * e[3];
    }
    double w = c[3] != 0 ? c[3] : 1;
    *outX = inViewport[0] + (c[0] / w + 1) * inViewport[2] / 2;
    *outY = inViewport[1] + (c[1] / w + 1) * inViewport[3] / 2;
}

// The window pixels a world rectangle can touch, a pixel to spare on every
// side, within the scissor box when it is on.
PixelBox footprint(const uint64_t *inRecord, const DrawItem &inItem, double inX0, double inY0,
                   double inX1, double inY1) {
    const GLdouble *matrices = reinterpret_cast<const GLdouble *>(&inRecord[inItem.view]);
    const GLint *viewport = reinterpret_cast<const GLint *>(&inRecord[inItem.view + 32]);
    double xs[2] = {inX0, inX1}, ys[2] = {inY0, inY1};
    double lowX = 1e300, lowY = 1e300, highX = -1e300, highY = -1e300;
    for (double x : xs) {
        for (double y : ys) {
            double wx, wy;
            projectToWindow(matrices, viewport, x, y, &wx, &wy);
            lowX = std::min(lowX, wx);
            lowY = std::min(lowY, wy);
            highX = std::max(highX, wx);
            highY = std::max(highY, wy);
        }
    }
    // Far outside the window is as good as at its edge.
    const double limit = 1 << 28;
    PixelBox box = {(long)floor(std::max(lowX, -limit)) - 1,
                    (long)floor(std::max(lowY, -limit)) - 1, (long)ceil(std::min(highX, limit)) + 2,
                    (long)ceil(std::min(highY, limit)) + 2};
    return inItem.scissorOn ? intersection(box, inItem.scissor) : box;
}

PixelBox spriteFootprint(const uint64_t *inRecord, const DrawItem &inItem,
                         const SpriteCommand &inSprite) {
    double rx = inSprite.width * inSprite.zoom / 2, ry = inSprite.height * inSprite.zoom / 2;
    return footprint(inRecord, inItem, inSprite.x - rx, inSprite.y - ry, inSprite.x + rx,
                     inSprite.y + ry);
}

// The drawing calls of a region's record (from its begin command to the end
// of its end command), nested regions' calls included; false when the
// record holds what a redraw of parts cannot follow (stencil marks, screen
// copies).
bool collectItems(const uint64_t *inRecord, size_t inLength, std::vector<DrawItem> *outItems) {
    outItems->clear();
    RegionBegin begin;
    memcpy(&begin, &inRecord[1], sizeof(begin));
    float color[4];
    memcpy(color, begin.start.color, sizeof(color));
    int32_t additive = begin.start.additive;
    bool scissorOn = begin.start.scissorOn;
    PixelBox scissor = boxOfGL(begin.start.scissorBox);
    size_t view = 0;
    uint64_t viewHash = 0;
    size_t i = 0;
    while (i < inLength) {
        Op op = (Op)(inRecord[i] >> 32);
        size_t words = inRecord[i] & 0xFFFFFFFFu;
        size_t p = i + 1;
        switch (op) {
            case opSprite:
            case opArrays: {
                if (view == 0) return false;
                DrawItem item;
                item.at = i;
                item.view = view;
                item.scissorOn = scissorOn;
                item.scissor = scissor;
                uint64_t state = mixHash(viewHash, color, sizeof(color));
                state = mixHash(state, &additive, sizeof(additive));
                state = mixHash(state, &scissorOn, sizeof(scissorOn));
                if (scissorOn) state = mixHash(state, &scissor, sizeof(scissor));
                item.state = state;
                if (op == opSprite) {
                    SpriteCommand c;
                    memcpy(&c, &inRecord[p], sizeof(c));
                    item.box = spriteFootprint(inRecord, item, c);
                    c.sprite = nullptr;
                    c.serial = 0;
                    item.key = mixHash(hashStart, &c, sizeof(c));
                } else {
                    ArraysCommand c;
                    memcpy(&c, &inRecord[p], sizeof(c));
                    const double *v = reinterpret_cast<const double *>(&inRecord[p + 2]);
                    double x0 = v[0], y0 = v[1], x1 = v[0], y1 = v[1];
                    for (int k = 1; k < c.count; k++) {
                        x0 = std::min(x0, v[2 * k]);
                        x1 = std::max(x1, v[2 * k]);
                        y0 = std::min(y0, v[2 * k + 1]);
                        y1 = std::max(y1, v[2 * k + 1]);
                    }
                    item.box = footprint(inRecord, item, x0, y0, x1, y1);
                    item.key = mixHash(hashStart, &inRecord[i], (words + 1) * sizeof(uint64_t));
                }
                outItems->push_back(item);
                break;
            }
            case opColor:
                memcpy(color, &inRecord[p], sizeof(color));
                break;
            case opBlend:
                additive = inRecord[p] != 0;
                break;
            case opScissor: {
                GLint box[5];
                memcpy(box, &inRecord[p], sizeof(box));
                scissorOn = box[4] != 0;
                scissor = boxOfGL(box);
                break;
            }
            case opView:
                view = p;
                viewHash = mixHash(hashStart, &inRecord[p], words * sizeof(uint64_t));
                break;
            case opRegionBegin:
            case opRegionEnd:
                break;
            default:
                return false;
        }
        i = p + words;
    }
    return true;
}

// A region's record with its drawing calls.
struct RecordView {
    const uint64_t *words;
    const std::vector<DrawItem> *items;
};

bool sameItem(const RecordView &inA, size_t inI, const RecordView &inB, size_t inJ) {
    const DrawItem &a = (*inA.items)[inI];
    const DrawItem &b = (*inB.items)[inJ];
    if (a.key != b.key || a.state != b.state) return false;
    size_t words = inA.words[a.at] & 0xFFFFFFFFu;
    if (words != (inB.words[b.at] & 0xFFFFFFFFu) || inA.words[a.at] != inB.words[b.at]) {
        return false;
    }
    if ((Op)(inA.words[a.at] >> 32) != opSprite) {
        return memcmp(&inA.words[a.at], &inB.words[b.at], (words + 1) * sizeof(uint64_t)) == 0;
    }
    SpriteCommand ca, cb;
    memcpy(&ca, &inA.words[a.at + 1], sizeof(ca));
    memcpy(&cb, &inB.words[b.at + 1], sizeof(cb));
    ca.sprite = cb.sprite = nullptr;
    ca.serial = cb.serial = 0;
    return memcmp(&ca, &cb, sizeof(ca)) == 0;
}

// Boxes to draw again, few.  Each is drawn whole on its own (cleared and
// drawn from scratch), so boxes may overlap; two are joined where their join
// adds little, and past the limit the two whose join grows least.
struct DirtyBoxes {
    PixelBox within;
    std::vector<PixelBox> boxes;

    static long waste(const PixelBox &inA, const PixelBox &inB) {
        return areaOf(unionOf(inA, inB)) - areaOf(inA) - areaOf(inB) +
               areaOf(intersection(inA, inB));
    }

    void add(const PixelBox &inBox) {
        PixelBox box = intersection(inBox, within);
        if (isEmpty(box)) return;
        for (bool joined = true; joined;) {
            joined = false;
            for (size_t i = 0; i < boxes.size(); i++) {
                // A join that covers at most a quarter more than the two.
                long both = areaOf(boxes[i]) + areaOf(box);
                if (4 * waste(boxes[i], box) <= both) {
                    box = unionOf(box, boxes[i]);
                    boxes.erase(boxes.begin() + (long)i);
                    joined = true;
                    break;
                }
            }
        }
        boxes.push_back(box);
        const size_t most = 12;
        while (boxes.size() > most) {
            size_t bestI = 0, bestJ = 1;
            long bestWaste = -1;
            for (size_t i = 0; i < boxes.size(); i++) {
                for (size_t j = i + 1; j < boxes.size(); j++) {
                    long w = waste(boxes[i], boxes[j]);
                    if (bestWaste < 0 || w < bestWaste) {
                        bestWaste = w;
                        bestI = i;
                        bestJ = j;
                    }
                }
            }
            PixelBox joinedBox = unionOf(boxes[bestI], boxes[bestJ]);
            boxes.erase(boxes.begin() + (long)bestJ);
            boxes.erase(boxes.begin() + (long)bestI);
            add(joinedBox);
        }
    }

    long area() const {
        long total = 0;
        for (const PixelBox &b : boxes) total += areaOf(b);
        return total;
    }
};

// Where a call of the copy's record and the same call of the new one can
// differ: nowhere, or the texels that changed between their sprites.
void addMatched(const RecordView &inOld, size_t inI, const RecordView &inNew, size_t inJ,
                DirtyBoxes *ioDirty) {
    const DrawItem &a = (*inOld.items)[inI];
    const DrawItem &b = (*inNew.items)[inJ];
    if ((Op)(inNew.words[b.at] >> 32) != opSprite) return;
    SpriteCommand ca, cb;
    memcpy(&ca, &inOld.words[a.at + 1], sizeof(ca));
    memcpy(&cb, &inNew.words[b.at + 1], sizeof(cb));
    if (ca.serial == cb.serial) return;
    // The new record's sprites live until it has been drawn.
    for (const SpriteGL::Ancestor &ancestor : cb.sprite->getAncestors()) {
        if (ancestor.serial != ca.serial) continue;
        const int grid = SpriteGL::tileGrid;
        double left = cb.x - cb.width * cb.zoom / 2, top = cb.y + cb.height * cb.zoom / 2;
        for (int tile = 0; tile < grid * grid; tile++) {
            if (!ancestor.tiles.test((size_t)tile)) continue;
            int tx = tile % grid, ty = tile / grid;
            // The tile's texels, one more on every side: linear filtering
            // reaches that far.
            double x0 = floor((double)tx * cb.width / grid) - 1;
            double x1 = ceil((double)(tx + 1) * cb.width / grid) + 1;
            double y0 = floor((double)ty * cb.height / grid) - 1;
            double y1 = ceil((double)(ty + 1) * cb.height / grid) + 1;
            ioDirty->add(footprint(inNew.words, b, left + x0 * cb.zoom, top - y1 * cb.zoom,
                                   left + x1 * cb.zoom, top - y0 * cb.zoom));
        }
        return;
    }
    ioDirty->add(a.box);
    ioDirty->add(b.box);
}

// The boxes where the new record may draw otherwise than the copy's; false
// when more than inMostEdits calls differ.
bool findChanges(const RecordView &inOld, const RecordView &inNew, int inMostEdits,
                 DirtyBoxes *ioDirty) {
    const size_t n = inOld.items->size(), m = inNew.items->size();
    size_t head = 0;
    while (head < n && head < m && sameItem(inOld, head, inNew, head)) {
        addMatched(inOld, head, inNew, head, ioDirty);
        head++;
    }
    size_t tail = 0;
    while (tail < n - head && tail < m - head &&
           sameItem(inOld, n - 1 - tail, inNew, m - 1 - tail)) {
        addMatched(inOld, n - 1 - tail, inNew, m - 1 - tail, ioDirty);
        tail++;
    }
    // The shortest edit between the middles (Myers): v[k] is the furthest
    // old index on diagonal k = x - y; trace keeps v before each round.
    const long N = (long)(n - head - tail), M = (long)(m - head - tail);
    const long most = std::min<long>(N + M, inMostEdits);
    const long offset = most + 1;
    std::vector<long> v((size_t)(2 * most + 3), 0);
    std::vector<std::vector<long>> trace;
    long found = -1;
    for (long d = 0; d <= most && found < 0; d++) {
        trace.push_back(v);
        for (long k = -d; k <= d; k += 2) {
            long x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1]))
                         ? v[offset + k + 1]
                         : v[offset + k - 1] + 1;
            long y = x - k;
            while (x < N && y < M && sameItem(inOld, head + x, inNew, head + y)) {
                x++;
                y++;
            }
            v[offset + k] = x;
            if (x >= N && y >= M) {
                found = d;
                break;
            }
        }
    }
    if (found < 0) return false;
    long x = N, y = M;
    for (long d = found; d >= 0; d--) {
        const std::vector<long> &before = trace[d];
        long k = x - y;
        long prevK, prevX, prevY;
        if (d == 0) {
            prevX = prevY = 0;
        } else {
            prevK = (k == -d || (k != d && before[offset + k - 1] < before[offset + k + 1]))
                        ? k + 1
                        : k - 1;
            prevX = before[offset + prevK];
            prevY = prevX - prevK;
        }
        while (x > prevX && y > prevY) {
            addMatched(inOld, head + x - 1, inNew, head + y - 1, ioDirty);
            x--;
            y--;
        }
        if (d > 0) {
            if (x == prevX) {
                ioDirty->add((*inNew.items)[head + prevY].box);
            } else {
                ioDirty->add((*inOld.items)[head + prevX].box);
            }
        }
        x = prevX;
        y = prevY;
    }
    return true;
}

// Where the record is drawn inside one box (drawRecord): the drawing calls
// in order, so each is passed over or drawn clipped.
const PixelBox *clipBox = nullptr;
const std::vector<DrawItem> *clipItems = nullptr;
size_t clipNext = 0;
// Where in the record the region drawn in parts starts (the items' offsets
// count from there).
size_t clipBase = 0;

void execScissorClipped(bool inOn, const GLint inBox[4]) {
    if (clipBox == nullptr) {
        execScissor(inOn, inBox);
        return;
    }
    PixelBox box = inOn ? intersection(boxOfGL(inBox), *clipBox) : *clipBox;
    if (isEmpty(box)) box = {clipBox->x0, clipBox->y0, clipBox->x0, clipBox->y0};
    GLint gl[4] = {(GLint)box.x0, (GLint)box.y0, (GLint)(box.x1 - box.x0),
                   (GLint)(box.y1 - box.y0)};
    execScissor(true, gl);
}

// Drawn in parts, the state commands take effect only before a call that is
// drawn: most calls of a record lie outside a box.
struct ClippedState {
    bool colorSet = false, blendSet = false, scissorSet = false;
    float color[4];
    bool additive;
    GLint scissor[5];
    const GLdouble *view = nullptr;
} clipState;

void flushClippedState() {
    if (clipBox == nullptr) return;
    if (clipState.view != nullptr) execView(clipState.view, clipState.view + 16);
    if (clipState.colorSet) execColor(clipState.color);
    if (clipState.blendSet) execBlend(clipState.additive);
    if (clipState.scissorSet) execScissorClipped(clipState.scissor[4] != 0, clipState.scissor);
    clipState = ClippedState();
}

// Whether the next drawing call reaches the box drawn in.
bool nextCallShows() {
    if (clipBox == nullptr) return true;
    const DrawItem &item = (*clipItems)[clipNext++];
    return !isEmpty(intersection(item.box, *clipBox));
}

// The copy takes the window's pixels of a box inside it.
void refreshCopy(ScreenCopy *ioCopy, const PixelBox &inBox) {
    PixelBox box = intersection(inBox, boxOfGL(ioCopy->box));
    if (isEmpty(box)) return;
    unsigned int w = (unsigned int)(box.x1 - box.x0), h = (unsigned int)(box.y1 - box.y0);
    size_t row = (size_t)w * 4;
    std::vector<unsigned char> bytes(row * h), topFirst(row * h);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels((GLint)box.x0, (GLint)box.y0, (GLsizei)w, (GLsizei)h, GL_BGRA, GL_UNSIGNED_BYTE,
                 bytes.data());
    for (unsigned int y = 0; y < h; y++) {
        memcpy(&topFirst[(size_t)y * row], &bytes[(size_t)(h - 1 - y) * row], row);
    }
    long copyTop = (long)ioCopy->box[1] + ioCopy->box[3];
    ioCopy->texture->replaceTextureRect((unsigned int)(box.x0 - ioCopy->box[0]),
                                        (unsigned int)(copyTop - box.y1), w, h, topFirst.data());
}

void drawRecord(size_t inFrom, size_t inTo);
void drawRegion(size_t inAt);

bool sameCommands(const std::vector<uint64_t> &inKept, size_t inFrom, size_t inTo);

// A nested region whose copy shows its calls, met while its enclosing
// region is drawn in parts: the part of the copy inside the box drawn in is
// put back in place of its calls.  False when its calls must be drawn.
bool putBackNestedPart(size_t inAt) {
    RegionBegin begin = payloadAt<RegionBegin>(inAt + 1);
    size_t end = inAt + begin.span;
    KeptRegion *region = begin.region;
    if (region == nullptr || begin.noCopy || region->copy == nullptr ||
        memcmp(region->copy->box, begin.box, sizeof(begin.box)) != 0 ||
        !sameCommands(region->copied, inAt, end)) {
        return false;
    }
    PixelBox part = intersection(*clipBox, boxOfGL(begin.box));
    if (!isEmpty(part)) {
        GLint gl[4] = {(GLint)part.x0, (GLint)part.y0, (GLint)part.x1, (GLint)part.y1};
        execScreenCopy(region->copy, gl);
    }
    while (clipNext < clipItems->size() && clipBase + (*clipItems)[clipNext].at < end) {
        clipNext++;
    }
    size_t endCommand = end - 1 - (sizeof(StateCommand) + 7) / 8;
    StateCommand after = payloadAt<StateCommand>(endCommand + 1);
    // The region's end state stands in for what was pending; the view is
    // the one the commands after it set.
    clipState.colorSet = clipState.blendSet = clipState.scissorSet = false;
    execColor(after.color);
    execBlend(after.additive);
    execScissorClipped(after.scissorOn, after.scissorBox);
    return true;
}

// Before a region is drawn in parts, the regions nested in it whose calls
// changed are drawn, so that their copies are up to date when the parts put
// them back (putBackNestedPart); the region's copy then covers them.
void updateNestedRegions(size_t inFrom, size_t inTo) {
    size_t i = inFrom;
    while (i < inTo) {
        Op op = (Op)(record[i] >> 32);
        size_t words = record[i] & 0xFFFFFFFFu;
        if (op != opRegionBegin) {
            i += 1 + words;
            continue;
        }
        RegionBegin begin = payloadAt<RegionBegin>(i + 1);
        size_t end = i + begin.span;
        KeptRegion *region = begin.region;
        if (region != nullptr && !begin.noCopy &&
            (region->copy == nullptr || !sameCommands(region->copied, i, end))) {
            execColor(begin.start.color);
            execBlend(begin.start.additive);
            execScissor(begin.start.scissorOn, begin.start.scissorBox);
            drawRegion(i);
        }
        i = end;
    }
}

void setCopied(KeptRegion *ioRegion, size_t inFrom, size_t inTo) {
    ioRegion->copied.assign(record.begin() + inFrom, record.begin() + inTo);
    ioRegion->copiedItemsFound = false;
}

// A region with a copy whose calls changed: the copy put back and the calls
// drawn again where they changed, the copy updated there.  False, with
// nothing drawn, when the record cannot be drawn in parts or too much of it
// changed.
bool redrawChanges(KeptRegion *ioRegion, const RegionBegin &inBegin, size_t inAt, size_t inInner,
                   size_t inEnd) {
    if (memcmp(ioRegion->copy->box, inBegin.box, sizeof(inBegin.box)) != 0) return false;
    if (ioRegion->copiedItems == nullptr) ioRegion->copiedItems = new std::vector<DrawItem>;
    if (!ioRegion->copiedItemsFound) {
        ioRegion->copiedItemsUsable =
            collectItems(ioRegion->copied.data(), ioRegion->copied.size(), ioRegion->copiedItems);
        ioRegion->copiedItemsFound = true;
    }
    if (!ioRegion->copiedItemsUsable) return false;
    std::vector<DrawItem> items;
    if (!collectItems(&record[inAt], inEnd - inAt, &items)) return false;
    PixelBox whole = boxOfGL(inBegin.box);
    DirtyBoxes dirty;
    dirty.within = whole;
    // Past a few hundred changed calls a whole redraw costs about as much.
    const int mostEdits = 400;
    if (!findChanges({ioRegion->copied.data(), ioRegion->copiedItems}, {&record[inAt], &items},
                     mostEdits, &dirty) ||
        dirty.area() * 2 > areaOf(whole)) {
        return false;
    }
    updateNestedRegions(inInner, inEnd);
    execScreenCopy(ioRegion->copy);
    for (const PixelBox &box : dirty.boxes) {
        clipBox = &box;
        clipItems = &items;
        clipNext = 0;
        clipBase = inAt;
        clipState = ClippedState();
        // What lies under a region drawn for real: the frame's clear colour
        // (a page's region draws no background of its own).
        GLint gl[4] = {(GLint)box.x0, (GLint)box.y0, (GLint)(box.x1 - box.x0),
                       (GLint)(box.y1 - box.y0)};
        execScissor(true, gl);
        glClear(GL_COLOR_BUFFER_BIT);
        execColor(inBegin.start.color);
        execBlend(inBegin.start.additive);
        execScissorClipped(inBegin.start.scissorOn, inBegin.start.scissorBox);
        drawRecord(inInner, inEnd);
        clipBox = nullptr;
        clipItems = nullptr;
        clipState = ClippedState();
    }
    for (const PixelBox &box : dirty.boxes) {
        refreshCopy(ioRegion->copy, box);
    }
    ioRegion->copied.assign(record.begin() + inAt, record.begin() + inEnd);
    *ioRegion->copiedItems = std::move(items);
    ioRegion->copiedItemsFound = true;
    ioRegion->copiedItemsUsable = true;
    return true;
}

// The state the record's calls leave, where they were not all drawn.
void execStateAfter(size_t inEnd) {
    size_t endCommand = inEnd - 1 - (sizeof(StateCommand) + 7) / 8;
    StateCommand after = payloadAt<StateCommand>(endCommand + 1);
    execColor(after.color);
    execBlend(after.additive);
    execScissor(after.scissorOn, after.scissorBox);
}

bool sameCommands(const std::vector<uint64_t> &inKept, size_t inFrom, size_t inTo) {
    return inKept.size() == inTo - inFrom &&
           memcmp(inKept.data(), &record[inFrom], (inTo - inFrom) * sizeof(uint64_t)) == 0;
}

void drawRegion(size_t inAt) {
    RegionBegin begin = payloadAt<RegionBegin>(inAt + 1);
    size_t end = inAt + begin.span;
    size_t inner = inAt + 1 + (record[inAt] & 0xFFFFFFFFu);
    KeptRegion *region = begin.region;
    if (region == nullptr || begin.noCopy) {
        drawRecord(inner, end);
        return;
    }
    if (region->copy != nullptr && sameCommands(region->copied, inAt, end)) {
        execScreenCopy(region->copy);
        // The state the skipped calls would have left.
        execStateAfter(end);
        return;
    }
    if (region->copy != nullptr && redrawChanges(region, begin, inAt, inner, end)) {
        execStateAfter(end);
        return;
    }
    drawRecord(inner, end);
    // Every picture drawn for real is kept, so the next change is drawn
    // over it in parts.
    if (region->copy != nullptr && memcmp(region->copy->box, begin.box, sizeof(begin.box)) == 0) {
        refreshCopy(region->copy, boxOfGL(begin.box));
    } else {
        ScreenCopy *old = region->copy;
        region->copy = takeScreenCopy(begin.box);
        if (old != nullptr) {
            delete old->texture;
            delete old;
        }
    }
    setCopied(region, inAt, end);
}

void drawRecord(size_t inFrom, size_t inTo) {
    size_t i = inFrom;
    while (i < inTo) {
        Op op = (Op)(record[i] >> 32);
        size_t words = record[i] & 0xFFFFFFFFu;
        size_t p = i + 1;
        switch (op) {
            case opSprite: {
                SpriteCommand c = payloadAt<SpriteCommand>(p);
                if (nextCallShows()) {
                    flushClippedState();
                    execSprite(c.sprite, c.x, c.y, c.zoom, c.linear, c.alphaOnly);
                }
                break;
            }
            case opColor: {
                float color[4];
                memcpy(color, &record[p], sizeof(color));
                if (clipBox != nullptr) {
                    memcpy(clipState.color, color, sizeof(color));
                    clipState.colorSet = true;
                    break;
                }
                execColor(color);
                break;
            }
            case opBlend:
                if (clipBox != nullptr) {
                    clipState.additive = record[p] != 0;
                    clipState.blendSet = true;
                    break;
                }
                execBlend(record[p] != 0);
                break;
            case opArrays: {
                ArraysCommand c = payloadAt<ArraysCommand>(p);
                const double *vertices = reinterpret_cast<const double *>(&record[p + 2]);
                const float *colors =
                    c.colored ? reinterpret_cast<const float *>(&record[p + 2 + 2 * c.count])
                              : nullptr;
                if (nextCallShows()) {
                    flushClippedState();
                    execArrays((GLenum)c.mode, c.count, vertices, colors);
                }
                break;
            }
            case opScissor: {
                GLint box[5];
                memcpy(box, &record[p], sizeof(box));
                if (clipBox != nullptr) {
                    memcpy(clipState.scissor, box, sizeof(box));
                    clipState.scissorSet = true;
                    break;
                }
                execScissor(box[4] != 0, box);
                break;
            }
            case opStencilAdd:
                execStencilAdd(record[p] & 1, record[p] & 2);
                break;
            case opStencilThrough:
                execStencilThrough(record[p] != 0);
                break;
            case opStencilDisable:
                execStencilDisable();
                break;
            case opStencilStop:
                execStencilStop();
                break;
            case opView: {
                const GLdouble *matrices = reinterpret_cast<const GLdouble *>(&record[p]);
                if (clipBox != nullptr) {
                    clipState.view = matrices;
                    break;
                }
                execView(matrices, matrices + 16);
                break;
            }
            case opScreenCopy:
                execScreenCopy(payloadAt<ScreenCopy *>(p));
                break;
            case opRegionBegin:
                // Drawn in parts: a nested region from its copy, or its
                // calls as calls.
                if (clipBox != nullptr) {
                    if (!putBackNestedPart(i)) break;
                    i += payloadAt<RegionBegin>(p).span;
                    continue;
                }
                drawRegion(i);
                i += payloadAt<RegionBegin>(p).span;
                continue;
            case opRegionEnd:
                break;
        }
        i = p + words;
    }
}

void putColor() {
    float color[4] = {lastR, lastG, lastB, lastA};
    size_t at = put(opColor, sizeof(color));
    putBytes(at, 0, color, sizeof(color));
}

void putScissor() {
    GLint box[5] = {scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3], scissorOn};
    if (!scissorOn) {
        box[0] = box[1] = box[2] = box[3] = 0;
    }
    size_t at = put(opScissor, sizeof(box));
    putBytes(at, 0, box, sizeof(box));
}

void putStencil(Op inOp, uint64_t inArgument) {
    size_t at = put(inOp, sizeof(inArgument));
    record[at] = inArgument;
    for (size_t region : openRegions) {
        RegionBegin begin = payloadAt<RegionBegin>(region + 1);
        begin.noCopy = 1;
        putBytes(region + 1, 0, &begin, sizeof(begin));
    }
}

void drawArrays(GLenum inMode, int inNumVertices, double *inVertices, float *inColors) {
    if (inNumVertices <= 0 || inVertices == nullptr) {
        return;
    }
    if (!recording()) {
        execArrays(inMode, inNumVertices, inVertices, inColors);
        return;
    }
    size_t vertexBytes = sizeof(double) * 2 * inNumVertices;
    size_t colorBytes = inColors != nullptr ? sizeof(float) * 4 * inNumVertices : 0;
    size_t at = put(opArrays, 16 + vertexBytes + colorBytes);
    ArraysCommand c = {(int32_t)inMode, inNumVertices, inColors != nullptr, 0};
    putBytes(at, 0, &c, sizeof(c));
    putBytes(at + 2, 0, inVertices, vertexBytes);
    if (inColors != nullptr) {
        putBytes(at + 2 + 2 * inNumVertices, 0, inColors, colorBytes);
    }
}

void drawSpriteCall(SpriteHandle inSprite, doublePair inCenter, double inZoom, bool inAlphaOnly) {
    if (inSprite == nullptr) {
        return;
    }
    if (!recording()) {
        execSprite(asSprite(inSprite), inCenter.x, inCenter.y, inZoom, linearTextureFilterOn,
                   inAlphaOnly);
        return;
    }
    SpriteCommand c;
    memset(&c, 0, sizeof(c));
    c.sprite = asSprite(inSprite);
    c.serial = c.sprite->getSerial();
    c.family = c.sprite->getFamily();
    c.width = c.sprite->getWidth();
    c.height = c.sprite->getHeight();
    c.x = inCenter.x;
    c.y = inCenter.y;
    c.zoom = inZoom;
    c.linear = linearTextureFilterOn;
    c.alphaOnly = inAlphaOnly;
    size_t at = put(opSprite, sizeof(c));
    putBytes(at, 0, &c, sizeof(c));
}

}  // namespace

SpriteHandle fillSprite(Image *inImage, char inTransparentLowerLeftCorner) {
    if (inImage == nullptr) {
        return nullptr;
    }
    if (inTransparentLowerLeftCorner && inImage->getNumChannels() == 3) {
        Image *keyed = inImage->generateAlphaChannel();
        SpriteGL *sprite = new SpriteGL(keyed);
        delete keyed;
        return sprite;
    }
    return new SpriteGL(inImage);
}

SpriteHandle fillSprite(unsigned char *inRGBA, unsigned int inWidth, unsigned int inHeight) {
    if (inRGBA == nullptr) {
        return nullptr;
    }
    return new SpriteGL(inRGBA, inWidth, inHeight);
}

SpriteHandle fillSpriteAlphaOnly(unsigned char *inA, unsigned int inWidth, unsigned int inHeight) {
    if (inA == nullptr) {
        return nullptr;
    }
    return new SpriteGL(true, inA, inWidth, inHeight);
}

SpriteHandle refillSpriteAlphaOnly(SpriteHandle inOld, unsigned char *inA, unsigned int inWidth,
                                   unsigned int inHeight) {
    SpriteHandle made = fillSpriteAlphaOnly(inA, inWidth, inHeight);
    SpriteGL *old = asSprite(inOld);
    if (made != nullptr && old != nullptr && old->getTexture()->isAlphaOnly() &&
        old->getTexture()->getWidth() == inWidth && old->getTexture()->getHeight() == inHeight) {
        const unsigned char *before = old->getTexture()->getBytes();
        const unsigned int grid = SpriteGL::tileGrid;
        SpriteGL::Tiles changed;
        for (unsigned int y = 0; y < inHeight; y++) {
            for (unsigned int x = 0; x < inWidth; x++) {
                if (before[y * inWidth + x] != inA[y * inWidth + x]) {
                    changed.set((y * grid / inHeight) * grid + x * grid / inWidth);
                }
            }
        }
        asSprite(made)->descendFrom(old, changed);
    }
    freeSprite(inOld);
    return made;
}

void freeSprite(SpriteHandle inSprite) {
    if (inSprite == nullptr) {
        return;
    }
    if (recording()) {
        // The record may still draw it.
        freedSprites.push_back(asSprite(inSprite));
        return;
    }
    delete asSprite(inSprite);
}

int getSpriteWidth(SpriteHandle inSprite) {
    return inSprite == nullptr ? 0 : asSprite(inSprite)->getWidth();
}

int getSpriteHeight(SpriteHandle inSprite) {
    return inSprite == nullptr ? 0 : asSprite(inSprite)->getHeight();
}

void drawSprite(SpriteHandle inSprite, doublePair inCenter, double inZoom) {
    drawSpriteCall(inSprite, inCenter, inZoom, false);
}

void drawSpriteAlphaOnly(SpriteHandle inSprite, doublePair inCenter, double inZoom) {
    drawSpriteCall(inSprite, inCenter, inZoom, true);
}

void setDrawColor(float inR, float inG, float inB, float inA) {
    lastR = inR;
    lastG = inG;
    lastB = inB;
    lastA = inA;
    if (recording()) {
        putColor();
        return;
    }
    float color[4] = {inR, inG, inB, inA};
    execColor(color);
}

void setDrawFade(float inA) { setDrawColor(lastR, lastG, lastB, inA); }

void toggleAdditiveBlend(char inAdditive) {
    additiveBlendOn = inAdditive;
    if (recording()) {
        size_t at = put(opBlend, 8);
        record[at] = additiveBlendOn;
        return;
    }
    execBlend(additiveBlendOn);
}

void toggleLinearMagFilter(char inLinearOn) { linearTextureFilterOn = inLinearOn; }

void drawQuads(int inNumQuads, double inVertices[]) {
    drawArrays(GL_QUADS, inNumQuads * 4, inVertices, nullptr);
}

void drawQuads(int inNumQuads, double inVertices[], float inVertexColors[]) {
    drawArrays(GL_QUADS, inNumQuads * 4, inVertices, inVertexColors);
}

void drawTriangles(int inNumTriangles, double inVertices[], char inStrip, char inFan) {
    if (inNumTriangles <= 0) {
        return;
    }
    drawArrays(triangleMode(inStrip, inFan), triangleVertexCount(inNumTriangles, inStrip, inFan),
               inVertices, nullptr);
}

void drawTrianglesColor(int inNumTriangles, double inVertices[], float inVertexColors[],
                        char inStrip, char inFan) {
    if (inNumTriangles <= 0) {
        return;
    }
    drawArrays(triangleMode(inStrip, inFan), triangleVertexCount(inNumTriangles, inStrip, inFan),
               inVertices, inVertexColors);
}

void enableScissor(double inX, double inY, double inWidth, double inHeight) {
    windowBox(inX, inY, inWidth, inHeight, scissorBox);
    scissorOn = true;
    if (recording()) {
        putScissor();
        return;
    }
    execScissor(true, scissorBox);
}

void disableScissor() {
    scissorOn = false;
    if (recording()) {
        putScissor();
        return;
    }
    execScissor(false, scissorBox);
}

void startAddingToStencil(char inDrawColorToo, char inAdd) {
    if (recording()) {
        putStencil(opStencilAdd, (inDrawColorToo ? 1 : 0) | (inAdd ? 2 : 0));
        return;
    }
    execStencilAdd(inDrawColorToo, inAdd);
}

void startDrawingThroughStencil(char inInvertStencil) {
    if (recording()) {
        putStencil(opStencilThrough, inInvertStencil ? 1 : 0);
        return;
    }
    execStencilThrough(inInvertStencil);
}

void disableStencil() {
    if (recording()) {
        putStencil(opStencilDisable, 0);
        return;
    }
    execStencilDisable();
}

void stopStencil() {
    if (recording()) {
        putStencil(opStencilStop, 0);
        return;
    }
    execStencilStop();
}

// ---------------------------------------------------------------------------
// Kept regions and copies

// BRICKLORE_NO_SCREEN_COPIES set: everything is drawn for real, so tests can
// hold the picture with copies against the picture without.
char canCopyScreenRegions() {
    static const bool off = getenv("BRICKLORE_NO_SCREEN_COPIES") != nullptr;
    return !off;
}

KeptRegionHandle newKeptRegion() {
    if (!canCopyScreenRegions()) {
        return nullptr;
    }
    return new KeptRegion;
}

void freeKeptRegion(KeptRegionHandle inRegion) {
    KeptRegion *region = static_cast<KeptRegion *>(inRegion);
    if (region == nullptr) {
        return;
    }
    if (recording()) {
        freedRegions.push_back(region);
        return;
    }
    if (region->copy != nullptr) {
        delete region->copy->texture;
        delete region->copy;
    }
    delete region->copiedItems;
    delete region;
}

void beginKeptRegion(KeptRegionHandle inRegion, double inX, double inY, double inWidth,
                     double inHeight) {
    if (!canCopyScreenRegions()) {
        return;
    }
    RegionBegin begin;
    memset(&begin, 0, sizeof(begin));
    begin.region = static_cast<KeptRegion *>(inRegion);
    windowBox(inX, inY, inWidth, inHeight, begin.box, EdgeRounding::filled);
    begin.start = currentState();
    size_t at = put(opRegionBegin, sizeof(begin));
    putBytes(at, 0, &begin, sizeof(begin));
    openRegions.push_back(at - 1);
    // Where the calls land.
    putView();
}

void endKeptRegion() {
    if (!canCopyScreenRegions() || openRegions.empty()) {
        return;
    }
    StateCommand after = currentState();
    size_t at = put(opRegionEnd, sizeof(after));
    putBytes(at, 0, &after, sizeof(after));
    size_t start = openRegions.back();
    openRegions.pop_back();
    RegionBegin begin = payloadAt<RegionBegin>(start + 1);
    begin.span = record.size() - start;
    putBytes(start + 1, 0, &begin, sizeof(begin));
    if (!openRegions.empty()) {
        // The enclosing calls go on in the view this region left.
        putView();
        return;
    }
    // The outermost region: draw the record, then put the view back as the
    // calls left it.
    GLdouble projection[16], modelView[16];
    GLint matrixMode;
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    drawRecord(0, record.size());
    execView(projection, modelView);
    glMatrixMode((GLenum)matrixMode);
    record.clear();
    for (SpriteGL *sprite : freedSprites) {
        delete sprite;
    }
    freedSprites.clear();
    for (ScreenCopy *copy : freedCopies) {
        delete copy->texture;
        delete copy;
    }
    freedCopies.clear();
    for (KeptRegion *region : freedRegions) {
        freeKeptRegion(region);
    }
    freedRegions.clear();
}

void drawingViewChanged() {
    if (recording()) {
        putView();
    }
}

ScreenCopyHandle copyScreenRegion(double inX, double inY, double inWidth, double inHeight) {
    if (recording()) {
        return nullptr;
    }
    GLint box[4];
    windowBox(inX, inY, inWidth, inHeight, box, EdgeRounding::filled);
    return takeScreenCopy(box);
}

void drawScreenCopy(ScreenCopyHandle inCopy) {
    if (inCopy == nullptr) {
        return;
    }
    ScreenCopy *copy = static_cast<ScreenCopy *>(inCopy);
    if (recording()) {
        size_t at = put(opScreenCopy, sizeof(copy));
        putBytes(at, 0, &copy, sizeof(copy));
        return;
    }
    execScreenCopy(copy);
}

void freeScreenCopy(ScreenCopyHandle inCopy) {
    if (inCopy == nullptr) {
        return;
    }
    ScreenCopy *copy = static_cast<ScreenCopy *>(inCopy);
    if (recording()) {
        freedCopies.push_back(copy);
        return;
    }
    delete copy->texture;
    delete copy;
}
