#include "game/fight/motion_commands.h"

#include <bit>

#include "game/effects/event_stream.h"
#include "game/flow/scene_records.h"

namespace game::fight {

float HalfToFloat(int32_t word) {
    const uint16_t w = static_cast<uint16_t>(word);
    if (w == 0) return 0.0f;
    uint32_t sign = 0;
    uint32_t m = w;
    if (w & 0x8000) {
        sign = 0x80000000u;
        m = static_cast<uint16_t>(-static_cast<int32_t>(w));
    }
    return std::bit_cast<float>(sign | (((m & 0x7FFF) << 13) + 0x38000000u));
}
GUEST_ROUTINE_AT(0x820E2538, HalfToFloat);

bool IsRecordableCommand(int32_t n) {
    if (n == 0 || n == 15 || n == 16 || n == 17 || n == 49 || n == 53 || n == 59) return true;
    if (n >= 1000 && n <= 1029) return true;
    if (n == 2000 || n == 2001 || n == 2004 || n == 2005) return true;
    return (n >= 2007 && n <= 2013) || (n >= 2018 && n <= 2025);
}

namespace {

constexpr uint16_t kStreamRecording = 1;
constexpr uint16_t kStreamReplaying = 3;
// The one object command that passes a held slot.
constexpr int32_t kHoldExemptCommand = 1019;

}  // namespace

int32_t RunFighterCommand(GuestPtr<FighterRecord> fighter, int32_t wordCount, GuestPtr<CommandRecord> command) {
    const int32_t n = static_cast<int16_t>(command->words[0]);
    fighter->commandNumber = static_cast<int16_t>(n);
    // A count outside 1..8 comes only from a corrupt record: the console runs
    // it and records it for a replay that copies it into a 16-byte buffer.
    // It is neither run nor recorded here.
    if (wordCount < 1 || wordCount > 8) return 0;

    GuestPtr<flow::GameState> state = flow::GetGameState();
    if (state->eventStreamMode != kStreamReplaying && n >= 1000 && n != kHoldExemptCommand) {
        GuestPtr<MotionSlot> slot = fighter->currentSlot;
        if (slot && slot->holdFlag != 0) return 0;
    }

    // The command handlers are routed here by range: 2001..2025 sound and
    // effect commands, 2000, 1001..1029 object commands, 1000, and 2..59
    // fighter-state commands; every other number has none.

    if (IsRecordableCommand(n) && state->eventStreamMode == kStreamRecording)
        effects::RecordCommandEvent(effects::GetDeferredEventStream(), fighter, wordCount, command.Address());
    return 0;
}
GUEST_ROUTINE_AT(0x820E25E8, RunFighterCommand);

GUEST_PENDING_AT(0x8218C1A0, UpdateEffectiveAttackLevel, (GuestPtr<FighterRecord> fighter), fighter);
GUEST_PENDING(ReplayFighterStateEvent, (GuestAddress payload), payload);
GUEST_PENDING(ReplaySoundStateEvent, (GuestAddress payload), payload);
GUEST_PENDING(ReplayVariableStateEvent, (GuestAddress payload), payload);

}  // namespace game::fight
