// Profile markers and framework accessors.
#include "game/framework/accessors.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_routines.h"
#include "game/records/fighter_record.h"

#include "game/framework/math/math_native.h"
#include "game/framework/task.h"
#include "game/records/pad_time.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "standins/xapi/kernel.h"

namespace game::framework {

float WrapSignedUnit(float x) {
    float r = x - static_cast<float>(ConvertToS32Saturating(x));
    if (x > 0.0f) {
        if (r > 0.5f) r = r - 1.0f;
    } else if (r < LoadFloat(kWrapLowerBoundAddress)) {
        r = r + 1.0f;
    }
    return r;
}
GUEST_ROUTINE_AT(0x821AF850, WrapSignedUnit);

void DirectionFromAngles(GuestPtr<be<float>> out, float length, float a, float b) {
    float sa, ca, sb, cb;
    native::AngleSinCos(a, sa, ca);
    native::AngleSinCos(b, sb, cb);
    out[0] = (sa * cb) * length;
    out[1] = -(sb * length);
    out[2] = length * (cb * ca);
}
GUEST_ROUTINE_AT(0x821AF8C0, DirectionFromAngles);

uint32_t TestButtonCombo(GuestPtr<input::PadInputRecord> record, uint32_t mask) {
    uint32_t held = record->held;
    uint32_t pressed = record->pressed;
    return (pressed & mask) != 0 && (held & mask) == mask ? 1u : 0u;
}
GUEST_ROUTINE_AT(0x821AF958, TestButtonCombo);

int32_t GetSharedCounter() { return static_cast<int32_t>(Load32(kSharedCounterAddress)); }
GUEST_ROUTINE_AT(0x821AFDC8, GetSharedCounter);

void IncrementSharedCounter() { Store32(kSharedCounterAddress, Load32(kSharedCounterAddress) + 1); }
GUEST_ROUTINE_AT(0x821AFDD8, IncrementSharedCounter);

void DecrementSharedCounter() { Store32(kSharedCounterAddress, Load32(kSharedCounterAddress) - 1); }
GUEST_ROUTINE_AT(0x821AFDF0, DecrementSharedCounter);

GuestAddress GetAlternatingSceneBuffer(int32_t index) {
    GuestPtr<flow::GameState> state = flow::GetGameState();
    int32_t i = index == -1 ? static_cast<int32_t>(state->sceneBufferTurn) : index;
    GuestAddress base = flow::GetNamedArena(14)->base;
    GuestAddress buffer;
    if (i == 1) {
        buffer = base - 0xA1000;
    } else {
        i = 0;
        buffer = base - 0x142000;
    }
    state->sceneBufferTurn = i + 1;
    return buffer;
}
GUEST_ROUTINE_AT(0x821AFEF0, GetAlternatingSceneBuffer);

GuestAddress GetPlayerRecordSlot() {
    // The input records are read as one table: the slots, then the players.
    input::PadInputBlock& records = input::PadTime()->input;
    GuestAddress player = flow::GetGameState()->controllingPlayer;
    if (player == 0) return GuestAddressOf(&records.players[0]);  // entry 8, the default record
    int8_t pad = static_cast<int8_t>(Load8(player + flow::kFighterPadOffset));
    return (ToGuest(&records.slots[0]) + pad).Address();
}
GUEST_ROUTINE_AT(0x821AFF50, GetPlayerRecordSlot);

uint32_t GetWordAt24(GuestAddress object) { return Load32(object + 24); }
GUEST_ROUTINE_AT(0x8245E260, GetWordAt24);

}  // namespace game::framework
