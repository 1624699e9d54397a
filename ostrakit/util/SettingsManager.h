// User settings, one small text file per setting: "<folder>/<name>.ini",
// holding the values joined by "\n".  Reading splits the file at runs of
// whitespace, so each value is one word.  Missing or unreadable files read
// as absent settings; nothing is printed.
//
// Writes replace the file atomically (a temporary file beside it, then a
// rename), so a crash leaves either the old or the new value.  The settings
// folder is never created: without it, writes do nothing and return false.
#ifndef OSTRAKIT_SETTINGS_MANAGER_H
#define OSTRAKIT_SETTINGS_MANAGER_H

#include <stdio.h>

#include "ostrakit/util/SimpleVector.h"

class SettingsManager {
  public:
    // Initially "settings", relative to the working directory.
    static void setDirectoryName(const char *inName);
    static char *getDirectoryName();

    // A new vector of new strings (the caller frees both); empty when the
    // file is missing, unreadable or holds only whitespace.
    static SimpleVector<char *> *getSetting(const char *inSettingName);

    // A new copy of the first word, or null.
    static char *getStringSetting(const char *inSettingName);

    // The first word as a decimal int.  Leading digits count ("12abc" is
    // 12); no digits, or a value outside the int range, is not found.
    static int getIntSetting(const char *inSettingName, bool *outValueFound);
    static int getIntSetting(const char *inSettingName, int inDefaultValue);

    // The first word as a float; no number, or one that is not finite, is
    // not found.
    static float getFloatSetting(const char *inSettingName, bool *outValueFound);
    static float getFloatSetting(const char *inSettingName, float inDefaultValue);

    // Each returns true when the file was written.
    static bool setSetting(const char *inSettingName, SimpleVector<char *> *inSettingVector);
    static bool setSetting(const char *inSettingName, const char *inSettingValue);
    static bool setSetting(const char *inSettingName, int inSettingValue);
    static bool setSetting(const char *inSettingName, float inSettingValue);

    // Like setSetting, but the file is readable and writable by its owner
    // only (mode 0600) from the moment it is created; for secrets such as a
    // login's download code.
    static bool setPrivateSetting(const char *inSettingName, const char *inSettingValue);
    static bool setPrivateSetting(const char *inSettingName, SimpleVector<char *> *inSettingVector);

    // "<folder>/<name>.ini" / "<folder>/<name>.<extension>"; new strings.
    static char *getSettingsFileName(const char *inSettingName);
    static char *getSettingsFileName(const char *inSettingName, const char *inExtension);

    // The setting's "ini" file opened with an fopen mode, or null.
    static FILE *getSettingsFile(const char *inSettingName, const char *inReadWriteFlags);

  protected:
    static bool writeSetting(const char *inSettingName, SimpleVector<char *> *inSettingVector,
                             bool inOwnerOnly);
};

#endif
