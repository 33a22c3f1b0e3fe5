// The resident block shared by the start menu, the menu hub and the
// selection screens: the block marked "KSEL" at the start of the main arena
// of memory mode 2.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math_routines.h"
#include "guest/kit.h"

namespace game::frontend {

inline constexpr uint32_t kSelectResidentMarker = 0x4B53454C;  // "KSEL"
inline constexpr uint32_t kSelectResidentBlockSize = 169984;
inline constexpr uint32_t kSelectResidentClearedBytes = 5624;
inline constexpr uint32_t kSelectResidentScratchSize = 0x28000;

struct SelectResidentBlock {
    be<uint32_t> marker;                         // +0x0000  "KSEL"
    be<uint16_t> menuLoadQueued;                 // +0x0004
    be<uint16_t> selectLoadQueued;               // +0x0006
    be<uint32_t> menuLoad[4];                    // +0x0008  file-load record: [2] done/status, [3] loaded size
    be<uint32_t> selectLoad[4];                  // +0x0018
    be<uint32_t> arena;                          // +0x0028  the NamedArena holding the block
    be<uint32_t> menuData;                       // +0x002C
    uint8_t pad_030[4];                          // +0x0030
    be<uint32_t> selectData;                     // +0x0034
    framework::Float4 highlightVertices[6];      // +0x0038
    framework::Float4 highlightColours[6];       // +0x0098
    uint8_t pad_0F8[5616 - 248];                 // +0x00F8
    be<uint16_t> menuReserved;                   // +0x15F0  1 once the menu file's size is reserved
    uint8_t pad_15F2[6];                         // +0x15F2
    uint8_t selectionRecords[5744 - 5624];       // +0x15F8  built by InitSelectionRecords
    uint8_t scratch[kSelectResidentScratchSize]; // +0x1670
    uint8_t pad_tail[kSelectResidentBlockSize - 5744 - kSelectResidentScratchSize];
};
static_assert(offsetof(SelectResidentBlock, menuLoad) == 8 && offsetof(SelectResidentBlock, selectLoad) == 24);
static_assert(offsetof(SelectResidentBlock, arena) == 40 && offsetof(SelectResidentBlock, menuData) == 44);
static_assert(offsetof(SelectResidentBlock, selectData) == 52);
static_assert(offsetof(SelectResidentBlock, highlightVertices) == 56);
static_assert(offsetof(SelectResidentBlock, highlightColours) == 152);
static_assert(offsetof(SelectResidentBlock, menuReserved) == 5616);
static_assert(offsetof(SelectResidentBlock, selectionRecords) == 5624);
static_assert(offsetof(SelectResidentBlock, scratch) == 5744);
static_assert(sizeof(SelectResidentBlock) == kSelectResidentBlockSize);

// ---- the selection screens' side (not built yet) ----
// Constructs the selection records of the block at `base` (from +5624 on);
// the block's address. Also called ConstructSelectResidentBlock.
GuestAddress InitSelectionRecords(GuestAddress base);  // guest 0x821523E0
// Queues the selection screens' resident file. Also called PrepareSelectResidentData.
void PreloadSelectResidentFile();  // guest 0x82152178

}  // namespace game::frontend
