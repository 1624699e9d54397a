// Base of every byte stream: remembers the last error.
#ifndef OSTRAKIT_STREAM_H
#define OSTRAKIT_STREAM_H

class Stream {
  public:
    Stream() : mLastError(nullptr) {}
    virtual ~Stream();
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;

    // A new copy of the last error text, or null when there was none.
    char *getLastError() const;

    void clearLastError();

  protected:
    // Takes ownership of a new[] string.
    void setNewLastError(char *inErrorString);
    // Copies the string.
    void setNewLastErrorConst(const char *inErrorString);

    char *mLastError;
};

#endif
