// The per-frame state hash of the simulation: the guest memory the game's
// simulation owns, read in a fixed order and hashed, with the output and host
// timing left out. A snapshot keeps the same bytes so that two runs that part
// ways can be compared byte by byte and the first differing place named.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "guest/kit.h"

namespace matchrun {

// The normal form of one block of guest memory, as the rewrites it lays over
// the guest bytes (defined with the hash).
struct NormalImage;

// One range of guest memory the hash reads. In a filled range (heap blocks,
// when the run fills them) every byte equal to one of the run's mark bytes is
// hashed as one fixed mark. Two runs with fill bytes P and Q both mark {P, Q}:
// a byte nobody wrote (P in one run, Q in the other) hashes alike in both, and
// so does a written byte that happens to equal P or Q, while a value computed
// from a byte nobody wrote (P + 1 against Q + 1) does not.
struct HashRange {
    std::string name;
    guest::GuestAddress begin = 0;
    guest::GuestAddress end = 0;  // one past the last byte
    bool filled = false;
    guest::GuestAddress block = 0;  // the heap block the range lies in; 0 for the fixed ranges
    // Set where the hashed bytes are not the guest memory's own but its
    // normal form (the task pools and the scheduler's block, with the pools'
    // allocation bookkeeping taken out, see NormalTaskBookkeeping): the
    // guest bytes with the normal form's rewrites laid over them.
    std::shared_ptr<const NormalImage> normal{};
};

// The bytes a range hashes: its normal form where it has one, else the
// guest memory's own.
const uint8_t* RangeBytes(const HashRange& range);

// The normal form of the guest bytes [begin, end) (a copy of them, which must
// hold whole words of the records it rewrites) as the hash reads the task
// managers' pools: the allocator bookkeeping of a pool is left out, what the
// tasks are and in which order they run is kept.
// - The spawn serial counter and each live node's serial word read as 0: a
//   serial is an identity token the game only compares for equality with
//   what it noted of the same node in the same process (a node reused), and
//   a console that spawned more tasks before (its lobby) numbers the same
//   tasks differently. A level message addressed by serial reads as the
//   address of the live node that holds the serial (or as no node), an
//   unused message slot (past the record's count) as zeros.
// - A free node reads as free (its flags and its slot, the rest zeros): what
//   it held before is dead, and which free node comes next is the pool's
//   free-list order, bookkeeping of which lobby tasks ended in which order.
// - A link (next, prev, the manager's first, first-active and last words, the
//   scheduler's current, previous and next) that names a free node reads as
//   the nearest live node in its direction with bit 0 set (1: none), a
//   parent or current work word inside a free node as 1: the run order of
//   the live tasks is kept, the free nodes' places in the list are not.
// A live node's flags, routines, state, counter, command, priority, level,
// work area and its links between live nodes are hashed as they are.
void NormalTaskBookkeeping(guest::GuestAddress begin, guest::GuestAddress end, uint8_t* bytes);

// The region a range belongs to, as the reports group them: a fixed range by
// its name (every piece of the image data together), a heap range by its
// block ("heap block 40012340", "task pool 40001000").
std::string RegionName(const HashRange& range);

// A range of guest memory the hash leaves out, with the reason (also written
// in docs/areas/determinism.md).
struct ExcludedRange {
    const char* name;
    guest::GuestAddress begin;
    guest::GuestAddress end;
    const char* reason;
};

// The fixed exclusions inside the hashed fixed ranges.
const std::vector<ExcludedRange>& FixedExclusions();

// Heap blocks that hold these addresses are left out as well: the network
// transport's own objects in a run of two peers (their clocks, sequence
// numbers and side differ by design). Empty by default.
void SetTransportBlocks(std::vector<guest::GuestAddress> addresses);

// Ranges of the image and the data pages left out as well: in a run of two
// peers, what each machine holds of its own by design (its side, its local
// pad records). Empty by default.
void SetLocalRanges(std::vector<ExcludedRange> ranges);

// The ranges of this frame, in hash order: the fixed ranges of the image and
// the data pages (less the exclusions), then every live block of the game
// heap (less the blocks that hold output), each named for the reports. Heap
// blocks are marked filled when the run fills them.
std::vector<HashRange> CollectHashRanges(bool filled);

// The bytes a filled range hashes as the mark (none: everything as it is).
using MarkBytes = std::vector<uint8_t>;

// The hash of the ranges' bytes.
uint64_t HashRanges(const std::vector<HashRange>& ranges, const MarkBytes& marks);
// The hash of this frame's ranges (those of CollectHashRanges).
uint64_t StateHash(const MarkBytes& marks);

// One frame's hash of every region (in the order the hash reads them), for
// a picture of where two runs agree frame by frame.
struct RegionHash {
    std::string region;
    uint64_t hash = 0;
};
struct FrameRegions {
    uint32_t frame = 0;
    std::vector<RegionHash> regions;
};
FrameRegions HashRegions(uint32_t frame, const MarkBytes& marks);

// The bytes of every range, for comparison; `frame` is the frame after which
// they were taken (0: not known), and `trail` the region hashes of the frames
// around it, when the run kept them.
struct Snapshot {
    MarkBytes marks;
    std::vector<HashRange> ranges;
    std::vector<std::vector<uint8_t>> bytes;
    uint32_t frame = 0;
    std::vector<FrameRegions> trail;
};
Snapshot TakeSnapshot(const MarkBytes& marks);
// The region hashes of the snapshot's own bytes.
FrameRegions HashRegions(const Snapshot& s);
// The state frames carry on from, to run frames again from one point: the
// hashed state (what the hash leaves out is output or host timing and stays
// as it is).
struct SavedState {
    Snapshot hashed;
    // The guest bytes of the ranges hashed in their normal form, as they were.
    std::vector<std::pair<guest::GuestAddress, std::vector<uint8_t>>> raw{};
};
SavedState SaveState(const MarkBytes& marks);
// Writes the saved bytes back where they were taken. Heap blocks made since
// stay (the frames run from a saved state are expected to allocate nothing).
void RestoreState(const SavedState& s);

// Writes and reads a snapshot as a file (for comparisons across processes and
// builds); false when the file cannot be written or is not a snapshot.
bool WriteSnapshot(const Snapshot& s, const std::string& path);
bool ReadSnapshot(const std::string& path, Snapshot& s);

// Where two snapshots first differ, in words: the region (a fighter record's
// field, a task node with its priority and update routine, a heap block with
// its size), the guest address and both bytes; empty when they are equal.
// Bytes of filled ranges that are mark bytes in both count as equal.
// The task pool and the fighter records are named from `a`.
std::string DescribeFirstDifference(const Snapshot& a, const Snapshot& b);

// Every difference of two snapshots: each differing field of a fighter
// record, and each run of differing bytes elsewhere (named as the first
// difference is), in its region; a region only one snapshot has is one entry
// with no bytes. Bytes of filled ranges that are mark bytes in both count as
// equal.
struct FieldDifference {
    std::string region;
    std::string field;
    guest::GuestAddress address = 0;
    std::vector<uint8_t> a, b;
    bool onlyInA = false, onlyInB = false;
};
std::vector<FieldDifference> ListDifferences(const Snapshot& a, const Snapshot& b);
// The list in words, grouped by region (at most `perRegion` lines a region,
// then how many more; `leftOut`, when given, is told how many places were
// left out in all); "the snapshots are equal" for none.
inline constexpr size_t kDifferencesPerRegion = 200;
std::string FormatDifferences(const Snapshot& a, const std::vector<FieldDifference>& differences,
                              size_t perRegion = kDifferencesPerRegion, size_t* leftOut = nullptr);

// The name of a guest address inside the hashed state (the field of a
// fighter record, a task node, a known record), as the reports give it.
std::string NameOfAddress(guest::GuestAddress address);

}  // namespace matchrun
