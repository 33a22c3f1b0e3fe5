// Mounting the archives at start-up: a mount task opens the main archive by
// name and then every archive nested in a member of it, as the mount table of
// the game's data lists them, one open task at a time. An open task reads the
// archive's first sector, checks it, reserves room for the table of contents
// in the set's arena, reads and checks the table and commits the entry. A bad
// archive is logged and skipped; the game goes on without it.
#pragma once

#include <cstdint>

#include "game/platform/files/archive.h"
#include "game/platform/files/file_read.h"
#include "game/records/read_completion.h"
#include "game/records/task_header.h"
#include "guest/kit.h"

namespace game::platform {

using framework::TaskNode;

struct ArchiveOpenWork {
    be<uint32_t> ownerCell;        // +0x00  a word holding this task while it runs, or 0
    be<int32_t> step;              // +0x04  0 header, 1 table of contents, 2 finished
    ReadCompletion completion;     // +0x08
    be<uint32_t> fileRecord;       // +0x18
    be<uint32_t> baseOffset;       // +0x1C  where the archive starts in its file
    be<uint32_t> headerBuffer;     // +0x20
    be<uint32_t> arena;            // +0x24  the set's count word, then the arena words
    be<uint32_t> entry;            // +0x28
    be<uint32_t> memberInfoTable;  // +0x2C
    be<uint32_t> rows;             // +0x30  member count + 2
    be<uint32_t> contents;         // +0x34
    uint8_t contentsPreset;        // +0x38
    uint8_t pad_39[3];             // +0x39
};
static_assert(offsetof(ArchiveOpenWork, completion) == 8);
static_assert(offsetof(ArchiveOpenWork, fileRecord) == 0x18);
static_assert(offsetof(ArchiveOpenWork, contentsPreset) == 0x38);
static_assert(sizeof(ArchiveOpenWork) == 0x3C);

struct ArchiveMountWork {
    be<uint32_t> ownerCell;      // +0x00
    be<int32_t> step;            // +0x04  -1 before the first step, 0 mounting, 2 finished
    be<uint32_t> repeat;         // +0x08
    be<uint32_t> set;            // +0x0C
    be<uint32_t> row;            // +0x10  the current mount-table row
    be<uint32_t> rootPart;       // +0x14
    be<uint32_t> memberCounter;  // +0x18
    be<uint32_t> childCell;      // +0x1C  the running open task
};
static_assert(sizeof(ArchiveMountWork) == 0x20);

// The mount table: rows of three words. Row 0: the main archive's second path
// part and name, and its member-info table. Row n: word 1 non-zero marks a
// row (0 ends the table), word 2 is the member-info table of the archive in
// member n - 1 of archive 0.
struct MountTableRow {
    be<uint32_t> word0;  // +0x00
    be<uint32_t> word1;  // +0x04
    be<uint32_t> word2;  // +0x08
};
static_assert(sizeof(MountTableRow) == 0x0C);

void StartArchiveMountTask(GuestPtr<TaskNode> task, GuestAddress ownerCell);
void RunArchiveMountStep(GuestPtr<TaskNode> task, uint32_t unused);
void UpdateArchiveMountTask(GuestPtr<TaskNode> task);
void OpenArchive(GuestPtr<ArchiveSet> set, GuestAddress part1, GuestAddress part2, GuestAddress name,
                 GuestAddress memberInfoTable, GuestAddress childCell);
void OpenNestedArchive(GuestPtr<ArchiveSet> set, int32_t parentIndex, int32_t memberIndex, GuestAddress memberInfoTable,
                       GuestAddress childCell);
void StartArchiveOpenTask(GuestPtr<TaskNode> task, GuestAddress fileRecord, uint32_t baseOffset,
                          GuestAddress headerBuffer, GuestAddress arena, GuestAddress entry,
                          GuestAddress memberInfoTable, GuestAddress ownerCell);
void IssueArchiveOpenStep(GuestPtr<TaskNode> task, int32_t step);
void UpdateArchiveOpenTask(GuestPtr<TaskNode> task);
// The end routine of both tasks: clears the word that held the task.
void EndArchiveTask(GuestPtr<TaskNode> task);
// The start routine of both tasks: nothing to do.
void StartArchiveTask(GuestPtr<TaskNode> task);
// Reverses the byte order of each of the bytes / 4 words at `address`.
void SwapWordsInPlace(GuestAddress address, uint32_t bytes);

}  // namespace game::platform
