// The front end's list records: moving, setting, resetting, snapshotting and
// comparing them, and the options-changed word.
#include "game/frontend/list_records.h"

#include <atomic>
#include <cstdint>

#include "game/frontend/lobby/message_text.h"
#include "standins/crt/format.h"
#include "zuk/log.h"

namespace game::frontend {

namespace {

// A target list longer than this is taken to have lost its terminator.
constexpr uint32_t kMaxTargets = 256;

// The log lines of the paths below, out of line so that the cursor routines
// keep small frames and their told-once guards off the common path.
[[gnu::cold, gnu::noinline]] void ReportNoValidIndex(GuestAddress record, int32_t last) {
    static std::atomic<bool> told{false};  // host logging only
    if (!told.exchange(true))
        ZUK_LOG_WARN("game", "list record {:08X} has no valid index (last index {})", record, last);
}

[[gnu::cold, gnu::noinline]] void ReportIndexRepaired(GuestAddress record, int32_t index, int32_t last,
                                                      int32_t repaired) {
    static std::atomic<bool> told{false};  // host logging only
    if (!told.exchange(true))
        ZUK_LOG_WARN("game", "list record {:08X}: index {} outside 0..{}, set to {}", record, index, last, repaired);
}

[[gnu::cold, gnu::noinline]] void ReportUnendedTargets(GuestAddress record) {
    ZUK_LOG_WARN("game", "list record {:08X}: target list without its end after {} entries", record, kMaxTargets);
}

// Departure: an index outside 0..last (a damaged save byte,
// sign-extended into +8) was used unchecked and read the value and text
// tables out of range. It is brought to the nearer end and written back.
// Answers false for a record without any valid index (last index below 0).
inline bool BringIndexInRange(GuestPtr<ListRecord> r) {
    const int32_t last = r->lastIndex;
    if (last < 0) [[unlikely]] {
        ReportNoValidIndex(r.Address(), last);
        return false;
    }
    const int32_t index = r->index;
    if (index >= 0 && index <= last) [[likely]]
        return true;
    const int32_t repaired = index < 0 ? 0 : last;
    ReportIndexRepaired(r.Address(), index, last, repaired);
    r->index = repaired;
    return true;
}

// Writes the value of `index` to every target of the list. `flags` and
// `index` are the record's, read by the caller: the move's own store to the
// index is the only write since, and it touches no other field.
inline void Publish(GuestPtr<ListRecord> r, uint32_t flags, int32_t index) {
    const GuestAddress targets = r->targetList;
    if (targets == 0) return;
    const GuestAddress source = r->valueSource;
    uint32_t bits;
    if ((flags & kListFloatValues) != 0u) {
        float value;
        if (source == 0) value = static_cast<float>(index);
        else if ((flags & kListBaseValue) != 0u) value = LoadFloat(source) + static_cast<float>(index);
        else value = LoadFloat(source + 4u * static_cast<uint32_t>(index));
        __builtin_memcpy(&bits, &value, sizeof bits);
    } else {
        if (source == 0) bits = static_cast<uint32_t>(index);
        else if ((flags & kListBaseValue) != 0u) bits = Load32(source) + static_cast<uint32_t>(index);
        else bits = Load32(source + 4u * static_cast<uint32_t>(index));
    }
    const uint32_t raw = __builtin_bswap32(bits);
    // One host base for the walk (see HostPtrFrom), and the list read through
    // one host pointer when its longest run lies below the top range.
    uint8_t* const base = g_memoryBase;
    const auto store = [base, raw](GuestAddress target) {
        __builtin_memcpy(HostPtrFrom(base, target), &raw, sizeof raw);
    };
    if (targets <= 0xE0000000u - 4u * kMaxTargets) [[likely]] {
        const uint8_t* const list = base + targets;
        for (uint32_t k = 0; k < kMaxTargets; ++k) {
            uint32_t entry;
            __builtin_memcpy(&entry, list + 4u * k, sizeof entry);
            if (entry == 0) return;
            store(__builtin_bswap32(entry));
        }
    } else {
        for (uint32_t k = 0; k < kMaxTargets; ++k) {
            const GuestAddress target = Load32(targets + 4u * k);
            if (target == 0) return;
            store(target);
        }
    }
    ReportUnendedTargets(r.Address());
}

// The record's change routine, out of line: the guest call's set-up would
// otherwise give every move the frame it needs.
[[gnu::noinline]] uint32_t CallChangeRoutine(GuestAddress change, int32_t index) {
    return CallGuest<uint32_t>(change, index);
}

// Whether the index lies in 0..last: nothing for BringIndexInRange to
// repair or tell. The routines' common path tests only this and keeps no
// call that returns, so it needs no frame.
inline bool IndexInRange(GuestPtr<ListRecord> r) {
    const int32_t index = r->index;
    return index >= 0 && index <= r->lastIndex;
}

// A number record's text, printed into the record; out of line, as the
// print's set-up would otherwise give every look-up a frame.
[[gnu::noinline]] GuestAddress PrintListRecordNumber(GuestAddress record, int32_t index) {
    const GuestAddress buffer = record + offsetof(ListRecord, numberText);
    crt::sprintf(buffer, kListNumberTextBytes, g_listRecordImageData.numberFormat, index);
    return buffer;
}

// The text of a record whose index BringIndexInRange has answered for.
inline GuestAddress TextAtValidIndex(GuestAddress record) {
    GuestPtr<ListRecord> r(record);
    const int32_t index = r->index;
    if ((r->flags & kListNumberText) != 0u) return PrintListRecordNumber(record, index);
    if (r->textIdBase != 0u) return frontend::LookupTextOrNull(r->textIdBase + static_cast<uint32_t>(index));
    if (r->textTable == 0u) return 0;
    return Load32(r->textTable + 4u * static_cast<uint32_t>(index));
}

[[gnu::cold, gnu::noinline]] GuestAddress TextRepairingIndex(GuestAddress record) {
    if (!BringIndexInRange(GuestPtr<ListRecord>(record))) return 0;
    return TextAtValidIndex(record);
}

// The rest of a cursor move once BringIndexInRange has answered `valid`:
// the step, the targets and the change routine.
inline uint32_t MoveFromValidIndex(GuestPtr<ListRecord> r, int32_t delta, bool valid) {
    ListRecord& record = *r;
    const uint32_t flags = record.flags;
    int32_t index = record.index;
    if (delta != 0 && valid) {
        const int64_t last = record.lastIndex;
        int64_t next = static_cast<int64_t>(index) + delta;
        // No modular arithmetic: an overshoot lands on the far end (wrap) or
        // the near end (clamp).
        if ((flags & kListWraps) != 0u) {
            if (next < 0) next = last;
            else if (next > last) next = 0;
        } else {
            if (next < 0) next = 0;
            else if (next > last) next = last;
        }
        if (next != index) {
            index = static_cast<int32_t>(next);
            record.index = index;
        }
    }
    if (valid) Publish(r, flags, index);
    // Read again: a target may lie in the record.
    const GuestAddress change = record.changeRoutine;
    if (change == 0) return 0;
    return CallChangeRoutine(change, record.index);
}

// A move from an index outside 0..last, or on a record without any.
[[gnu::cold, gnu::noinline]] uint32_t MoveRepairingIndex(GuestPtr<ListRecord> r, int32_t delta) {
    return MoveFromValidIndex(r, delta, BringIndexInRange(r));
}

GuestPtr<ListRecord> RecordIn(GuestAddress table, int32_t slot) {
    return GuestPtr<ListRecord>(table + kListRecordSize * static_cast<uint32_t>(slot));
}

}  // namespace

GuestAddress GetListRecordText(GuestAddress record) {
    if (!IndexInRange(GuestPtr<ListRecord>(record))) [[unlikely]]
        return TextRepairingIndex(record);
    return TextAtValidIndex(record);
}
GUEST_ROUTINE_AT(0x82199C70, GetListRecordText);

uint32_t MoveListCursor(GuestAddress record, int32_t delta) {
    GuestPtr<ListRecord> r(record);
    Store32(kPreviousListIndexAddress, static_cast<uint32_t>(r->index.get()));
    if (!IndexInRange(r)) [[unlikely]]
        return MoveRepairingIndex(r, delta);
    return MoveFromValidIndex(r, delta, true);
}
GUEST_ROUTINE_AT(0x82199CF0, MoveListCursor);

uint32_t CanMoveListCursor(GuestAddress record, int32_t delta) {
    return CanMoveListCursorFrom(record, GuestPtr<ListRecord>(record)->index, delta);
}
GUEST_ROUTINE_AT(0x82199E58, CanMoveListCursor);

uint32_t CanMoveListCursorFrom(GuestAddress record, int32_t index, int32_t delta) {
    GuestPtr<ListRecord> r(record);
    if ((r->flags & kListWraps) != 0u) return 1;
    const int64_t next = static_cast<int64_t>(index) + delta;
    return next >= 0 && next <= r->lastIndex ? 1u : 0u;
}
GUEST_ROUTINE_AT(0x82199E90, CanMoveListCursorFrom);

void ResetOptionRecords() {
    for (int32_t slot = 0; slot < kOptionRecordCount; ++slot) {
        GuestPtr<ListRecord> r = OptionRecord(slot);
        if (r->defaultIndex != r->index) r->index = r->defaultIndex.get();
        MoveListCursor(r.Address(), 0);
    }
}
GUEST_ROUTINE_AT(0x82199EC0, ResetOptionRecords);

void RefreshListCursor(int32_t slot) { RefreshListCursorIn(kOptionRecordTableAddress, slot); }
GUEST_ROUTINE_AT(0x82199F28, RefreshListCursor);

void RefreshListCursorIn(GuestAddress table, int32_t slot) {
    GuestPtr<ListRecord> r = RecordIn(table, slot);
    if (r->defaultIndex == r->index) return;
    r->index = r->defaultIndex.get();
    MoveListCursor(r.Address(), 0);
}
GUEST_ROUTINE_AT(0x82199F58, RefreshListCursorIn);

void RepublishOptionRecords() {
    for (int32_t slot = 0; slot < kOptionRecordCount; ++slot) MoveListCursor(OptionRecord(slot).Address(), 0);
}
GUEST_ROUTINE_AT(0x82199F80, RepublishOptionRecords);

void SetListCursor(int32_t slot, int32_t value) { SetListCursorIn(kOptionRecordTableAddress, slot, value); }
GUEST_ROUTINE_AT(0x82199FD0, SetListCursor);

void SetListCursorIn(GuestAddress table, int32_t slot, int32_t value) {
    GuestPtr<ListRecord> r = RecordIn(table, slot);
    if (r->index == value) return;
    r->index = value;
    MoveListCursor(r.Address(), 0);
}
GUEST_ROUTINE(SetListCursorIn);

void SetListStoredIndexes(GuestAddress table, int32_t slot, int32_t value) {
    GuestPtr<ListRecord> r = RecordIn(table, slot);
    r->defaultCopies[2] = value;
    r->defaultCopies[1] = value;
    r->defaultCopies[0] = value;
    r->defaultIndex = value;
    MoveListCursor(r.Address(), 0);
}
GUEST_ROUTINE_AT(0x8219A028, SetListStoredIndexes);

void MarkOptionsChanged() { Store32(kOptionsChangedFlagAddress, 1); }
GUEST_ROUTINE_AT(0x8219A048, MarkOptionsChanged);

void ClearOptionsChanged() { Store32(kOptionsChangedFlagAddress, 0); }
GUEST_ROUTINE_AT(0x8219A058, ClearOptionsChanged);

uint32_t GetOptionsChanged() { return Load32(kOptionsChangedFlagAddress); }
GUEST_ROUTINE_AT(0x8219A068, GetOptionsChanged);

void FillListRecordRun(GuestAddress table, int32_t first, int32_t last, GuestAddress out) {
    for (int32_t slot = first; slot <= last; ++slot)
        Store8(out + static_cast<uint32_t>(slot - first), static_cast<uint8_t>(RecordIn(table, slot)->index & 0xFF));
}
GUEST_ROUTINE_AT(0x8219A078, FillListRecordRun);

uint32_t FindListRecordMismatch(GuestAddress table, int32_t first, int32_t last, GuestAddress saved) {
    for (int32_t slot = first; slot <= last; ++slot) {
        const uint8_t now = static_cast<uint8_t>(RecordIn(table, slot)->index & 0xFF);
        if (now != Load8(saved + static_cast<uint32_t>(slot - first))) return 1;
    }
    return 0;
}
GUEST_ROUTINE_AT(0x8219A0B8, FindListRecordMismatch);

}  // namespace game::frontend
