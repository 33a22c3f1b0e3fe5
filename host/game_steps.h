// What the window program tells the player of the running game, since nothing
// of it is drawn: read from guest memory at the game's swaps, each step once,
// as a log line. The mode manager logs the modes it starts itself; this adds
// a mode switched in by the running mode's own task (the hub's start of a
// match switches the selection screen in that way), the menu hub's list and
// entry under its cursor while its menu takes the player's input, and the
// selection screen's states.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zuk {

// The selection screen's task node (found by its descriptor among the task
// pool's nodes in use), 0 when none runs.
uint32_t FindSelectionScreen();

class GameSteps {
public:
    // The steps since the last look, in the order above; none on the first
    // look but what already shows then.
    std::vector<std::string> Look();

private:
    int32_t mode_ = -1;
    uint32_t modeTask_ = 0, modeSerial_ = 0;
    int32_t hubDepth_ = -1, hubCursor_ = -2;
    uint32_t selectionScreen_ = 0;
    int32_t selectionState_ = -1;
};

}  // namespace zuk
