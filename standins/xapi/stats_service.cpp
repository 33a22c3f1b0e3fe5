// The statistics service of the fake online service (stats_service.h).
// A platform result is one block: the header (view count, first view), one
// view (view id, the board's total rows, rows returned, first row), the rows
// (48 bytes: user id, rank, rating, 16-byte name, column count, columns) and
// their columns (24 bytes: id at +0, type byte at +8, 64-bit value at +16).
#include "standins/xapi/stats_service.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "guest/kit.h"
#include "standins/xapi/content.h"
#include "standins/xapi/objects.h"
#include "standins/xapi/online.h"
#include "standins/xapi/voice.h"
#include "zuk/log.h"

namespace xapi {

using namespace ::guest;

namespace {

constexpr uint32_t kBufferTooSmall = 122;
constexpr uint32_t kInvalidArgument = 0x80070057;
constexpr uint8_t kTypeInt64 = 2;
constexpr uint32_t kMostRows = 0x10000;  // no enumeration or read asks for more
constexpr uint32_t kMostFriends = 100;

struct Board {
    std::vector<StatsBoardRow> rows;  // rank order
};

struct StatsState {
    std::mutex lock;
    std::map<uint32_t, Board> boards;
    std::vector<StatsWrite> writes;
    std::map<std::pair<uint64_t, uint32_t>, int64_t> written;
};

StatsState& State() {
    static StatsState state;
    return state;
}

void Rank(Board& board) {
    std::stable_sort(board.rows.begin(), board.rows.end(),
                     [](const StatsBoardRow& a, const StatsBoardRow& b) { return a.rating > b.rating; });
}

constexpr uint32_t kBoardHeaderBytes = 12, kBoardRowBytes = 56;
constexpr char kBoardMagic[4] = {'S', 'T', 'B', '1'};

void Put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint64_t Get(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

std::string BoardFileName(uint32_t viewId) {
    char name[32];
    std::snprintf(name, sizeof name, "stats-%08x", viewId);
    return name;
}

// The board as the folder holds it (when there is one), else as this process does.
Board& LoadBoard(StatsState& s, uint32_t viewId) {
    Board& board = s.boards[viewId];
    std::vector<uint8_t> bytes;
    const size_t most = kBoardHeaderBytes + size_t{kBoardRowBytes} * kStatsBoardMostRows;
    if (!ReadOnlineServiceFile(BoardFileName(viewId), &bytes, most)) return board;
    std::vector<StatsBoardRow> rows;
    if (DecodeStatsBoard(bytes.data(), bytes.size(), viewId, &rows)) {
        board.rows = std::move(rows);
        Rank(board);
    } else {
        ZUK_LOG_WARN("online", "the statistics board file {} is not a board: not read", BoardFileName(viewId));
    }
    return board;
}

void StoreBoard(uint32_t viewId, const Board& board) {
    WriteOnlineServiceFile(BoardFileName(viewId), EncodeStatsBoard(viewId, board.rows));
}

uint32_t ResultBytes(uint32_t rows) {
    return kStatsHeaderBytes + kStatsViewBytes + rows * (kStatsRowBytes + kStatsColumns * kStatsColumnBytes);
}

// One row of the result: `rank` 0 writes an empty row for `xuid`.
void WriteRow(GuestAddress row, GuestAddress columns, uint64_t xuid, uint32_t rank, const StatsBoardRow* from) {
    std::memset(HostPtr(row), 0, kStatsRowBytes);
    Store64(row, xuid);
    Store32(row + 8, rank);
    Store32(row + 40, kStatsColumns);
    Store32(row + 44, columns);
    for (uint32_t c = 0; c < kStatsColumns; ++c) {
        GuestAddress column = columns + c * kStatsColumnBytes;
        std::memset(HostPtr(column), 0, kStatsColumnBytes);
        Store16(column, static_cast<uint16_t>(c + 1));
        Store8(column + 8, kTypeInt64);
        if (from) Store64(column + 16, static_cast<uint64_t>(from->columns[c]));
    }
    if (!from) return;
    Store64(row + 16, static_cast<uint64_t>(from->rating));
    std::memcpy(HostPtr(row + 24), from->name.data(), std::min<size_t>(from->name.size(), 16));
}

// Writes a whole result of `rows` rows at `buffer`; each entry names the
// user id and its board row (null: not on the board).
void WriteResult(GuestAddress buffer, uint32_t viewId, uint32_t total,
                 const std::vector<std::pair<uint64_t, const StatsBoardRow*>>& rows,
                 const std::vector<uint32_t>& ranks) {
    const uint32_t n = static_cast<uint32_t>(rows.size());
    Store32(buffer, 1);
    Store32(buffer + 4, buffer + kStatsHeaderBytes);
    GuestAddress view = buffer + kStatsHeaderBytes;
    GuestAddress first = view + kStatsViewBytes;
    GuestAddress columns = first + n * kStatsRowBytes;
    Store32(view, viewId);
    Store32(view + 4, total);
    Store32(view + 8, n);
    Store32(view + 12, n != 0 ? first : 0);
    for (uint32_t i = 0; i < n; ++i)
        WriteRow(first + i * kStatsRowBytes, columns + i * kStatsColumns * kStatsColumnBytes, rows[i].first, ranks[i],
                 rows[i].second);
}

class StatsEnumerator : public detail::Object {
public:
    uint32_t viewId = 0;
    uint32_t rankStart = 1;
    uint32_t rowCount = 0;
    bool done = false;
};

class FriendsEnumerator : public detail::Object {
public:
    std::vector<uint64_t> xuids;
    size_t next = 0;
};

// The name of this console's profile whose user id is `xuid`; empty when no
// profile here holds it.
std::string NameOfLocalUser(uint64_t xuid) {
    for (uint32_t user = 0; user < 4; ++user)
        if (xuid != 0 && OnlineXuidOf(user) == xuid) return ProfileName(user);
    return {};
}

}  // namespace

std::vector<uint8_t> EncodeStatsBoard(uint32_t viewId, const std::vector<StatsBoardRow>& rows) {
    std::vector<uint8_t> out(kBoardMagic, kBoardMagic + 4);
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(rows.size(), kStatsBoardMostRows));
    Put(out, viewId, 4);
    Put(out, n, 4);
    for (uint32_t i = 0; i < n; ++i) {
        const StatsBoardRow& r = rows[i];
        Put(out, r.xuid, 8);
        Put(out, static_cast<uint64_t>(r.rating), 8);
        for (size_t k = 0; k < 16; ++k) out.push_back(k < r.name.size() ? static_cast<uint8_t>(r.name[k]) : 0);
        for (int64_t c : r.columns) Put(out, static_cast<uint64_t>(c), 8);
    }
    return out;
}

bool DecodeStatsBoard(const uint8_t* data, size_t size, uint32_t viewId, std::vector<StatsBoardRow>* rows) {
    if (data == nullptr || size < kBoardHeaderBytes || std::memcmp(data, kBoardMagic, 4) != 0) return false;
    if (Get(data + 4, 4) != viewId) return false;
    const uint64_t n = Get(data + 8, 4);
    if (n > kStatsBoardMostRows || size != kBoardHeaderBytes + n * kBoardRowBytes) return false;
    std::vector<StatsBoardRow> out(static_cast<size_t>(n));
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t* p = data + kBoardHeaderBytes + i * kBoardRowBytes;
        out[i].xuid = Get(p, 8);
        out[i].rating = static_cast<int64_t>(Get(p + 8, 8));
        size_t len = 0;
        while (len < 16 && p[16 + len] != 0) ++len;
        out[i].name.assign(reinterpret_cast<const char*>(p + 16), len);
        for (int c = 0; c < 3; ++c) out[i].columns[c] = static_cast<int64_t>(Get(p + 32 + 8 * c, 8));
    }
    *rows = std::move(out);
    return true;
}

void SetStatsBoard(uint32_t viewId, std::vector<StatsBoardRow> rows) {
    StatsState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Board& board = s.boards[viewId];
    board.rows = std::move(rows);
    Rank(board);
    StoreBoard(viewId, board);
}

std::vector<StatsBoardRow> GetStatsBoard(uint32_t viewId) {
    StatsState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return LoadBoard(s, viewId).rows;
}

std::vector<StatsWrite> GetStatsWrites() {
    StatsState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.writes;
}

bool GetWrittenStat(uint64_t xuid, uint32_t viewId, int64_t* value) {
    StatsState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.written.find({xuid, viewId});
    if (it == s.written.end()) return false;
    if (value) *value = it->second;
    return true;
}

void ResetStatsService() {
    StatsState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.boards.clear();
    s.writes.clear();
    s.written.clear();
}

uint32_t XamUserCreateStatsEnumerator(uint32_t, uint32_t rankStart, uint32_t rowCount, uint32_t viewRequestCount,
                                      GuestAddress viewRequests, GuestAddress sizeOut, GuestAddress handleOut) {
    if (viewRequestCount == 0 || viewRequests == 0 || handleOut == 0 || rowCount == 0 || rowCount > kMostRows)
        return kInvalidArgument;
    if (uint32_t status = TakeOnlineCallOutcome(OnlineCall::kStatsEnumerate, 0)) return status;
    auto enumerator = std::make_shared<StatsEnumerator>();
    enumerator->viewId = Load32(viewRequests);
    enumerator->rankStart = rankStart == 0 ? 1 : rankStart;
    enumerator->rowCount = rowCount;
    if (sizeOut) Store32(sizeOut, ResultBytes(rowCount));
    Store32(handleOut, detail::InsertObject(enumerator));
    return 0;
}
GUEST_ROUTINE_AT(0x82208BE0, XamUserCreateStatsEnumerator);

uint32_t ReadStatsByXuids(uint32_t, uint32_t count, GuestAddress xuids, uint32_t viewRequestCount,
                          GuestAddress viewRequests, GuestAddress sizeWord, GuestAddress results,
                          GuestAddress overlapped) {
    if (count == 0 || count > kMostRows || xuids == 0 || viewRequestCount == 0 || viewRequests == 0 || sizeWord == 0)
        return kInvalidArgument;
    const uint32_t needed = ResultBytes(count);
    if (results == 0 || Load32(sizeWord) < needed) {
        Store32(sizeWord, needed);
        return kBufferTooSmall;
    }
    uint32_t status = TakeOnlineCallOutcome(OnlineCall::kStatsRead, 0);
    if (status == 0) {
        StatsState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        const uint32_t viewId = Load32(viewRequests);
        const Board& board = LoadBoard(s, viewId);
        std::vector<std::pair<uint64_t, const StatsBoardRow*>> rows;
        std::vector<uint32_t> ranks;
        for (uint32_t i = 0; i < count; ++i) {
            uint64_t xuid = Load64(xuids + 8 * i);
            const StatsBoardRow* found = nullptr;
            uint32_t rank = 0;
            for (size_t r = 0; r < board.rows.size(); ++r)
                if (board.rows[r].xuid == xuid) {
                    found = &board.rows[r];
                    rank = static_cast<uint32_t>(r + 1);
                    break;
                }
            rows.push_back({xuid, found});
            ranks.push_back(rank);
        }
        WriteResult(results, viewId, static_cast<uint32_t>(board.rows.size()), rows, ranks);
    }
    return AnswerOnlineCall(overlapped, status, 0);
}
GUEST_ROUTINE_AT(0x82208B08, ReadStatsByXuids);

uint32_t CreateFriendsEnumerator(uint32_t user, uint32_t, uint32_t count, GuestAddress sizeOut,
                                 GuestAddress handleOut) {
    if (user > 3 || handleOut == 0 || count == 0 || count > kMostFriends) return kInvalidArgument;
    if (uint32_t status = TakeOnlineCallOutcome(OnlineCall::kFriends, 0)) return status;
    auto enumerator = std::make_shared<FriendsEnumerator>();
    enumerator->xuids = VoiceFriends();
    if (enumerator->xuids.size() > count) enumerator->xuids.resize(count);
    if (sizeOut) Store32(sizeOut, count * kFriendRecordBytes);
    Store32(handleOut, detail::InsertObject(enumerator));
    return 0;
}
GUEST_ROUTINE_AT(0x822346E0, CreateFriendsEnumerator);

uint32_t WriteSessionStats(int32_t session, uint64_t xuid, uint32_t viewCount, GuestAddress views,
                           GuestAddress overlapped) {
    if (views == 0 || viewCount == 0 || viewCount > 16) return AnswerOnlineCall(overlapped, kInvalidArgument, 0);
    uint32_t status = TakeOnlineCallOutcome(OnlineCall::kStatsWrite, 0);
    if (status == 0) {
        StatsState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        for (uint32_t v = 0; v < viewCount; ++v) {
            GuestAddress view = views + 12 * v;
            const uint32_t viewId = Load32(view);
            const uint32_t properties = std::min<uint32_t>(Load32(view + 4), 16);
            const GuestAddress first = Load32(view + 8);
            for (uint32_t p = 0; p < properties && first != 0; ++p) {
                GuestAddress property = first + 24 * p;
                StatsWrite w;
                w.session = session;
                w.xuid = xuid;
                w.viewId = viewId;
                w.propertyId = Load32(property);
                w.type = Load8(property + 8);
                w.value = static_cast<int64_t>(Load64(property + 16));
                s.writes.push_back(w);
                if (w.propertyId != kStatsRatingProperty || w.type != kTypeInt64) continue;
                s.written[{xuid, viewId}] = w.value;
                // The board's rank order follows the written rating.
                Board& board = LoadBoard(s, viewId);
                auto row = std::find_if(board.rows.begin(), board.rows.end(),
                                        [&](const StatsBoardRow& r) { return r.xuid == xuid; });
                if (row == board.rows.end()) {
                    // A player new to the board shows there under the
                    // name of the console's profile that holds the user id.
                    StatsBoardRow added;
                    added.xuid = xuid;
                    added.name = NameOfLocalUser(xuid);
                    board.rows.push_back(added);
                    row = board.rows.end() - 1;
                }
                row->rating = w.value;
                Rank(board);
                StoreBoard(viewId, board);
            }
        }
    }
    return AnswerOnlineCall(overlapped, status, 0);
}
GUEST_ROUTINE_AT(0x82234210, WriteSessionStats);

bool EnumerateOnlineHandle(Handle handle, GuestAddress buffer, uint32_t size, GuestAddress countOut,
                           GuestAddress overlapped, uint32_t* status) {
    if (auto friends = detail::LookupAs<FriendsEnumerator>(handle)) {
        uint32_t n = 0;
        while (friends->next < friends->xuids.size() && (n + 1) * kFriendRecordBytes <= size) {
            GuestAddress at = buffer + n * kFriendRecordBytes;
            std::memset(HostPtr(at), 0, kFriendRecordBytes);
            Store64(at, friends->xuids[friends->next++]);
            ++n;
        }
        if (countOut) Store32(countOut, n);
        *status = AnswerOnlineCall(overlapped, n > 0 ? 0 : kErrorNoMoreFiles, n);
        return true;
    }
    auto stats = detail::LookupAs<StatsEnumerator>(handle);
    if (!stats) return false;
    if (stats->done || buffer == 0 || size < ResultBytes(stats->rowCount)) {
        if (countOut) Store32(countOut, 0);
        *status = AnswerOnlineCall(overlapped, stats->done ? kErrorNoMoreFiles : kBufferTooSmall, 0);
        return true;
    }
    stats->done = true;
    StatsState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    const Board& board = LoadBoard(s, stats->viewId);
    std::vector<std::pair<uint64_t, const StatsBoardRow*>> rows;
    std::vector<uint32_t> ranks;
    for (uint32_t i = 0; i < stats->rowCount; ++i) {
        const uint64_t index = uint64_t{stats->rankStart} - 1 + i;
        if (index >= board.rows.size()) break;
        rows.push_back({board.rows[index].xuid, &board.rows[index]});
        ranks.push_back(static_cast<uint32_t>(index + 1));
    }
    WriteResult(buffer, stats->viewId, static_cast<uint32_t>(board.rows.size()), rows, ranks);
    if (countOut) Store32(countOut, 1);
    *status = AnswerOnlineCall(overlapped, 0, 1);
    return true;
}

}  // namespace xapi
