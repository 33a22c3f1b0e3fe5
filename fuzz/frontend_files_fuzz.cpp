// libFuzzer options: -max_len=20000
// The front end's loaded tables of any content and size: the record table
// fix-up, the entry group index with a limit from the input, and the checked
// offset-table lookup over random indexes. The file ends right at a page the
// harness makes inaccessible, so a read or write past it faults; the bytes
// before the file must stay as they were, and a refused record table must be
// left untouched.
//
// Input: byte 0 picks the routine (0 record table, 1 entry groups, 2 offset
// table), bytes 1..4 a limit or index (little-endian), the rest is the file.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/frontend/pages/file_loading.h"
#include "guest/kit.h"

namespace {

using namespace game::frontend;
using guest::GuestAddress;
using guest::GuestPtr;

constexpr GuestAddress kRegion = 0x20100000;
constexpr uint32_t kRegionBytes = 0x8000;
constexpr GuestAddress kGuard = kRegion + kRegionBytes;
constexpr GuestAddress kIndex = 0x20080000;  // the descriptor and the group index
constexpr uint8_t kFill = 0xA5;

using fuzz::Expect;

void Protect(bool guarded) { fuzz::ProtectGuestPage(kGuard, guarded); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool ready = (fuzz::SilenceLogCategory("io"), true);
    (void)ready;
    if (size < 5) return 0;
    const uint32_t which = data[0] % 3;
    uint32_t word = 0;
    std::memcpy(&word, data + 1, 4);
    const uint32_t length = static_cast<uint32_t>(std::min<size_t>(size - 5, kRegionBytes - 16));
    const GuestAddress file = kGuard - length;
    std::memset(guest::HostPtr(kRegion), kFill, kRegionBytes);
    std::memcpy(guest::HostPtr(file), data + 5, length);
    std::vector<uint8_t> before(guest::HostPtr(kRegion), guest::HostPtr(kGuard));
    std::memset(guest::HostPtr(kIndex), 0, sizeof(EntryGroupIndex));

    Protect(true);
    if (which == 0) {
        GuestPtr<RecordTableDescriptor> d(kIndex);
        FixUpRecordTableFile(d, file, word, length);
        if (length < kRecordTableBytes) Expect(d->file == 0u);
        const std::vector<uint8_t> after(guest::HostPtr(kRegion), guest::HostPtr(kGuard));
        if (d->file == 0u) Expect(after == before);
        Expect(std::memcmp(after.data(), before.data(), file - kRegion) == 0);
    } else if (which == 1) {
        // The limit: at most the whole entries of the file.
        const uint32_t limit = std::min(word, length / kEntrySize);
        GuestPtr<EntryGroupIndex> index(kIndex);
        IndexEntryGroups(index, file, limit);
        for (uint32_t g = 0; g < kEntryGroups; ++g) Expect(index->groupStart[g] <= limit);
        Expect(index->limit == limit && index->source == file);
        const std::vector<uint8_t> after(guest::HostPtr(kRegion), guest::HostPtr(kGuard));
        Expect(after == before);
    } else {
        for (int32_t i : {static_cast<int32_t>(word), -1, 0, 1, 2, INT32_MAX}) {
            const GuestAddress entry = GetCheckedBlockEntryWithin(file, i, length);
            Expect(entry == 0 || (entry >= file && entry < file + length));
        }
    }
    Protect(false);
    return 0;
}
