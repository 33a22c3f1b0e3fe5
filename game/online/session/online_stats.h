// The online statistics object: the leaderboards read from the platform's
// statistics service for the leaderboard screens, and the result of an
// online match written into the platform session. For each of three boards
// and three filters it keeps up to 300 fetched rows in a ring the screens
// page through, with at most one platform read per slot at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::online {

inline constexpr uint32_t kLeaderboardBoards = 3;
inline constexpr uint32_t kLeaderboardFilters = 3;  // 0 by rank, 1 friends, 2 the player's own row
inline constexpr uint32_t kLeaderboardSlots = kLeaderboardBoards * kLeaderboardFilters;
inline constexpr int32_t kLeaderboardRingRows = 300;
inline constexpr uint32_t kStatsFriendsMost = 100;
inline constexpr uint32_t kFriendRecordBytes = 196;
inline constexpr uint32_t kStatsRatingProperty = 0x20000001;
inline constexpr uint8_t kStatsTypeInt64 = 2;
inline constexpr int32_t kStatsRowsPerRead = 100;

// One row of the platform's statistics result, as the ring keeps it.
struct StatsRow {
    be<uint64_t> xuid;         // +0
    be<uint32_t> rank;         // +8   0: an empty row
    be<uint32_t> pad_0C;       // +12
    be<int64_t> rating;        // +16
    char name[16];             // +24  not terminated when 16 bytes long
    be<uint32_t> columnCount;  // +40
    be<uint32_t> columns;      // +44  into the platform result it came from
};
static_assert(offsetof(StatsRow, rank) == 8 && offsetof(StatsRow, rating) == 16);
static_assert(offsetof(StatsRow, name) == 24 && offsetof(StatsRow, columns) == 44);
static_assert(sizeof(StatsRow) == 48);

// The fetched rows of one board and filter. The ring positions +0/+4/+12
// belong to the screens.
struct LeaderboardSlot {
    be<int32_t> first;                    // +0   ring position of the first fetched row
    be<int32_t> end;                      // +4   ring position after the last fetched row
    be<int32_t> word08;                   // +8
    be<int32_t> top;                      // +12  ring position shown at the top of the list
    be<uint32_t> resultBytes;             // +16  the byte count of the result buffer (bounds every read of it)
    be<uint32_t> result;                  // +20  platform result buffer of the last read, 0 none
    StatsRow rows[kLeaderboardRingRows];  // +24
};
static_assert(offsetof(LeaderboardSlot, top) == 12 && offsetof(LeaderboardSlot, result) == 20);
static_assert(offsetof(LeaderboardSlot, rows) == 24);
static_assert(sizeof(LeaderboardSlot) == 14424);

// A property and a view of a statistics write.
struct StatsProperty {
    be<uint32_t> id;      // +0
    be<uint32_t> pad_04;  // +4
    uint8_t type;         // +8   2: a 64-bit integer
    uint8_t pad_09[7];    // +9
    be<int64_t> value;    // +16
};
static_assert(offsetof(StatsProperty, type) == 8 && offsetof(StatsProperty, value) == 16);
static_assert(sizeof(StatsProperty) == 24);

struct StatsView {
    be<uint32_t> viewId;         // +0
    be<uint32_t> propertyCount;  // +4
    be<uint32_t> properties;     // +8
};
static_assert(sizeof(StatsView) == 12);

// The platform's asynchronous-operation block.
struct StatsAsyncBlock {
    be<uint32_t> status;  // +0  997 while pending
    be<uint32_t> info;    // +4
    uint8_t pad_08[20];   // +8
};
static_assert(sizeof(StatsAsyncBlock) == 28);

struct OnlineStats {
    be<uint32_t> manager;                       // +0
    be<uint32_t> context;                       // +4
    be<uint64_t> xuids[1 + kStatsFriendsMost];  // +8   the acting user, then up to 100 friends
    uint8_t pad_330[844 - 816];                 // +816
    be<uint32_t> friendsBuffer;                 // +844
    be<uint32_t> friendsCount;                  // +848
    StatsView views[3];                         // +852  views 2, 6 and 5 of a write
    StatsProperty properties[3];                // +888
    LeaderboardSlot slots[kLeaderboardSlots];   // +960  board * 3 + filter
    StatsAsyncBlock blocks[kLeaderboardSlots];  // +130776
    be<uint32_t> requestViewId;                 // +131028
    be<uint32_t> requestColumnCount;            // +131032
    be<uint16_t> requestColumnIds[64];          // +131036
    uint8_t pad_2005C[4];                       // +131164
};
static_assert(offsetof(OnlineStats, xuids) == 8 && offsetof(OnlineStats, friendsBuffer) == 844);
static_assert(offsetof(OnlineStats, friendsCount) == 848 && offsetof(OnlineStats, views) == 852);
static_assert(offsetof(OnlineStats, properties) == 888 && offsetof(OnlineStats, slots) == 960);
static_assert(offsetof(OnlineStats, blocks) == 130776 && offsetof(OnlineStats, requestViewId) == 131028);
static_assert(offsetof(OnlineStats, requestColumnCount) == 131032 && offsetof(OnlineStats, requestColumnIds) == 131036);
static_assert(sizeof(OnlineStats) == 0x20060);

inline constexpr uint32_t kOnlineStatsBytes = sizeof(OnlineStats);

// One byte per slot: a read of the slot starts only while its byte is 0.
inline constexpr GuestAddress kStatsReadBusyBytes = 0x82576CA0;
// The view id of board b is the first word of the 8-byte entry b (image data).

// What ReadRing300Entry hands the screens (the row summary).
struct RingEntrySummary {
    be<uint32_t> rank;    // +0
    be<uint32_t> name;    // +4   address of the row's 16-byte name
    be<uint32_t> rating;  // +8   the low 32 bits of the rating
    be<uint32_t> pad_0C;  // +12
    be<uint64_t> xuid;    // +16
};
static_assert(offsetof(RingEntrySummary, rating) == 8 && offsetof(RingEntrySummary, xuid) == 16);
static_assert(sizeof(RingEntrySummary) == 24);

// The first view of a slot's platform result when the result is whole:
// header and view inside its buffer, and the rows it says were returned
// too; 0 for a missing or malformed result.
GuestAddress CheckedStatsView(GuestAddress result, uint32_t bytes);

// Reads row (index mod 300) of `slot`; a negative index counts back from the end of the ring.
void ReadRing300Entry(GuestAddress out, GuestAddress slot, int32_t index);  // guest 0x821890E8
void ClearRingCursor(GuestAddress cursor);                                  // guest 0x82189128
// end - first, 300 when they are equal, end - first + 300 when the ring wrapped.
int32_t RingRowCount(GuestAddress cursor);  // guest 0x82189140
// Also entered at guest 0x821891F8.
void ResetOnlineStats(GuestAddress stats);  // guest 0x82189170
// 1 once the slot's read is over (rows copied from ring position `first`,
// wrapping at 300, at most `most` and at most 300), 0 while it is pending.
uint32_t PollLeaderboardRows(GuestAddress stats, int32_t board, int32_t filter, int32_t first,
                             int32_t most);  // guest 0x82189200
// The slot's address; the count word gets its row count (0 without a result).
GuestAddress GetLeaderboardSlot(GuestAddress stats, int32_t board, int32_t filter,
                                GuestAddress count);  // guest 0x821892F8
// Writes the match's three values to the session (views 6, 5 and 2).
void WriteMatchStats(GuestAddress stats, uint64_t first, uint64_t second, uint64_t third);  // guest 0x82189398
// Enumerates the acting user's friends (at most 100) into +844/+848.
uint32_t EnumerateFriends(GuestAddress stats);  // guest 0x82189470
// Starts the read of slot (board, filter): by rank without a user-id list,
// else for the `count` ids at `xuids`.
void StartStatsRead(GuestAddress stats, int32_t board, int32_t filter, GuestAddress xuids, uint32_t count,
                    int32_t rankStart, int32_t rowCount);  // guest 0x821894F0
// Builds the statistics object for the manager and its context.
GuestAddress ConstructOnlineStats(GuestAddress stats, GuestAddress manager, GuestAddress context);  // guest 0x821896D8
void RequestLeaderboardFromOwnRank(GuestAddress stats, int32_t board, int32_t filter);              // guest 0x82189710
// Filter 0 by rank, 1 the friends' rows, 2 the player's own row (`flag` set)
// or by rank. The screens pass their ring position and direction too; the
// read uses the rank start, the row count and the flag.
void RequestLeaderboardRows(GuestAddress stats, int32_t board, int32_t filter, int32_t rankStart, int32_t ringPosition,
                            uint32_t flag, uint32_t direction,
                            int32_t rowCount);  // guest 0x821899A0

}  // namespace game::online
