#include "game/input/frame_counters.h"

#include <cstring>

#include "game/input/pad_state.h"
#include "game/input/pad_input.h"

namespace game::input {

void AdvanceFrameCounters() {
    PadTimeState& s = *PadTime();
    UpdatePadInputRecords(static_cast<int32_t>(s.padInputSelector), 3, 0xFFFFFF6Fu);
    uint32_t n = s.frameCounter;
    uint32_t next = n + 1;
    s.frameCounter = next;
    if (n & 1) s.every2Frames = s.every2Frames + 1;
    if ((next & 3) == 0) s.every4Frames = s.every4Frames + 1;
    if ((next & 7) == 0) s.every8Frames = s.every8Frames + 1;
    if ((next & 15) == 0) s.every16Frames = s.every16Frames + 1;
    uint32_t mode = s.modeWord >> 24;
    s.modeWord = (mode << 24) | g_padTimeImageData.modeTable[mode];
    if (mode == 2) s.mode2Frames = s.mode2Frames + 1;
}
GUEST_ROUTINE_AT(0x821FF770, AdvanceFrameCounters);

void ClearAndPollPads(GuestAddress record) {
    if (record == 0) return;
    for (uint32_t i = 0; i < 4; ++i) Store32(record + 4 * i, 0);
    UpdatePadInputRecords(-1, -1, 0);
}
GUEST_ROUTINE_AT(0x821FF840, ClearAndPollPads);

void CopyIfPositive(GuestAddress destination, GuestAddress source, int32_t count) {
    if (count > 0) std::memmove(HostPtr(destination), HostPtr(source), static_cast<uint32_t>(count));
}
GUEST_ROUTINE_AT(0x821FF870, CopyIfPositive);

}  // namespace game::input
