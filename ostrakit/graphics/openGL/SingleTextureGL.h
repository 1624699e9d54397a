// One OpenGL texture that keeps a copy of its bytes so that it can be
// rebuilt after the context is lost (window re-created).
#ifndef OSTRAKIT_SINGLE_TEXTURE_GL_H
#define OSTRAKIT_SINGLE_TEXTURE_GL_H

#include <GL/gl.h>

#include "ostrakit/graphics/Image.h"
#include "ostrakit/util/SimpleVector.h"

class SingleTextureGL {
  public:
    // From an image (through its RGBA bytes).
    explicit SingleTextureGL(Image *inImage, char inRepeat = false);

    // From width * height * 4 RGBA bytes, or with inAlphaOnly from one
    // alpha byte per pixel.  The bytes are copied.  With inBGRA the four
    // bytes come in B G R A order, as a window's pixels are read back
    // fastest; they stay in that order for a reload.
    SingleTextureGL(unsigned char *inBytes, unsigned int inWidth, unsigned int inHeight,
                    char inAlphaOnly = false, char inRepeat = false, char inBGRA = false);

    ~SingleTextureGL();

    SingleTextureGL(const SingleTextureGL &) = delete;
    SingleTextureGL &operator=(const SingleTextureGL &) = delete;

    // Enables 2-D texturing and binds this texture.
    void enable();
    void disable();

    // Sets the filters of this texture, which must be bound; only what
    // differs from the texture's current filters reaches GL.
    void setFilters(GLint inMinFilter, GLint inMagFilter);

    // Overwrites the pixels in place and the backup.  A different size
    // re-uploads the whole texture instead.
    void replaceTextureData(unsigned char *inBytes, char inAlphaOnly, unsigned int inWidth,
                            unsigned int inHeight);

    // Overwrites a rectangle of pixels (inX, inY: its first column and row
    // counted from the first row of the bytes) in place and in the backup;
    // inBytes holds its rows one after another in the texture's format.
    // Outside the texture: nothing happens.
    void replaceTextureRect(unsigned int inX, unsigned int inY, unsigned int inWidth,
                            unsigned int inHeight, const unsigned char *inBytes);

    // The backup: width * height pixels in the texture's format.
    const unsigned char *getBytes() const { return mBackupBytes; }

    GLuint getTextureID() { return mTextureID; }
    unsigned int getWidth() { return mWidthBackup; }
    unsigned int getHeight() { return mHeightBackup; }
    char isAlphaOnly() { return mAlphaOnly; }

    // Re-creates every live texture from its backup; call once the new
    // context is current.
    static void contextChanged();

    static int getNumLoadedTextures() { return sAllLoadedTextures.size(); }

  private:
    void initTexture(unsigned char *inBytes, unsigned int inWidth, unsigned int inHeight,
                     char inAlphaOnly, char inRepeat);
    void generateTextureID();
    void setTextureData(unsigned char *inBytes, char inAlphaOnly, unsigned int inWidth,
                        unsigned int inHeight);

    char mRepeat;
    GLuint mTextureID;
    char mAlphaOnly;
    char mBGRA;
    unsigned char *mBackupBytes;
    unsigned int mWidthBackup;
    unsigned int mHeightBackup;
    GLint mMinFilter;
    GLint mMagFilter;

    static SimpleVector<SingleTextureGL *> sAllLoadedTextures;
};

#endif
