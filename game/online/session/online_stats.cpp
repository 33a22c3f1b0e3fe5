// The online statistics object: leaderboard reads and the match's write.
// A slot's platform result is read only inside the bytes it was allocated
// with (LeaderboardSlot::resultBytes): a result whose view or rows lie
// outside counts as a failed read.
#include "game/online/session/online_stats.h"

#include <algorithm>
#include <cstring>

#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "standins/xapi/content.h"
#include "standins/xapi/kernel.h"
#include "standins/xapi/online.h"
#include "standins/xapi/stats_service.h"
#include "zuk/log.h"

namespace game::online {

namespace {

constexpr uint32_t kPending = 997;
constexpr uint32_t kBufferTooSmall = 122;
constexpr uint32_t kEventStatsReadFailed = 23;
constexpr uint32_t kCurrentTitle = 0;  // the statistics of the title running
constexpr uint32_t kViewBytes = 16;
constexpr uint32_t kRowBytes = sizeof(StatsRow);

GuestPtr<OnlineStats> Stats(GuestAddress stats) { return GuestPtr<OnlineStats>(stats); }

bool ValidSlot(int32_t board, int32_t filter) {
    return board >= 0 && board < static_cast<int32_t>(kLeaderboardBoards) && filter >= 0 &&
           filter < static_cast<int32_t>(kLeaderboardFilters);
}

uint32_t SlotIndex(int32_t board, int32_t filter) { return static_cast<uint32_t>(board * 3 + filter); }

GuestAddress SlotAddress(GuestAddress stats, uint32_t s) {
    return stats + offsetof(OnlineStats, slots) + s * sizeof(LeaderboardSlot);
}

GuestAddress BlockAddress(GuestAddress stats, uint32_t s) {
    return stats + offsetof(OnlineStats, blocks) + s * sizeof(StatsAsyncBlock);
}

int32_t RingIndex(int64_t index) {
    int64_t r = index % kLeaderboardRingRows;
    return static_cast<int32_t>(r < 0 ? r + kLeaderboardRingRows : r);
}

// Whether [at, at + bytes) lies within [start, start + size).
bool Within(GuestAddress at, uint64_t bytes, GuestAddress start, uint32_t size) {
    return at >= start && uint64_t{at} - start + bytes <= size;
}

// The acting user's id into the list's first place.
void PutActingXuid(GuestAddress stats) {
    const GuestAddress manager = Stats(stats)->manager;
    CallRegistered<&xapi::XamUserGetXUID>(GetOnlineUserIndex(manager), stats + offsetof(OnlineStats, xuids));
}

void ReadFriendsRows(GuestAddress stats, int32_t board) {
    GuestPtr<OnlineStats> st = Stats(stats);
    uint32_t friends = EnumerateFriends(stats) == 0 ? static_cast<uint32_t>(st->friendsCount) : 0;
    friends = std::min(friends, kStatsFriendsMost);
    PutActingXuid(stats);
    for (uint32_t i = 0; i < friends; ++i) st->xuids[1 + i] = Load64(st->friendsBuffer + i * kFriendRecordBytes);
    StartStatsRead(stats, board, 1, stats + offsetof(OnlineStats, xuids), 1 + friends, 0, kStatsRowsPerRead);
}

void ReadOwnRows(GuestAddress stats, int32_t board, int32_t rankStart, int32_t rowCount, uint32_t flag) {
    PutActingXuid(stats);
    if (flag != 0) StartStatsRead(stats, board, 2, stats + offsetof(OnlineStats, xuids), 1, 0, kStatsRowsPerRead);
    else StartStatsRead(stats, board, 2, 0, 0, rankStart, rowCount);
}

}  // namespace

GuestAddress CheckedStatsView(GuestAddress result, uint32_t bytes) {
    if (result == 0 || bytes < 8 || Load32(result) == 0) return 0;
    const GuestAddress view = Load32(result + 4);
    if (!Within(view, kViewBytes, result, bytes)) return 0;
    const uint32_t returned = Load32(view + 8);
    if (returned != 0 && !Within(Load32(view + 12), uint64_t{returned} * kRowBytes, result, bytes)) return 0;
    return view;
}

void ReadRing300Entry(GuestAddress out, GuestAddress slot, int32_t index) {
    GuestPtr<StatsRow> row(slot + offsetof(LeaderboardSlot, rows) + RingIndex(index) * kRowBytes);
    GuestPtr<RingEntrySummary> summary(out);
    summary->rank = row->rank;
    summary->name = row.Address() + offsetof(StatsRow, name);
    summary->rating = static_cast<uint32_t>(static_cast<uint64_t>(row->rating.get()));
    summary->xuid = row->xuid;
}
GUEST_ROUTINE_AT(0x821890E8, ReadRing300Entry);

void ClearRingCursor(GuestAddress cursor) {
    for (uint32_t i = 0; i < 4; ++i) Store32(cursor + 4 * i, 0);
}
GUEST_ROUTINE_AT(0x82189128, ClearRingCursor);

int32_t RingRowCount(GuestAddress cursor) {
    const int32_t first = static_cast<int32_t>(Load32(cursor));
    const int32_t end = static_cast<int32_t>(Load32(cursor + 4));
    if (first < end) return end - first;
    if (first == end) return kLeaderboardRingRows;
    return end - first + kLeaderboardRingRows;
}
GUEST_ROUTINE_AT(0x82189140, RingRowCount);

void ResetOnlineStats(GuestAddress stats) {
    GuestPtr<OnlineStats> st = Stats(stats);
    for (uint32_t s = 0; s < kLeaderboardSlots; ++s) {
        GuestPtr<LeaderboardSlot> slot(SlotAddress(stats, s));
        // Departure: a buffer the platform may still be filling is left to it rather than freed under it.
        if (slot->result != 0 && st->blocks[s].status != kPending) platform::OperatorDelete(slot->result);
        slot->result = 0;
        slot->resultBytes = 0;
        Store8(kStatsReadBusyBytes + s, 0);
    }
    st->requestColumnCount = 3;
    for (uint16_t c = 0; c < 3; ++c) st->requestColumnIds[c] = static_cast<uint16_t>(c + 1);
}
GUEST_ROUTINE_AT(0x82189170, ResetOnlineStats);

uint32_t PollLeaderboardRows(GuestAddress stats, int32_t board, int32_t filter, int32_t first, int32_t most) {
    if (stats == 0 || !ValidSlot(board, filter)) return 1;
    const uint32_t s = SlotIndex(board, filter);
    GuestPtr<OnlineStats> st = Stats(stats);
    const GuestAddress block = BlockAddress(stats, s);
    if (st->blocks[s].status == kPending) return 0;
    const uint32_t status = CallRegistered<&xapi::XGetOverlappedResult>(block, GuestAddress{0}, uint32_t{0});
    GuestPtr<LeaderboardSlot> slot(SlotAddress(stats, s));
    const GuestAddress result = slot->result;
    const uint32_t bytes = slot->resultBytes;
    if (status != 0) {
        PostOnlineEvent(st->manager, kEventStatsReadFailed);
        return 1;
    }
    if (result == 0 || (bytes >= 4 && Load32(result) == 0)) return 1;  // nothing read, or no views
    const GuestAddress view = CheckedStatsView(result, bytes);
    if (view == 0) {
        ZUK_LOG_WARN("online", "a leaderboard result of {} bytes does not hold its view and rows: not read", bytes);
        PostOnlineEvent(st->manager, kEventStatsReadFailed);
        return 1;
    }
    // At most one ring's worth, from `first` reduced into the ring, wrapping.
    const uint32_t returned = Load32(view + 8);
    const uint32_t take =
        std::min<uint32_t>(returned, static_cast<uint32_t>(std::clamp(most, 0, kLeaderboardRingRows)));
    const GuestAddress rows = Load32(view + 12);
    int32_t position = RingIndex(first);
    for (uint32_t i = 0; i < take; ++i) {
        const GuestAddress row = rows + i * kRowBytes;
        if (Load32(row + offsetof(StatsRow, rank)) == 0) continue;
        std::memmove(HostPtr(slot.Address() + offsetof(LeaderboardSlot, rows) + position * kRowBytes), HostPtr(row),
                     kRowBytes);
        position = position + 1 == kLeaderboardRingRows ? 0 : position + 1;
    }
    return 1;
}
GUEST_ROUTINE_AT(0x82189200, PollLeaderboardRows);

GuestAddress GetLeaderboardSlot(GuestAddress stats, int32_t board, int32_t filter, GuestAddress count) {
    if (stats == 0 || !ValidSlot(board, filter)) {
        if (count != 0) Store32(count, 0);
        return 0;
    }
    GuestPtr<LeaderboardSlot> slot(SlotAddress(stats, SlotIndex(board, filter)));
    const GuestAddress view = CheckedStatsView(slot->result, slot->resultBytes);
    uint32_t n = 0;
    if (view != 0) {
        if (filter == 1) {
            const uint32_t returned = Load32(view + 8);
            const GuestAddress rows = Load32(view + 12);
            for (uint32_t i = 0; i < returned; ++i)
                if (Load32(rows + i * kRowBytes + offsetof(StatsRow, rank)) != 0) ++n;
        } else {
            n = Load32(view + 4);
        }
    }
    if (count != 0) Store32(count, n);
    return slot.Address();
}
GUEST_ROUTINE_AT(0x821892F8, GetLeaderboardSlot);

void WriteMatchStats(GuestAddress stats, uint64_t first, uint64_t second, uint64_t third) {
    if (stats == 0) return;
    GuestPtr<OnlineStats> st = Stats(stats);
    static constexpr uint32_t kViewIds[3] = {2, 6, 5};
    const uint64_t values[3] = {third, first, second};
    for (uint32_t v = 0; v < 3; ++v) {
        st->views[v].viewId = kViewIds[v];
        st->views[v].propertyCount = 1;
        st->views[v].properties = stats + offsetof(OnlineStats, properties) + v * sizeof(StatsProperty);
        std::memset(HostPtr(st->views[v].properties), 0, sizeof(StatsProperty));
        st->properties[v].id = kStatsRatingProperty;
        st->properties[v].type = kStatsTypeInt64;
        st->properties[v].value = static_cast<int64_t>(values[v]);
    }
    PutActingXuid(stats);
    const GuestAddress context = st->context;
    const int32_t session = context != 0 ? static_cast<int32_t>(GuestPtr<OnlineContext>(context)->handle) : -1;
    const uint32_t status =
        CallRegistered<&xapi::WriteSessionStats>(session, static_cast<uint64_t>(st->xuids[0]), uint32_t{3},
                                                 stats + offsetof(OnlineStats, views), GuestAddress{0});
    if (status != 0) ZUK_LOG_INFO("online", "the match's statistics were not written: {:08X}", status);
}
GUEST_ROUTINE_AT(0x82189398, WriteMatchStats);

uint32_t EnumerateFriends(GuestAddress stats) {
    GuestPtr<OnlineStats> st = Stats(stats);
    if (st->friendsBuffer != 0) platform::OperatorDelete(st->friendsBuffer);
    st->friendsBuffer = 0;
    st->friendsCount = 0;
    GuestStackFrame frame(16);
    const GuestAddress size = frame.Take(4), handle = frame.Take(4);
    uint32_t status = CallRegistered<&xapi::CreateFriendsEnumerator>(GetOnlineUserIndex(st->manager), uint32_t{0},
                                                                     kStatsFriendsMost, size, handle);
    if (status != 0) return status;
    const uint32_t bytes = std::min(Load32(size), kStatsFriendsMost * kFriendRecordBytes);
    const GuestAddress buffer = platform::OperatorNew(bytes != 0 ? bytes : 4);
    if (buffer == 0) {
        xapi::CloseHandle(Load32(handle));
        return 0x8007000E;
    }
    st->friendsBuffer = buffer;
    st->friendsCount = bytes / kFriendRecordBytes;
    status = CallRegistered<&xapi::EnumerateItems>(Load32(handle), buffer, bytes,
                                                   stats + offsetof(OnlineStats, friendsCount), GuestAddress{0});
    xapi::CloseHandle(Load32(handle));
    // The count is the platform's: keep it within what the buffer holds.
    const uint32_t held = bytes / kFriendRecordBytes;
    if (status != 0 || st->friendsCount > held) st->friendsCount = status != 0 ? 0 : held;
    return status;
}
GUEST_ROUTINE_AT(0x82189470, EnumerateFriends);

void StartStatsRead(GuestAddress stats, int32_t board, int32_t filter, GuestAddress xuids, uint32_t count,
                    int32_t rankStart, int32_t rowCount) {
    if (stats == 0 || !ValidSlot(board, filter)) return;
    const uint32_t s = SlotIndex(board, filter);
    if (Load8(kStatsReadBusyBytes + s) != 0) return;
    GuestPtr<OnlineStats> st = Stats(stats);
    GuestPtr<LeaderboardSlot> slot(SlotAddress(stats, s));
    const GuestAddress block = BlockAddress(stats, s);
    if (st->blocks[s].status == kPending) return;  // one read per slot at a time
    if (slot->result != 0) platform::OperatorDelete(slot->result);
    slot->result = 0;
    slot->resultBytes = 0;
    st->requestViewId = Load32(image::kLeaderboardViewTable + 8 * static_cast<uint32_t>(board));
    const GuestAddress viewRequest = stats + offsetof(OnlineStats, requestViewId);
    std::memset(HostPtr(block), 0, sizeof(StatsAsyncBlock));
    GuestStackFrame frame(16);
    const GuestAddress size = frame.Take(4), handle = frame.Take(4);
    auto take = [&](uint32_t bytes) {
        const GuestAddress buffer = platform::OperatorNew(bytes);
        if (buffer == 0) return false;
        slot->result = buffer;
        slot->resultBytes = bytes;
        return true;
    };
    uint32_t status = 0;
    if (xuids == 0) {
        status = CallRegistered<&xapi::XamUserCreateStatsEnumerator>(kCurrentTitle, static_cast<uint32_t>(rankStart),
                                                                     static_cast<uint32_t>(rowCount), uint32_t{1},
                                                                     viewRequest, size, handle);
        if (status == 0 && !take(Load32(size))) status = 0x8007000E;
        if (status == 0)
            status =
                CallRegistered<&xapi::EnumerateItems>(Load32(handle), static_cast<GuestAddress>(slot->result),
                                                      static_cast<uint32_t>(slot->resultBytes), GuestAddress{0}, block);
    } else if (count != 0) {
        status = CallRegistered<&xapi::ReadStatsByXuids>(kCurrentTitle, count, xuids, uint32_t{1}, viewRequest, size,
                                                         GuestAddress{0}, GuestAddress{0});
        if (status == kBufferTooSmall) {
            status = take(Load32(size)) ? 0 : 0x8007000E;
            if (status == 0)
                status = CallRegistered<&xapi::ReadStatsByXuids>(kCurrentTitle, count, xuids, uint32_t{1}, viewRequest,
                                                                 size, slot->result, block);
        }
    } else {
        if (!take(4)) status = 0x8007000E;
        else Store32(slot->result, 0);  // no views
    }
    // A call that could not start leaves its failure in the block for the poll.
    if (status != 0 && status != kPending) st->blocks[s].status = status;
}
GUEST_ROUTINE_AT(0x821894F0, StartStatsRead);

GuestAddress ConstructOnlineStats(GuestAddress stats, GuestAddress manager, GuestAddress context) {
    GuestPtr<OnlineStats> st = Stats(stats);
    st->manager = manager;
    st->context = context;
    st->friendsBuffer = 0;
    st->friendsCount = 0;
    for (uint32_t s = 0; s < kLeaderboardSlots; ++s) {
        GuestPtr<LeaderboardSlot> slot(SlotAddress(stats, s));
        slot->result = 0;
        std::memset(HostPtr(BlockAddress(stats, s)), 0, sizeof(StatsAsyncBlock));
    }
    ResetOnlineStats(stats);
    return stats;
}
GUEST_ROUTINE_AT(0x821896D8, ConstructOnlineStats);

void RequestLeaderboardFromOwnRank(GuestAddress stats, int32_t board, int32_t filter) {
    if (stats == 0 || !ValidSlot(board, filter)) return;
    GuestPtr<LeaderboardSlot> slot(SlotAddress(stats, SlotIndex(board, filter)));
    const GuestAddress view = CheckedStatsView(slot->result, slot->resultBytes);
    const uint32_t rank = view != 0 && Load32(view + 8) != 0 ? Load32(Load32(view + 12) + offsetof(StatsRow, rank)) : 0;
    if (rank != 0) {
        slot->first = 0;
        slot->end = 0;
        StartStatsRead(stats, board, filter, 0, 0, static_cast<int32_t>(rank), kStatsRowsPerRead);
        slot->top = static_cast<int32_t>(rank - 1);
    } else if (view != 0) {
        Store32(view + 4, 0);
    }
}
GUEST_ROUTINE_AT(0x82189710, RequestLeaderboardFromOwnRank);

void RequestLeaderboardRows(GuestAddress stats, int32_t board, int32_t filter, int32_t rankStart, int32_t,
                            uint32_t flag, uint32_t, int32_t rowCount) {
    if (stats == 0) return;
    switch (filter) {
        case 0:
            StartStatsRead(stats, board, 0, 0, 0, rankStart, rowCount);
            break;
        case 1:
            ReadFriendsRows(stats, board);
            break;
        case 2:
            ReadOwnRows(stats, board, rankStart, rowCount, flag);
            break;
        default:
            break;
    }
}
GUEST_ROUTINE_AT(0x821899A0, RequestLeaderboardRows);

}  // namespace game::online
