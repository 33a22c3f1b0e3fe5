// libFuzzer options: -max_len=64
// The member-info lookup takes its member index from callers and its member
// count from the archive file, while the info table is the game's, of a
// length the game data gives: whatever the file says, a lookup answers a row
// of the table or the default word, never a word past the table.
//
// Input: member count (4 bytes), table rows (1), the archive's place in the
// mount (1: main archive or the member it is nested in), then member indices
// to look up (4 bytes each).
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/platform/files/archive.h"
#include "game/platform/files/file_read_data.h"

namespace {

using namespace game::platform;
using guest::GuestAddress;
using guest::GuestPtr;

constexpr GuestAddress kContents = 0x20000000;
constexpr GuestAddress kTable = 0x20001000;
constexpr uint32_t kCanary = 0xDEADBEEF;
constexpr uint32_t kDefault = 0x77;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    if (size < 6 || size > 64) return 0;
    const uint32_t memberCount = fuzz::InputWord(data);
    const uint32_t rows = data[4] % 65;
    const uint32_t place = data[5] % (kMountTableRows + 1);  // 0: main; n: nested in member n - 1; 64: elsewhere

    GuestPtr<ArchiveSet> set = TheArchiveSet();
    std::memset(set.Get(), 0, offsetof(ArchiveSet, header));
    GuestPtr<ArchiveContents> t(kContents);
    t->memberCount = memberCount;
    set->count = 2;
    set->entries[1].contents = kContents;
    set->entries[1].memberInfoTable = kTable;
    set->entries[1].parentIndex = place == 0 ? -1 : (place == kMountTableRows ? 1 : 0);
    set->entries[1].memberIndex = place == 0 ? -1 : static_cast<int32_t>(place) - 1;
    std::memset(guest::HostPtr(kMemberInfoRowCounts), 0, 4 * kMountTableRows);
    if (place < kMountTableRows) guest::Store32(kMemberInfoRowCounts + 4 * place, rows);
    for (uint32_t i = 0; i < rows; ++i) guest::Store32(kTable + 12 * i + 4, 0x1000 + i);
    guest::Store32(kTable + 12 * rows + 4, kCanary);
    guest::Store32(kDefaultMemberInfo, kDefault);

    for (size_t at = 6; at + 4 <= size; at += 4) {
        const int32_t member = static_cast<int32_t>(fuzz::InputWord(data + at));
        for (int32_t m : {member, static_cast<int32_t>(memberCount - 1), static_cast<int32_t>(rows)}) {
            const uint32_t info = GetArchiveMemberInfo(1, m);
            const bool inTable = m >= 0 && static_cast<uint32_t>(m) < rows && static_cast<uint32_t>(m) < memberCount;
            if (info != (inTable && place < kMountTableRows ? 0x1000 + static_cast<uint32_t>(m) : kDefault))
                __builtin_trap();
        }
    }
    std::memset(guest::HostPtr(kTable), 0, 12 * (rows + 1));
    return 0;
}
