// The element screens' shared confirm test.
#include "game/flow/front_modes.h"
#include "game/framework/accessors.h"
#include "game/input/pad_state.h"
#include "game/sound/sound_requests.h"

namespace game::flow {

namespace {

constexpr uint32_t kConfirmButtons = 0xC020;

}  // namespace

uint32_t PressedConfirm() {
    GuestPtr<input::PadInputRecord> record(framework::GetPlayerRecordSlot());
    // No pad record: no press (the console read the null page).
    if (!record || (static_cast<uint32_t>(record->pressed) & kConfirmButtons) == 0) return 0;
    CallRegistered<&sound::PlaySoundEffect>(3, LoadFloat(kZeroFloatAddress));
    return 1;
}
GUEST_ROUTINE_AT(0x821D1DF0, PressedConfirm);

}  // namespace game::flow
