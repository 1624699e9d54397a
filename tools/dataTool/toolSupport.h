// Pieces shared by the commands of the data tool.
#ifndef BRICKLORE_DATA_TOOL_SUPPORT_H
#define BRICKLORE_DATA_TOOL_SUPPORT_H

#include <string>
#include <vector>

#include "ostrakit/io/file/fileUtils.h"

struct ToolOptions {
    std::string elements = "data/gameElements";
    std::string keyFile = "config/settings/signatureKey.ini";
    // In the build folder, so the sheet never lands in the sources.
    std::string out = BRICKLORE_CONTACT_SHEET_DEFAULT;
    // Empty: the "graphics" folder beside the element folder, when it exists.
    std::string graphics;
};

// Reads and validates the key (first word of the file, 28 printable
// characters).  On failure prints why (never the key) and returns false.
bool loadSignatureKey(const std::string &inKeyFile, std::string *outKey);

// Prints why and returns false unless the element folder is a folder.
bool requireElementFolder(const ToolOptions &inOptions);

// What every command that reads the loaded data starts with: reads the key,
// checks the element folder and runs the loaders on it (loadElements).  On
// failure prints why and returns false, with nothing loaded.
bool openElements(const ToolOptions &inOptions);

// The graphics folder: the one given, or "graphics" beside the element
// folder (which need not exist).
std::string graphicsFolder(const ToolOptions &inOptions);

// The picture a tool or painting folder shows, as the loaders pick it: the
// last ".tga" listed, leaving out shade maps when inSkipShadeMaps.  Empty
// when there is none.
std::string lastPicture(const std::string &inFolder, bool inSkipShadeMaps);

// Points the loaders at the folder with the key, collects their problem
// reports, and runs all four loaders in start-up order.
void loadElements(const std::string &inElements, const std::string &inKey);

// Problems the loaders reported during the last loadElements, "path: text".
const std::vector<std::string> &loaderProblems();

// Loading failures (signature mismatches) during the last loadElements.
int loaderFailureCount();

void freeElements();

// Writes inContent unless the file already holds exactly that; true when it
// wrote.  outFailed is set when writing failed.
bool writeIfChanged(const std::string &inPath, const std::string &inContent, bool *outFailed);

// Header facts of a TGA file.
struct TGAInfo {
    bool readable = false;
    std::string problem;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};
TGAInfo readTGAInfo(const std::string &inPath);

// Sorted numeric state folders of an object folder.
std::vector<int> stateFolderNumbers(const std::string &inObjectFolder);

int runSign(const ToolOptions &inOptions);
int runCheck(const ToolOptions &inOptions);
int runContactSheet(const ToolOptions &inOptions);

#endif
