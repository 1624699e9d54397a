// The drawing interface on fixed-function OpenGL: every sprite is its own
// texture drawn as one quad; batches of shapes go through vertex arrays.
#include <GL/gl.h>
#include <GL/glu.h>
#include <math.h>
#include <stdlib.h>

#include "ostrakit/game/gameGraphics.h"
#include "ostrakit/game/platforms/openGL/SpriteGL.h"

namespace {

float lastR = 1, lastG = 1, lastB = 1;
// Kept too so a coloured batch can put the draw colour back afterwards.
float lastA = 1;
bool linearTextureFilterOn = false;
bool additiveBlendOn = false;

// Between startDrawingKey and endDrawingKey drawing only folds into a key
// (FNV-1a over the calls' bytes).
bool keying = false;
unsigned long long drawingKey = 0;
float keyedR, keyedG, keyedB, keyedA;
bool keyedLinear, keyedAdditive;

void foldBytes(const void *inBytes, size_t inLength) {
    const unsigned char *b = static_cast<const unsigned char *>(inBytes);
    for (size_t i = 0; i < inLength; i++) {
        drawingKey = (drawingKey ^ b[i]) * 1099511628211ULL;
    }
}

template <typename T> void fold(const T &inValue) { foldBytes(&inValue, sizeof(T)); }

// Which call, so different calls with equal arguments still differ.
void foldCall(int inCall) { fold(inCall); }

SpriteGL *asSprite(SpriteHandle inSprite) { return static_cast<SpriteGL *>(inSprite); }

void restoreDrawColor() { glColor4f(lastR, lastG, lastB, lastA); }

void foldSprite(SpriteHandle inSprite, doublePair inCenter, double inZoom) {
    SpriteGL *sprite = static_cast<SpriteGL *>(inSprite);
    fold(sprite);
    fold(sprite->getSerial());
    fold(inCenter.x);
    fold(inCenter.y);
    fold(inZoom);
    fold(linearTextureFilterOn);
}

void foldVertices(int inNumVertices, const double *inVertices, const float *inColors) {
    fold(inNumVertices);
    if (inNumVertices > 0 && inVertices != nullptr) {
        foldBytes(inVertices, sizeof(double) * 2 * inNumVertices);
        if (inColors != nullptr) {
            foldBytes(inColors, sizeof(float) * 4 * inNumVertices);
        }
    }
}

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
    gluProject(inX + inWidth, inY + inHeight, 0, modelView, projection, viewport, &endX, &endY,
               &z);
    long x0 = edgePixel(startX, inRounding), y0 = edgePixel(startY, inRounding);
    long x1 = edgePixel(endX, inRounding), y1 = edgePixel(endY, inRounding);
    // A negative extent is an error to GL; take the box from its lower corner.
    if (x1 < x0) {
        long t = x0; x0 = x1; x1 = t;
    }
    if (y1 < y0) {
        long t = y0; y0 = y1; y1 = t;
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

void drawArrays(GLenum inMode, int inNumVertices, double *inVertices, float *inColors) {
    if (inNumVertices <= 0 || inVertices == nullptr) {
        return;
    }
    if (keying) {
        foldCall(6);
        fold(inMode);
        foldVertices(inNumVertices, inVertices, inColors);
        return;
    }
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
        restoreDrawColor();
    }
    glDisableClientState(GL_VERTEX_ARRAY);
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

SpriteHandle fillSpriteAlphaOnly(unsigned char *inA, unsigned int inWidth,
                                 unsigned int inHeight) {
    if (inA == nullptr) {
        return nullptr;
    }
    return new SpriteGL(true, inA, inWidth, inHeight);
}

void freeSprite(SpriteHandle inSprite) { delete asSprite(inSprite); }

int getSpriteWidth(SpriteHandle inSprite) {
    return inSprite == nullptr ? 0 : asSprite(inSprite)->getWidth();
}

int getSpriteHeight(SpriteHandle inSprite) {
    return inSprite == nullptr ? 0 : asSprite(inSprite)->getHeight();
}

static void drawSpriteWithCurrentEnv(SpriteHandle inSprite, doublePair inCenter, double inZoom) {
    asSprite(inSprite)->draw(0, 0, inCenter, inZoom, linearTextureFilterOn, 1, nullptr);
}

void drawSprite(SpriteHandle inSprite, doublePair inCenter, double inZoom) {
    if (inSprite == nullptr) {
        return;
    }
    if (keying) {
        foldCall(1);
        foldSprite(inSprite, inCenter, inZoom);
        return;
    }
    // An alpha-only sprite leaves the combiner set up; a no-op when the
    // mode is already plain modulation.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    drawSpriteWithCurrentEnv(inSprite, inCenter, inZoom);
}

void drawSpriteAlphaOnly(SpriteHandle inSprite, doublePair inCenter, double inZoom) {
    if (inSprite == nullptr) {
        return;
    }
    if (keying) {
        foldCall(2);
        foldSprite(inSprite, inCenter, inZoom);
        return;
    }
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
    drawSpriteWithCurrentEnv(inSprite, inCenter, inZoom);
}

void setDrawColor(float inR, float inG, float inB, float inA) {
    lastR = inR;
    lastG = inG;
    lastB = inB;
    lastA = inA;
    if (keying) {
        foldCall(3);
        fold(inR);
        fold(inG);
        fold(inB);
        fold(inA);
        return;
    }
    glColor4f(inR, inG, inB, inA);
}

void setDrawFade(float inA) {
    lastA = inA;
    if (keying) {
        foldCall(4);
        fold(inA);
        return;
    }
    glColor4f(lastR, lastG, lastB, inA);
}

void toggleAdditiveBlend(char inAdditive) {
    additiveBlendOn = inAdditive;
    if (keying) {
        foldCall(5);
        fold(inAdditive);
        return;
    }
    glBlendFunc(GL_SRC_ALPHA, inAdditive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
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
    GLint box[4];
    windowBox(inX, inY, inWidth, inHeight, box);
    if (keying) {
        foldCall(7);
        fold(box);
        return;
    }
    glScissor(box[0], box[1], box[2], box[3]);
    glEnable(GL_SCISSOR_TEST);
}

void disableScissor() {
    if (keying) {
        foldCall(8);
        return;
    }
    glDisable(GL_SCISSOR_TEST);
}

void startAddingToStencil(char inDrawColorToo, char inAdd) {
    if (keying) {
        foldCall(9);
        fold(inDrawColorToo);
        fold(inAdd);
        return;
    }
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

void startDrawingThroughStencil(char inInvertStencil) {
    if (keying) {
        foldCall(10);
        fold(inInvertStencil);
        return;
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_ALPHA_TEST);
    glStencilFunc(GL_EQUAL, inInvertStencil ? 0 : 1, 0xFFFFFFFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void disableStencil() {
    if (keying) {
        foldCall(11);
        return;
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
}

void stopStencil() {
    if (keying) {
        foldCall(12);
        return;
    }
    disableStencil();
    glClear(GL_STENCIL_BUFFER_BIT);
}

// ---------------------------------------------------------------------------
// Copies of drawn regions

namespace {

// The texture keeps its bytes, so a copy comes back after a context reload
// like any sprite.
struct ScreenCopy {
    SingleTextureGL *texture;
    GLint box[4];
};

}  // namespace

// BRICKLORE_NO_SCREEN_COPIES set: everything is drawn for real, so tests can
// hold the picture with copies against the picture without.
char canCopyScreenRegions() {
    static const bool off = getenv("BRICKLORE_NO_SCREEN_COPIES") != nullptr;
    return !off;
}

void startDrawingKey() {
    keying = true;
    drawingKey = 14695981039346656037ULL;
    keyedR = lastR;
    keyedG = lastG;
    keyedB = lastB;
    keyedA = lastA;
    keyedLinear = linearTextureFilterOn;
    keyedAdditive = additiveBlendOn;
    // Where things land and how they start.
    GLdouble modelView[16];
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    fold(modelView);
    fold(projection);
    fold(viewport);
    fold(lastR);
    fold(lastG);
    fold(lastB);
    fold(lastA);
    fold(linearTextureFilterOn);
    fold(additiveBlendOn);
}

unsigned long long endDrawingKey() {
    keying = false;
    // The keyed calls only pretended; GL still has the state from before.
    lastR = keyedR;
    lastG = keyedG;
    lastB = keyedB;
    lastA = keyedA;
    linearTextureFilterOn = keyedLinear;
    additiveBlendOn = keyedAdditive;
    return drawingKey;
}

ScreenCopyHandle copyScreenRegion(double inX, double inY, double inWidth, double inHeight) {
    GLint box[4];
    windowBox(inX, inY, inWidth, inHeight, box, EdgeRounding::filled);
    if (box[2] <= 0 || box[3] <= 0) {
        return nullptr;
    }
    unsigned int w = (unsigned int)box[2], h = (unsigned int)box[3];
    unsigned char *bytes = new unsigned char[(size_t)w * h * 4];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(box[0], box[1], (GLsizei)w, (GLsizei)h, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    ScreenCopy *copy = new ScreenCopy;
    // Rows bottom first, as read: texture row 0 goes to the bottom edge.
    copy->texture = new SingleTextureGL(bytes, w, h, false);
    delete[] bytes;
    for (int i = 0; i < 4; i++) {
        copy->box[i] = box[i];
    }
    return copy;
}

void drawScreenCopy(ScreenCopyHandle inCopy) {
    if (inCopy == nullptr) {
        return;
    }
    ScreenCopy *copy = static_cast<ScreenCopy *>(inCopy);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Window pixels for the one quad, texels straight onto pixels.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(viewport[0], viewport[0] + viewport[2], viewport[1], viewport[1] + viewport[3], -1,
            1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    GLboolean blending = glIsEnabled(GL_BLEND);
    glDisable(GL_BLEND);
    copy->texture->enable();
    copy->texture->setFilters(GL_NEAREST, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    double x0 = copy->box[0], y0 = copy->box[1];
    double x1 = x0 + copy->box[2], y1 = y0 + copy->box[3];
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex2d(x0, y0);
    glTexCoord2d(1, 0);
    glVertex2d(x1, y0);
    glTexCoord2d(1, 1);
    glVertex2d(x1, y1);
    glTexCoord2d(0, 1);
    glVertex2d(x0, y1);
    glEnd();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (blending) {
        glEnable(GL_BLEND);
    }
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void freeScreenCopy(ScreenCopyHandle inCopy) {
    if (inCopy == nullptr) {
        return;
    }
    ScreenCopy *copy = static_cast<ScreenCopy *>(inCopy);
    delete copy->texture;
    delete copy;
}
