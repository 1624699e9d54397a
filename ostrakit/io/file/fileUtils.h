// String-path forms of the everyday File questions, for code that keeps
// its paths in std::string (the server, the data tool).
#ifndef OSTRAKIT_FILE_UTILS_H
#define OSTRAKIT_FILE_UTILS_H

#include <stdio.h>

#include <string>
#include <vector>

// The whole file, byte for byte.  False (outContent untouched) when it is
// missing, a folder or unreadable.
bool readWholeFile(const std::string &inPath, std::string *outContent);

bool isFolder(const std::string &inPath);

// True for a regular file (not a folder, pipe or device).
bool fileExists(const std::string &inPath);

// The names in a folder except "." and "..", in the order the system lists
// them (the order the game's loaders see); empty when it is no readable
// folder.
std::vector<std::string> listFolder(const std::string &inPath);

// inFolder + "/" + inName, without doubling a trailing "/"; an empty
// folder gives inName.
std::string joinPath(const std::string &inFolder, const std::string &inName);

// fopen for writing ("w", "wb", "a" or "ab") a file only its owner may read:
// created mode 0600, and an existing file made so before anything is
// written.  For files that hold the player's e-mail, requests or answers.
// Null on failure, or for another mode.
FILE *openOwnerOnly(const std::string &inPath, const char *inMode);

#endif
