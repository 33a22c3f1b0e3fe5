// The motion-command dispatcher, the decode of its half-float parameters,
// the fighter-state event records of the event stream, and the attack level
// derived from the fighter's current action.
#pragma once

#include <cstdint>

#include "game/doors/fight.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

// Decodes a 16-bit parameter word: negative values are stored negated, the
// magnitude's bits 10..14 a biased exponent and 0..9 the mantissa (no
// subnormals, no infinities). 0 gives 0.0.
float HalfToFloat(int32_t word);  // 0x820E2538

// The sixteen command constants of the game image (CommandConstant0..15):
// constant k at kCommandConstantsAddress + 4 k.
inline constexpr GuestAddress kCommandConstantsAddress = image::kAt8200091C;
inline float CommandConstant(int32_t k) { return LoadFloat(kCommandConstantsAddress + 4u * static_cast<uint32_t>(k)); }
// ImageConstantA: the default approach fraction of commands 22 and 25.
inline constexpr GuestAddress kImageConstantAAddress = image::kAt820007DC;
// The list of support-point kinds command 54 measures, ended by -1.
inline constexpr GuestAddress kHeightKindListAddress = 0x824E0260;
// A half-float parameter scaled by constant 15, as the commands take them.
inline float CommandHalf(int32_t word) { return CommandConstant(15) * HalfToFloat(word); }

// Whether a command number is appended to the event stream while recording.
bool IsRecordableCommand(int32_t number);

// Runs one command record of `wordCount` words (the command number counts)
// on the fighter; always answers 0.
int32_t RunFighterCommand(GuestPtr<FighterRecord> fighter, int32_t wordCount,
                          GuestPtr<CommandRecord> command);  // 0x820E25E8

// The class word of the motion achievement condition command 43 builds, and
// its deleting destructor (class slot 0): the class word, then the root
// class's destruction, then the object freed when bit 0 of `flags` is set.
GuestAddress DeleteMotionAchievementCondition(GuestAddress object, int32_t flags);

// Writers of the fighter-state records of the event stream (called only
// while the stream records): type 2 after command 2000, type 3 by the
// fighter sound with the choice it made, type 4 after the script effects.
void RecordFighterStateEvent(GuestPtr<FighterRecord> fighter);
// RecordSoundStateEvent: in the fight door (game/doors/fight.h), which lower rooms call it through.
void RecordVariableStateEvent(GuestPtr<FighterRecord> fighter);
// Their readers: each takes the payload after the type byte and answers the
// position after the payload. A payload naming a fighter above 1 is skipped.
GuestAddress ReplayFighterStateEvent(GuestAddress payload);
GuestAddress ReplaySoundStateEvent(GuestAddress payload);
GuestAddress ReplayVariableStateEvent(GuestAddress payload);

}  // namespace game::fight
