// The motion-command dispatcher, the decode of its half-float parameters,
// the fighter-state event records of the event stream, and the attack level
// derived from the fighter's current action.
#pragma once

#include <cstdint>

#include "game/fight/fighter_records.h"
#include "guest/kit.h"

namespace game::fight {

// Decodes a 16-bit parameter word: negative values are stored negated, the
// magnitude's bits 10..14 a biased exponent and 0..9 the mantissa (no
// subnormals, no infinities). 0 gives 0.0.
float HalfToFloat(int32_t word);  // 0x820E2538

// Whether a command number is appended to the event stream while recording.
bool IsRecordableCommand(int32_t number);

// Runs one command record of `wordCount` words (the command number counts)
// on the fighter; always answers 0.
int32_t RunFighterCommand(GuestPtr<FighterRecord> fighter, int32_t wordCount,
                          GuestPtr<CommandRecord> command);  // 0x820E25E8
// The effective attack level of the fighter's current action.
void UpdateEffectiveAttackLevel(GuestPtr<FighterRecord> fighter);  // 0x8218C1A0

// Readers of the fighter-state records of the event stream: each takes the
// payload after the type byte and answers the position after the payload.
GuestAddress ReplayFighterStateEvent(GuestAddress payload);
GuestAddress ReplaySoundStateEvent(GuestAddress payload);
GuestAddress ReplayVariableStateEvent(GuestAddress payload);

}  // namespace game::fight
