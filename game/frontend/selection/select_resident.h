// The resident block shared by the start menu, the menu hub and the
// selection screens: the block marked "KSEL" at the start of the main arena
// of memory mode 2.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/frontend/selection/picker_objects.h"
#include "game/framework/math/math_routines.h"
#include "game/records/vectors.h"
#include "guest/kit.h"

namespace game::frontend {

inline constexpr uint32_t kSelectResidentMarker = 0x4B53454C;  // "KSEL"
inline constexpr uint32_t kSelectResidentBlockSize = 169984;
inline constexpr uint32_t kSelectResidentClearedBytes = 5624;
inline constexpr uint32_t kSelectResidentScratchSize = 0x28000;  // the two text buffers
inline constexpr uint32_t kSelectTextBufferSize = 81920;

// A vertex of the twin sprites' light bands.
struct BandVertex {
    uint8_t bytes[64];  // +0x00
};
static_assert(sizeof(BandVertex) == 64);

struct SelectResidentBlock {
    be<uint32_t> marker;                            // +0x0000  "KSEL"
    be<uint16_t> menuLoadQueued;                    // +0x0004
    be<uint16_t> selectLoadQueued;                  // +0x0006  the selection screens' file was requested
    be<uint32_t> menuLoad[4];                       // +0x0008  file-load record: [2] done/status, [3] loaded size
    be<uint32_t> selectLoad[4];                     // +0x0018  the same for the selection file ([2]: block +32)
    be<uint32_t> arena;                             // +0x0028  the NamedArena holding the block
    be<uint32_t> menuData;                          // +0x002C
    be<uint32_t> textureData;                       // +0x0030  the selection screen's texture data
    be<uint32_t> selectData;                        // +0x0034  where the selection file is loaded
    framework::Float4 highlightVertices[6];         // +0x0038
    framework::Float4 highlightColours[6];          // +0x0098
    be<uint32_t> gridCells[30];                     // +0x00F8  the grid cell nodes
    uint8_t pad_170[12];                            // +0x0170
    be<uint32_t> driftNodes[6];                     // +0x017C  drift sprites of the selection set-up
    uint8_t pad_194[8];                             // +0x0194
    be<uint32_t> lineTables[2][256];                // +0x019C  description lines of side n's panel
    be<uint32_t> stageItems[16];                    // +0x099C
    uint8_t pad_9DC[20];                            // +0x09DC
    uint8_t stagePreviewEntries[8][80];             // +0x09F0  sprite entries of the stage preview
    uint8_t pad_C70[384];                           // +0x0C70
    BandVertex bandVerticesA[6];                    // +0x0DF0
    uint8_t pad_F70[640];                           // +0x0F70
    BandVertex bandVerticesB[6];                    // +0x11F0
    uint8_t pad_1370[640];                          // +0x1370
    be<uint16_t> menuReserved;                      // +0x15F0  1 once the menu file's size is reserved
    be<int16_t> arenaTaken;                         // +0x15F2  the selection set-up took its arena bytes
    be<uint32_t> previewBase;                       // +0x15F4  base of the preview buffer area
    uint8_t pad_15F8[4];                            // +0x15F8
    frontend::PickerSlot sidePanels[2];             // +0x15FC  the GridSidePanel of each side
    frontend::IndexedPicker stageList;              // +0x1634  the StageList
    uint8_t pad_1668[8];                            // +0x1668
    uint8_t textBuffers[2][kSelectTextBufferSize];  // +0x1670  scratch: side n's description texts
    uint8_t pad_tail[kSelectResidentBlockSize - 5744 - kSelectResidentScratchSize];
};
static_assert(offsetof(SelectResidentBlock, selectLoadQueued) == 6);
static_assert(offsetof(SelectResidentBlock, menuLoad) == 8 && offsetof(SelectResidentBlock, selectLoad) == 24);
static_assert(offsetof(SelectResidentBlock, arena) == 40 && offsetof(SelectResidentBlock, menuData) == 44);
static_assert(offsetof(SelectResidentBlock, textureData) == 48 && offsetof(SelectResidentBlock, selectData) == 52);
static_assert(offsetof(SelectResidentBlock, highlightVertices) == 56);
static_assert(offsetof(SelectResidentBlock, highlightColours) == 152);
static_assert(offsetof(SelectResidentBlock, gridCells) == 248 && offsetof(SelectResidentBlock, driftNodes) == 380);
static_assert(offsetof(SelectResidentBlock, lineTables) == 412 && offsetof(SelectResidentBlock, stageItems) == 2460);
static_assert(offsetof(SelectResidentBlock, stagePreviewEntries) == 2544);
static_assert(offsetof(SelectResidentBlock, bandVerticesA) == 3568);
static_assert(offsetof(SelectResidentBlock, bandVerticesB) == 4592);
static_assert(offsetof(SelectResidentBlock, menuReserved) == 5616);
static_assert(offsetof(SelectResidentBlock, arenaTaken) == 5618 && offsetof(SelectResidentBlock, previewBase) == 5620);
static_assert(offsetof(SelectResidentBlock, sidePanels) == 5628 && offsetof(SelectResidentBlock, stageList) == 5684);
static_assert(offsetof(SelectResidentBlock, textBuffers) == 5744);
static_assert(sizeof(SelectResidentBlock) == kSelectResidentBlockSize);

}  // namespace game::frontend
