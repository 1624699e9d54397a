/*
 * Builds the backpack slots and ties the music toggle to the sound and the saved setting, for
 * pages that keep the widgets themselves.
 */
#include "pages/robberyPageParts.h"

#include "music/musicPlayer.h"
#include "ostrakit/game/game.h"
#include "ostrakit/util/SettingsManager.h"
#include "shell/shellState.h"
#include "widgets/Button.h"
#include "widgets/InventorySlotButton.h"

void makeRobberBackpack(InventorySlotButton *outSlots[robberBackpackSlots]) {
    const double columns[2] = {7.25, 8.75};
    const double rows[4] = {4, 2.5, 1, -0.5};
    for (int i = 0; i < robberBackpackSlots; i++) {
        // Fills row by row: i = 5 gives column 1 and row 2, so (8.75, 1).
        outSlots[i] = new InventorySlotButton(tinyFont, columns[i % 2], rows[i / 2], 1 / 32.0);
    }
}

void setMusicToggleTips(SpriteToggleButton *ioToggle) {
    ioToggle->setMouseOverTip(translate("musicOff"));
    ioToggle->setMouseOverTipB(translate("musicOn"));
}

void followMusicToggle(SpriteToggleButton *inToggle) {
    // Toggled means silent, so true sets loudness 0.
    musicOff = inToggle->getToggled();
    setMusicLoudness(musicOff ? 0 : 1.0);
    SettingsManager::setSetting("musicOff", musicOff);
}
