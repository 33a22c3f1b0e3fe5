#include "game/platform/files/archive_mount.h"

#include <string>

#include "game/doors/framework.h"
#include "game/platform/files/file_read_data.h"
#include "game/platform/files/file_slots.h"
#include "game/platform/files/file_read.h"
#include "zuk/log.h"

namespace game::platform {

using framework::kTaskStateFinish;

namespace {

GuestPtr<ArchiveOpenWork> OpenWork(GuestPtr<TaskNode> task) {
    return GuestPtr<ArchiveOpenWork>(task.Address() + framework::kTaskWorkOffset);
}
GuestAddress OpenCompletion(GuestPtr<TaskNode> task) {
    return task.Address() + framework::kTaskWorkOffset + offsetof(ArchiveOpenWork, completion);
}
GuestPtr<ArchiveMountWork> MountWork(GuestPtr<TaskNode> task) {
    return GuestPtr<ArchiveMountWork>(task.Address() + framework::kTaskWorkOffset);
}

// The routine tables of the two tasks (start, update, end, hook).
GuestAddress RoutineTable(GuestAddress table, GuestAddress update) {
    Store32(table + 0, GUEST_ADDRESS_OF(StartArchiveTask));
    Store32(table + 4, update);
    Store32(table + 8, GUEST_ADDRESS_OF(EndArchiveTask));
    Store32(table + 12, 0);
    return table;
}

void TakeOwnerCell(GuestPtr<TaskNode> task, GuestAddress ownerCell) {
    Store32(task.Address() + framework::kTaskWorkOffset, ownerCell);
    if (ownerCell != 0) Store32(ownerCell, task.Address());
}

void FinishOpenTask(GuestPtr<TaskNode> task) {
    task->state = kTaskStateFinish;
    OpenWork(task)->step = 2;
}

// An archive whose read failed is not mounted: said with why the read failed.
void ReportUnreadArchive(GuestPtr<TaskNode> task, const char* what) {
    const std::string cause = RequestFailureCause(OpenCompletion(task));
    ZUK_LOG_ERROR("io", "Archive at {:08X} not mounted: {}: {}", static_cast<uint32_t>(OpenWork(task)->baseOffset),
                  what, cause.empty() ? "the read failed" : cause);
    FinishOpenTask(task);
}

// An archive whose data runs past the end of its file (a file cut short) is
// mounted for the members the file holds; it is named here, and a read of a
// member the file does not hold fails with that cause.
void ReportCutArchive(GuestPtr<ArchiveOpenWork> w, GuestPtr<ArchiveContents> t) {
    GuestPtr<FileRecord> record(static_cast<uint32_t>(w->fileRecord));
    const int64_t held = OpenFileSectorBytes(record);
    const uint64_t end = uint64_t{t->dataBase} + t->dataSize;
    const uint64_t sectors = (end + kArchiveSector - 1) & ~uint64_t{kArchiveSector - 1};
    if (held < 0 || sectors <= uint64_t(held)) return;
    ZUK_LOG_WARN("io",
                 "Archive at {:08X} in {} is cut short: its data runs to byte {}, the file holds {} (in whole "
                 "sectors); its members past that cannot be read",
                 static_cast<uint32_t>(w->baseOffset), FilePathForMessage(record), end, held);
}

// Arena words that follow the set's count word.
struct ArenaWords {
    be<uint32_t> count;
    be<uint32_t> word;
    be<uint32_t> arenaNext;
    be<uint32_t> arenaEnd;
};

// A new archive entry for the next index, or 0 when the set is full.
GuestPtr<ArchiveEntry> NextEntry(GuestPtr<ArchiveSet> set) {
    uint32_t index = set->count;
    // Departure: the console handed out an entry past the 32 of the set; a further archive is refused here.
    if (index >= kMaxArchives) {
        ZUK_LOG_ERROR("io", "Archive not mounted: the set already holds {} archives", kMaxArchives);
        return nullptr;
    }
    return GuestPtr<ArchiveEntry>(set.Address() + sizeof(ArchiveEntry) * index);
}

// Spawns the open task under the running task.
void SpawnOpenTask(GuestPtr<ArchiveSet> set, GuestPtr<ArchiveEntry> entry, GuestAddress fileRecord, uint32_t baseOffset,
                   GuestAddress memberInfoTable, GuestAddress childCell) {
    GuestPtr<TaskNode> task = framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, 0, 0, 0);
    if (!task) return;
    StartArchiveOpenTask(task, fileRecord, baseOffset, set->headerBuffer, set.Address() + offsetof(ArchiveSet, count),
                         entry.Address(), memberInfoTable, childCell);
}

}  // namespace

void SwapWordsInPlace(GuestAddress address, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes / 4; ++i) Store32(address + 4 * i, ByteSwap(Load32(address + 4 * i)));
}
GUEST_ROUTINE(SwapWordsInPlace);

void StartArchiveTask(GuestPtr<TaskNode> task) {}
GUEST_ROUTINE(StartArchiveTask);

void EndArchiveTask(GuestPtr<TaskNode> task) {
    GuestAddress ownerCell = Load32(task.Address() + framework::kTaskWorkOffset);
    if (ownerCell != 0 && Load32(ownerCell) == task.Address()) Store32(ownerCell, 0);
}
GUEST_ROUTINE(EndArchiveTask);

void StartArchiveMountTask(GuestPtr<TaskNode> task, GuestAddress ownerCell) {
    task->descriptor = RoutineTable(kArchiveMountTaskRoutines, GUEST_ADDRESS_OF(UpdateArchiveMountTask));
    TakeOwnerCell(task, ownerCell);
    MountWork(task)->step = -1;
    RunArchiveMountStep(task, 0);
    task->wordC = 1;
}
GUEST_ROUTINE(StartArchiveMountTask);

void RunArchiveMountStep(GuestPtr<TaskNode> task, uint32_t) {
    GuestPtr<ArchiveMountWork> w = MountWork(task);
    w->repeat = w->step == 0 ? w->repeat + 1 : 0;
    GuestAddress childCell = task.Address() + framework::kTaskWorkOffset + offsetof(ArchiveMountWork, childCell);
    if (w->repeat == 0u) {
        GuestPtr<ArchiveSet> set = TheArchiveSet();
        w->set = set.Address();
        set->count = 0;
        set->word772 = 0;
        set->headerBuffer = set.Address() + offsetof(ArchiveSet, header);
        set->arenaStart = set.Address() + offsetof(ArchiveSet, arena);
        set->arenaNext = set->arenaStart;
        set->arenaEnd = set->arenaStart + kArchiveArenaSize;
        w->row = kMountTable;
        GuestPtr<MountTableRow> row(kMountTable);
        w->rootPart = Load32(Load32(kRootPathTableWord));
        OpenArchive(set, w->rootPart, row->word0, row->word1, row->word2, childCell);
        w->memberCounter = 0;
    } else {
        GuestPtr<MountTableRow> row(static_cast<uint32_t>(w->row));
        OpenNestedArchive(GuestPtr<ArchiveSet>(static_cast<uint32_t>(w->set)), 0,
                          static_cast<int32_t>(static_cast<uint32_t>(w->memberCounter)), row->word2, childCell);
        w->memberCounter = w->memberCounter + 1;
    }
    w->step = 0;
}
GUEST_ROUTINE(RunArchiveMountStep);

void UpdateArchiveMountTask(GuestPtr<TaskNode> task) {
    GuestPtr<ArchiveMountWork> w = MountWork(task);
    if (w->step != 0 || w->childCell != 0u) return;
    GuestAddress next = w->row + sizeof(MountTableRow);
    // The table ends at a row whose word 1 is 0;
    // Departure: unlike the console, never beyond its rows.
    if (next < kMountTable + kMountTableRows * sizeof(MountTableRow) && Load32(next + 4) != 0) {
        w->row = next;
        RunArchiveMountStep(task, 0);
        return;
    }
    w->repeat = 0;
    task->state = kTaskStateFinish;
    w->step = 2;
}
GUEST_ROUTINE(UpdateArchiveMountTask);

void OpenArchive(GuestPtr<ArchiveSet> set, GuestAddress part1, GuestAddress part2, GuestAddress name,
                 GuestAddress memberInfoTable, GuestAddress childCell) {
    GuestPtr<ArchiveEntry> entry = NextEntry(set);
    if (!entry) return;
    uint32_t index = set->count;
    entry->archiveId = 0xFFFFFF00u + index;
    entry->parentIndex = -1;
    entry->memberIndex = -1;
    GuestAddress record = MakeFileRecord(part1, part2, name, 0);
    // Departure: the console went on without a record, and its open task waited for ever; the archive is skipped.
    if (record == 0) {
        ZUK_LOG_ERROR("io", "Archive {} not mounted: no file record left", index);
        return;
    }
    SpawnOpenTask(set, entry, record, 0, memberInfoTable, childCell);
}
GUEST_ROUTINE(OpenArchive);

void OpenNestedArchive(GuestPtr<ArchiveSet> set, int32_t parentIndex, int32_t memberIndex, GuestAddress memberInfoTable,
                       GuestAddress childCell) {
    // Departure: the console trusted both indices; a parent or member that does not exist is refused here.
    if (parentIndex < 0 || static_cast<uint32_t>(parentIndex) >= set->count ||
        GetArchiveMemberSize(parentIndex, memberIndex) == 0 || memberIndex < 0) {
        ZUK_LOG_ERROR("io", "Nested archive not mounted: archive {} has no member {}", parentIndex, memberIndex);
        return;
    }
    GuestPtr<ArchiveEntry> parent(set.Address() + sizeof(ArchiveEntry) * static_cast<uint32_t>(parentIndex));
    GuestPtr<ArchiveContents> t(static_cast<uint32_t>(parent->contents));
    GuestPtr<ArchiveMemberRow> row(t.Address() + sizeof(ArchiveContents) + 16u * static_cast<uint32_t>(memberIndex));
    const uint64_t start = uint64_t{t->dataBase} + row->memberOffset;
    // Departure: unlike the console, which hands the open task a
    // start that its reads turn into a negative file position, so the mount
    // waits for ever: an archive whose first sector cannot be read is
    // refused and the mount goes on.
    if (start + kArchiveHeaderBufferSize > kLastFilePosition) {
        ZUK_LOG_ERROR("io",
                      "Nested archive in member {} of archive {} not mounted: it starts at {:X}, past what a "
                      "file read can reach",
                      memberIndex, parentIndex, start);
        return;
    }
    GuestPtr<ArchiveEntry> entry = NextEntry(set);
    if (!entry) return;
    const uint32_t offset = static_cast<uint32_t>(start);
    uint32_t index = set->count;
    entry->archiveId = 0xFFFF0000u + ((index * 256 + static_cast<uint32_t>(parentIndex)) & 0xFFFF);
    entry->parentIndex = parentIndex;
    entry->memberIndex = memberIndex;
    SpawnOpenTask(set, entry, parent->fileRecord, offset, memberInfoTable, childCell);
}
GUEST_ROUTINE(OpenNestedArchive);

void StartArchiveOpenTask(GuestPtr<TaskNode> task, GuestAddress fileRecord, uint32_t baseOffset,
                          GuestAddress headerBuffer, GuestAddress arena, GuestAddress entry,
                          GuestAddress memberInfoTable, GuestAddress ownerCell) {
    task->descriptor = RoutineTable(kArchiveOpenTaskRoutines, GUEST_ADDRESS_OF(UpdateArchiveOpenTask));
    GuestPtr<ArchiveOpenWork> w = OpenWork(task);
    w->fileRecord = fileRecord;
    w->baseOffset = baseOffset;
    w->headerBuffer = headerBuffer;
    w->arena = arena;
    w->entry = entry;
    w->memberInfoTable = memberInfoTable;
    w->contents = 0;
    w->contentsPreset = 0;
    TakeOwnerCell(task, ownerCell);
    IssueArchiveOpenStep(task, 0);
    task->wordC = 1;
}
GUEST_ROUTINE(StartArchiveOpenTask);

void IssueArchiveOpenStep(GuestPtr<TaskNode> task, int32_t step) {
    GuestPtr<ArchiveOpenWork> w = OpenWork(task);
    GuestAddress completion = OpenCompletion(task);
    GuestPtr<FileRecord> record(static_cast<uint32_t>(w->fileRecord));
    if (step == 0) {
        w->completion.finished = 0;
        QueueFileRequest(record, kRequestRead, static_cast<int32_t>(static_cast<uint32_t>(w->baseOffset)),
                         kArchiveHeaderBufferSize, w->headerBuffer, completion, 2, 2, 0, -1, -1, -1);
    } else if (step == 1) {
        w->completion.finished = 0;
        QueueFileRequest(record, kRequestRead, static_cast<int32_t>(static_cast<uint32_t>(w->baseOffset)),
                         static_cast<int32_t>(ArchiveContentsBytes(w->rows)), w->contents, completion, 2, 2, 0, -1, -1,
                         -1);
    } else {
        task->state = kTaskStateFinish;
    }
    w->step = step;
}
GUEST_ROUTINE(IssueArchiveOpenStep);

void UpdateArchiveOpenTask(GuestPtr<TaskNode> task) {
    GuestPtr<ArchiveOpenWork> w = OpenWork(task);
    if (w->completion.finished == 0u) return;
    GuestPtr<ArenaWords> arena(static_cast<uint32_t>(w->arena));
    GuestPtr<ArchiveEntry> entry(static_cast<uint32_t>(w->entry));
    if (w->step == 0) {
        // A header whose read failed (the file missing, a folder, a pipe, a
        // link at its name) is reported with the file layer's cause.
        if (w->completion.size < 0) {
            ReportUnreadArchive(task, "its header cannot be read");
            return;
        }
        uint32_t delivered = static_cast<uint32_t>(std::max<int32_t>(w->completion.size, 0));
        SwapWordsInPlace(w->headerBuffer, kArchiveHeaderBufferSize);
        uint32_t rows = CheckArchiveHeader(w->headerBuffer, delivered);
        // Departure: the console tested the magic again on every frame and never ended; a bad header skips the archive.
        if (rows == 0) {
            ZUK_LOG_ERROR("io", "Archive at {:08X} not mounted: not an archive, or too many members",
                          static_cast<uint32_t>(w->baseOffset));
            FinishOpenTask(task);
            return;
        }
        w->rows = rows;
        uint32_t size = ArchiveContentsBytes(rows);
        // Kept as the console does: an entry that has a table is read again into it (a re-mount overwrites it).
        if (entry->contents != 0u) {
            w->contents = entry->contents;
            w->contentsPreset = 1;
        } else {
            w->contentsPreset = 0;
            w->contents = arena->arenaNext + size < arena->arenaEnd ? static_cast<uint32_t>(arena->arenaNext) : 0u;
        }
        if (w->contents == 0u) {
            // Departure: without room for its table the archive cannot be used
            // (the console read the table to address 0).
            ZUK_LOG_ERROR("io", "Archive at {:08X} not mounted: no room for its {} rows",
                          static_cast<uint32_t>(w->baseOffset), rows);
            FinishOpenTask(task);
            return;
        }
        IssueArchiveOpenStep(task, 1);
        return;
    }
    if (w->step == 1) {
        uint32_t size = ArchiveContentsBytes(w->rows);
        if (w->completion.size < 0) {
            ReportUnreadArchive(task, "its table of contents cannot be read");
            return;
        }
        // Departure: the console used the table unchecked; a short or damaged table is refused below.
        uint32_t delivered = static_cast<uint32_t>(std::max<int32_t>(w->completion.size, 0));
        SwapWordsInPlace(w->contents, size);
        GuestPtr<ArchiveContents> t(static_cast<uint32_t>(w->contents));
        if (!CheckArchiveContents(w->contents, w->rows, delivered, w->baseOffset)) {
            ZUK_LOG_ERROR("io", "Archive at {:08X} not mounted: its table of contents is damaged",
                          static_cast<uint32_t>(w->baseOffset));
            if (w->contentsPreset) SwapWordsInPlace(w->contents, size);
            FinishOpenTask(task);
            return;
        }
        t->dataBase = t->dataBase + w->baseOffset;
        ReportCutArchive(w, t);
        if (!w->contentsPreset) {
            entry->fileRecord = w->fileRecord;
            entry->contents = w->contents;
            entry->memberInfoTable = w->memberInfoTable;
            if (arena->arenaNext + size < arena->arenaEnd) {
                arena->arenaNext = arena->arenaNext + size;
                arena->count = arena->count + 1;
            }
        }
        FinishOpenTask(task);
    }
}
GUEST_ROUTINE(UpdateArchiveOpenTask);

}  // namespace game::platform
