// Records of the scene flow: the mode table, the mode tasks' globals and the
// scene state machine's globals. The game state and the mode record every
// area reads are in game/records/game_state.h, the named arenas and the
// scene's parent task in game/records/named_arenas.h. Only the fields in use so far are
// declared; the rest of each record belongs to the scene flow.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/image_constants.h"
#include "game/records/player_setup.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::flow {

// Whether match item `page` is held by either side (the set-up table's
// item words, game/records/player_setup.h).
inline bool IsOptionPageOpen(int page) {
    const uint32_t enable = fight::GetPlayerSetupTable()->entries[0].mask;
    return (enable & *fight::PlayerItemWord(0, page)) != 0 ||
           ((enable >> 16) & (*fight::PlayerItemWord(1, page) & 0xFFFFu)) != 0;
}

// ---- the mode table and the mode tasks' globals -------------------------------------------

// Game-image table of 16-byte entries, ended by the entry whose id is -1,
// whose routines serve every id the table does not list.
inline constexpr GuestAddress kModeTableAddress = 0x8252D2D0;
struct ModeTableEntry {
    be<int32_t> modeId;   // +0x00  -1 ends the table
    be<uint32_t> start;   // +0x04  routine addresses
    be<uint32_t> update;  // +0x08
    be<uint32_t> end;     // +0x0C
};
static_assert(offsetof(ModeTableEntry, update) == 8 && offsetof(ModeTableEntry, end) == 0x0C);
static_assert(sizeof(ModeTableEntry) == 0x10);

// Globals of the mode tasks.
inline constexpr GuestAddress kModeWorkBlockAddress = 0x8257DCF8;
struct ModeWorkBlock {
    be<int32_t> matchWordCopy;       // +0x00
    be<uint32_t> padLatches[4];      // +0x04  presses held back, bit 0x8000 only, pads 0..3
    be<int32_t> titleReturnFlag;     // +0x14  enables the return to the title
    be<int32_t> modeSlotWords[2];    // +0x18
    int8_t jobDoneA;                 // +0x20  done bytes of the system jobs
    int8_t jobDoneB;                 // +0x21
    int8_t jobDoneC;                 // +0x22
    int8_t jobDoneD;                 // +0x23
    be<uint32_t> pictureHolders[2];  // +0x24
    be<uint32_t> titleHolder;        // +0x2C
    be<uint32_t> loadScreenHolder;   // +0x30
    int8_t jobDoneE;                 // +0x34
    int8_t jobDoneF;                 // +0x35
    uint8_t pad_36[2];               // +0x36
    be<int32_t> fighterRestart;      // +0x38
    be<int32_t> titleReturnPress;    // +0x3C
    be<uint32_t> bootBuffer;         // +0x40
};
static_assert(offsetof(ModeWorkBlock, padLatches) == 0x04 && offsetof(ModeWorkBlock, titleReturnFlag) == 0x14);
static_assert(offsetof(ModeWorkBlock, modeSlotWords) == 0x18 && offsetof(ModeWorkBlock, jobDoneA) == 0x20);
static_assert(offsetof(ModeWorkBlock, jobDoneD) == 0x23 && offsetof(ModeWorkBlock, pictureHolders) == 0x24);
static_assert(offsetof(ModeWorkBlock, titleHolder) == 0x2C && offsetof(ModeWorkBlock, loadScreenHolder) == 0x30);
static_assert(offsetof(ModeWorkBlock, jobDoneE) == 0x34 && offsetof(ModeWorkBlock, jobDoneF) == 0x35);
static_assert(offsetof(ModeWorkBlock, fighterRestart) == 0x38 && offsetof(ModeWorkBlock, titleReturnPress) == 0x3C);
static_assert(offsetof(ModeWorkBlock, bootBuffer) == 0x40);
static_assert(sizeof(ModeWorkBlock) == 0x44);
inline GuestPtr<ModeWorkBlock> GetModeWorkBlock() { return GuestPtr<ModeWorkBlock>(kModeWorkBlockAddress); }

// The reset and return requests the mode manager serves.
inline constexpr GuestAddress kModeFlowEventsAddress = 0x8257DD40;
struct ModeFlowEvents {
    be<int32_t> heldReset;           // +0x00  1 after a held-button reset
    be<int32_t> pendingModeSixteen;  // +0x04
    be<int32_t> resetRequest;        // +0x08
    be<int32_t> holdCounters[4];     // +0x0C  per pad, -1 when not held
};
static_assert(offsetof(ModeFlowEvents, resetRequest) == 8 && offsetof(ModeFlowEvents, holdCounters) == 0x0C);
static_assert(sizeof(ModeFlowEvents) == 0x1C);
inline GuestPtr<ModeFlowEvents> GetModeFlowEvents() { return GuestPtr<ModeFlowEvents>(kModeFlowEventsAddress); }

// Cleared by ResetSessionForMode; the word right after the events.
inline constexpr GuestAddress kSessionWordAddress = 0x8257DD5C;
// 0 while pad presses are held back.
inline constexpr GuestAddress kInputReleaseFlagAddress = 0x8252D490;

// ---- the scene state machine's globals ------------------------------------------------

// Game-image table: the handler routine of each scene state 0..23.
inline constexpr GuestAddress kSceneStateHandlerTableAddress = 0x82528DC8;
inline constexpr int kSceneStateCount = 24;
// Cleared at the start of every run; a handler that draws its debug caption sets it.
inline constexpr GuestAddress kDebugCaptionFlagAddress = 0x8257D948;
// Both fighters' countdown flags.
inline constexpr GuestAddress kCountdownFlag0Address = 0x8257F99C;
inline constexpr GuestAddress kCountdownFlag1Address = 0x8259080C;

// ---- named arenas ------------------------------------------------------------------------

// The big block every memory mode carves up, and the memory mode now laid out.
inline constexpr GuestAddress kModeMemoryBaseAddress = 0x8257D91C;
inline constexpr GuestAddress kMemoryModeAddress = 0x8257DF90;
// Game-image data: the 8 bytes of a free arena's name.

}  // namespace game::flow
