// The move list record of each fighter: the references into the fighter's
// opponent data file that the computer opponent's data loader fills (read by
// the move list and the fighter's moves), and the move list screen's own
// words.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// The two records lie in the practice mode's state (MoveListRecordOf, game/flow/practice/practice_mode.h).
inline constexpr uint32_t kMoveListRecordStride = 276;
// The loader's references from +28 on (table pointers, pools and offset
// tables per language, mark and placement tables); slot k at +28 + 4k.
inline constexpr int32_t kMoveListDataRefCount = 37;
inline constexpr int32_t kMoveListPages = 8;
// The placement-kind table (+164): a u16 per move.
inline constexpr int32_t kMoveListPlacementKindRef = 34;

struct MoveListRecord {
    be<int32_t> demoFrames;                        // +0x00  frame counter of demonstration state 2
    be<int32_t> extraCounters[3];                  // +0x04  the extra page's counters (cycles of 31, 8, 9)
    be<int32_t> placementFlag;                     // +0x10  1 after a placement of kinds 2, 3 or 5
    uint8_t pad_14[4];                             // +0x14
    be<uint32_t> fighter;                          // +0x18  the FighterRecord whose moves are listed
    be<uint32_t> dataRefs[kMoveListDataRefCount];  // +0x1C  filled by the opponent-data loader
    be<int32_t> rowOverlay;                        // +0xB0  1: the selected row is drawn in a demonstration
    be<int32_t> firstItem[kMoveListPages];         // +0xB4  first visible item of each page
    be<int32_t> cursorRow;                         // +0xD4  0..3
    be<int32_t> page;                              // +0xD8  0..7
    be<int32_t> extraPage;                         // +0xDC  1 while the extra page is shown
    be<int32_t> extraScroll;                       // +0xE0  first visible row of the extra page
    be<int32_t> state;                             // +0xE4  0 menu, 1..6 demonstration
    be<int32_t> idleFrames;                        // +0xE8  idle frames of demonstration state 6
    be<int32_t> frameCounter;                      // +0xEC
    be<int32_t> savedControlMode;                  // +0xF0  the opponent's mode to restore after a demonstration
    be<uint32_t> pageTables[kMoveListPages];       // +0xF4  each page's table, filled by the loader
};
static_assert(offsetof(MoveListRecord, placementFlag) == 16 && offsetof(MoveListRecord, fighter) == 24);
static_assert(offsetof(MoveListRecord, dataRefs) == 28 && offsetof(MoveListRecord, rowOverlay) == 176);
static_assert(offsetof(MoveListRecord, firstItem) == 180 && offsetof(MoveListRecord, cursorRow) == 212);
static_assert(offsetof(MoveListRecord, extraScroll) == 224 && offsetof(MoveListRecord, state) == 228);
static_assert(offsetof(MoveListRecord, frameCounter) == 236 && offsetof(MoveListRecord, savedControlMode) == 240);
static_assert(offsetof(MoveListRecord, pageTables) == 244);
static_assert(sizeof(MoveListRecord) == kMoveListRecordStride);

// Host memory: the byte size of each reference the loader filled (0 where it
// left a slot unset), kept by the loader so that what the move list reads
// stays inside the fighter's file. Derived from the loaded file alone.
struct MoveListRefSizes {
    uint32_t refs[kMoveListDataRefCount] = {};
    uint32_t pages[kMoveListPages] = {};
};
inline MoveListRefSizes g_moveListRefSizes[2];

// The reference slots the move list reads (slot k at +28 + 4k).
inline constexpr int32_t kMoveListCommandPoolRef = 1;      // +32
inline constexpr int32_t kMoveListNamePoolRef = 2;         // +36 + 4 x language
inline constexpr int32_t kMoveListNameOffsetsRef = 11;     // +72 + 4 x language
inline constexpr int32_t kMoveListCommandOffsetsRef = 21;  // +112
inline constexpr int32_t kMoveListDescriptionRef = 22;     // +116 + 4 x language
inline constexpr int32_t kMoveListMarkRef = 31;            // +152, +156, +160
inline constexpr int32_t kMoveListLanguages = 9;

}  // namespace game::flow
