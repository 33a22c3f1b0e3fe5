// The pad input records: once per frame the controllers are sampled into
// eight pad-slot records (remapped buttons, sticks with a derived direction,
// analog inputs, edges and auto-repeat), one slot's input can be moved to
// another slot, and the slots are merged into five player records by the
// players' slot masks.
#pragma once

#include <cstdint>

#include "game/input/controller.h"
#include "game/input/pad_state.h"
#include "game/records/data_pages.h"
#include "guest/kit.h"

namespace game::input {

inline constexpr uint32_t kStickSectorCount = 9;

// The stick sector widths as the game image holds them (kStickSectorCount
// big-endian floats), in the input data page since their image address is not
// known. The pad input set-up writes this build's widths there.
inline constexpr GuestAddress kStickSectorWidths = kInputDataPage + 0x100;

// ---- host-side: image constants ------------------------------------------------
// Host memory, not guest memory.
// Data of the game image whose addresses are not known: this build's values,
// overwritable by the image loader or a test.
struct PadInputImageData {
    // Slot k -> controller number + 1 (0: no controller).
    uint8_t padSlotAssignment[8] = {1, 2, 3, 4, 0, 0, 0, 0};
    // Controller input bit i (X, Y, A, B, shoulders, triggers, stick clicks,
    // back, start, d-pad up, down, left, right) -> button bits. The face
    // buttons, shoulders and triggers arrive through the analog inputs.
    uint16_t padButtonMap[16] = {0,      0,      0,      0,      0,      0,      0,      0,
                                 0x0001, 0x0008, 0x4000, 0x8000, 0x2000, 0x1000, 0x0800, 0x0400};
    // Angular widths (turns) of consecutive stick sectors from angle 0, and
    // the direction bits (bits 10..13) of each sector.
    float stickSectorWidths[kStickSectorCount] = {0.0625f, 0.125f, 0.125f, 0.125f, 0.125f,
                                                  0.125f,  0.125f, 0.125f, 0.0625f};
    uint16_t stickSectorBits[kStickSectorCount] = {0x0800, 0x1800, 0x1000, 0x1400, 0x0400,
                                                   0x2400, 0x2000, 0x2800, 0x0800};
    float stickDeadZone = 0.5f;
    // Angles of a vertical stick (x = 0): y <= 0 and y > 0.
    float verticalAngleNonPositive = -0.25f;
    float verticalAnglePositive = 0.25f;
};
inline PadInputImageData g_padInputImageData;

// ---- routines ------------------------------------------------------------------

// The frame update: (PadRedirectSlot, 3, 0xFFFFFF6F) each frame; (-1, -1, any)
// recomputes the players from the slots against their older history.
void UpdatePadInputRecords(int32_t destinationSlot, int32_t sourceSlot,
                           uint32_t moveMask);  // also called UpdatePadInput
// Direction bits of a stick (0 inside the dead zone): the sector of its angle
// in the table of sector widths, and that sector's bits.
uint32_t StickToDirectionBits(float x, float y, float deadZone, GuestPtr<be<float>> widths);
// Writes held, the edges, the history words, the repeat word and the timer.
void UpdatePadButtonEdges(GuestPtr<PadInputRecord> record, uint32_t held, uint32_t restore);
// Analog 0..3 from the direction bits, analog 8 and 10 from bits 0x2 and 0x10.
void DirectionBitsToFloats(GuestPtr<PadInputRecord> record);
// Creates the controller devices once, and puts the stick sector widths in place.
void InitPadInputSystem();  // also called StartPadDevices

}  // namespace game::input
