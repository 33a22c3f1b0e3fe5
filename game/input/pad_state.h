// The pad and time state's routines: start-up values, repeat timing, the
// region settings and the direction pairs (the per-frame counters are in
// frame_counters.h). The record itself (also called the system state, the
// platform layer's system block) is in game/records/pad_time.h; other areas
// read it through PadTime().
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/pad_time.h"
#include "guest/kit.h"

namespace game::input {

// The pad input record of the pad block (the slots, then the players) that a
// fighter's pad byte names; null for an index outside the block (a
// computer's -1).
inline GuestPtr<PadInputRecord> BlockPadRecord(int32_t pad) {
    constexpr int32_t kRecords = static_cast<int32_t>(kPadSlotCount + kPadPlayerCount);
    if (pad < 0 || pad >= kRecords) return {};
    return GuestPtr<PadInputRecord>(kPadTimeStateAddress) + pad;
}

// ---- host-side: image constants ------------------------------------------------
// Host memory, not guest memory.
// Data of the game image whose addresses are not known: this build's values,
// overwritable by the image loader or a test.
struct PadTimeImageData {
    // Held-button repeat timing in frames when 0.0 is asked for.
    float defaultRepeatDelay = 24.0f;
    float defaultRepeatInterval = 6.0f;
    // Low 24 bits of the mode word, by mode.
    uint32_t modeTable[256] = {};
    // Sixteen pairs of signed bytes, indexed by bits 10..13 of a button word:
    // the digital direction (x +1 for bit 10, -1 for bit 11; y +1 for bit 12,
    // -1 for bit 13).
    int8_t pairTable[16][2] = {{0, 0},  {1, 0},  {-1, 0},  {0, 0},  {0, 1}, {1, 1}, {-1, 1}, {0, 1},
                               {0, -1}, {1, -1}, {-1, -1}, {0, -1}, {0, 0}, {1, 0}, {-1, 0}, {0, 0}};
};
inline PadTimeImageData g_padTimeImageData;

// ---- routines ------------------------------------------------------------------

// Clears the record, writes its start-up values and keeps the low byte of
// `option`. Runs once before the first frame.
void InitPadTimeState(uint32_t option);  // also called InitSystemState
// 0.0 (either sign) selects the default; anything else, NaN too, is stored.
void SetInputRepeatTiming(float delay, float interval);  // also called SetTimeScale, SetPadRepeatTiming
// The console's language and game region into the record.
void InitRegionSettings();
// Second, minute, hour, 0, day, month, year modulo 100.
void GetPackedDateTime(GuestAddress out);
int32_t GetPairTableFirst(uint32_t word);                                       // also called ReadIndexedStateByte
int32_t GetPairTableSecond(uint32_t word);                                      // also called PadCapsByte
void GetPairTableBoth(uint32_t word, GuestAddress first, GuestAddress second);  // also called DirectionBitsToAxes
void PadTimeNoOpA();
void PadTimeNoOpB();

}  // namespace game::input
