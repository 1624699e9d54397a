// The houses of the page test programs and benchmarks, as map strings
// (cells joined by '#', bottom row first; "id,mobile" and "id:state" as in
// map strings).  Plain text: no drawing, no elements needed.
#pragma once

#include <string>

// 13 x 13, every kind of shipped house object, the door on the left with
// the vault beside it and mobile object 80 beside that.  inSide above 13: the same
// house in the lower left of a larger one of walls.
std::string everyObjectHouse(int inSide = 13);

// The same house with the vault on the far side from the door and no
// mobile object at its side, so a robber has the whole house to cross.
std::string robberyHouse();

// The robbery house with floor for its powered door, so a robber walks from
// the door (cell 78) through the left room into the hall down the middle
// (column 5, cells 18 to 135).
std::string walkingHouse();

// The robber's cell after inStep steps of the walk through it: in by the
// door (78) to the hall (83), up the hall to 135, then down to 18 and up
// again for ever, the shroud opening and closing on both sides.
int walkingHouseCell(int inStep);

// 13 x 13 bare floor and the vault, no walls: the fixed cost of a frame.
std::string bareFloorHouse();

// 13 x 13 exterior walls round bare floor, the door at cell 78 and the
// vault at cell 89.
std::string emptyWalledHouse();
