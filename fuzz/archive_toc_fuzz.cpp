// libFuzzer options: -max_len=131072
// An archive's first sector and table of contents come from the file: the
// checks must refuse any table that does not describe members inside the
// archive's data, and member reads queued from an accepted table must stay
// inside their member's sectors.
#include <algorithm>
#include <cstring>
#include <memory>

#include "game/platform/files/archive.h"
#include "game/platform/files/archive_mount.h"
#include "game/platform/files/file_read.h"
#include "game/platform/files/file_read_data.h"
#include "guest/kit.h"
#include "fuzz/guest_world.h"

namespace {

struct World : fuzz::GuestWorld {
    World() { fuzz::SilenceLogCategory("io"); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    using namespace game::platform;
    using guest::GuestPtr;
    if (size > 0x20000) return 0;
    GuestPtr<ArchiveSet> set = TheArchiveSet();
    std::memset(set.Get(), 0, sizeof(ArchiveSet));
    set->headerBuffer = set.Address() + offsetof(ArchiveSet, header);
    set->arenaStart = set.Address() + offsetof(ArchiveSet, arena);
    set->arenaNext = set->arenaStart;
    set->arenaEnd = set->arenaStart + kArchiveArenaSize;

    // The first sector, as the open task reads and converts it.
    uint32_t delivered = static_cast<uint32_t>(std::min<size_t>(size, kArchiveHeaderBufferSize));
    std::memcpy(set->header, data, delivered);
    SwapWordsInPlace(set->headerBuffer, kArchiveHeaderBufferSize);
    uint32_t rows = CheckArchiveHeader(set->headerBuffer, delivered);
    if (rows == 0) return 0;
    uint32_t tableBytes = ArchiveContentsBytes(rows);
    if (tableBytes == 0 || tableBytes >= kArchiveArenaSize) __builtin_trap();
    uint32_t read = static_cast<uint32_t>(std::min<size_t>(size, tableBytes));
    std::memcpy(set->arena, data, read);
    SwapWordsInPlace(set->arenaStart, tableBytes);
    if (!CheckArchiveContents(set->arenaStart, rows, read, 0)) return 0;

    // Commit it and queue reads of its members.
    InitOrderedPool(RequestPool(), kRequestPoolNodes, kReadRequestSize);
    InitOrderedPool(FileRecordPool(), kFileRecordPoolNodes, kFileRecordSize);
    set->entries[0].contents = set->arenaStart;
    set->entries[0].fileRecord = MakeFileRecord(0, 0, set->headerBuffer, 0);
    set->count = 1;
    GuestPtr<ArchiveContents> t(set->arenaStart);
    uint64_t dataEnd = uint64_t{t->dataBase} + ((uint64_t{t->dataSize} + 2047) & ~uint64_t{2047});
    uint32_t members = t->memberCount;
    for (int32_t member : {-1, 0, 1, static_cast<int32_t>(members) - 1, static_cast<int32_t>(members)}) {
        for (int32_t offset : {0, 2048}) {
            QueueArchiveMemberRead(0, member, offset, 0, 0x20000000, 0x20001000, 0, 2, 0, 0);
            GuestPtr<ReadRequest> r(RequestPool()->firstActive.Address());
            if (!r) continue;
            if (r->offset < 0 || r->remaining <= 0 || uint64_t(uint32_t(r->offset)) + uint32_t(r->remaining) > dataEnd)
                __builtin_trap();
            CancelAllFileRequests();
        }
    }
    return 0;
}
