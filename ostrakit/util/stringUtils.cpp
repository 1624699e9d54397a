/*
 * Builds new strings by measuring, allocating and copying bytes. Small helpers carry the larger
 * functions: case mapping serves the case-blind search and comparison, copyRange cuts the pieces
 * for splitting, tokenizing and trimming, and join does the work of concatonate. Replacement is
 * layered, from one match, to all matches, to a list of pairs. Intermediate copies are freed along
 * the way, and string arguments must not be null because they are read without a check.
 */
#include "ostrakit/util/stringUtils.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

char *stringDuplicate(const char *inString) {
    size_t length = strlen(inString);
    char *copy = new char[length + 1];
    memcpy(copy, inString, length + 1);
    return copy;
}

// Bytes 128-255 go through the C library as unsigned char: passing a negative
// char to tolower/toupper is undefined.
static char *mapBytes(const char *inString, int (*inMap)(int)) {
    // The mapping turns one byte into one byte, so the copy keeps its length and byte offsets;
    // stringLocateIgnoreCase relies on this.
    char *copy = stringDuplicate(inString);
    for (char *c = copy; *c != '\0'; c++) {
        *c = (char)inMap((unsigned char)*c);
    }
    return copy;
}

char *stringToLowerCase(const char *inString) { return mapBytes(inString, tolower); }

char *stringToUpperCase(const char *inString) { return mapBytes(inString, toupper); }

char *stringLocateIgnoreCase(const char *inHaystack, const char *inNeedle) {
    char *lowerHaystack = stringToLowerCase(inHaystack);
    char *lowerNeedle = stringToLowerCase(inNeedle);
    char *found = strstr(lowerHaystack, lowerNeedle);
    char *result = nullptr;
    if (found != nullptr) {
        // The match lies in a temporary copy about to be freed, so its offset is carried over to
        // the caller's own string.
        result = const_cast<char *>(inHaystack) + (found - lowerHaystack);
    }
    delete[] lowerHaystack;
    delete[] lowerNeedle;
    return result;
}

int stringCompareIgnoreCase(const char *inStringA, const char *inStringB) {
    char *a = stringToLowerCase(inStringA);
    char *b = stringToLowerCase(inStringB);
    // The order is that of the lower-case bytes: "_" (95) sorts before "Z", which is compared as
    // "z" (122).
    int result = strcmp(a, b);
    delete[] a;
    delete[] b;
    return result;
}

bool stringStartsWith(const char *inString, const char *inPrefix) {
    size_t prefixLength = strlen(inPrefix);
    // Keeps memcmp from reading past the end of a string shorter than the prefix. An empty prefix
    // matches every string.
    if (strlen(inString) < prefixLength) {
        return false;
    }
    return memcmp(inString, inPrefix, prefixLength) == 0;
}

static char *copyRange(const char *inStart, size_t inLength) {
    char *part = new char[inLength + 1];
    memcpy(part, inStart, inLength);
    part[inLength] = '\0';
    return part;
}

char **split(const char *inString, const char *inSeparator, int *outNumParts) {
    SimpleVector<char *> parts;
    size_t separatorLength = strlen(inSeparator);
    const char *rest = inString;
    // strstr finds an empty separator at once without moving forward, so the loop would never end;
    // such a call gives the whole string as one part.
    if (separatorLength > 0) {
        const char *found;
        // Neighbouring separators yield empty parts: "a,,b" split at "," gives "a", "" and "b".
        while ((found = strstr(rest, inSeparator)) != nullptr) {
            parts.push_back(copyRange(rest, (size_t)(found - rest)));
            rest = found + separatorLength;
        }
    }
    // Whatever follows the last separator is a part too, even when empty: "a," gives "a" and "".
    parts.push_back(stringDuplicate(rest));
    *outNumParts = parts.size();
    return parts.getElementArray();
}

char *join(char **inStrings, int inNumParts, const char *inGlue) {
    // Besides giving the empty result, this keeps inNumParts - 1 below from going negative and
    // becoming a huge size_t.
    if (inNumParts <= 0) {
        return stringDuplicate("");
    }
    size_t glueLength = strlen(inGlue);
    size_t total = 0;
    for (int i = 0; i < inNumParts; i++) {
        total += strlen(inStrings[i]);
    }
    total += glueLength * (size_t)(inNumParts - 1);
    char *result = new char[total + 1];
    char *out = result;
    for (int i = 0; i < inNumParts; i++) {
        size_t length = strlen(inStrings[i]);
        memcpy(out, inStrings[i], length);
        out += length;
        if (i < inNumParts - 1) {
            memcpy(out, inGlue, glueLength);
            out += glueLength;
        }
    }
    *out = '\0';
    return result;
}

char *concatonate(const char *inStringA, const char *inStringB) {
    // The casts only satisfy join's parameter type; join does not write to its parts.
    char *parts[2] = {const_cast<char *>(inStringA), const_cast<char *>(inStringB)};
    return join(parts, 2, "");
}

char *replaceOnce(const char *inHaystack, const char *inTarget, const char *inSubstitute,
                  char *outFound) {
    // An empty target counts as not found; strstr would otherwise report a match at the start.
    const char *found = (inTarget[0] != '\0') ? strstr(inHaystack, inTarget) : nullptr;
    if (found == nullptr) {
        *outFound = false;
        return stringDuplicate(inHaystack);
    }
    *outFound = true;
    size_t before = (size_t)(found - inHaystack);
    size_t targetLength = strlen(inTarget);
    size_t substituteLength = strlen(inSubstitute);
    size_t after = strlen(found + targetLength);
    char *result = new char[before + substituteLength + after + 1];
    memcpy(result, inHaystack, before);
    memcpy(result + before, inSubstitute, substituteLength);
    // The extra byte copies the terminating NUL along with the tail.
    memcpy(result + before + substituteLength, found + targetLength, after + 1);
    return result;
}

// Replaces every occurrence in one left-to-right pass (no rescanning).
static char *replaceForward(const char *inHaystack, const char *inTarget, const char *inSubstitute,
                            char *outFound) {
    SimpleVector<char> out;
    size_t targetLength = strlen(inTarget);
    const char *rest = inHaystack;
    const char *found;
    while ((found = strstr(rest, inTarget)) != nullptr) {
        *outFound = true;
        out.push_back(rest, (int)(found - rest));
        out.appendElementString(inSubstitute);
        // Moves on in the input, past the target, so inserted text is not searched: replacing "a"
        // with "aa" in "aba" gives "aabaa".
        rest = found + targetLength;
    }
    out.appendElementString(rest);
    return out.getElementString();
}

char *replaceAll(const char *inHaystack, const char *inTarget, const char *inSubstitute,
                 char *outFound) {
    *outFound = false;
    if (inTarget[0] == '\0') {
        return stringDuplicate(inHaystack);
    }
    // Rescanning from the start after each replacement would never end when
    // the substitute holds the target; such a call replaces in one pass.
    if (strstr(inSubstitute, inTarget) != nullptr) {
        return replaceForward(inHaystack, inTarget, inSubstitute, outFound);
    }
    char *current = stringDuplicate(inHaystack);
    char found = true;
    while (found) {
        // Each round searches the new text from its start, so a match formed by an earlier
        // replacement is replaced as well: removing "ab" from "aabb" leaves "ab", then "".
        char *next = replaceOnce(current, inTarget, inSubstitute, &found);
        delete[] current;
        current = next;
        if (found) {
            *outFound = true;
        }
    }
    return current;
}

char *replaceTargetListWithSubstituteList(const char *inHaystack,
                                          SimpleVector<char *> *inTargetVector,
                                          SimpleVector<char *> *inSubstituteVector) {
    char *current = stringDuplicate(inHaystack);
    int count = inTargetVector->size();
    // Entries without a partner in the other list are ignored.
    if (inSubstituteVector->size() < count) {
        count = inSubstituteVector->size();
    }
    for (int i = 0; i < count; i++) {
        char found;
        // Pairs apply in order, each to the result of the one before: with "a" to "b" and then "b"
        // to "c", "a" ends as "c". Reordering the lists can change the outcome.
        char *next = replaceAll(current, *inTargetVector->getElement(i),
                                *inSubstituteVector->getElement(i), &found);
        delete[] current;
        current = next;
    }
    return current;
}

static bool isTokenSpace(char inC) {
    return inC == ' ' || inC == '\t' || inC == '\r' || inC == '\n';
}

SimpleVector<char *> *tokenizeString(const char *inString) {
    SimpleVector<char *> *tokens = new SimpleVector<char *>();
    const char *c = inString;
    while (true) {
        // Skipping the whole run of spaces first means that no token is empty; blank input gives
        // an empty vector.
        while (*c != '\0' && isTokenSpace(*c)) {
            c++;
        }
        if (*c == '\0') {
            break;
        }
        const char *start = c;
        while (*c != '\0' && !isTokenSpace(*c)) {
            c++;
        }
        tokens->push_back(copyRange(start, (size_t)(c - start)));
    }
    return tokens;
}

char *trimWhitespace(const char *inString) {
    const char *start = inString;
    while (*start != '\0' && isTokenSpace(*start)) {
        start++;
    }
    const char *end = start + strlen(start);
    // The bound stops the walk at start, so all-blank text, where start already stands on the NUL,
    // gives "".
    while (end > start && isTokenSpace(end[-1])) {
        end--;
    }
    return copyRange(start, (size_t)(end - start));
}

char *vautoSprintf(const char *inFormatString, va_list inArgs) {
    int bufferSize = 50;
    char *buffer = new char[bufferSize];
    va_list args;
    // vsnprintf uses up the list it is given. Working on a copy leaves inArgs intact for the
    // second pass, which needs the same arguments again.
    va_copy(args, inArgs);
    int length = vsnprintf(buffer, (size_t)bufferSize, inFormatString, args);
    va_end(args);

    if (length < 0) {
        // Formatting error: there is no text to give.
        buffer[0] = '\0';
        return buffer;
    }
    // The length excludes the NUL, so 49 characters still fit in the 50 bytes, while 50 characters
    // were cut short and need the second pass.
    if (length < bufferSize) {
        char *result = stringDuplicate(buffer);
        delete[] buffer;
        return result;
    }
    delete[] buffer;
    buffer = new char[length + 1];
    va_copy(args, inArgs);
    vsnprintf(buffer, (size_t)length + 1, inFormatString, args);
    va_end(args);
    return buffer;
}

char *autoSprintf(const char *inFormatString, ...) {
    va_list args;
    va_start(args, inFormatString);
    char *result = vautoSprintf(inFormatString, args);
    va_end(args);
    return result;
}
