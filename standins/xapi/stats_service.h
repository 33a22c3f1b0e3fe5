// The statistics service of the fake online service: leaderboards by view id
// whose ranks follow the rating, read by rank through an enumerator or by a
// list of user ids, the friends enumerator, and the session's statistics
// write, kept per user id and view and recorded for tests. Asynchronous
// calls complete as the session service's do (online.h: 997 in the block,
// the status `online_async_frames` pumps later); failures are injected with
// FailOnlineCall.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "guest/memory.h"
#include "standins/xapi/kernel.h"

namespace xapi {

using guest::GuestAddress;

inline constexpr uint32_t kStatsColumns = 3;
inline constexpr uint32_t kStatsRowBytes = 48;
inline constexpr uint32_t kStatsColumnBytes = 24;
inline constexpr uint32_t kStatsHeaderBytes = 8;  // view count, first view
inline constexpr uint32_t kStatsViewBytes = 16;   // view id, total rows, rows returned, rows
inline constexpr uint32_t kFriendRecordBytes = 196;
inline constexpr uint32_t kStatsRatingProperty = 0x20000001;

// One row of a board as tests set it; the service ranks the rows by rating
// (highest first, 1-based; equal ratings keep their order).
struct StatsBoardRow {
    uint64_t xuid = 0;
    int64_t rating = 0;
    std::string name;  // up to 16 bytes reach the platform row (unterminated when 16)
    int64_t columns[kStatsColumns] = {};
};
// The rows of board `viewId`, replacing what it held.
void SetStatsBoard(uint32_t viewId, std::vector<StatsBoardRow> rows);
// A board as the service holds it now, in rank order (rank = index + 1).
std::vector<StatsBoardRow> GetStatsBoard(uint32_t viewId);

// One property of a statistics write as the title sent it.
struct StatsWrite {
    int32_t session = 0;
    uint64_t xuid = 0;
    uint32_t viewId = 0;
    uint32_t propertyId = 0;
    uint8_t type = 0;
    int64_t value = 0;
};
// Every property written, in order.
std::vector<StatsWrite> GetStatsWrites();
// The value last written for (user id, view) through the rating property; false when none.
bool GetWrittenStat(uint64_t xuid, uint32_t viewId, int64_t* value);
// Forgets boards, writes and open enumerators (ResetOnlineServices does this too).
void ResetStatsService();

// The consoles of one machine share the boards through the service folder:
// one file per board ("stats-" and the view id in hexadecimal), read whole
// before every read of a board and written after every change. A board's
// file: "STB1", the view id and the row count (big-endian words), then the
// rows of 56 bytes (user id, rating, the 16-byte name, three columns).
inline constexpr uint32_t kStatsBoardMostRows = 100000;
std::vector<uint8_t> EncodeStatsBoard(uint32_t viewId, const std::vector<StatsBoardRow>& rows);
// False, with nothing stored, for anything EncodeStatsBoard does not write
// for `viewId` (another magic, view, count, or a length other than exact).
bool DecodeStatsBoard(const uint8_t* data, size_t size, uint32_t viewId, std::vector<StatsBoardRow>* rows);

// ---- guest-shaped ----
// Opens an enumerator by rank over the board of the first view request's id:
// `rowCount` rows from rank `rankStart` (1-based); the buffer size one
// enumeration needs goes to `sizeOut`, the handle to `handleOut`.
uint32_t XamUserCreateStatsEnumerator(uint32_t title, uint32_t rankStart, uint32_t rowCount, uint32_t viewRequestCount,
                                      GuestAddress viewRequests, GuestAddress sizeOut,
                                      GuestAddress handleOut);  // guest 0x82208BE0
// Reads the rows of `count` user ids (64-bit each) from the first view request's
// board: one row each, rank 0 for an id the board does not hold. With no
// buffer, or one smaller than `sizeWord` says is needed, answers 122 with
// the size in `sizeWord`.
uint32_t ReadStatsByXuids(uint32_t title, uint32_t count, GuestAddress xuids, uint32_t viewRequestCount,
                          GuestAddress viewRequests, GuestAddress sizeWord, GuestAddress results,
                          GuestAddress overlapped);  // guest 0x82208B08
// Opens an enumerator of the friends of `user` (the friends the voice stand-in
// holds), at most `count` records of 196 bytes (the user id in the first 8).
uint32_t CreateFriendsEnumerator(uint32_t user, uint32_t start, uint32_t count, GuestAddress sizeOut,
                                 GuestAddress handleOut);  // guest 0x822346E0
// Writes `viewCount` views (12 bytes: view id, property count, properties of
// 24 bytes: id, type byte at +8, value at +16) for `xuid` in a session.
uint32_t WriteSessionStats(int32_t session, uint64_t xuid, uint32_t viewCount, GuestAddress views,
                           GuestAddress overlapped);  // guest 0x82234210

// The enumeration of a statistics or friends enumerator (the platform's one
// enumeration routine hands these handles here); false for other handles.
bool EnumerateOnlineHandle(Handle handle, GuestAddress buffer, uint32_t size, GuestAddress countOut,
                           GuestAddress overlapped, uint32_t* status);

}  // namespace xapi
