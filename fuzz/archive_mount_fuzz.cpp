// libFuzzer options: -max_len=262144
// short run: 60 s (an archive mounted frame by frame, up to 4,000 frames an input)
// replay inputs: 1000
// An archive file, with archives nested in its members, mounted the way the
// game mounts it: the mount task and its open tasks run frame by frame with
// the pump until the mount ends, then members of every mounted archive are
// read through the pump. A mount or a read that does not end within a fixed
// number of frames is a finding, and so is a read that delivers bytes other
// than the file's own at the member's place, or writes past its size.
//
// Input: one byte of nested mount-table rows (0-40), one byte of member-info
// rows, one byte choosing the reads, then the archive file.
#include <algorithm>
#include <cstring>

#include "fuzz/file_read_world.h"
#include "game/platform/files/archive_mount.h"
#include "game/records/read_completion.h"

namespace {

using namespace game::platform;
using guest::GuestAddress;
using guest::GuestPtr;

constexpr size_t kMaxInput = 262144;
constexpr int kMountFrames = 4000;  // 41 archives at about a dozen frames each, with room
constexpr int kReadFrames = 64;
constexpr GuestAddress kOwner = fuzz::FileReadWorld::kStrings + 0x100;
constexpr GuestAddress kCompletion = fuzz::FileReadWorld::kStrings + 0x200;
constexpr GuestAddress kHandle = fuzz::FileReadWorld::kStrings + 0x300;
constexpr GuestAddress kInfoTables = 0x22000000;  // one table per mount-table row, 0x1000 apart
constexpr GuestAddress kFileCopy = 0x30000000;    // the file as it is on disk
constexpr GuestAddress kBuffer = 0x40000000;
constexpr uint64_t kBufferBytes = 0x01000000;
constexpr uint32_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xC7;
constexpr uint32_t kInfoCanary = 0xDEADBEEF;
constexpr uint32_t kDefaultInfo = 0x77;

void SetUpMountTable(fuzz::FileReadWorld& w, uint32_t nested, uint32_t infoRows) {
    guest::Store32(kRootPathTable, w.PlaceString(fuzz::FileReadWorld::kStrings, "data"));
    GuestAddress name = w.PlaceString(fuzz::FileReadWorld::kStrings + 0x10, "MAIN.ARC");
    guest::Store32(kDefaultMemberInfo, kDefaultInfo);
    for (uint32_t row = 0; row <= nested + 1 && row < kMountTableRows; ++row) {
        GuestAddress table = kInfoTables + 0x1000 * row;
        for (uint32_t i = 0; i < infoRows; ++i) guest::Store32(table + 12 * i + 4, 0x1000 * row + i);
        guest::Store32(table + 12 * infoRows + 4, kInfoCanary);
        guest::Store32(kMemberInfoRowCounts + 4 * row, infoRows);
        guest::Store32(kMountTable + 12 * row + 0, 0);
        guest::Store32(kMountTable + 12 * row + 4, row == 0 ? name : (row <= nested ? 1u : 0u));
        guest::Store32(kMountTable + 12 * row + 8, table);
    }
}

// Reads member `member` of archive `archive` through the pump and checks what
// arrives against the file.
void ReadMember(fuzz::FileReadWorld& w, int32_t archive, int32_t member, int32_t offset, int32_t size,
                uint32_t fileSize) {
    GuestPtr<ArchiveContents> t(static_cast<uint32_t>(TheArchiveSet()->entries[archive].contents));
    uint64_t start = uint64_t{t->dataBase} + static_cast<uint32_t>(offset);
    uint64_t length = t->dataSize;
    if (member >= 0) {
        GuestPtr<ArchiveMemberRow> row(t.Address() + sizeof(ArchiveContents) + 16u * static_cast<uint32_t>(member));
        start += row->memberOffset;
        length = row->memberSize;
    }
    std::memset(guest::HostPtr(kCompletion), 0, sizeof(ReadCompletion));
    guest::Store64(kHandle, 0x1234);
    uint64_t want =
        size != 0 ? static_cast<uint32_t>(size)
                  : ((length - std::min<uint64_t>(length, static_cast<uint32_t>(offset)) + 2047) & ~uint64_t{2047});
    // The buffer region holds 16 MiB: compressed data may expand to fill all
    // of a read's size.
    if (want > kBufferBytes) return;
    std::memset(guest::HostPtr(kBuffer + static_cast<uint32_t>(want)), kGuardByte, kGuard);
    uint32_t queued = QueueArchiveMemberRead(archive, member, offset, size, kBuffer, kCompletion, 0, 2, 0, kHandle);
    uint64_t handle = guest::Load64(kHandle);
    if (queued == 0) {
        if (handle != 0) __builtin_trap();  // refused: the handle says so
        std::memset(guest::HostPtr(kBuffer + static_cast<uint32_t>(want)), 0, kGuard);
        return;
    }
    GuestPtr<ReadRequest> r(static_cast<uint32_t>(handle));
    // What was queued stays inside a signed file position and the member.
    if (r->offset < 0 || r->remaining <= 0 || int64_t{r->offset} + r->remaining > kLastFilePosition) __builtin_trap();
    GuestPtr<ReadCompletion> c(kCompletion);
    int frames = 0;
    while (c->finished == 0u) {
        if (++frames > kReadFrames) __builtin_trap();  // a read that never ends
        w.Frame();
    }
    if (c->finished != 1u) __builtin_trap();
    const int32_t delivered = c->size;
    const bool compressed = start < fileSize && IsCompressedData(kFileCopy + static_cast<uint32_t>(start),
                                                                 static_cast<uint32_t>(fileSize - start));
    if (!compressed && delivered > 0) {
        // The bytes arrived from the member's place in the file.
        if (static_cast<uint64_t>(delivered) > want) __builtin_trap();
        uint64_t n = start < fileSize ? std::min<uint64_t>(static_cast<uint32_t>(delivered), fileSize - start) : 0;
        if (std::memcmp(guest::HostPtr(kBuffer), guest::HostPtr(kFileCopy + static_cast<uint32_t>(start)), n) != 0)
            __builtin_trap();
    }
    for (uint32_t i = 0; i < kGuard; ++i)
        if (guest::Load8(kBuffer + static_cast<uint32_t>(want) + i) != kGuardByte) __builtin_trap();
    std::memset(guest::HostPtr(kBuffer + static_cast<uint32_t>(want)), 0, kGuard);
    // Expanded data may fill the whole size; plain data at most the file.
    std::memset(guest::HostPtr(kBuffer), 0, compressed ? want : std::min<uint64_t>(want, fileSize));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > kMaxInput) return 0;
    fuzz::FileReadWorld& w = fuzz::FileReadWorld::Get();
    w.Reset();
    const uint32_t nested = data[0] % 41;
    const uint32_t infoRows = data[1] % 9;
    const uint8_t readChoice = data[2];
    const uint8_t* file = data + 3;
    const uint32_t fileSize = static_cast<uint32_t>(size - 3);
    w.WriteFile("data/MAIN.ARC", file, fileSize);
    std::memcpy(guest::HostPtr(kFileCopy), file, fileSize);
    SetUpMountTable(w, nested, infoRows);

    using namespace game::framework;
    GuestPtr<TaskNode> task = SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
    if (!task) __builtin_trap();
    StartArchiveMountTask(task, kOwner);
    int frames = 0;
    while (guest::Load32(kOwner) != 0u || IsArchiveReadBusy() != 0u) {
        if (++frames > kMountFrames) __builtin_trap();  // a mount that never ends
        w.Frame();
    }

    GuestPtr<ArchiveSet> set = TheArchiveSet();
    const uint32_t count = set->count;
    if (count > kMaxArchives || set->arenaNext > set->arenaEnd || set->arenaNext < set->arenaStart) __builtin_trap();
    for (uint32_t a = 0; a < count; ++a) {
        GuestAddress contents = set->entries[a].contents;
        if (contents < set->arenaStart || contents >= set->arenaNext) __builtin_trap();
        GuestPtr<ArchiveContents> t(contents);
        const int32_t last = static_cast<int32_t>(std::min<uint32_t>(t->memberCount, 0x10000)) - 1;
        // Member-info rows come from the game's table or are the default word.
        for (int32_t m : {0, last, last + 1, static_cast<int32_t>(infoRows), -1}) {
            uint32_t info = GetArchiveMemberInfo(static_cast<int32_t>(a), m);
            if (info == kInfoCanary) __builtin_trap();
        }
        if (a >= 6) continue;  // reads of the first archives are enough
        const int32_t offset = (readChoice & 1) ? 2048 : 0;
        const int32_t length = (readChoice & 2) ? 2048 : 0;
        for (int32_t m : {-1, 0, last, (readChoice >> 2) % 8})
            if (m <= last) ReadMember(w, static_cast<int32_t>(a), m, offset, length, fileSize);
    }
    std::memset(guest::HostPtr(kFileCopy), 0, fileSize);
    return 0;
}
