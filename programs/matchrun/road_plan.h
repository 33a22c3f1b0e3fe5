// The roads matchrun knows: each a plan of one run of the whole game from the
// image's entry point, through the title and the hub by pad presses, into one
// game mode and its bouts, to where that mode ends. A plan says what the
// road's players press (side 1 on pad 0 on every screen, the selection's
// presses of both pads, how the pads play the match), what the road must pass
// and where it stops; the road (road_run.h) runs the game and notes what it
// passes.
//
// The plans live in programs/matchrun/roads/, a file a road or a family of
// roads: each file FILE.cpp defines `void AddRoads_FILE(RoadList& roads)`,
// which adds its plans; the build lists the folder's files
// (road_families.inc), so a new road is a new file (or an entry in a
// family's file) and nothing else changes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/records/game_modes.h"
#include "runtime/input/input.h"

namespace matchrun {

struct RoadResult;

// The hub's presses to the entry of game mode `mode`: a confirm on list 0's
// entry opens the game modes' list, a press down for each entry above the
// mode's, and a confirm starts it.
std::vector<uint16_t> HubPressesTo(game::flow::GameMode mode);

// Side 1's presses on a screen of its own (a flow mode other than the
// selection and the match), in order each time the mode starts: each after
// a wait drawn from the road's seed (the first a little longer, past the
// screen's opening), held for a few frames. The buttons are the console
// pad's.
struct ScreenPresses {
    int32_t mode;
    std::vector<uint16_t> buttons;
};

// A press on the selection screen at a frame into its mode (counted from the
// mode's start), held for `frames` frames: `pad` 0 is side 1, 1 side 2.
struct SelectPress {
    uint32_t frame;
    uint32_t frames;
    int pad;
    uint16_t buttons;
    int16_t stickX;
};

// How the pads play a match. With both pads, each plays the bout's script
// (fight_script.h) for its own side, as two players do; with the people's
// sides, a pad plays its side's script while a person plays that side (its
// fighter's control kind 0) and is still while the computer does.
enum class MatchPads : uint8_t { kBothPads, kPeoplesSides };

// What the road sees at the end of a frame, for a plan's own presses and its
// stop.
struct RoadFrame {
    uint32_t frame = 0;   // 1-based
    int32_t mode = -1;    // the current flow mode
    uint32_t inMode = 0;  // frames since it started (0 on its first)
    int32_t sceneState = 0;
    int32_t stateFrames = 0;
    int32_t gameMode = 0;
    int32_t outcome = 0;  // the outcome code the game holds
    uint32_t bouts = 0;   // bouts opened so far
    uint32_t rounds = 0;  // rounds the current bout has decided
};

// What a road must have passed by its end: each mode and scene state here
// at least once (a leg started later, `--road-from`, passes over the
// modes), and at least these many bouts and result screens. The road fails
// (naming what it missed) when it stops without them.
struct RoadExpectations {
    std::vector<int32_t> modes;
    std::vector<int32_t> sceneStates;
    uint32_t bouts = 0;
    uint32_t resultScreens = 0;
    // Lines the plan's own watch must have noted, each the beginning of one.
    std::vector<std::string> notes;
};

// What a plan's own watch gets after each frame: what the road passed so far
// and sees now, the pads for the next frame (which it may change, after the
// script and the plan's own presses), a memory of its own kept from frame to
// frame of the run (zero at the road's start), and the road's notes, to
// which it adds a line for each thing of its mode it sees (printed as the
// road's other lines are, "road: LINE (frame N)", and kept for the summary).
class RoadWatch {
public:
    RoadWatch(const RoadResult& road, const RoadFrame& now, zuk::input::Gamepad* pads, std::array<int32_t, 16>& memory,
              std::function<void(std::string)> note)
        : road(road), now(now), pads(pads), memory(memory), note_(std::move(note)) {}
    void Note(std::string line) { note_(std::move(line)); }

    const RoadResult& road;
    const RoadFrame& now;
    zuk::input::Gamepad* pads;  // two: side 1's and side 2's
    std::array<int32_t, 16>& memory;

private:
    std::function<void(std::string)> note_;
};

struct RoadPlan {
    std::string name;   // `matchrun --road NAME`
    std::string about;  // one line: what it plays
    // The game mode the hub's entry begins, which the road's leg start
    // (`--road-from 10`) begins as the hub would, with the entry's argument.
    int16_t gameMode = 0;
    int16_t gameModeArgument = 0;
    // Side 1's presses on the screens before and between the matches.
    std::vector<ScreenPresses> screens;
    // The selection's presses, each time it runs.
    std::vector<SelectPress> selection;
    MatchPads match = MatchPads::kBothPads;
    // The console's settings the road plays under (its family settings, say),
    // set on the system services before the game starts; none: the services'
    // defaults.
    std::function<void()> consoleSettings;
    // Presses of the plan's own, over the script's: called after each frame
    // with what the road passed so far, what it sees now and the pads the
    // script chose for the next frame, which it may change.
    std::function<void(const RoadResult&, const RoadFrame&, zuk::input::Gamepad pads[2])> ownPresses;
    // The plan's own watch of what its mode shows (the screens and records
    // the road does not follow itself), and its presses on them.
    std::function<void(RoadWatch&)> watch;
    // The pads pulled out for the next frame, one bit a pad (bit 0 pad 0),
    // called after the presses; an unplugged pad reads as no controller
    // until a frame leaves its bit clear. None: both stay plugged in.
    std::function<uint32_t(const RoadResult&, const RoadFrame&)> unplugged;
    // Pads 3 and 4 plugged in from the start and never pressed (a person at
    // each, idle), when set; else only pads 1 and 2 are there.
    bool fourPads = false;
    // Where the road ends: called after each frame; true ends it there.
    // `stopLine` says where, in the road's line as it ends ("the second
    // bout's fight starts") and its failure when it does not get there ("its
    // second bout's fight").
    std::function<bool(const RoadResult&, const RoadFrame&)> stop;
    std::string stopLine;
    std::string stopGoal;
    // The most frames the road runs when no count is given (`--frames`).
    uint32_t frameBound = 10'000;
    RoadExpectations expect;
    // A road played by two programs (road_pair.h) names the plans of its
    // sides, the host's and the joiner's (each a plan of its own, perhaps
    // the same one); its own plan then gives only its name, its line and its
    // bound of frames, and its `consoleSettings` are made on each side after
    // that side's plan's own. Empty: a road of one program.
    std::string pairHost;
    std::string pairJoiner;
    // Whether each side of such a road has a user-data folder of its own
    // (the console's storage device; without one the start menu's load fails
    // and the hub comes back, as on a console with no device).
    bool pairUserData = true;
    // A plan that is only a side of such a road (its other side must be
    // there): `--list-roads` leaves it out and `--road` refuses it alone.
    bool pairSideOnly = false;
    // The frames a side of such a road may run on alone once the other
    // side's road has reached its end, to reach its own (its stop and what
    // it expects: on a network that delays, one side may be a frame or two
    // behind the other), out of lock step and hearing nothing from the other
    // side; 0: it ends with the other's.
    uint32_t pairRunOn = 0;
    // A third party of such a road, in the host's program: called after each
    // of the host's frames, before the joiner hears of it, with the frame,
    // the service's folder and the first of the run's two host ports, and
    // once more when both sides have ended (`last`). What it sends reaches
    // the sides' sockets, what it writes is in the folder for their next
    // frames; a line it answers fails the road (said at its end), and each
    // side notes which of the kinds of datagram its network dropped. None:
    // nobody else is on the network.
    std::function<std::string(uint32_t frame, bool last, const std::string& folder, uint16_t portBase)> pairThirdParty;
};

class RoadList {
public:
    void Add(RoadPlan plan) { plans_.push_back(std::move(plan)); }
    const std::vector<RoadPlan>& plans() const { return plans_; }

private:
    std::vector<RoadPlan> plans_;
};

// Every road, by name.
const std::vector<RoadPlan>& AllRoads();
// The road of that name, or null.
const RoadPlan* FindRoad(std::string_view name);
// `--road` alone: the versus road.
inline constexpr std::string_view kDefaultRoad = "versus";

// Stops of more than one road.
// The first fight frame of the road's second bout.
bool StopsAtSecondBoutFight(const RoadResult& road, const RoadFrame& now);
// Mode `mode` has started after the road's bouts (`bouts` of them at least):
// the road came back there.
std::function<bool(const RoadResult&, const RoadFrame&)> StopsWhenModeStartsAfterBouts(int32_t mode, uint32_t bouts);
// Side 1 presses on in a fight (the scene flow's fight state): it walks up to
// the opponent and jabs until the opponent's life is gone, in place of the
// pads the road's script chose for the frame; on every other frame the pads
// stay as they are.
void PressOnInTheFight(const RoadFrame& now, zuk::input::Gamepad pads[2]);
// Side 1 presses on behind its guard in a fight, for a computer that trades
// blow for blow: it walks up to the opponent, then keeps its guard and strikes
// only when the opponent is open (staggered by a strike its guard blocked,
// flinching from one that landed, or standing idle, on a jab's rhythm), never
// while its own strike still plays.
void PressOnBehindTheGuard(const RoadFrame& now, zuk::input::Gamepad pads[2]);
// How many times the road has entered scene state `state` so far.
uint32_t TimesEntered(const RoadResult& road, int32_t state);
// Mode `mode` has started after the plan's watch noted a line beginning
// with `note`: the road came back there.
std::function<bool(const RoadResult&, const RoadFrame&)> StopsWhenModeStartsAfterNote(int32_t mode, std::string note);
// Whether the road's notes hold a line beginning with `text`.
bool Noted(const RoadResult& road, std::string_view text);
// How many times mode `mode` has started on the road so far.
uint32_t TimesStarted(const RoadResult& road, int32_t mode);

}  // namespace matchrun
