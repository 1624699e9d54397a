// What the live and the taped robbery pages share: the robber's backpack
// beside the grid and the music toggle.
#ifndef BRICKLORE_ROBBERY_PAGE_PARTS_H
#define BRICKLORE_ROBBERY_PAGE_PARTS_H

class InventorySlotButton;
class SpriteToggleButton;

const int robberBackpackSlots = 8;

// New slots in two columns of four, top row first; the page adds and frees
// them.
void makeRobberBackpack(InventorySlotButton *outSlots[robberBackpackSlots]);

// Tips that name what a click does.
void setMusicToggleTips(SpriteToggleButton *ioToggle);
// After a click: the music follows the toggle and the setting keeps it.
void followMusicToggle(SpriteToggleButton *inToggle);

#endif
