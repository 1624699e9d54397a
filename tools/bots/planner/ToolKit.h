// A robber's tools: tool id and count, as in a backpack.
#ifndef BRICKLORE_BOTS_TOOL_KIT_H
#define BRICKLORE_BOTS_TOOL_KIT_H

#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::pair<int, int>> ToolKit;

// Reads a quantity list ("id:count" joined by "#", "#" for none); false when
// it cannot be read.  Equal ids are added up.
bool toolKitFromText(const std::string &inText, ToolKit *outKit);
// The quantity list of the tools left (counts of 0 are dropped).
std::string toolKitText(const ToolKit &inKit);

#endif
