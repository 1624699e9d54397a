// The one-line text input.  Typed characters are filtered (allowed list,
// forbidden list, optional forced capitals); Enter fires the action; the
// arrows move the cursor; Delete, Backspace and the arrows repeat while
// held; a long text scrolls with faded edges.  At most one field in the
// program has the keyboard focus.
#ifndef BRICKLORE_TEXT_FIELD_H
#define BRICKLORE_TEXT_FIELD_H

#include <string>

#include "shell/PageComponent.h"
#include "widgets/ActionListenerList.h"

class Font;

class TextField : public PageComponent, public ActionListenerList {
  public:
    // The three strings may be null and are copied.
    TextField(Font *inFixedFont, Font *inDisplayFont, double inX, double inY, int inCharsWide,
              char inForceCaps = false, const char *inLabelText = nullptr,
              const char *inAllowedChars = nullptr, const char *inForbiddenChars = nullptr);
    virtual ~TextField();

    virtual char isActive() override { return mActive; }
    virtual void step() override;
    virtual void draw() override;
    virtual void pointerUp(float inX, float inY) override;
    virtual void keyDown(unsigned char inASCII) override;
    virtual void keyUp(unsigned char inASCII) override;
    virtual void specialKeyDown(int inKeyCode) override;
    virtual void specialKeyUp(int inKeyCode) override;

    virtual void setActive(char inActive) { mActive = inActive; }
    virtual void focus();
    virtual void unfocus();
    virtual char isFocused() { return mFocused; }

    // Keeps the characters the filters accept; cursor at the end.
    void setText(const char *inText);
    std::string getText() const { return mText; }

    // Inserts at the cursor when the filters accept it.
    void insertCharacter(unsigned char inASCII);
    void deleteHit();
    void leftHit();
    void rightHit();
    void clearArrowRepeat();

    // The character as accepted (capitals forced), or 0 when rejected.
    unsigned char processCharacter(unsigned char inASCII);

    int getCursorPosition() { return mCursorPosition; }

    // A credential field: drawn as one "*" per character; the content and
    // its filtering stay unchanged.
    void setDrawMasked(char inMasked) { mDrawMasked = inMasked; }

    // What draw() shows, and whether each side is cut.
    std::string getShownText(char *outLeftCut, char *outRightCut);

    double getWidth() { return mWide; }
    double getHeight() { return mHigh; }

    static void setDeleteRepeatDelays(int inFirstDelaySteps, int inNextDelaySteps);
    static TextField *getFocusedField() { return sFocusedTextField; }

  protected:
    void stopAllRepeats();
    // Shared by the three held keys: advances one counter, true when the
    // key action should repeat now.
    bool stepRepeat(int *ioSteps, char *ioFirstDone);
    // The text split at the cursor as it is drawn (masked or not), cut to
    // fit the box; the returned strings are new.
    void layoutText(char **outPre, char **outPost, char *outLeftCut, char *outRightCut);

    char mActive;
    Font *mFont;
    int mCharsWide;
    char mForceCaps;
    char *mLabelText;
    char *mAllowedChars;
    char *mForbiddenChars;
    double mWide, mHigh;
    double mBorderWide;
    double mCharWidth;
    char mFocused;
    char *mText;
    int mCursorPosition;
    int mHoldDeleteSteps;
    char mFirstDeleteRepeatDone;
    int mHoldArrowSteps[2];
    char mFirstArrowRepeatDone[2];
    char mDrawMasked;

    static TextField *sFocusedTextField;
    static int sDeleteFirstDelaySteps;
    static int sDeleteNextDelaySteps;
};

#endif
