// Filling placeholders of texts that come from data files.
//
// Language texts and element descriptions are written by translators and
// data authors, so they are never handed to printf.  formatText copies the
// text literally and replaces only the conversions "%s" and "%d" whose kinds
// match the arguments given, in order.
#ifndef BRICKLORE_FORMAT_TEXT_H
#define BRICKLORE_FORMAT_TEXT_H

#include <cstddef>
#include <initializer_list>

// One argument: a string or an integer.
class TextArg {
  public:
    TextArg(const char *inString) : mKind('s'), mString(inString), mNumber(0) {}
    TextArg(int inNumber) : mKind('d'), mString(nullptr), mNumber(inNumber) {}
    TextArg(long inNumber) : mKind('d'), mString(nullptr), mNumber(inNumber) {}
    TextArg(long long inNumber) : mKind('d'), mString(nullptr), mNumber((long)inNumber) {}
    TextArg(unsigned int inNumber) : mKind('d'), mString(nullptr), mNumber((long)inNumber) {}
    TextArg(unsigned long inNumber) : mKind('d'), mString(nullptr), mNumber((long)inNumber) {}

    char mKind;
    const char *mString;
    long mNumber;
};

// A new string: inText with its conversions filled from inArgs.
//
// The text's conversions are read in order; "%%" stands for one "%".  While
// each "%s" or "%d" matches the kind of the next unused argument it is
// replaced by that argument (a null string shows as nothing).  From the first
// conversion that does not match (wrong kind, or no argument left) onwards,
// every "%" is copied literally.  Any other "%" (a stray one, "%n", "%x",
// "%5d"...) is copied literally as well.  Arguments the text does not use are
// ignored.  A null text gives "".
char *formatText(const char *inText, std::initializer_list<TextArg> inArgs);

// A new string naming the conversions of inText in order, one letter each:
// "s" for "%s", "d" for "%d", "?" for any other "%" sequence ("%%" is not a
// conversion and gives nothing).  "sd" for "%s won %d".
char *getTextPlaceholders(const char *inText);

// True when inText's conversions are exactly inExpected ("sd", "" ...).
bool textPlaceholdersMatch(const char *inText, const char *inExpected);

// The possessive form of a name: "Agnes'" for a name ending in a lower-case
// s, "Maria's" otherwise.  Takes ownership of inName (freeing it, as the
// name helpers of the pages do) and returns a new string; a null name counts
// as "".
char *makePossessive(char *inName);
// The same with the endings a language gives: inEnding, or inEndingAfterS
// for a name ending in a lower-case s.
char *makePossessive(char *inName, const char *inEnding, const char *inEndingAfterS);
// A literal cannot be freed: copy it first (stringDuplicate).
template <std::size_t N>
char *makePossessive(const char (&inLiteral)[N]) = delete;

#endif
