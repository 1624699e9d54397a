// A sequence of folder names, absolute (from the root) or relative to the
// working directory.  On this platform the delimiter is '/' and an absolute
// path's root is "/".
#ifndef OSTRAKIT_PATH_H
#define OSTRAKIT_PATH_H

class Path {
  public:
    // Copies the steps.  inRootString is only used for absolute paths; null
    // means the platform's root.
    Path(char **inPathSteps, int inNumSteps, bool inAbsolute, const char *inRootString = nullptr);

    // Splits at delimiters; repeated and trailing delimiters add no steps,
    // and a leading delimiter makes the path absolute.
    explicit Path(const char *inPathString);

    ~Path();
    Path(const Path &) = delete;
    Path &operator=(const Path &) = delete;

    // The root (absolute paths) followed by every step, each step followed
    // by the delimiter: "/a/b/" or "a/b/"; "" for an empty relative path.
    // A new string.
    char *getPathString(int *outLength = nullptr) const;

    // A new path one step longer.
    Path *append(const char *inStepName) const;

    // A new path one step shorter (a copy when there are no steps).
    Path *truncate() const;

    Path *copy() const;

    int getPathNumSteps() const { return mNumSteps; }

    // The step's stored string (not a copy), or null outside the range.
    const char *getPathStep(int inIndex) const;

    // A new copy of the last step, or null when there are none.
    char *getLastStep() const;

    bool isAbsolute() const { return mAbsolute; }

    static char getDelimiter() { return '/'; }
    static const char *getDelimiterString() { return "/"; }

    // Whether a path string names an absolute path on this platform.
    static bool isAbsolute(const char *inPathString);

  protected:
    void init(char **inPathSteps, int inNumSteps, bool inAbsolute, const char *inRootString);

    char **mPathSteps;
    int mNumSteps;
    int *mStepLength;
    bool mAbsolute;
    char *mRootString;
};

#endif
