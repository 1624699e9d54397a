#ifndef OSTRAKIT_NETWORK_WEB_URLUTILS_H
#define OSTRAKIT_NETWORK_WEB_URLUTILS_H

class URLUtils {
  public:
    // A new string in which A-Z, a-z, "-", "_" and "." stand as they are,
    // a space becomes "+", and every other byte (digits included) becomes
    // "%" and two upper-case hex digits.  Null for a null string.
    static char *urlEncode(const char *inString);
};

#endif
