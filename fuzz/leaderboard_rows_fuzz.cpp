// libFuzzer options: -max_len=4200
// A platform statistics result may say anything: however many views and rows
// it claims and wherever its pointers point, the poll copies rows only from
// inside the result's buffer into the slot's 300-row ring, the slot's count
// and the own-rank restart read only inside it too, and nothing else of the
// statistics object changes.
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/online_stats.h"
#include "game/platform/memory.h"

namespace {

using namespace game::online;
using namespace guest;

constexpr GuestAddress kManager = 0x21000000;
constexpr GuestAddress kCountWord = 0x21000800;
constexpr GuestAddress kResultEnd = 0x21200000;  // a page boundary
constexpr uint32_t kGuardBytes = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld guestWorld;
    static GuestAddress stats = 0;
    if (stats == 0) {
        fuzz::SilenceLogCategory("online");
        fuzz::SilenceLogCategory("guest");
        std::memset(HostPtr(kManager), 0, sizeof(OnlineManager));
        GuestPtr<OnlineManager>(kManager)->ringMask = kEventRingMask;
        stats = game::platform::OperatorNew(kOnlineStatsBytes + kGuardBytes);
        std::memset(HostPtr(stats), 0, kOnlineStatsBytes);
        ConstructOnlineStats(stats, kManager, 0);
    }
    // Input: board and filter (a byte each), the first ring position and the
    // most rows (16-bit, signed), a byte of pointer fixes (bit 0: the first
    // view is an offset into the result; bit 1: the view's rows are), then
    // the result's bytes.
    if (size < 7 || size > 4200) return 0;
    const int32_t board = data[0] % 4, filter = data[1] % 4;
    const int32_t first = static_cast<int16_t>(data[2] << 8 | data[3]);
    const int32_t most = static_cast<int16_t>(data[4] << 8 | data[5]) % 400;
    const uint8_t fixes = data[6];
    const uint32_t length = static_cast<uint32_t>(size - 7);

    // The result ends at a page that faults when touched: nothing may read past it.
    const GuestAddress result = (kResultEnd - length) & ~3u;
    std::memcpy(HostPtr(result), data + 7, length);
    if ((fixes & 1) && length >= 8) Store32(result + 4, result + Load32(result + 4) % length);
    if ((fixes & 2) && length >= 8) {
        const GuestAddress view = Load32(result + 4);
        if (view >= result && uint64_t{view} + 16 <= uint64_t{result} + length)
            Store32(view + 12, result + Load32(view + 12) % length);
    }
    std::memset(HostPtr(stats + kOnlineStatsBytes), 0xA5, kGuardBytes);
    const bool valid = board < 3 && filter < 3;
    const uint32_t s = valid ? static_cast<uint32_t>(board * 3 + filter) : 0;
    GuestPtr<OnlineStats> st(stats);
    if (valid) {
        st->slots[s].result = result;
        st->slots[s].resultBytes = length;
        st->blocks[s].status = 0;
        Store8(kStatsReadBusyBytes + s, 1);  // the restart starts no read that would free the result
    }
    fuzz::ProtectGuestPage(kResultEnd, true);
    fuzz::Expect(PollLeaderboardRows(stats, board, filter, first, most) == 1);
    GetLeaderboardSlot(stats, board, filter, kCountWord);
    RequestLeaderboardFromOwnRank(stats, board, filter);
    fuzz::ProtectGuestPage(kResultEnd, false);
    for (uint32_t i = 0; i < kGuardBytes; ++i) fuzz::Expect(Load8(stats + kOnlineStatsBytes + i) == 0xA5);
    st->slots[s].result = 0;
    st->slots[s].resultBytes = 0;
    ResetOnlineStats(stats);
    return 0;
}
