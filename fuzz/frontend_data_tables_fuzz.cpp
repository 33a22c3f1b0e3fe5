// libFuzzer options: -max_len=40000
// A resident data block of any content bound by BindFrontEndDataTables: the
// block ends right at a page the harness makes inaccessible, so a read or
// write past it faults; nothing outside the block and the bound records (the
// variant record, the two map and two list records, the unlock item list and
// the state block's settings word) may change.
//
// Input: the block.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/framework/arena.h"
#include "game/frontend/grid/purchase_list.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/pages/data_tables.h"
#include "game/records/named_arenas.h"
#include "guest/kit.h"

namespace {

using namespace game::frontend;
using guest::GuestAddress;
using guest::GuestPtr;

constexpr GuestAddress kRegion = 0x20100000;
constexpr uint32_t kRegionBytes = 0x10000;
constexpr GuestAddress kGuard = kRegion + kRegionBytes;
// The front end's globals around the records.
constexpr GuestAddress kGlobalsFrom = 0x82574F00, kGlobalsTo = 0x82575F00;
constexpr uint8_t kFill = 0x5A;

using fuzz::Expect;

struct Span {
    GuestAddress from;
    uint32_t bytes;
};
const Span kRecords[] = {
    {kCharacterVariantTableAddress, 12},
    {kMapPageRecordsAddress, 2 * sizeof(MapPageRecord)},
    {kListLayoutRecordsAddress, 2 * sizeof(ListLayoutRecord)},
    {kUnlockItemListAddress, sizeof(UnlockItemList)},
    {kFrontEndStateAddress, 4},
};

bool InRecord(GuestAddress a) {
    for (const Span& s : kRecords)
        if (a >= s.from && a < s.from + s.bytes) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool ready = (fuzz::SilenceLogCategory("io"), true);
    (void)ready;
    const uint32_t length = static_cast<uint32_t>(std::min<size_t>(size, kRegionBytes - 16));
    const GuestAddress block = (kGuard - length) & ~15u;
    std::memset(guest::HostPtr(kRegion), kFill, kRegionBytes);
    std::memset(guest::HostPtr(kGlobalsFrom), kFill, kGlobalsTo - kGlobalsFrom);
    std::memcpy(guest::HostPtr(block), data, length);
    std::memset(guest::HostPtr(block + length), 0, kGuard - block - length);
    GuestPtr<game::framework::NamedArena> arena =
        GuestPtr<game::framework::NamedArena>(game::flow::kNamedArenaTableAddress) + kResidentArenaIndex;
    arena->base = length == 0 ? 0 : block;
    arena->current = kGuard;
    const std::vector<uint8_t> before(guest::HostPtr(kRegion), guest::HostPtr(block));
    const std::vector<uint8_t> globals(guest::HostPtr(kGlobalsFrom), guest::HostPtr(kGlobalsTo));

    fuzz::ProtectGuestPage(kGuard, true);
    BindFrontEndDataTables();
    fuzz::ProtectGuestPage(kGuard, false);

    Expect(std::memcmp(guest::HostPtr(kRegion), before.data(), before.size()) == 0);
    for (GuestAddress a = kGlobalsFrom; a < kGlobalsTo; ++a)
        if (!InRecord(a)) Expect(guest::Load8(a) == globals[a - kGlobalsFrom]);
    // A bound record names its own entry inside the block.
    for (int page = 0; page < kLayoutPageCount; ++page) {
        const GuestAddress list = (GuestPtr<ListLayoutRecord>(kListLayoutRecordsAddress) + page)->file;
        const GuestAddress map = (GuestPtr<MapPageRecord>(kMapPageRecordsAddress) + page)->file;
        Expect(list == 0 || (list >= block && list < kGuard));
        Expect(map == 0 || (map >= block && map < kGuard));
    }
    return 0;
}
