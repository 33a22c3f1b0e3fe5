// libFuzzer options: -max_len=65536
// short run: 45 s (up to 400 frames of the pump draining an input's requests)
// replay inputs: 200
// The request queue and its pump with arbitrary requests against a real
// file: reads from any offset with any size (sector-aligned or not, near the
// last signed file position, negative), into aligned or unaligned buffers,
// size queries, seeks, opens, closes, writes to a second file, cancels of
// queued and in-flight requests, and frames of the pump between them. The
// file's bytes may hold compressed data, which the slots expand into the read
// buffer. Every request must end within a fixed number of frames (a hang is
// a finding), end once, deliver the file's own bytes, and never write past
// the size it was queued with.
//
// Input: a count of operations, eight bytes per operation, then the file.
#include <algorithm>
#include <cstring>

#include "fuzz/file_read_world.h"
#include "game/records/read_completion.h"

namespace {

using namespace game::platform;
using guest::GuestAddress;
using guest::GuestPtr;

constexpr size_t kMaxInput = 65536;
constexpr uint32_t kMaxOps = 32;
constexpr int kDrainFrames = 400;
constexpr GuestAddress kCompletions = fuzz::FileReadWorld::kStrings + 0x1000;  // 16 bytes per operation
constexpr GuestAddress kHandles = fuzz::FileReadWorld::kStrings + 0x2000;      // 8 bytes per operation
constexpr GuestAddress kFileCopy = 0x30000000;
constexpr GuestAddress kBuffers = 0x40000000;  // one region per operation
constexpr uint32_t kRegion = 0x00100000;
constexpr uint32_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xB6;

int32_t OffsetOf(uint8_t b, uint32_t fileSize) {
    if (b < 0x80) return static_cast<int32_t>((b & 0x3F) * 2048u);
    static const int32_t kEdges[] = {-2048, 100, 0x7FFFF800, 0x7FFFF000, 0x7FFF0000, INT32_MIN, 0x7FFFFFFF, 2048 * 40};
    if (b < 0x88) return kEdges[b & 7];
    return static_cast<int32_t>((fileSize + 2047) & ~2047u);
}

int32_t SizeOf(uint8_t b) {
    if (b < 0xF0) return static_cast<int32_t>((b & 0x1F) * 2048u);  // 0: the rest of the file
    static const int32_t kEdges[] = {100, 1, -1, 0x7FFFF800, 0x10000000, 2048 * 400, 0x70000000, INT32_MIN};
    return kEdges[b & 7];
}

struct Op {
    bool read = false;       // a read whose bytes are checked when it ends
    bool cancelled = false;  // a cancel or cancel-all may have cut it short
    int32_t offset = 0, size = 0;
    GuestAddress buffer = 0;
    uint32_t finished = 0;
};

GuestPtr<ReadCompletion> CompletionOf(uint32_t i) { return GuestPtr<ReadCompletion>(kCompletions + 16 * i); }

// Checks the reads that ended since the last look.
void CheckEnded(Op* ops, uint32_t n, uint32_t fileSize) {
    for (uint32_t i = 0; i < n; ++i) {
        Op& op = ops[i];
        GuestPtr<ReadCompletion> c = CompletionOf(i);
        if (c->finished > 1u) __builtin_trap();  // a request ends once
        if (c->finished == op.finished) continue;
        op.finished = c->finished;
        if (!op.read) continue;
        uint64_t want = static_cast<uint32_t>(op.size);
        if (op.size > 0 && want + kGuard <= kRegion) {
            for (uint32_t k = 0; k < kGuard; ++k)
                if (guest::Load8(op.buffer + static_cast<uint32_t>(want) + k) != kGuardByte) __builtin_trap();
        }
        if (op.cancelled || op.offset < 0 || static_cast<uint32_t>(op.offset) >= fileSize) continue;
        const uint32_t at = static_cast<uint32_t>(op.offset);
        if (IsCompressedData(kFileCopy + at, fileSize - at)) continue;
        int32_t delivered = c->size;
        if (delivered <= 0) continue;
        uint64_t n = std::min<uint64_t>(static_cast<uint32_t>(delivered), fileSize - at);
        if (op.size > 0) n = std::min<uint64_t>(n, want);
        if (std::memcmp(guest::HostPtr(op.buffer), guest::HostPtr(kFileCopy + at), n) != 0) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxInput) return 0;
    fuzz::FileReadWorld& w = fuzz::FileReadWorld::Get();
    w.Reset();
    const uint32_t opCount = std::min<uint32_t>(data[0] % (kMaxOps + 1), static_cast<uint32_t>((size - 1) / 8));
    const uint8_t* file = data + 1 + 8 * opCount;
    const uint32_t fileSize = static_cast<uint32_t>(size - 1 - 8 * opCount);
    w.WriteFile("DATA.BIN", file, fileSize);
    std::memcpy(guest::HostPtr(kFileCopy), file, fileSize);
    std::memset(guest::HostPtr(kCompletions), 0, 16 * kMaxOps);
    std::memset(guest::HostPtr(kHandles), 0, 8 * kMaxOps);

    GuestAddress dataName = w.PlaceString(fuzz::FileReadWorld::kStrings, "data.bin");
    GuestAddress outName = w.PlaceString(fuzz::FileReadWorld::kStrings + 0x20, "out.bin");
    GuestAddress missingName = w.PlaceString(fuzz::FileReadWorld::kStrings + 0x40, "gone.bin");
    // Two permanent records: the data file and the file writes go to.
    GuestPtr<FileRecord> record(MakeFileRecord(0, 0, dataName, 0));
    GuestPtr<FileRecord> out(MakeFileRecord(0, 0, outName, 0));

    Op ops[kMaxOps];
    for (uint32_t i = 0; i < opCount; ++i) {
        const uint8_t* o = data + 1 + 8 * i;
        Op& op = ops[i];
        const GuestAddress completion = CompletionOf(i).Address();
        const GuestAddress handle = kHandles + 8 * i;
        const int32_t priority = static_cast<int32_t>(o[5] % 4) - 1;
        const uint32_t tie = o[6] % 3;
        op.offset = OffsetOf(o[2], fileSize);
        op.size = SizeOf(o[3]);
        op.buffer = kBuffers + kRegion * i + ((o[4] & 0x80) ? (o[4] & 3) : 0);
        switch (o[0] % 9) {
            case 0:    // a read on the kept-open record
            case 1: {  // a read that opens and closes the file itself (or a missing one)
                op.read = true;
                if (op.size == 0 || op.size > static_cast<int32_t>(kRegion - kGuard)) {
                    // A whole-file read or a huge one: bounded by the file here,
                    // unless its bytes are compressed and expand to the size.
                    const uint32_t at = static_cast<uint32_t>(op.offset);
                    if (op.offset >= 0 && at < fileSize && IsCompressedData(kFileCopy + at, fileSize - at))
                        op.size = 2048;
                }
                if (op.size > 0 && static_cast<uint64_t>(op.size) + kGuard <= kRegion)
                    std::memset(guest::HostPtr(op.buffer + static_cast<uint32_t>(op.size)), kGuardByte, kGuard);
                if (o[0] % 9 == 0) {
                    QueueFileRequest(record, kRequestRead | ((o[1] & 1) ? kRequestCloseAfter : 0), op.offset, op.size,
                                     op.buffer, completion, priority, tie, handle, 0, 0, 0);
                } else {
                    // A waiting caller pumps inside the call until its read ends.
                    const bool waits = (o[1] & 4) != 0;
                    op.read = !waits;
                    QueueFileRead(0, 0, (o[1] & 2) ? missingName : dataName, op.offset, op.size, op.buffer,
                                  waits ? 0 : completion, priority, tie, handle, 0, 0, 0);
                }
                break;
            }
            case 2:
                if (o[1] & 1) QueueFileSizeQuery(0, 0, dataName, completion, priority, tie, handle);
                else
                    QueueFileRequest(record, kRequestSize, op.offset, 0, 0, completion, priority, tie, handle, 0, 0, 0);
                break;
            case 3:
                QueueFileRequest(record, kRequestSeek, op.offset, 0, 0, completion, priority, tie, handle, 0, 0, 0);
                break;
            case 4:
                QueueFileRequest(record, (o[1] & 1) ? kRequestClose : kRequestOpen, 0, 0, 0, completion, priority, tie,
                                 handle, 0, 0, 0);
                break;
            case 5: {  // a write of bytes of the file to the other file
                int32_t n = std::min<int32_t>(std::max<int32_t>(op.size, 0), 65536);
                std::memcpy(guest::HostPtr(op.buffer), file, std::min<uint32_t>(fileSize, static_cast<uint32_t>(n)));
                QueueFileRequest(out, kRequestWrite | ((o[1] & 1) ? kRequestCloseAfter : 0), op.offset, n, op.buffer,
                                 completion, priority, tie, handle, 0, 0, 0);
                break;
            }
            case 6: {  // cancel an earlier request by its handle
                uint32_t target = o[1] % (i + 1);
                CancelFileRequest(guest::Load64(kHandles + 8 * target));
                ops[target].cancelled = true;
                break;
            }
            case 7:
                CancelAllFileRequests();
                for (uint32_t k = 0; k < i; ++k) ops[k].cancelled = true;
                break;
            default:
                for (uint32_t f = 0; f < o[1] % 8u; ++f) {
                    w.Frame();
                    CheckEnded(ops, i, fileSize);
                }
                break;
        }
    }
    // Everything queued ends within a bounded number of frames.
    int frames = 0;
    while (IsArchiveReadBusy() != 0u) {
        if (++frames > kDrainFrames) __builtin_trap();
        w.Frame();
        CheckEnded(ops, opCount, fileSize);
    }
    CheckEnded(ops, opCount, fileSize);
    // A cancelled request may end later as cancelled; nothing else is left over.
    if (guest::Load32(kCurrentRequest) != 0u || guest::Load32(kPumpState) != kPumpIdle) __builtin_trap();

    // Give back the pages the input touched.
    w.memory.Decommit(kBuffers, kRegion * opCount);
    std::memset(guest::HostPtr(kFileCopy), 0, fileSize);
    return 0;
}
