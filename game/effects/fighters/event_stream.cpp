#include "game/effects/fighters/event_stream.h"

#include <cstring>

#include "game/fight/motion/motion_commands.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_spawns.h"
#include "game/records/fighter_record.h"

namespace game::effects {

void InitEventStream(GuestPtr<DeferredEventStream> stream, GuestAddress start, int32_t size) {
    stream->bufferStart = start;
    stream->writePos = start;
    stream->bufferEnd = start + static_cast<uint32_t>(size);
}
GUEST_ROUTINE_AT(0x821A1130, InitEventStream);

int32_t GetEventStreamFill(GuestPtr<DeferredEventStream> stream) {
    return static_cast<int32_t>(stream->writePos - stream->bufferStart);
}
GUEST_ROUTINE_AT(0x821A1148, GetEventStreamFill);

GuestAddress ReserveEventRecord(GuestPtr<DeferredEventStream> stream, int32_t type, int32_t length) {
    const uint32_t start = stream->bufferStart;
    if (start == 0) return 0;
    const uint32_t end = stream->bufferEnd;
    const uint32_t size = length > 0 ? static_cast<uint32_t>(length) : 0;
    // Departure: a record that cannot fit even an empty buffer is not written (the
    // console would write it past the buffer's end).
    if (end <= start || size + 1 >= end - start) return 0;
    uint32_t w = stream->writePos;
    if (w + size + 1 >= end) {
        if (w < end) Store8(w, kEventWrapMarker);
        w = start;
    }
    Store8(w, static_cast<uint8_t>(type));
    stream->writePos = w + size + 1;
    return w + 1;
}
GUEST_ROUTINE(ReserveEventRecord);

void AppendEventRecord(GuestPtr<DeferredEventStream> stream, int32_t type, GuestAddress payload, int32_t length) {
    GuestAddress at = ReserveEventRecord(stream, type, length);
    if (at == 0 || length <= 0) return;
    std::memmove(HostPtr(at), HostPtr(payload), static_cast<size_t>(length));
}
GUEST_ROUTINE(AppendEventRecord);

void RecordCommandEvent(GuestPtr<DeferredEventStream> stream, GuestPtr<fight::FighterRecord> fighter, int32_t wordCount,
                        GuestAddress words) {
    GuestAddress at = ReserveEventRecord(stream, kEventFighterCommand, 2 + 2 * wordCount);
    if (at == 0) return;
    Store8(at, static_cast<uint8_t>(fighter->fighterIndex));
    Store8(at + 1, static_cast<uint8_t>(wordCount));
    if (wordCount > 0) std::memmove(HostPtr(at + 2), HostPtr(words), static_cast<size_t>(2 * wordCount));
}
GUEST_ROUTINE(RecordCommandEvent);

void RecordSpawnEvent(int32_t group, GuestPtr<fight::FighterRecord> fighter, int32_t effectId) {
    GuestAddress at = ReserveEventRecord(GetDeferredEventStream(), kEventSpawnGroup, 4);
    if (at == 0) return;
    Store8(at, static_cast<uint8_t>(group));
    Store8(at + 1, static_cast<uint8_t>(fighter->fighterIndex));
    Store16(at + 2, static_cast<uint16_t>(effectId));
}
GUEST_ROUTINE(RecordSpawnEvent);

GuestAddress ReplaySpawnGroupEvent(GuestAddress payload) {
    using Group = void (*)(GuestPtr<fight::FighterRecord>, int32_t);
    static constexpr Group kGroups[] = {fight::SpawnEffectGroupB, fight::SpawnEffectGroupG, fight::SpawnEffectGroupD,
                                        fight::SpawnEffectGroupA, fight::SpawnEffectGroupE, fight::SpawnEffectGroupF,
                                        fight::SpawnEffectGroupC, fight::SpawnEffectGroupH};
    const uint8_t group = Load8(payload);
    const uint8_t fighter = Load8(payload + 1);
    const int32_t value = static_cast<int16_t>(Load16(payload + 2));
    // Departure: a fighter index above 1 is skipped like a group of 8 or more (the
    // console would hand the group a record past the two fighters).
    if (group < 8 && fighter <= 1) kGroups[group](fight::GetFighterRecord(fighter), value);
    return payload + 4;
}
GUEST_ROUTINE(ReplaySpawnGroupEvent);

namespace {

// Payload bytes of the fixed-size record types; -1 for type 0 (counted) and
// for bytes that are not a record type.
int32_t FixedPayloadLength(uint8_t type) {
    switch (type) {
        case kEventSpawnGroup:
            return 4;
        case kEventFighterState:
            return 2;
        case kEventFighterSound:
            return 4;
        case kEventFighterVariables:
            return 1;
        default:
            return -1;
    }
}

}  // namespace

// Departure: unlike the console, which trusts the stream: a type-0
// count above 8 or negative, a fighter index above 1 and a record that runs
// past the buffer's end all end the window, and the walk stops after one
// buffer's worth of bytes so a stale `to` cannot make it go round for ever.
void ReplayEventStream(GuestPtr<DeferredEventStream> stream, GuestAddress from, GuestAddress to) {
    const uint32_t start = stream->bufferStart;
    const uint32_t end = stream->bufferEnd;
    if (start == 0 || from == to) return;
    if (end <= start || from < start || from >= end) return;
    const uint32_t budget = end - start;
    uint32_t walked = 0;
    GuestAddress p = from;
    for (;;) {
        const GuestAddress record = p;
        const uint8_t type = Load8(p++);
        if (type == kEventFighterCommand) {
            if (p + 2 > end) return;
            const uint8_t fighterIndex = Load8(p);
            const int32_t count = static_cast<int8_t>(Load8(p + 1));
            if (fighterIndex > 1 || count < 0 || count > kEventMaxCommandWords) return;
            if (p + 2 + 2 * static_cast<uint32_t>(count) > end) return;
            GuestStackFrame frame(sizeof(fight::CommandRecord));
            GuestPtr<fight::CommandRecord> words = frame.Alloc<fight::CommandRecord>();
            if (count > 0) std::memmove(HostPtr(words.Address()), HostPtr(p + 2), static_cast<size_t>(2 * count));
            fight::RunFighterCommand(GuestPtr<fight::FighterRecord>(fighterIndex == 0 ? fight::kFighterRecord0Address
                                                                                      : fight::kFighterRecord1Address),
                                     count, words);
            p += 2 + 2 * static_cast<uint32_t>(count);
        } else {
            const int32_t length = FixedPayloadLength(type);
            if (length < 0 || p + static_cast<uint32_t>(length) > end) return;
            switch (type) {
                case kEventSpawnGroup:
                    p = ReplaySpawnGroupEvent(p);
                    break;
                case kEventFighterState:
                    p = fight::ReplayFighterStateEvent(p);
                    break;
                case kEventFighterSound:
                    p = fight::ReplaySoundStateEvent(p);
                    break;
                default:
                    p = fight::ReplayVariableStateEvent(p);
                    break;
            }
        }
        if (p <= record || p > end) return;  // a reader that did not move on
        walked += p - record;
        if (p == to || walked >= budget) return;
        if (p >= end || Load8(p) == kEventWrapMarker) p = start;
    }
}
GUEST_ROUTINE(ReplayEventStream);

void ReplayEventStreamFrom(GuestPtr<DeferredEventStream> stream, int32_t fromOffset, int32_t toOffset) {
    const uint32_t start = stream->bufferStart;
    ReplayEventStream(stream, start + static_cast<uint32_t>(fromOffset), start + static_cast<uint32_t>(toOffset));
}
GUEST_ROUTINE_AT(0x821A1398, ReplayEventStreamFrom);

}  // namespace game::effects
