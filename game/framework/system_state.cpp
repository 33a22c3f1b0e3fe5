#include "game/framework/system_state.h"

#include "game/framework/framework_data.h"
#include "game/records/pad_time.h"

namespace game::framework {

void InitSystemStateDefaults(GuestPtr<input::PadTimeState> state) {
    input::PadTimeState& s = *state;
    s.frameFlags[0] = 1;
    s.frameFlags[1] = 1;
    s.frameFlags[2] = 1;
    s.hookDisable = 1;
    s.byte71C = 2;
    s.framesPerSecond = 60;
    s.frameRateCompensation = 0;
    s.byte727 = 0;
    s.word728 = 0;
    s.frameStep = g_systemStateImageData.frameTimeStep;
    s.frameStepFactor = 1.0f;
    s.scaleB = 1.0f;
    s.invitationPending = 0;
}
GUEST_ROUTINE_AT(0x821EF790, InitSystemStateDefaults);

int32_t GetCurrentModeWord() { return static_cast<int32_t>(Load32(kCurrentModeWordAddress)); }
GUEST_ROUTINE(GetCurrentModeWord);

}  // namespace game::framework
