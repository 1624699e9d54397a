// Free functions on NUL-terminated 8-bit strings.
//
// Every returned char* is a fresh heap array (new[]) that the caller frees
// with delete[]; no function frees its inputs.
#ifndef OSTRAKIT_STRING_UTILS_H
#define OSTRAKIT_STRING_UTILS_H

#include <stdarg.h>

#include "ostrakit/util/SimpleVector.h"

char *stringDuplicate(const char *inString);

char *stringToLowerCase(const char *inString);
char *stringToUpperCase(const char *inString);

// Pointer into inHaystack where inNeedle starts, ignoring case, or null.
char *stringLocateIgnoreCase(const char *inHaystack, const char *inNeedle);

int stringCompareIgnoreCase(const char *inStringA, const char *inStringB);

bool stringStartsWith(const char *inString, const char *inPrefix);

// Always at least one part; the caller frees each part and the array.
char **split(const char *inString, const char *inSeparator, int *outNumParts);

// Joins with inGlue between parts; zero strings give "".
char *join(char **inStrings, int inNumParts, const char *inGlue);

char *concatonate(const char *inStringA, const char *inStringB);

char *replaceOnce(const char *inHaystack, const char *inTarget, const char *inSubstitute,
                  char *outFound);

char *replaceAll(const char *inHaystack, const char *inTarget, const char *inSubstitute,
                 char *outFound);

char *replaceTargetListWithSubstituteList(const char *inHaystack,
                                          SimpleVector<char *> *inTargetVector,
                                          SimpleVector<char *> *inSubstituteVector);

// Splits at runs of space, tab, CR and LF; the caller frees tokens and vector.
SimpleVector<char *> *tokenizeString(const char *inString);

char *trimWhitespace(const char *inString);

// printf-style formatting into a buffer of exactly the needed size.
char *autoSprintf(const char *inFormatString, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

char *vautoSprintf(const char *inFormatString, va_list inArgs);

#endif
