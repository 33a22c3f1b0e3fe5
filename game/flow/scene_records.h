// Records of the scene flow that the framework reads and writes: the game
// state block, the mode record with the screen fade's fields, and the table of
// named arena records. Only the fields in use so far are declared; the rest of
// each record belongs to the scene flow.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/arena.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::flow {

// ---- the game state -----------------------------------------------------------------

inline constexpr GuestAddress kGameStateAddress = 0x825A01B0;

// The block from the base that most code addresses it by (stage fields lie
// below the base and are the stage code's).
struct GameState {
    be<int16_t> sceneHold;           // +0x000
    be<int16_t> matchPhase;          // +0x002  1: the set-up speed factor applies; 2: no same-frame flag
    uint8_t pad_004[0x06];           // +0x004
    be<int16_t> short0A;             // +0x00A
    uint8_t pad_00C[0x04];           // +0x00C
    be<int16_t> matchRunning;        // +0x010  the pair task runs
    uint8_t pad_012[0x0C];           // +0x012
    be<int16_t> gameMode;            // +0x01E
    uint8_t pad_020[0x04];           // +0x020
    be<int32_t> word24;              // +0x024
    be<int32_t> sceneState;          // +0x028
    uint8_t pad_02C[0x0C];           // +0x02C
    be<uint32_t> sideWords[2];       // +0x038  published by the fighter update tasks
    uint8_t pad_040[0x10];           // +0x040
    be<int32_t> modeSetB;            // +0x050  non-zero: the second per-mode value set
    be<int32_t> sceneKind;           // +0x054  written through SetSceneKindForMode
    uint8_t pad_058[0x04];           // +0x058
    be<uint32_t> word5C;             // +0x05C  0 at start
    be<uint32_t> word60;             // +0x060  0 at start
    uint8_t pad_064[0x2C];           // +0x064
    be<int16_t> profileGroupSelect;  // +0x090  the debug selector; its profile group is highlighted
    uint8_t pad_092[0x4A];           // +0x092
    be<uint32_t> controllingPlayer;  // +0x0DC  the controlling player's fighter record, or 0
    uint8_t pad_0E0[0x48];           // +0x0E0
    be<uint32_t> throwFrames;        // +0x128  0 when a throw is set up
    uint8_t pad_12C[0x30];           // +0x12C
    be<int32_t> word15C;             // +0x15C  1: alternative voices
    uint8_t pad_160[0x44];           // +0x160
    be<uint32_t> levelWindowTable;   // +0x1A4
    uint8_t pad_1A8[0x20];           // +0x1A8
    be<int32_t> sceneBufferTurn;     // +0x1C8  the scene buffer the next request with -1 gets
};
static_assert(offsetof(GameState, matchPhase) == 0x02 && offsetof(GameState, short0A) == 0x0A);
static_assert(offsetof(GameState, matchRunning) == 0x10 && offsetof(GameState, gameMode) == 0x1E);
static_assert(offsetof(GameState, word24) == 0x24 && offsetof(GameState, sceneState) == 0x28);
static_assert(offsetof(GameState, sideWords) == 0x38 && offsetof(GameState, modeSetB) == 0x50);
static_assert(offsetof(GameState, throwFrames) == 0x128 && offsetof(GameState, word15C) == 0x15C);
static_assert(offsetof(GameState, levelWindowTable) == 0x1A4);
static_assert(offsetof(GameState, sceneKind) == 0x54);
static_assert(offsetof(GameState, word5C) == 0x5C && offsetof(GameState, word60) == 0x60);
static_assert(offsetof(GameState, profileGroupSelect) == 0x90);
static_assert(offsetof(GameState, controllingPlayer) == 0xDC);
static_assert(offsetof(GameState, sceneBufferTurn) == 0x1C8);
static_assert(sizeof(GameState) == 0x1CC);  // the part declared so far

inline GuestPtr<GameState> GetGameState() { return GuestPtr<GameState>(kGameStateAddress); }

// Byte +2 of the controlling player's fighter record: the player's pad.
inline constexpr uint32_t kFighterPadOffset = 2;

// ---- the mode record ------------------------------------------------------------------

inline constexpr GuestAddress kModeControlAddress = 0x8257E3F8;

// The screen fade's fields inside the mode record (its +0x30..+0x57).
struct FadeBlock {
    be<int32_t> fadeMode;  // +0x00  0 idle, 1 out, 2 in, 3 out from the current level
    be<int32_t> covered;   // +0x04  1 once a fade ended covered
    be<int32_t> fadeHold;  // +0x08
    be<int32_t> dimHold;   // +0x0C
    be<float> fadeRate;    // +0x10
    be<float> fadeLevel;   // +0x14
    uint8_t pad_18[12];    // +0x18
    be<float> dimLevel;    // +0x24  1.0 full brightness
};
static_assert(sizeof(FadeBlock) == 0x28);

struct ModeControl {
    be<int32_t> currentMode;                    // +0x00
    be<int32_t> requestedMode;                  // +0x04
    be<int32_t> previousMode;                   // +0x08
    be<int32_t> framesInMode;                   // +0x0C
    uint8_t pad_10[4];                          // +0x10
    be<int32_t> defaultModeRuns;                // +0x14
    GuestPtr<framework::TaskNode> managerTask;  // +0x18
    GuestPtr<framework::TaskNode> modeTask;     // +0x1C
    be<int32_t> managerLevel;                   // +0x20
    be<int32_t> modeTaskLevel;                  // +0x24
    be<int32_t> systemSubState;                 // +0x28
    be<int32_t> savedSubState;                  // +0x2C
    FadeBlock fade;                             // +0x30
    be<int32_t> popupDone;                      // +0x58
    uint8_t pad_5C[4];                          // +0x5C
    be<int16_t> short60;                        // +0x60
    be<int16_t> attractEntry;                   // +0x62
};
static_assert(offsetof(ModeControl, fade) == 0x30);
static_assert(offsetof(ModeControl, fade) + offsetof(FadeBlock, fadeRate) == 0x40);
static_assert(offsetof(ModeControl, fade) + offsetof(FadeBlock, fadeLevel) == 0x44);
static_assert(offsetof(ModeControl, fade) + offsetof(FadeBlock, dimLevel) == 0x54);
static_assert(offsetof(ModeControl, popupDone) == 0x58 && offsetof(ModeControl, attractEntry) == 0x62);
static_assert(sizeof(ModeControl) == 0x64);

inline GuestPtr<ModeControl> GetModeControl() { return GuestPtr<ModeControl>(kModeControlAddress); }

// ---- named arenas ------------------------------------------------------------------------

inline constexpr GuestAddress kNamedArenaTableAddress = 0x8257DF98;
inline constexpr int kNamedArenaCount = 20;

inline GuestPtr<framework::NamedArena> GetNamedArena(int index) {
    return GuestPtr<framework::NamedArena>(kNamedArenaTableAddress) + index;
}

}  // namespace game::flow
