// The texts of the progress storage's message boxes and notices: the system
// table's (kind 16) entries the storage job names for each box's title, text
// and buttons, the saving notice and the save's own name. Made up, one short
// sentence each, so that a player answering a box in the window reads what
// it asks.
#include <vector>

#include "tools/fixture_game/fixture_game.h"

namespace fixture {

const std::vector<NamedText>& StorageTexts() {
    static const std::vector<NamedText> texts{
        // The save's name on the storage device.
        {0x100000AD, "Fixture game progress"},
        // The titles.
        {0x10000024, "Saving"},
        {0x10000025, "Storage device"},
        {0x10000026, "Load failed"},
        {0x10000027, "Save failed"},
        {0x10000028, "No saved progress"},
        // The boxes' texts.
        {0x10000001, "Saving. Do not switch off."},
        {0x1000000D, "No saved progress was found on the storage device. Make a new save?"},
        {0x1000001A, "No storage device is chosen. Without one, progress is not saved."},
        {0x100000C3, "The storage device was removed. Without one, progress is not saved."},
        // What went wrong, by what the job was doing: saving, making the
        // new save, loading.
        {0x100000BD, "The storage device was removed. The progress was not saved."},
        {0x1000001B, "The storage device was removed. No new save was made."},
        {0x10000011, "The storage device was removed. The saved progress was not loaded."},
        {0x10000005, "This save belongs to another player and cannot be used."},
        {0x10000019, "A new save could not be made."},
        {0x1000001F, "The progress could not be saved. The storage device may be full or locked."},
        {0x100000BC, "There is not enough free space on the storage device for a new save."},
        {0x10000010, "The saved progress could not be loaded."},
        {0x10000091, "The storage device refused the save."},
        {0x100000C0, "The save on the storage device is damaged. The progress was not saved."},
        {0x1000000F, "The save on the storage device is damaged."},
        // The buttons.
        {0x1000002A, "Continue without saving"},
        {0x100000B9, "Back"},
        {0x1000002E, "OK"},
        {0x10000030, "Make a new save"},
        {0x10000031, "Not now"},
        // The saving notice: a new save, then any later one.
        {0x1000000A, "Making a new save..."},
        {0x100000A9, "Saving..."},
    };
    return texts;
}

}  // namespace fixture
