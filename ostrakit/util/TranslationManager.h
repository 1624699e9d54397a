// The texts the player sees, looked up by short keys in a table loaded from
// "<folder>/<language>.txt" (initially "languages/English.txt").
//
// A language file is a sequence of entries: a key (up to 99 characters, no
// whitespace or double quote), then anything up to a double quote, then the
// text up to the next double quote (newlines included, at most 999
// characters; the rest of a longer text is skipped).  An empty text ends the
// table.  A key that is not in the table translates to itself.
#ifndef OSTRAKIT_TRANSLATION_MANAGER_H
#define OSTRAKIT_TRANSLATION_MANAGER_H

class TranslationManager {
  public:
    // Each of these replaces the table, which frees every text translate()
    // returned before.
    static void setDirectoryName(const char *inName);
    static void setLanguage(const char *inLanguageName);
    static void setLanguageData(const char *inData);

    // New copies.
    static char *getDirectoryName();
    static char *getLanguage();

    // For every file in the folder whose name contains ".txt", the part of
    // the name before it, in listing order.  A new array of new strings;
    // empty with count 0 when the folder is missing or not a folder.
    static char **getAvailableLanguages(int *outNumLanguages);

    // The key's text, owned by the manager and valid until the table is
    // replaced.  A missing key is added with itself as its text.
    static const char *translate(const char *inTranslationKey);

    // Number of entries in the table (for diagnostics).
    static int getNumTranslations();

    static constexpr int MAX_KEY_LENGTH = 99;
    static constexpr int MAX_TEXT_LENGTH = 999;

  protected:
    static void setDirectoryAndLanguage(const char *inDirectoryName, const char *inLanguageName);
    static void setTranslationData(const char *inData);
};

#endif
