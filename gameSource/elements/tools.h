// Robbery tools: the items a robber carries and uses on tiles.  A table
// loaded once by initTools from <elements>/tools; each picture goes to the
// element picture receiver as it is read.
#ifndef BRICKLORE_TOOLS_H
#define BRICKLORE_TOOLS_H

struct toolRecord {
    int id;
    char *name;
    char *description;
    char *descriptionPlural;
    // The picture was read (a tool without one is skipped).
    bool hasPicture;
    int reach;
};

// Loads every tool folder; calling it again frees the previous table first.
void initTools();
void freeTools();

int getNumToolRecords();
const toolRecord *getToolRecordAt(int inIndex);

// True when 0 <= id < the id space and a loaded tool has the id.  Ids that
// come from outside (backpacks, move lists) must be checked with this first.
bool getToolInRange(int inToolID);

// The record of the tool, owned by the table; null for an id that is no
// loaded tool (a list from a server newer than the data folder may name one).
const toolRecord *getToolRecord(int inToolID);

// Where the tool's record stands in load order (its picture's index for the
// picture receiver); -1 for an id that is no loaded tool.
int getToolRecordIndex(int inToolID);

// For an id that is no loaded tool: "" texts, reach 1 (and no picture, so
// such a tool shows as an empty slot).
int getToolReach(int inToolID);
const char *getToolName(int inToolID);
const char *getToolDescription(int inToolID);
const char *getToolDescriptionPlural(int inToolID);

// Id of the first tool whose folder name equals inName exactly, else -1.
int getToolID(const char *inName);

// New array of every tool id in load order.
int *getFullToolIDList(int *outNumIDs);

// The digest reachSignature.txt holds (new string).
char *computeReachSignature(toolRecord inRecord);

#endif
