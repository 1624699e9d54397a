// Strings cross page, row and widget boundaries as owned std::strings.
// These helpers take what the older "new copy" char * getters hand out.
#ifndef BRICKLORE_OWNED_STRING_H
#define BRICKLORE_OWNED_STRING_H

#include <algorithm>
#include <string>

// A getter's new string as an owned one (freed here; null reads as "").
inline std::string ownedString(char *inNew) {
    std::string owned = inNew != nullptr ? inNew : "";
    delete[] inNew;
    return owned;
}

// Overwrites the text with zero bytes before it is emptied, so no freed
// memory keeps it: for other players' house maps.
inline void wipeString(std::string *ioText) {
    std::fill(ioText->begin(), ioText->end(), '\0');
    ioText->clear();
}

// The same for a plain house map of another player: the handed-out copy
// is wiped before it is freed.
inline std::string ownedMap(char *inNew) {
    std::string owned = inNew != nullptr ? inNew : "";
    if (inNew != nullptr) {
        std::fill(inNew, inNew + owned.size(), '\0');
    }
    delete[] inNew;
    return owned;
}

#endif
