// The computer opponent's data file: load, check and binding.
#include "game/opponent/cpu_data.h"

#include <cstddef>

#include "game/flow/move_list/move_list_record.h"
#include "game/flow/practice/practice_mode.h"
#include "game/framework/arena.h"
#include "game/framework/file_load_task.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/platform/files/archive.h"
#include "game/records/fighter_record.h"
#include "game/records/named_arenas.h"
#include "zuk/log.h"

namespace game::opponent {

using fight::FighterRecord;

namespace {

GuestPtr<CpuControlRecord> Rec(GuestAddress record) { return GuestPtr<CpuControlRecord>(record); }
GuestPtr<FighterRecord> Fighter(GuestAddress f) { return GuestPtr<FighterRecord>(f); }
GuestAddress Buffer(GuestAddress fighter) { return Fighter(fighter)->cpuDataBuffer; }

// The nested entry k of entry `entry` of the fighter's data file.
GuestAddress NestedEntry(GuestAddress fighter, int32_t entry, int32_t k) {
    return framework::GetOffsetTableEntry(framework::GetOffsetTableEntry(Buffer(fighter), entry), k);
}

// Which slot of the move list record nested entry k of entry 5 fills.
constexpr int32_t kMoveRefSlots[kCpuMoveRefCount] = {0,  1,  21, 31, 32, 33, 34, 3,  23, 12, 5,
                                                     25, 14, 6,  26, 15, 7,  27, 16, 8,  28, 17};

// The offsets of entries 0..count-1 of the offset table at `block` lie in
// ascending order inside its `size` bytes, after the table itself.
bool TableInside(GuestAddress block, uint32_t size, int32_t count) {
    const uint64_t tableEnd = 4ull + 4ull * (static_cast<uint64_t>(count) + 1);
    if (tableEnd > size) return false;
    uint32_t previous = static_cast<uint32_t>(tableEnd);
    for (int32_t k = 0; k <= count; ++k) {
        const uint32_t offset = Load32(block + 4u + 4u * static_cast<uint32_t>(k));
        if (offset < previous || offset > size) return false;
        previous = offset;
    }
    return true;
}

uint32_t EntrySize(GuestAddress block, int32_t entry) { return framework::GetOffsetTableEntrySize(block, entry); }

}  // namespace

const char* CheckCpuDataFile(GuestAddress block, uint32_t size) {
    if (!TableInside(block, size, kCpuPageRefsEntry + 1)) return "its offset table leaves the file";
    const uint32_t sequenceBytes = EntrySize(block, kCpuSequenceEntry);
    const uint32_t sequenceLength = sequenceBytes / 4;
    const uint32_t actionBytes = EntrySize(block, kCpuActionEntry);
    if (actionBytes < 4) return "its action table has no count";
    const GuestAddress actions = framework::GetOffsetTableEntry(block, kCpuActionEntry);
    const uint32_t count = Load32(actions);
    if (count > static_cast<uint32_t>(kCpuMaxCandidates) || count > (actionBytes - 4) / kCpuActionEntrySize)
        return "its action count does not fit the action table";
    for (uint32_t n = 0; n < count; ++n)
        if (Load16(actions + 4 + kCpuActionEntrySize * n + 2) >= sequenceLength)
            return "an action's sequence starts outside the sequence words";
    if (EntrySize(block, kCpuWeightEntry) < kCpuWeightTableBytes) return "its weight table is too short";
    if (!TableInside(framework::GetOffsetTableEntry(block, kCpuMoveRefsEntry), EntrySize(block, kCpuMoveRefsEntry),
                     kCpuMoveRefCount))
        return "its move references are incomplete";
    if (!TableInside(framework::GetOffsetTableEntry(block, kCpuPageRefsEntry), EntrySize(block, kCpuPageRefsEntry),
                     kCpuPageRefCount))
        return "its page references are incomplete";
    return nullptr;
}

void RequestCpuDataLoad(GuestAddress fighter, GuestAddress buffer) {
    GuestPtr<FighterRecord> f = Fighter(fighter);
    const GuestAddress record = CpuRecordOf(f->fighterIndex).Address();
    ResetCpuControlRecord(record, fighter);
    f->cpuDataBuffer = buffer;
    if (f->cpuDataNumber >= 0) StartCpuDataLoad(record, buffer, f->cpuDataNumber);
}
GUEST_ROUTINE_AT(0x820FBCD8, RequestCpuDataLoad);

void StartCpuDataLoad(GuestAddress record, GuestAddress buffer, int32_t dataNumber) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    for (auto& flag : r->dataReadyFlags) flag = 0;
    GuestPtr<FighterRecord> f = Fighter(r->ownFighter);
    // Departure: the file must fit the
    // fighter's data arena from the buffer on before it is read there.
    GuestPtr<framework::NamedArena> arena(f->cpuDataArena);
    const uint64_t size = (uint64_t{platform::GetArchiveMemberSize(kCpuDataArchive, dataNumber)} + 2047u) & ~2047ull;
    uint64_t room = 0;
    if (arena.Address() != 0 && arena->capacity > 0 && buffer >= arena->base) {
        const uint64_t end = uint64_t{arena->base} + static_cast<uint32_t>(arena->capacity.get());
        if (buffer <= end) room = end - buffer;
    }
    if (size == 0 || size > room) {
        ZUK_LOG_WARN("io", "opponent data file {} of {} bytes refused: {} bytes of arena room at {:08X}", dataNumber,
                     size, room, buffer);
        return;
    }
    GuestPtr<framework::TaskNode> node =
        framework::SpawnTaskUnderCurrent(0x80, 0, 0, 0, GUEST_ADDRESS_OF(RunCpuDataLoadTask), 0);
    if (!node) return;
    node->descriptor = framework::kGenericTaskDescriptorAddress;
    GuestPtr<CpuDataLoadWork> work(node.Address() + framework::kTaskWorkOffset);
    work->buffer = buffer;
    work->dataNumber = dataNumber;
    work->resultWords[0] = 0;
    work->resultWords[1] = 0;
    work->status = 0;
    work->bytesRead = 0;
    work->fighterNumber = f->fighterIndex;
    const CpuImageData& image = g_cpuImageData;
    framework::SpawnFileLoadTask(image.dataSetFolder, kCpuDataArchive, dataNumber, buffer,
                                 work.Address() + offsetof(CpuDataLoadWork, resultWords), 0, 2, 2, 0, 0,
                                 image.dataSetSelector);
}
GUEST_ROUTINE(StartCpuDataLoad);

void RunCpuDataLoadTask() {
    GuestPtr<framework::TaskNode> node = framework::Scheduler()->current;
    GuestPtr<CpuDataLoadWork> work(framework::Scheduler()->currentWork);
    const int32_t n = work->fighterNumber & 1;
    GuestPtr<FighterRecord> f = fight::GetFighterRecord(n);
    const GuestAddress record = CpuRecordOf(n).Address();
    GuestPtr<CpuControlRecord> r = Rec(record);
    if (work->status != 1) return;
    node->command = 1;

    // Departure: the file's bytes must be
    // reserved in the arena and the file must pass the check before anything
    // is bound; a refused file binds nothing and leaves the ready flags at 0.
    const int32_t bytes = work->bytesRead;
    const GuestAddress buffer = f->cpuDataBuffer;
    GuestPtr<framework::NamedArena> arena(f->cpuDataArena);
    if (bytes <= 0 || arena.Address() == 0 || framework::ArenaAlloc(arena, bytes) == 0) {
        ZUK_LOG_WARN("io", "opponent data file {} ({} bytes) refused: no room reserved for it", work->dataNumber.get(),
                     bytes);
        return;
    }
    if (const char* why = CheckCpuDataFile(buffer, static_cast<uint32_t>(bytes))) {
        ZUK_LOG_WARN("io", "opponent data file {} ({} bytes) refused: {}", work->dataNumber.get(), bytes, why);
        return;
    }

    r->ownFighter = f.Address();
    r->opponentFighter = f->opponent.Address();
    r->sequenceCursor = 0;
    r->sequenceStatus = 0;
    r->sequenceEnded = 0;
    r->conditionSampling = 1;
    r->sequenceInterrupt = 0;
    ResetCpuControlForRound(record);
    const int32_t number = work->dataNumber;
    BindCpuSequenceWords(record, f.Address(), number);
    BindCpuActionTable(record, f.Address(), number);
    r->actionWeights = framework::GetOffsetTableEntry(buffer, kCpuWeightEntry);
    FillFighterDataRefsPart5(record, f.Address(), number);
    FillFighterDataRefsPart6(record, f.Address(), number);
    ClearCpuSequenceState(record);
    for (auto& flag : r->dataReadyFlags) flag = 1;
    f->cpuDataLoaded = 1;
    flow::ResetPracticeDisplay(flow::kPracticeModeStateAddress);
}
GUEST_ROUTINE_AT(0x820FB850, RunCpuDataLoadTask);

void BindCpuSequenceWords(GuestAddress record, GuestAddress fighter, int32_t) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    const GuestAddress buffer = Buffer(fighter);
    r->sequenceLength = static_cast<int32_t>(EntrySize(buffer, kCpuSequenceEntry)) / 4;
    r->sequenceWords = framework::GetOffsetTableEntry(buffer, kCpuSequenceEntry);
    r->dataReadyFlags[0] = 1;
}
GUEST_ROUTINE(BindCpuSequenceWords);

void BindCpuActionTable(GuestAddress record, GuestAddress fighter, int32_t) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    const GuestAddress e = framework::GetOffsetTableEntry(Buffer(fighter), kCpuActionEntry);
    r->actionTable = e + 4;
    r->actionCount = Load32(e);
}
GUEST_ROUTINE(BindCpuActionTable);

// The size of nested entry k of entry `entry`.
uint32_t NestedEntrySize(GuestAddress fighter, int32_t entry, int32_t k) {
    return framework::GetOffsetTableEntrySize(framework::GetOffsetTableEntry(Buffer(fighter), entry), k);
}

void FillFighterDataRefsPart5(GuestAddress, GuestAddress fighter, int32_t) {
    const int32_t index = Fighter(fighter)->fighterIndex & 1;
    GuestPtr<flow::MoveListRecord> m = flow::MoveListRecordOf(index);
    flow::MoveListRefSizes& sizes = flow::g_moveListRefSizes[index];
    for (uint32_t& size : sizes.refs) size = 0;
    for (int32_t k = 0; k < kCpuMoveRefCount; ++k) {
        m->dataRefs[kMoveRefSlots[k]] = NestedEntry(fighter, kCpuMoveRefsEntry, k);
        sizes.refs[kMoveRefSlots[k]] = NestedEntrySize(fighter, kCpuMoveRefsEntry, k);
        if (k == 6) {
            m->dataRefs[35] = 0;
            m->dataRefs[36] = 0;
        }
    }
    m->dataRefs[20] = 0;
}
GUEST_ROUTINE_AT(0x820F9D88, FillFighterDataRefsPart5);

void FillFighterDataRefsPart6(GuestAddress, GuestAddress fighter, int32_t) {
    GuestPtr<flow::MoveListRecord> m = flow::MoveListRecordOf(Fighter(fighter)->fighterIndex);
    flow::MoveListRefSizes& sizes = flow::g_moveListRefSizes[Fighter(fighter)->fighterIndex & 1];
    for (int32_t k = 0; k < kCpuPageRefCount; ++k) {
        m->pageTables[k] = NestedEntry(fighter, kCpuPageRefsEntry, k);
        sizes.pages[k] = NestedEntrySize(fighter, kCpuPageRefsEntry, k);
    }
}
GUEST_ROUTINE_AT(0x820FA048, FillFighterDataRefsPart6);

uint32_t GetCpuDataReadyFlag1(GuestAddress record) { return Rec(record)->dataReadyFlags[0]; }
GUEST_ROUTINE(GetCpuDataReadyFlag1);
uint32_t GetCpuDataReadyFlag2(GuestAddress record) { return Rec(record)->dataReadyFlags[1]; }
GUEST_ROUTINE(GetCpuDataReadyFlag2);
uint32_t GetCpuDataReadyFlag3(GuestAddress record) { return Rec(record)->dataReadyFlags[2]; }
GUEST_ROUTINE(GetCpuDataReadyFlag3);
uint32_t GetCpuDataReadyFlag4(GuestAddress record) { return Rec(record)->dataReadyFlags[3]; }
GUEST_ROUTINE(GetCpuDataReadyFlag4);
uint32_t GetCpuDataReadyFlag5(GuestAddress record) { return Rec(record)->dataReadyFlags[4]; }
GUEST_ROUTINE(GetCpuDataReadyFlag5);

}  // namespace game::opponent
