/*
 * Uploads pixel arrays to OpenGL textures and keeps a copy of each in memory, from which the
 * textures can be uploaded again. Both constructors go through initTexture, which obtains an ID,
 * uploads the pixels and registers the object in a static list; the destructor takes it out, and
 * contextChanged walks that list. Full uploads go through setTextureData, while changes of the
 * same size and format overwrite the backup and the existing GL storage together. GL errors are
 * printed and execution carries on.
 */
#include "ostrakit/graphics/openGL/SingleTextureGL.h"

#include <GL/glu.h>
#include <stdio.h>
#include <string.h>

#include "ostrakit/graphics/RGBAImage.h"

SimpleVector<SingleTextureGL *> SingleTextureGL::sAllLoadedTextures;

namespace {

// gluErrorString returns null for a code it does not know, and passing null to %s is undefined, so
// callers get a fixed text instead.
const char *errorText(GLenum inError) {
    const GLubyte *text = gluErrorString(inError);
    return text != nullptr ? (const char *)text : "unknown error";
}

// The factors are widened before multiplying: 40000 x 40000 RGBA pixels need 6,400,000,000 bytes,
// which would wrap in 32-bit arithmetic.
size_t byteCount(unsigned int inWidth, unsigned int inHeight, char inAlphaOnly) {
    return (size_t)inWidth * (size_t)inHeight * (inAlphaOnly ? 1 : 4);
}

void printPowerOfTwoHint(unsigned int inWidth, unsigned int inHeight) {
    printf(
        "Perhaps texture image width or height is not a power of 2\n"
        "Width = %u, Height = %u\n",
        inWidth, inHeight);
}

}  // namespace

SingleTextureGL::SingleTextureGL(Image *inImage, char inRepeat)
    : mRepeat(inRepeat),
      mTextureID(0),
      mAlphaOnly(false),
      mBGRA(false),
      mBackupBytes(nullptr),
      mWidthBackup(0),
      mHeightBackup(0),
      mMinFilter(GL_LINEAR),
      mMagFilter(GL_LINEAR) {
    unsigned char *bytes = RGBAImage::getRGBABytes(inImage);
    initTexture(bytes, (unsigned int)inImage->getWidth(), (unsigned int)inImage->getHeight(), false,
                inRepeat);
    // The converted array belongs to this constructor and can go at once, because setTextureData
    // has made its own copy.
    delete[] bytes;
}

SingleTextureGL::SingleTextureGL(unsigned char *inBytes, unsigned int inWidth,
                                 unsigned int inHeight, char inAlphaOnly, char inRepeat,
                                 char inBGRA)
    : mRepeat(inRepeat),
      mTextureID(0),
      mAlphaOnly(inAlphaOnly),
      mBGRA(inBGRA),
      mBackupBytes(nullptr),
      mWidthBackup(0),
      mHeightBackup(0),
      mMinFilter(GL_LINEAR),
      mMagFilter(GL_LINEAR) {
    initTexture(inBytes, inWidth, inHeight, inAlphaOnly, inRepeat);
}

void SingleTextureGL::initTexture(unsigned char *inBytes, unsigned int inWidth,
                                  unsigned int inHeight, char inAlphaOnly, char inRepeat) {
    mRepeat = inRepeat;
    mAlphaOnly = inAlphaOnly;
    // The ID has to exist before setTextureData binds it, and mRepeat has to be set by then
    // because the wrap mode is taken from it.
    generateTextureID();
    setTextureData(inBytes, inAlphaOnly, inWidth, inHeight);
    sAllLoadedTextures.push_back(this);
}

SingleTextureGL::~SingleTextureGL() {
    // contextChanged dereferences every pointer in the list, so a destroyed object must not stay
    // in it.
    sAllLoadedTextures.deleteElementEqualTo(this);
    if (mTextureID != 0) {
        glDeleteTextures(1, &mTextureID);
    }
    delete[] mBackupBytes;
}

void SingleTextureGL::generateTextureID() {
    // glGenTextures leaves the variable alone when it fails, so the ID is 0 then and the
    // destructor has nothing to delete. On a reload this also drops the ID from the previous
    // context.
    mTextureID = 0;
    glGenTextures(1, &mTextureID);
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        printf("Error generating new texture ID, error = %d, \"%s\"\n", (int)error,
               errorText(error));
    }
}

void SingleTextureGL::setTextureData(unsigned char *inBytes, char inAlphaOnly, unsigned int inWidth,
                                     unsigned int inHeight) {
    size_t length = byteCount(inWidth, inHeight, inAlphaOnly);
    // A reload passes the backup itself, which then needs no copying and must not be freed.
    // Otherwise the copy is completed before the old backup is released.
    if (inBytes != mBackupBytes) {
        // A zero-sized image still gets one byte, so its backup pointer is not null and
        // contextChanged does not pass it over.
        unsigned char *copy = new unsigned char[length > 0 ? length : 1];
        if (inBytes != nullptr && length > 0) {
            memcpy(copy, inBytes, length);
        } else {
            memset(copy, 0, length > 0 ? length : 1);
        }
        delete[] mBackupBytes;
        mBackupBytes = copy;
    }
    mAlphaOnly = inAlphaOnly;
    mWidthBackup = inWidth;
    mHeightBackup = inHeight;

    glBindTexture(GL_TEXTURE_2D, mTextureID);
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        printf("Error binding to texture id %d, error = %d\n", (int)mTextureID, (int)error);
    }
    // Rows are packed without padding. With GL's default alignment of 4, an alpha-only image 5
    // pixels wide would be read as 8 bytes per row instead of 5, skewing the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint wrap = mRepeat ? GL_REPEAT : GL_CLAMP;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Each full upload puts the filters back to linear, and the two fields must follow, since
    // setFilters compares against them to decide whether to call GL. Other filters have to be set
    // again after a resize or reload.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    mMinFilter = GL_LINEAR;
    mMagFilter = GL_LINEAR;
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    // The pixels are taken from the backup, so a first upload and a reload follow the same path.
    // mBGRA only matters for four-byte pixels.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, (GLsizei)inWidth, (GLsizei)inHeight, 0,
                 inAlphaOnly ? GL_ALPHA : (mBGRA ? GL_BGRA : GL_RGBA), GL_UNSIGNED_BYTE,
                 mBackupBytes);
    error = glGetError();
    if (error != GL_NO_ERROR) {
        printf("Error setting texture data for id %d, error = %d, \"%s\"\n", (int)mTextureID,
               (int)error, errorText(error));
        printPowerOfTwoHint(inWidth, inHeight);
    }
}

void SingleTextureGL::replaceTextureData(unsigned char *inBytes, char inAlphaOnly,
                                         unsigned int inWidth, unsigned int inHeight) {
    // Null leaves both the texture and its backup as they were.
    if (inBytes == nullptr) {
        return;
    }
    if (inWidth != mWidthBackup || inHeight != mHeightBackup || inAlphaOnly != mAlphaOnly) {
        // glTexSubImage2D cannot change the size or format.
        setTextureData(inBytes, inAlphaOnly, inWidth, inHeight);
        return;
    }
    size_t length = byteCount(inWidth, inHeight, inAlphaOnly);
    // The caller may have passed the backup itself, and memcpy must not be given overlapping
    // memory.
    if (inBytes != mBackupBytes && length > 0) {
        memcpy(mBackupBytes, inBytes, length);
    }
    glBindTexture(GL_TEXTURE_2D, mTextureID);
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        printf("Error binding to texture id %d, error = %d\n", (int)mTextureID, (int)error);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Size and format match here, so the existing storage is overwritten, and the wrap mode and
    // filters stay as they are.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, (GLsizei)inWidth, (GLsizei)inHeight,
                    inAlphaOnly ? GL_ALPHA : (mBGRA ? GL_BGRA : GL_RGBA), GL_UNSIGNED_BYTE,
                    mBackupBytes);
    error = glGetError();
    if (error != GL_NO_ERROR) {
        printf("Error replacing texture data for id %d, error = %d, \"%s\"\n", (int)mTextureID,
               (int)error, errorText(error));
        printPowerOfTwoHint(inWidth, inHeight);
    }
}

void SingleTextureGL::replaceTextureRect(unsigned int inX, unsigned int inY, unsigned int inWidth,
                                         unsigned int inHeight, const unsigned char *inBytes) {
    // The last two tests catch unsigned wrap-around: with 32-bit values, inX 4294967295 plus
    // inWidth 2 gives 1, which would pass the width test but is less than inX.
    if (inBytes == nullptr || inWidth == 0 || inHeight == 0 || inX + inWidth > mWidthBackup ||
        inY + inHeight > mHeightBackup || inX + inWidth < inX || inY + inHeight < inY) {
        return;
    }
    size_t pixel = mAlphaOnly ? 1 : 4;
    size_t row = (size_t)inWidth * pixel;
    for (unsigned int y = 0; y < inHeight; y++) {
        // The backup is addressed by the full texture width, the input by the rectangle's own. In
        // an RGBA texture 8 wide, a rectangle at (2, 3) that is 3 wide has its row y = 1 at backup
        // byte ((3 + 1) * 8 + 2) * 4 = 136 and input byte 12.
        memcpy(mBackupBytes + ((size_t)(inY + y) * mWidthBackup + inX) * pixel,
               inBytes + (size_t)y * row, row);
    }
    glBindTexture(GL_TEXTURE_2D, mTextureID);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL reads straight from inBytes, whose rows are already packed at the rectangle's width;
    // reading from the backup would need a row length and skips set.
    glTexSubImage2D(GL_TEXTURE_2D, 0, (GLint)inX, (GLint)inY, (GLsizei)inWidth, (GLsizei)inHeight,
                    mAlphaOnly ? GL_ALPHA : (mBGRA ? GL_BGRA : GL_RGBA), GL_UNSIGNED_BYTE, inBytes);
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        printf("Error replacing texture pixels for id %d, error = %d, \"%s\"\n", (int)mTextureID,
               (int)error, errorText(error));
    }
}

void SingleTextureGL::enable() {
    glEnable(GL_TEXTURE_2D);
    // The texture stays bound afterwards, which is the state setFilters relies on.
    glBindTexture(GL_TEXTURE_2D, mTextureID);
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        printf("Error binding texture id %d, error = %d\n", (int)mTextureID, (int)error);
    }
}

void SingleTextureGL::setFilters(GLint inMinFilter, GLint inMagFilter) {
    // Filters belong to the texture object, and only this class sets them.
    if (inMinFilter != mMinFilter) {
        // GL applies this to whichever texture is bound. With another one bound, that one would
        // change while this object recorded the new value and skipped later calls for it.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, inMinFilter);
        mMinFilter = inMinFilter;
    }
    if (inMagFilter != mMagFilter) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, inMagFilter);
        mMagFilter = inMagFilter;
    }
}

void SingleTextureGL::disable() { glDisable(GL_TEXTURE_2D); }

void SingleTextureGL::contextChanged() {
    printf("Reloading %d textures due to OpenGL context change\n", sAllLoadedTextures.size());
    for (int i = 0; i < sAllLoadedTextures.size(); i++) {
        SingleTextureGL *texture = *sAllLoadedTextures.getElement(i);
        if (texture->mBackupBytes != nullptr) {
            // The old ID is not deleted, because it belonged to the lost context and its number
            // may already be in use in the new one. Passing the backup to setTextureData then
            // uploads it without copying.
            texture->generateTextureID();
            texture->setTextureData(texture->mBackupBytes, texture->mAlphaOnly,
                                    texture->mWidthBackup, texture->mHeightBackup);
        }
    }
}
