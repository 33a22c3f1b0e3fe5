// The deferred event stream: a ring of packed byte records written while a
// fight is recorded (motion commands, spawn groups, a few fighter and sound
// values) and replayed window by window when the fight is played back.
#pragma once

#include <cstdint>

#include "game/doors/effects.h"
#include "game/records/deferred_events.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {
struct FighterRecord;
}

namespace game::effects {

void InitEventStream(GuestPtr<DeferredEventStream> stream, GuestAddress start, int32_t size);  // 0x821A1130
// Byte offset of the next record.
int32_t GetEventStreamFill(GuestPtr<DeferredEventStream> stream);  // 0x821A1148
// AppendEventRecord, RecordCommandEvent, RecordSpawnEvent: in the effects door (game/doors/effects.h), which lower
// rooms call them through.

// Writes the type byte and answers where the payload goes (0: stream off).
GuestAddress ReserveEventRecord(GuestPtr<DeferredEventStream> stream, int32_t type, int32_t length);
// Replays one spawn-group record; answers the position after it.
GuestAddress ReplaySpawnGroupEvent(GuestAddress payload);
void ReplayEventStream(GuestPtr<DeferredEventStream> stream, GuestAddress from, GuestAddress to);
void ReplayEventStreamFrom(GuestPtr<DeferredEventStream> stream, int32_t fromOffset, int32_t toOffset);  // 0x821A1398

}  // namespace game::effects
