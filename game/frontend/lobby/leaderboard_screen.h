// The leaderboard screen: one board of the online statistics as a scrolling
// ten-row table (rank, name, rating) over the statistics object's 300-row
// ring, fetched 100 rows at a time; its construction and end, its listener,
// the row drawer and the services the browser calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/records/task_header.h"
#include "guest/kit.h"

namespace game::frontend {

inline constexpr GuestAddress kLeaderboardColumnDescriptors = 0x8251C628;  // 48 bytes a board
inline constexpr int32_t kLeaderboardPageRows = 10;
inline constexpr uint32_t kLeaderboardColumnsMost = 6;
inline constexpr uint32_t kLeaderboardTableColumns = 3;
inline constexpr int32_t kLeaderboardRatingMost = 999999;

// States of the frame routine (+128).
inline constexpr uint32_t kBoardRequest = 0, kBoardLoading = 1, kBoardLoadingOwn = 2, kBoardRowsIn = 3,
                          kBoardBrowsing = 4;

struct LeaderboardScreen {
    framework::TaskHeader header;    // +0x000  the task node's own words
    be<uint32_t> listener;           // +80   the listener's class table
    be<uint32_t> anchor;             // +84   two floats: x, y
    be<int32_t> pad;                 // +88   -1 none
    be<uint32_t> child;              // +92
    be<uint32_t> active;             // +96
    be<int32_t> board;               // +100
    be<int32_t> filter;              // +104
    be<uint32_t> loadFrames;         // +108
    uint8_t firstLoad;               // +112
    uint8_t direction;               // +113  1 rows after the shown ones, 0 before
    uint8_t pad_72[2];               // +114
    be<int32_t> rankStart;           // +116
    be<int32_t> ringPosition;        // +120
    be<int32_t> rowCount;            // +124
    be<uint32_t> state;              // +128
    be<float> margin;                // +132
    be<float> lineGap;               // +136
    be<float> tableWidth;            // +140
    be<float> probeHeight;           // +144
    be<float> float148;              // +148
    be<float> firstRowY;             // +152
    be<float> columnsWidth;          // +156
    be<float> tableHeight;           // +160
    be<uint32_t> columns;            // +164  the board's column descriptor
    be<int32_t> columnCount;         // +168
    be<float> columnX[6];            // +172
    be<float> columnWidth[6];        // +196
    be<float> columnHeight[6];       // +220
    uint8_t titleBlock;              // +244
    uint8_t pad_F5[3];               // +245
    be<float> rowHeight;             // +248
    be<int32_t> top;                 // +252  the list index of the first shown row
    be<int32_t> maxTop;              // +256
    be<int32_t> pageRows;            // +260
    be<int32_t> cursor;              // +264
    be<int32_t> shown;               // +268
    be<uint32_t> texts[30];          // +272  row i, column j at +272 + 12 i + 4 j
    uint8_t pad_188[0x1A0 - 0x188];  // +392
};
static_assert(offsetof(LeaderboardScreen, header) == 0);
static_assert(offsetof(LeaderboardScreen, listener) == 80 && offsetof(LeaderboardScreen, anchor) == 84);
static_assert(offsetof(LeaderboardScreen, board) == 100 && offsetof(LeaderboardScreen, filter) == 104);
static_assert(offsetof(LeaderboardScreen, firstLoad) == 112 && offsetof(LeaderboardScreen, rankStart) == 116);
static_assert(offsetof(LeaderboardScreen, state) == 128 && offsetof(LeaderboardScreen, probeHeight) == 144);
static_assert(offsetof(LeaderboardScreen, tableHeight) == 160 && offsetof(LeaderboardScreen, columnCount) == 168);
static_assert(offsetof(LeaderboardScreen, columnX) == 172 && offsetof(LeaderboardScreen, columnWidth) == 196);
static_assert(offsetof(LeaderboardScreen, columnHeight) == 220 && offsetof(LeaderboardScreen, titleBlock) == 244);
static_assert(offsetof(LeaderboardScreen, rowHeight) == 248 && offsetof(LeaderboardScreen, top) == 252);
static_assert(offsetof(LeaderboardScreen, cursor) == 264 && offsetof(LeaderboardScreen, texts) == 272);
static_assert(sizeof(LeaderboardScreen) == sizeof(framework::TaskNode));

// ---- the ring cursor and the columns ----
// (a + b) reduced into 0..299; `slot` is not read.
int32_t WrapRingIndex(GuestAddress slot, int32_t a, int32_t b);                               // guest 0x82196748
void AdvanceRingEnd(GuestAddress slot, int32_t count);                                        // guest 0x82196780
void AdvanceRingStart(GuestAddress slot, int32_t count);                                      // guest 0x821967E8
void RetreatRingEnd(GuestAddress slot, int32_t count);                                        // guest 0x82196850
void RetreatRingStart(GuestAddress slot, int32_t count);                                      // guest 0x821968C0
void LayoutLeaderboardColumns(GuestAddress node, GuestAddress titles, GuestAddress samples);  // guest 0x82196930
void UpdateLeaderboardScreen(GuestAddress node);                                              // guest 0x82196AF8

// ---- construction, rows and the listener ----
void DrawRankCell(GuestAddress node, int32_t column, int32_t row, int32_t value);  // guest 0x82197898
// `name` holds at most 16 bytes, not always terminated.
void DrawNameCell(GuestAddress node, int32_t column, int32_t row, GuestAddress name);  // guest 0x821979E8
void DrawClampedNumberCell(GuestAddress node, int32_t column, int32_t row, int32_t value, int32_t low,
                           int32_t high);                                                 // guest 0x82197B78
void EndLeaderboardScreen(GuestAddress node);                                             // guest 0x82197CE0
GuestAddress MatchLeaderboardRead(GuestAddress listener, int32_t board, int32_t filter);  // guest 0x82197D50
int32_t GetLeaderboardChildState(GuestAddress node);                                      // guest 0x82197D78
void CloseLeaderboardChild(GuestAddress node);                                            // guest 0x82197D98
uint32_t IsLeaderboardLoading(GuestAddress node);                                         // guest 0x82197DB8
void ShowLeaderboardGamerCard(GuestAddress node);                                         // guest 0x82197DE0
void DrawLeaderboardRow(GuestAddress node, GuestAddress summary, int32_t row);            // guest 0x82197E98
GuestAddress ConstructLeaderboardScreen(GuestAddress node, int32_t board, int32_t filter, GuestAddress anchor,
                                        GuestAddress titles, GuestAddress samples);  // guest 0x82197F00
void DeleteLeaderboardListener(GuestAddress listener, uint32_t flags);               // guest 0x821982E0
GuestAddress CreateLeaderboardScreen(GuestAddress node, GuestAddress anchor, int32_t ignored, int32_t board,
                                     int32_t filter);  // guest 0x82198320

}  // namespace game::frontend
