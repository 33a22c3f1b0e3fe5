#include "game/input/pad_state.h"

#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_scalar.h"
#include "game/framework/system_state.h"
#include "game/input/pad_input.h"
#include "game/doors/render.h"
#include "standins/xapi/input.h"

namespace game::input {

namespace {
const int8_t* PairEntry(uint32_t word) { return g_padTimeImageData.pairTable[(word >> 10) & 15]; }
}  // namespace

void InitPadTimeState(uint32_t option) {
    framework::MemoryFill(kPadTimeStateAddress, 0, sizeof(PadTimeState));
    framework::InitSystemStateDefaults(kPadTimeStateAddress);
    PadTimeState& s = *PadTime();
    s.startOption = static_cast<uint8_t>(option);
    InitPadInputSystem();
    SetInputRepeatTiming(0.0f, 0.0f);
    s.input.slotMasks[0] = 0x00000011u;
    s.input.slotMasks[1] = 0x11110100u;
    s.input.slotMasks[2] = 0x01010100u;
    s.input.slotMasks[3] = 0x10101000u;
    s.input.slotMasks[4] = 0x11111100u;
    s.padInputSelector = 3;
    render::InitScreenEffectState();
}
GUEST_ROUTINE(InitPadTimeState);

void InitRegionSettings() {
    PadTimeState& s = *PadTime();
    uint8_t language;
    switch (xapi::XGetLanguage()) {
        case 2:
            language = 0;
            break;
        case 3:
            language = 3;
            break;
        case 4:
            language = 4;
            break;
        case 5:
            language = 5;
            break;
        case 6:
            language = 6;
            break;
        default:
            language = 1;
            break;
    }
    s.language = language;
    uint8_t region;
    switch (xapi::XGetGameRegion()) {
        case 0x00FF:
            region = 2;
            break;
        case 0x0101:
            region = 1;
            break;
        case 0x02FE:
        case 0x02FF:
            region = 3;
            break;
        default:
            region = 0;
            break;
    }
    s.region = region;
}
GUEST_ROUTINE(InitRegionSettings);

void GetPackedDateTime(GuestAddress out) {
    const xapi::SystemTime t = xapi::GetLocalTime();
    Store8(out + 0, static_cast<uint8_t>(t.second));
    Store8(out + 1, static_cast<uint8_t>(t.minute));
    Store8(out + 2, static_cast<uint8_t>(t.hour));
    Store8(out + 3, 0);
    Store8(out + 4, static_cast<uint8_t>(t.day));
    Store8(out + 5, static_cast<uint8_t>(t.month));
    Store8(out + 6, static_cast<uint8_t>(t.year % 100));
}
GUEST_ROUTINE(GetPackedDateTime);

int32_t GetPairTableFirst(uint32_t word) { return PairEntry(word)[0]; }
GUEST_ROUTINE_AT(0x821FF600, GetPairTableFirst);

int32_t GetPairTableSecond(uint32_t word) { return PairEntry(word)[1]; }
GUEST_ROUTINE_AT(0x821FF618, GetPairTableSecond);

void GetPairTableBoth(uint32_t word, GuestAddress first, GuestAddress second) {
    const int8_t* entry = PairEntry(word);
    Store32(first, static_cast<uint32_t>(static_cast<int32_t>(entry[0])));
    Store32(second, static_cast<uint32_t>(static_cast<int32_t>(entry[1])));
}
GUEST_ROUTINE(GetPairTableBoth);

void SetInputRepeatTiming(float delay, float interval) {
    PadInputBlock& block = PadTime()->input;
    block.repeatDelay = delay == 0.0f ? g_padTimeImageData.defaultRepeatDelay : delay;
    block.repeatInterval = interval == 0.0f ? g_padTimeImageData.defaultRepeatInterval : interval;
}
GUEST_ROUTINE_AT(0x821FF668, SetInputRepeatTiming);

void PadTimeNoOpA() {}
GUEST_ROUTINE(PadTimeNoOpA);

void PadTimeNoOpB() {}
GUEST_ROUTINE(PadTimeNoOpB);

}  // namespace game::input
