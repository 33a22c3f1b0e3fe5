// The title, the attract showcase and their demo cursors.
#include "game/flow/attract_modes.h"

#include "game/fight/tasks/match_support.h"
#include "game/flow/character_tables.h"
#include "game/flow/front_modes.h"
#include "game/flow/scene_records.h"
#include "game/framework/random.h"
#include "zuk/log.h"

namespace game::flow {

namespace {

constexpr int32_t kLastCursor = 24;
constexpr int32_t kCursorPositions = 25;
constexpr int32_t kShuffleSteps = 100;

bool CursorAvailable(int32_t cursor, int32_t column) {
    return CallRegistered<&fight::IsVariantAvailable>(GetCharacterCode(cursor), column, 0) != 0;
}

// Moves a cursor to the next available character. The console called itself
// until one turned up, for ever when none is; here at most the 25 positions
// are walked, and with none available the cursor and its lap counter stay
// (said once).
void AdvanceCursor(be<int32_t>& cursor, be<int32_t>& lap, int32_t column) {
    const int32_t startCursor = cursor, startLap = lap;
    for (int32_t step = 0; step < kCursorPositions; ++step) {
        cursor = cursor + 1;
        if (cursor > kLastCursor) {
            cursor = 0;
            lap = lap + 1;
        }
        if (CursorAvailable(cursor, column)) return;
    }
    cursor = startCursor;
    lap = startLap;
    if (FrontModes()->cursorWalkLogged == 0) {
        FrontModes()->cursorWalkLogged = 1;
        ZUK_LOG_WARN("core", "Demo cursor: no character is available in column {}; the cursor stays", column);
    }
}

}  // namespace

GuestAddress ClearDemoCursorsA() {
    GameState& game = *GetGameState();
    game.demoCursorA = 0;
    game.demoLapA = 0;
    return GuestAddressOf(&game.demoLapA);
}
GUEST_ROUTINE_AT(0x821D1A50, ClearDemoCursorsA);

void AdvanceDemoCursorA() {
    GameState& game = *GetGameState();
    AdvanceCursor(game.demoCursorA, game.demoLapA, 2);
}
GUEST_ROUTINE_AT(0x821D1A70, AdvanceDemoCursorA);

void AdvanceDemoCursorB() {
    GameState& game = *GetGameState();
    AdvanceCursor(game.demoCursorB, game.demoLapB, 3);
}
GUEST_ROUTINE_AT(0x821D1C60, AdvanceDemoCursorB);

void ShuffleDemoCursorB() {
    GameState& game = *GetGameState();
    game.demoCursorB = 0;
    game.demoLapB = 0;
    const int32_t n = framework::CrtRand() % kShuffleSteps;
    for (int32_t i = 0; i < n; ++i) AdvanceDemoCursorB();
}
GUEST_ROUTINE_AT(0x821D3620, ShuffleDemoCursorB);

GUEST_PENDING_AT(0x821D1678, PickAttractEntry, (int32_t entry), entry);

}  // namespace game::flow
