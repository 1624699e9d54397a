// Pieces shared by the commands of the data tool.
#ifndef BRICKLORE_DATA_TOOL_SUPPORT_H
#define BRICKLORE_DATA_TOOL_SUPPORT_H

#include <string>
#include <vector>

struct ToolOptions {
    std::string elements = "data/gameElements";
    std::string keyFile = "config/settings/signatureKey.ini";
    std::string out = "contactSheet.tga";
    // Empty: the "graphics" folder beside the element folder, when it exists.
    std::string graphics;
};

// Reads and validates the key (first word of the file, 28 printable
// characters).  On failure prints why (never the key) and returns false.
bool loadSignatureKey(const std::string &inKeyFile, std::string *outKey);

// Points the loaders at the folder with the key, collects their problem
// reports, and runs all four loaders in start-up order.
void loadElements(const std::string &inElements, const std::string &inKey);

// Problems the loaders reported during the last loadElements, "path: text".
const std::vector<std::string> &loaderProblems();

// Loading failures (signature mismatches) during the last loadElements.
int loaderFailureCount();

void freeElements();

std::string joinPath(const std::string &inFolder, const std::string &inName);
bool isFolder(const std::string &inPath);
bool fileExists(const std::string &inPath);
std::vector<std::string> listFolder(const std::string &inPath);
bool readWholeFile(const std::string &inPath, std::string *outContent);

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
