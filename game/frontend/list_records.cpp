// The front end's list records: moving, setting, resetting, snapshotting and
// comparing them, and the options-changed word.
#include "game/frontend/list_records.h"

#include <atomic>
#include <cstdint>

#include "game/online/screens/message_text.h"
#include "standins/crt/format.h"
#include "zuk/log.h"

namespace game::frontend {

namespace {

// A target list longer than this is taken to have lost its terminator.
constexpr uint32_t kMaxTargets = 256;

// Departure from the console: an index outside 0..last (a damaged save byte,
// sign-extended into +8) was used unchecked and read the value and text
// tables out of range. It is brought to the nearer end and written back.
// Answers false for a record without any valid index (last index below 0).
bool BringIndexInRange(GuestPtr<ListRecord> r) {
    const int32_t last = r->lastIndex;
    if (last < 0) {
        static std::atomic<bool> told{false};  // host logging only
        if (!told.exchange(true))
            ZUK_LOG_WARN("game", "list record {:08X} has no valid index (last index {})", r.Address(), last);
        return false;
    }
    const int32_t index = r->index;
    if (index >= 0 && index <= last) return true;
    const int32_t repaired = index < 0 ? 0 : last;
    static std::atomic<bool> told{false};  // host logging only
    if (!told.exchange(true))
        ZUK_LOG_WARN("game", "list record {:08X}: index {} outside 0..{}, set to {}", r.Address(), index, last,
                     repaired);
    r->index = repaired;
    return true;
}

void Publish(GuestPtr<ListRecord> r, bool valid) {
    const GuestAddress targets = r->targetList;
    if (targets == 0 || !valid) return;
    const uint32_t flags = r->flags;
    const int32_t index = r->index;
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
    for (uint32_t k = 0; k < kMaxTargets; ++k) {
        const GuestAddress target = Load32(targets + 4u * k);
        if (target == 0) return;
        Store32(target, bits);
    }
    ZUK_LOG_WARN("game", "list record {:08X}: target list without its end after {} entries", r.Address(), kMaxTargets);
}

GuestPtr<ListRecord> RecordIn(GuestAddress table, int32_t slot) {
    return GuestPtr<ListRecord>(table + kListRecordSize * static_cast<uint32_t>(slot));
}

}  // namespace

GuestAddress GetListRecordText(GuestAddress record) {
    GuestPtr<ListRecord> r(record);
    if (!BringIndexInRange(r)) return 0;
    const int32_t index = r->index;
    if ((r->flags & kListNumberText) != 0u) {
        const GuestAddress buffer = record + offsetof(ListRecord, numberText);
        crt::sprintf(buffer, kListNumberTextBytes, g_listRecordImageData.numberFormat, index);
        return buffer;
    }
    if (r->textIdBase != 0u) return online::LookupTextOrNull(r->textIdBase + static_cast<uint32_t>(index));
    if (r->textTable == 0u) return 0;
    return Load32(r->textTable + 4u * static_cast<uint32_t>(index));
}
GUEST_ROUTINE_AT(0x82199C70, GetListRecordText);

uint32_t MoveListCursor(GuestAddress record, int32_t delta) {
    GuestPtr<ListRecord> r(record);
    Store32(kPreviousListIndexAddress, static_cast<uint32_t>(r->index.get()));
    const bool valid = BringIndexInRange(r);
    if (delta != 0 && valid) {
        const int64_t last = r->lastIndex;
        int64_t next = static_cast<int64_t>(r->index) + delta;
        // No modular arithmetic: an overshoot lands on the far end (wrap) or
        // the near end (clamp).
        if ((r->flags & kListWraps) != 0u) {
            if (next < 0) next = last;
            else if (next > last) next = 0;
        } else {
            if (next < 0) next = 0;
            else if (next > last) next = last;
        }
        if (next != r->index) r->index = static_cast<int32_t>(next);
    }
    Publish(r, valid);
    const GuestAddress change = r->changeRoutine;
    if (change == 0) return 0;
    return CallGuest<uint32_t>(change, r->index.get());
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
