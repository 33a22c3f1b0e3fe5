// Front-end file loading and the fix-ups of loaded tables.
#include "game/frontend/pages/file_loading.h"

#include <algorithm>

#include "game/framework/file_load_task.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/settings/item_marks.h"
#include "zuk/log.h"

namespace game::frontend {

namespace {

constexpr GuestAddress kLoadLabelWord = 0x82557B68;  // names the load task
constexpr GuestAddress kLoadExtraWord = 0x82557B6C;
constexpr int32_t kFrontEndArchive = 3;

uint32_t LoadLittle32(GuestAddress a) { return __builtin_bswap32(Load32(a)); }

void Swap32(GuestAddress a) { Store32(a, __builtin_bswap32(Load32(a))); }
void Swap16(GuestAddress a) { Store16(a, __builtin_bswap16(Load16(a))); }

}  // namespace

// The room at a destination: to the end of its cache slot inside the work
// area's cache, to the cache's records for the rest of the work area, else
// unknown (the whole member is allowed).
uint64_t FrontEndFileRoomAt(GuestAddress destination) {
    const GuestAddress work = Load32(kFrontEndWorkAreaWord);
    if (work == 0 || destination < work) return UINT64_MAX;
    const uint64_t offset = destination - work;
    if (offset >= kFileCacheCompletions) return UINT64_MAX;
    if (offset >= kFileCacheSlotBytes) return kFileCacheSlotBytes - (offset % kFileCacheSlotBytes);
    return kFileCacheSlotBytes - offset;
}

void FixUpRecordTableFile(GuestPtr<RecordTableDescriptor> descriptor, GuestAddress file, uint32_t value,
                          uint32_t size) {
    // Departure: bounded: the console converted 20 + 252 x 64 bytes whatever was loaded.
    if (file == 0 || size < kRecordTableBytes) {
        ZUK_LOG_WARN("io", "Record table file of {} bytes refused (needs {})", size, kRecordTableBytes);
        descriptor->file = 0u;
        return;
    }
    const bool converted = descriptor->file == file;
    descriptor->file = file;
    descriptor->value = value;
    descriptor->records = file + kRecordTableHeader;
    if (converted) return;  // converted once: a second call would turn it back
    Swap32(file + 4);
    Swap16(file + 10);
    Swap32(file + 16);
    static constexpr uint32_t kFields[] = {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 60};
    for (uint32_t r = 0; r < kRecordTableRecords; ++r)
        for (uint32_t f : kFields) Swap32(file + kRecordTableHeader + r * kRecordTableRecordSize + f);
}
GUEST_ROUTINE_AT(0x8212F8C8, FixUpRecordTableFile);

void IndexEntryGroups(GuestPtr<EntryGroupIndex> index, GuestAddress list, uint32_t limit) {
    index->limit = limit;
    index->source = list;
    index->cursor = 0u;
    index->first = 0u;
    // Departure: bounded by the caller's entry limit: the console walked until it found
    // sixteen terminators.
    uint32_t e = 0;
    bool cut = false;
    for (uint32_t g = 0; g < kEntryGroups; ++g) {
        index->groupStart[g] = e;
        while (e < limit && static_cast<int16_t>(Load16(list + e * kEntrySize)) != -1) ++e;
        if (e < limit) ++e;
        else cut = true;
    }
    if (cut) ZUK_LOG_WARN("io", "Entry list ends within its {} entries before its 16 groups", limit);
}
GUEST_ROUTINE_AT(0x8212FB98, IndexEntryGroups);

void LoadFrontEndFile(int32_t file, GuestAddress destination, GuestAddress completion, GuestAddress handle) {
    Store32(completion + 8, 0);
    // Departure: the member is read whole: refused when it would overrun its destination.
    const uint64_t room = FrontEndFileRoomAt(destination);
    const uint32_t bytes = CallRegistered<&framework::GetLoadEntrySize>(kFrontEndArchive, file);
    if (bytes > room) {
        ZUK_LOG_WARN("io", "Front-end file {} of {} bytes refused: {} bytes of room at {:08X}", file, bytes, room,
                     destination);
        Store32(completion + 8, 0xFFFFFFFFu);
        return;
    }
    CallRegistered<&framework::SpawnFileLoadTask>(static_cast<int32_t>(Load32(kLoadLabelWord)), kFrontEndArchive, file,
                                                  destination, completion, handle, 2, 2, 0, 0, Load32(kLoadExtraWord));
}
GUEST_ROUTINE_AT(0x82130818, LoadFrontEndFile);

GuestAddress GetCheckedBlockEntryWithin(GuestAddress table, int32_t index, uint32_t size) {
    // Departure: the console ended the process for an index at or past the count and
    // did not catch a negative one: both answer 0 here.
    if (table == 0 || size < 4) {
        ZUK_LOG_WARN("io", "Offset table at {:08X} of {} bytes has no count", table, size);
        return 0;
    }
    const uint32_t count = LoadLittle32(table);
    if (index < 0 || static_cast<uint32_t>(index) >= count) {
        ZUK_LOG_WARN("io", "Offset table entry {} outside its {} entries", index, count);
        return 0;
    }
    const uint64_t word = 4 + 4 * static_cast<uint64_t>(index);
    if (word + 4 > size) {
        ZUK_LOG_WARN("io", "Offset table entry {} lies past its {} bytes", index, size);
        return 0;
    }
    const uint32_t offset = LoadLittle32(table + static_cast<uint32_t>(word));
    if (offset >= size) {
        ZUK_LOG_WARN("io", "Offset table entry {} points past its {} bytes", index, size);
        return 0;
    }
    return table + offset;
}

GuestAddress GetCheckedBlockEntry(GuestAddress table, int32_t index) {
    return GetCheckedBlockEntryWithin(table, index, UINT32_MAX);
}
GUEST_ROUTINE_AT(0x82130888, GetCheckedBlockEntry);

void LoadFrontEndFileSet(int32_t set) {
    const GuestAddress work = Load32(kFrontEndWorkAreaWord);
    const GuestAddress record = kMenuItemTable + kFileSetRecordSize * static_cast<uint32_t>(set);
    int32_t members[5] = {set, 0, 0, 0, 0};
    for (uint32_t k = 0; k < 4; ++k) members[k + 1] = static_cast<int8_t>(Load8(record + 16 + k));
    auto isMember = [&](int32_t f) {
        return std::find(std::begin(members), std::end(members), f) != std::end(members);
    };
    auto slotFile = [&](uint32_t j) { return static_cast<int32_t>(Load32(work + kFileCacheFiles + 4 * j)); };
    for (int32_t f : members) {
        if (f == -1) continue;
        bool resident = false;
        for (uint32_t j = 0; j < kFileCacheSlots; ++j) resident = resident || slotFile(j) == f;
        if (resident) continue;
        uint32_t slot = 0;
        for (uint32_t j = 0; j < kFileCacheSlots; ++j) {
            if (slotFile(j) == -1 || !isMember(slotFile(j))) {
                slot = j;
                break;
            }
        }
        const GuestAddress completion = work + kFileCacheCompletions + 16 * slot;
        const GuestAddress handle = work + kFileCacheHandles + 8 * slot;
        if (slotFile(slot) != -1 && Load32(completion + 8) == 0)
            CallRegistered<&framework::RequestFileLoadEnd>(Load64(handle));
        LoadFrontEndFile(f + kFrontEndFileBase, work + kFileCacheSlotBytes * (slot + 1), completion, handle);
        Store32(work + kFileCacheFiles + 4 * slot, static_cast<uint32_t>(f));
    }
}
GUEST_ROUTINE_AT(0x821317E0, LoadFrontEndFileSet);

}  // namespace game::frontend
