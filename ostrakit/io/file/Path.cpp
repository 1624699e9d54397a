/*
 * Splits path strings into steps and joins steps back into strings. Both constructors end in init,
 * which duplicates the steps and the root, so a Path shares no storage with the arrays or the Path
 * it was built from. The methods here leave a built Path unchanged: append, truncate and copy pass
 * the stored steps to the array constructor and return a new Path for the caller to delete.
 * mStepLength holds the length of the step at the same index, so joining need not measure the
 * steps again.
 */
#include "ostrakit/io/file/Path.h"

#include <string.h>

#include "ostrakit/util/SimpleVector.h"
#include "ostrakit/util/stringUtils.h"

void Path::init(char **inPathSteps, int inNumSteps, bool inAbsolute, const char *inRootString) {
    if (inNumSteps < 0) {
        inNumSteps = 0;
    }
    mNumSteps = inNumSteps;
    mPathSteps = new char *[inNumSteps > 0 ? inNumSteps : 1];
    mStepLength = new int[inNumSteps > 0 ? inNumSteps : 1];
    for (int i = 0; i < inNumSteps; i++) {
        mPathSteps[i] = stringDuplicate(inPathSteps[i]);
        mStepLength[i] = (int)strlen(mPathSteps[i]);
    }
    mAbsolute = inAbsolute;
    // A relative path keeps a null root, which getPathString skips and the destructor may delete[]
    // without effect.
    mRootString = nullptr;
    if (inAbsolute) {
        mRootString =
            stringDuplicate(inRootString != nullptr ? inRootString : getDelimiterString());
    }
}

Path::Path(char **inPathSteps, int inNumSteps, bool inAbsolute, const char *inRootString) {
    init(inPathSteps, inNumSteps, inAbsolute, inRootString);
}

Path::Path(const char *inPathString) {
    if (inPathString == nullptr) {
        inPathString = "";
    }
    SimpleVector<char *> steps;
    const char delimiter = getDelimiter();
    const char *start = inPathString;
    while (*start != '\0') {
        const char *end = strchr(start, delimiter);
        size_t length = (end != nullptr) ? (size_t)(end - start) : strlen(start);
        // "/a//b/" is cut into "", "a", "" and "b"; the empty pieces are dropped, and only the
        // first character, tested by isAbsolute below, records the leading delimiter.
        if (length > 0) {
            char *step = new char[length + 1];
            memcpy(step, start, length);
            step[length] = '\0';
            steps.push_back(step);
        }
        if (end == nullptr) {
            break;
        }
        start = end + 1;
    }
    // init makes its own duplicates, so the pieces and the array holding them are both freed here.
    char **stepArray = steps.getElementArray();
    init(stepArray, steps.size(), isAbsolute(inPathString), nullptr);
    for (int i = 0; i < steps.size(); i++) {
        delete[] stepArray[i];
    }
    delete[] stepArray;
}

Path::~Path() {
    for (int i = 0; i < mNumSteps; i++) {
        delete[] mPathSteps[i];
    }
    delete[] mPathSteps;
    delete[] mStepLength;
    delete[] mRootString;
}

// Null and "" both count as relative, as neither starts with the delimiter.
bool Path::isAbsolute(const char *inPathString) {
    return inPathString != nullptr && inPathString[0] == getDelimiter();
}

char *Path::getPathString(int *outLength) const {
    size_t total = (mAbsolute && mRootString != nullptr) ? strlen(mRootString) : 0;
    for (int i = 0; i < mNumSteps; i++) {
        // The extra 1 is the delimiter after the step: "/a/bc/" needs 1 + (1 + 1) + (2 + 1) = 6
        // characters, and the allocation below adds one for the NUL.
        total += (size_t)mStepLength[i] + 1;
    }
    char *result = new char[total + 1];
    char *out = result;
    if (mAbsolute && mRootString != nullptr) {
        size_t rootLength = strlen(mRootString);
        memcpy(out, mRootString, rootLength);
        out += rootLength;
    }
    for (int i = 0; i < mNumSteps; i++) {
        memcpy(out, mPathSteps[i], (size_t)mStepLength[i]);
        out += mStepLength[i];
        *out++ = getDelimiter();
    }
    *out = '\0';
    if (outLength != nullptr) {
        *outLength = (int)total;
    }
    return result;
}

Path *Path::append(const char *inStepName) const {
    char **steps = new char *[mNumSteps + 1];
    for (int i = 0; i < mNumSteps; i++) {
        steps[i] = mPathSteps[i];
    }
    // The array only borrows these strings for the constructor, which duplicates them; that is why
    // the array alone is deleted afterwards.
    steps[mNumSteps] = const_cast<char *>(inStepName);
    Path *result = new Path(steps, mNumSteps + 1, mAbsolute, mRootString);
    delete[] steps;
    return result;
}

Path *Path::truncate() const {
    int count = mNumSteps > 0 ? mNumSteps - 1 : 0;
    return new Path(mPathSteps, count, mAbsolute, mRootString);
}

Path *Path::copy() const { return new Path(mPathSteps, mNumSteps, mAbsolute, mRootString); }

const char *Path::getPathStep(int inIndex) const {
    if (inIndex < 0 || inIndex >= mNumSteps) {
        return nullptr;
    }
    return mPathSteps[inIndex];
}

char *Path::getLastStep() const {
    if (mNumSteps == 0) {
        return nullptr;
    }
    return stringDuplicate(mPathSteps[mNumSteps - 1]);
}
