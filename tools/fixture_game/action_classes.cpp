// The fixture game's class tables of the computer's 28 action objects: a
// two-slot table a class (Start, then Update), in the opponent's values block
// after its band table, and the class word of each object naming its table (the
// start-up's initialisers give each object its word). Every Start is known
// (the walk of style 25 clears its direction, the others start with nothing)
// and so is style 25's Update (the random walk); which Update each other class
// holds is the image's own choice, made up here by role: one routine a class,
// the styles the practice dummy's page offers first, the four mirror images
// of routines already given (direction 4 for 6, down for up) on the styles no
// page offers.
#include <cstddef>
#include <string>
#include <string_view>

#include "game/opponent/cpu_records.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/opponent_values.h"
#include "tools/fixture_game/select_files.h"

namespace fixture {

namespace {

struct ActionClass {
    int32_t style;
    std::string_view update;  // the Update routine's qualified name
};

// In the objects' order (game::opponent::kCpuActionStyles).
constexpr ActionClass kActionClasses[game::opponent::kCpuActionObjectCount] = {
    {5, "game::opponent::CpuActionWaitStep"},
    {6, "game::opponent::CpuActionDownPressChain"},
    {7, "game::opponent::CpuActionPress40UnlessTest2"},
    {8, "game::opponent::CpuActionDownHoldChain"},
    {9, "game::opponent::CpuActionAnswerTests20And21"},
    {10, "game::opponent::CpuActionAnswerTests19And18"},
    {11, "game::opponent::CpuActionPressDir6UnlessTest2"},
    {12, "game::opponent::CpuActionDir6HoldChain"},
    {13, "game::opponent::CpuActionDownHoldWhileTest9"},
    {14, "game::opponent::CpuActionUpHoldWhileTest9"},
    {15, "game::opponent::CpuActionPressDir4UnlessTest2"},
    {16, "game::opponent::CpuActionDir4HoldChain"},
    {19, "game::opponent::CpuActionHoldUpDir4And40"},
    {20, "game::opponent::CpuActionTapDownThenWaitVariable5"},
    {21, "game::opponent::CpuActionTapButton200"},
    {22, "game::opponent::CpuActionTapButton100"},
    {23, "game::opponent::CpuActionTapButton20"},
    {24, "game::opponent::CpuActionTapRandomPair"},
    {25, "game::opponent::CpuActionRandomWalk"},
    {26, "game::opponent::CpuActionSignalVariable29A"},
    {27, "game::opponent::CpuActionSignalVariable29B"},
    {28, "game::opponent::CpuActionAnswerOpponentMotion"},
    {31, "game::opponent::CpuActionWatchVariable9"},
    {32, "game::opponent::CpuActionWaitThenAnswer"},
    {33, "game::opponent::CpuActionDownThenAnswer"},
    {34, "game::opponent::CpuActionHoldUp40"},
    {37, "game::opponent::CpuActionHoldUpDir6And40"},
    {38, "game::opponent::CpuActionTapUpThenWaitVariable5"},
};

}  // namespace

void AddActionClassTables(FixtureGame& game, game::opponent::CpuImageData& values) {
    using game::opponent::kCpuActionObjectCount;
    using game::opponent::kCpuActionStyles;
    using game::opponent::kCpuWalkObjectStyle;
    Bytes tables;
    for (int32_t i = 0; i < kCpuActionObjectCount; ++i) {
        const bool walk = kCpuActionStyles[i] == kCpuWalkObjectStyle;
        SetBe32(tables, 8u * i,
                PlaceholderAddress(walk ? "game::opponent::CpuActionStartClearDirection"
                                        : "game::opponent::CpuActionStartNothing"));
        SetBe32(tables, 8u * i + 4, PlaceholderAddress(kActionClasses[i].update));
    }
    const uint32_t at = kOpponentClassTablesAddress;
    game.PutBytes(at, tables);
    std::string listed;
    for (int32_t i = 0; i < kCpuActionObjectCount; ++i) {
        values.actionClassWords[i] = at + 8u * static_cast<uint32_t>(i);
        values.actionUpdateRoutines[i] = PlaceholderAddress(kActionClasses[i].update);
        std::string_view name = kActionClasses[i].update;
        name.remove_prefix(name.rfind("::") + 2);
        listed += (listed.empty() ? "" : ", ") + std::to_string(kCpuActionStyles[i]) + " " + std::string(name);
    }
    game.Note(
        "image: the computer's action objects' class tables (Start, Update), one a style, each object's class "
        "word naming its table; the Update of each style: " +
        listed);
}

}  // namespace fixture
