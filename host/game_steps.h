// What the window program tells the player of the running game, since nothing
// of it is drawn: read from guest memory at the game's swaps, each step once,
// as a log line. The mode manager logs the modes it starts itself; this adds
// a mode switched in by the running mode's own task (the hub's start of a
// match switches the selection screen in that way), the menu hub's list and
// entry under its cursor while its menu takes the player's input, the
// selection screen's states, each bout's opening with who plays each side,
// and each round's end with its result, the side that took it and the bout's
// outcome once a round decides it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zuk {

// The selection screen's task node (found by its descriptor among the task
// pool's nodes in use), 0 when none runs.
uint32_t FindSelectionScreen();

// Where the game is, as the last look found it (for the debug statistics' rows): its mode, the
// screen's own step in it, and whether the selection waits for a second player.
struct GameStatus {
    int32_t mode = -1;
    int32_t sceneState = -1;
    int32_t hubList = -1;   // the menu hub's list while its menu takes input; -1 else
    int32_t hubEntry = -1;  // the entry under its cursor (-1: none open)
    int32_t selectionState = -1;
    // The selection waits at its side selection for the side nobody plays yet, which a pad's
    // confirm takes: the side (0, 1) and the pad of the side that joined (-1: none known).
    int32_t waitingSide = -1;
    int32_t joinedPad = -1;

    friend bool operator==(const GameStatus&, const GameStatus&) = default;
};

// The game's mode by name ("the selection"), empty for a mode without one.
std::string ModeName(int32_t mode);
// The rows of the statistics overlay that say where the game is: "Mode 10 (the selection),
// selection state 2", and the selection's wait for a second player with the keys that join.
std::vector<std::string> GameStatusRows(const GameStatus& status);
// The selection's wait for a second player in words, with the pads and keys that can join:
// "waiting for a second player to join: pad 2, keys ...".
std::string JoinWaitText(int32_t joinedPad);

class GameSteps {
public:
    // The steps since the last look, in the order above; none on the first
    // look but what already shows then. The selection's wait for a second
    // player is told once as it begins.
    std::vector<std::string> Look();
    const GameStatus& status() const { return status_; }

private:
    GameStatus status_;
    int32_t mode_ = -1;
    uint32_t modeTask_ = 0, modeSerial_ = 0;
    int32_t hubDepth_ = -1, hubCursor_ = -2;
    uint32_t selectionScreen_ = 0;
    int32_t selectionState_ = -1;
    bool boutOpening_ = false;
    bool roundOver_ = false;
    bool announcing_ = false;
};

}  // namespace zuk
