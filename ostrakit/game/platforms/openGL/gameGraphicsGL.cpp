// The drawing interface on fixed-function OpenGL: every sprite is its own
// texture drawn as one quad; batches of shapes go through vertex arrays.
#include <GL/gl.h>
#include <GL/glu.h>
#include <math.h>

#include "ostrakit/game/gameGraphics.h"
#include "ostrakit/game/platforms/openGL/SpriteGL.h"

namespace {

float lastR = 1, lastG = 1, lastB = 1;
// Kept too so a coloured batch can put the draw colour back afterwards.
float lastA = 1;
bool linearTextureFilterOn = false;

SpriteGL *asSprite(SpriteHandle inSprite) { return static_cast<SpriteGL *>(inSprite); }

void restoreDrawColor() { glColor4f(lastR, lastG, lastB, lastA); }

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
    // An alpha-only sprite leaves the combiner set up; a no-op when the
    // mode is already plain modulation.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    drawSpriteWithCurrentEnv(inSprite, inCenter, inZoom);
}

void drawSpriteAlphaOnly(SpriteHandle inSprite, doublePair inCenter, double inZoom) {
    if (inSprite == nullptr) {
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
    glColor4f(inR, inG, inB, inA);
}

void setDrawFade(float inA) {
    lastA = inA;
    glColor4f(lastR, lastG, lastB, inA);
}

void toggleAdditiveBlend(char inAdditive) {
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
    long x0 = lrint(startX), y0 = lrint(startY);
    long x1 = lrint(endX), y1 = lrint(endY);
    // A negative extent is an error to GL; take the box from its lower corner.
    if (x1 < x0) {
        long t = x0; x0 = x1; x1 = t;
    }
    if (y1 < y0) {
        long t = y0; y0 = y1; y1 = t;
    }
    glScissor((GLint)x0, (GLint)y0, (GLsizei)(x1 - x0), (GLsizei)(y1 - y0));
    glEnable(GL_SCISSOR_TEST);
}

void disableScissor() { glDisable(GL_SCISSOR_TEST); }

void startAddingToStencil(char inDrawColorToo, char inAdd) {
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
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_ALPHA_TEST);
    glStencilFunc(GL_EQUAL, inInvertStencil ? 0 : 1, 0xFFFFFFFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void disableStencil() {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
}

void stopStencil() {
    disableStencil();
    glClear(GL_STENCIL_BUFFER_BIT);
}
