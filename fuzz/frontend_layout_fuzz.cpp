// libFuzzer options: -max_len=8192
// replay inputs: 200
// A front-end layout file of any content through the bounded set-up, then
// every option reader and current-cell query over every cell (of group 0 and
// of the group the input picks): the file ends
// right at a page the harness makes inaccessible, so a read or write past it
// faults, and the bytes of its page before the file must stay as they were.
// A refused file must be left untouched.
//
// Input: byte 0 bit 0 picks the map form (else the list form), bit 1 the page
// index, bits 2..5 a map group besides group 0 (0..9); the rest is the file.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/pages/cell_queries.h"
#include "game/frontend/pages/layout_files.h"
#include "game/frontend/pages/layout_readers.h"
#include "game/frontend/pages/layout_setup.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/page_slots.h"
#include "game/records/game_state.h"
#include "guest/kit.h"

namespace {

using namespace game::frontend;
using guest::GuestAddress;
using guest::GuestPtr;

constexpr GuestAddress kRegion = 0x20100000;  // the file's pages
constexpr uint32_t kRegionBytes = 0x4000;
constexpr GuestAddress kGuard = kRegion + kRegionBytes;  // made inaccessible during a run
constexpr uint8_t kFill = 0xA5;

using fuzz::Expect;

void Protect(bool guarded) { fuzz::ProtectGuestPage(kGuard, guarded); }

using ListRead = int32_t (*)(GuestPtr<ListLayoutRecord>, int32_t, int32_t, int32_t);
using MapRead = int32_t (*)(GuestPtr<MapPageRecord>, int32_t, int32_t, int32_t);
constexpr ListRead kListReaders[] = {ListOptionByteA,    ListOptionWordA,     ListOptionByteB,     ListOptionWordB,
                                     ListOptionShort10,  ListOptionPlain16,   ListOptionFlagged16, ListOptionShort12,
                                     ListOptionPlain14,  ListOptionFlagged14, ListOptionByte23,    ListOptionPlain18,
                                     ListOptionFlagged18};
constexpr MapRead kMapReaders[] = {PageOptionByteA,    PageOptionWordA,     PageOptionByteB,     PageOptionWordB,
                                   PageOptionShort10,  PageOptionPlain16,   PageOptionFlagged16, PageOptionShort12,
                                   PageOptionPlain14,  PageOptionFlagged14, PageOptionByte23,    PageOptionPlain18,
                                   PageOptionFlagged18};

void ReadEverything(bool map, int32_t page, int32_t picked) {
    GuestPtr<ListLayoutRecord> list = GuestPtr<ListLayoutRecord>(kListLayoutRecordsAddress) + page;
    GuestPtr<MapPageRecord> mapRecord = GuestPtr<MapPageRecord>(kMapPageRecordsAddress) + page;
    GuestPtr<guest::be<int32_t>> out(kRegion - 16);
    GuestPtr<FrontEndState> state = FrontEndStateBlock();
    state->bookIndex = page;
    state->gridSource = map ? 1 : 0;
    game::flow::GetGameState()->gameMode = 14;
    const int32_t rows = map ? 10 : 16, columns = map ? 6 : 8;
    // Two groups an input rather than all ten: the readers per cell are the
    // cost, and other inputs pick the other groups.
    const int32_t groups[2] = {0, picked};
    for (int32_t g = 0; g < 2; ++g) {
        const int32_t group = groups[g];
        if (g == 1 && (!map || group == 0)) continue;
        mapRecord->group = group;
        for (int32_t row = -1; row <= rows; ++row) {
            for (int32_t column = -1; column <= columns; ++column) {
                for (int32_t n : {-1, 0, 2, 5}) {
                    if (map) {
                        for (MapRead read : kMapReaders) read(mapRecord, row, column, n);
                        PageOptionTriple(mapRecord, row, column, n, out, out + 1, out + 2);
                    } else {
                        for (ListRead read : kListReaders) read(list, row, column, n);
                        ListOptionTriple(list, row, column, n, out, out + 1, out + 2);
                    }
                }
                if (map) {
                    PageOptionCountA(mapRecord, row, column);
                    PageOptionCountB(mapRecord, row, column);
                    IsCellFlagClear(mapRecord, row, column);
                }
                if (group != 0) continue;
                // The current-cell queries at this cursor, for the menu items with their own rules.
                state->entry = column;
                state->gridRow = row;
                state->gridColumn = column;
                for (int32_t item : {0, 5, 10, 13}) {
                    state->category = item == 0 ? row : item;
                    GetCurrentOptionShort10(1);
                    GetCurrentOptionPlain16(0);
                    GetCurrentOptionFlagged16(0);
                    GetCurrentOptionShort12(0);
                    GetCurrentOptionPlain14(0);
                    GetCurrentOptionFlagged14(0);
                    GetCurrentCellOption18(1);
                    GetCurrentOptionFlagged18(0);
                    GetCurrentOptionTriple(0, out, out + 1, out + 2);
                    GetPageGridValue();
                    GetCurrentCellShortA();
                    GetCurrentCellShortB();
                    IsCursorEntryFlagged();
                    GetCurrentCellLevel();
                    ReadGridEntryAttribute();
                    GetPageCellByte(row, column, row, column, 2, page);
                }
            }
        }
    }
    mapRecord->group = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool ready = (fuzz::SilenceLogCategory("io"), true);
    (void)ready;
    if (size < 1) return 0;
    const bool map = (data[0] & 1) != 0;
    const int32_t page = (data[0] >> 1) & 1;
    const uint32_t length = static_cast<uint32_t>(std::min<size_t>(size - 1, kRegionBytes - 16));
    // The file ends at the guard page (its start rounded down to a word).
    const GuestAddress file = (kGuard - length) & ~3u;
    const uint32_t fileBytes = kGuard - file;
    std::memset(guest::HostPtr(kRegion), kFill, kRegionBytes);
    std::memcpy(guest::HostPtr(file), data + 1, length);
    std::memset(guest::HostPtr(file + length), 0, fileBytes - length);
    std::vector<uint8_t> before(guest::HostPtr(kRegion), guest::HostPtr(kGuard));

    Protect(true);
    uint32_t bound = 0;
    if (map) bound = SetUpMapLayout(GuestPtr<MapPageRecord>(kMapPageRecordsAddress) + page, file, fileBytes);
    else bound = SetUpListLayout(GuestPtr<ListLayoutRecord>(kListLayoutRecordsAddress) + page, file, fileBytes);
    const std::vector<uint8_t> afterSetUp(guest::HostPtr(kRegion), guest::HostPtr(kGuard));
    if (bound == 0) Expect(afterSetUp == before);
    Expect(std::memcmp(afterSetUp.data(), before.data(), file - kRegion) == 0);
    ReadEverything(map, page, ((data[0] >> 2) & 15) % 10);
    Protect(false);
    // Nothing before the file was written.
    Expect(std::memcmp(guest::HostPtr(kRegion), before.data(), file - kRegion) == 0);
    // Unbind, so the next input starts from nothing.
    std::memset(guest::HostPtr(kListLayoutRecordsAddress), 0, 2 * sizeof(ListLayoutRecord));
    std::memset(guest::HostPtr(kMapPageRecordsAddress), 0, 2 * sizeof(MapPageRecord));
    return 0;
}
