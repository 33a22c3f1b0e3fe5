// The settings block's routines: item-mark counters and flags, the rank
// points, the funds, the block's initialisation, sum and tag, and the
// deleting destructors of the achievement conditions the menu flow checks
// after a rank change.
#pragma once

#include <cstdint>

#include "game/frontend/menu_flow/frontend_state.h"
#include "guest/kit.h"

namespace game::frontend {

inline constexpr int kItemMarkWordCount = 58;
inline constexpr uint32_t kItemMarkSecondArray = 232;  // bytes from the first array to the second
inline constexpr int32_t kRankPointCap = 99999900;
inline constexpr int32_t kFundsCap = 99999900;
inline constexpr int kRankThresholdCount = 101;
// The grid result's band and the unlock rules read only the first 100.
inline constexpr int kPointsBandThresholdCount = 100;

// Image tables (read at their addresses).
inline constexpr GuestAddress kMenuItemBaseIndexTable = 0x825159C8;  // signed byte per menu item (CategoryStartTable)
inline constexpr GuestAddress kMenuItemTable = 0x82513870;           // 24-byte records, +0 s32 option count
inline constexpr uint32_t kMenuItemRecordSize = 24;

// Deleting destructors of achievement conditions 19..23 (not the scene
// flow's five at 0x821B0D90, which belong to other classes).
GuestAddress DestroyCondition19(GuestAddress object, uint32_t flags);  // guest 0x8212FBF8
GuestAddress DestroyCondition20(GuestAddress object, uint32_t flags);  // guest 0x8212FC50
GuestAddress DestroyCondition21(GuestAddress object, uint32_t flags);  // guest 0x8212FCA8
GuestAddress DestroyCondition22(GuestAddress object, uint32_t flags);  // guest 0x8212FD00
GuestAddress DestroyCondition23(GuestAddress object, uint32_t flags);  // guest 0x8212FD58

// Adds `amount` to the rank points (settings +32, kept in 0..99,999,900); 1
// when the rank changed, else 0. Also called AddProfilePoints.
int32_t AddToTieredCounter(GuestPtr<FrontEndState> base, int32_t amount);  // guest 0x821305A0
// The rank of a point value: the index of the first of the 101 thresholds
// above it; 1 at or above all of them.
int32_t RankOfPoints(int32_t points);
// The points band of a point value as the grid result and the unlock rules
// take it: the number of the first 100 thresholds it reaches, and 1 when it
// reaches all 100 (the 101st threshold is not read). It differs from the rank
// only between the 100th and the 101st threshold.
int32_t PointsBandOf(int32_t points);

// Mark word i of menu item m and option o is the image's base index of m plus
// o; `marks` is the first of the two 58-word arrays.
// Also called RecordEntryClear.
void IncrementItemCounter(GuestAddress marks, int32_t item, int32_t option, int32_t page);  // guest 0x82132CA8
// Also called ResetEntryClear.
void ClearItemCounter(GuestAddress marks, int32_t item, int32_t option, int32_t page);  // guest 0x82132D10
// Also called AddEntryAttempt.
int32_t AddItemCountB(GuestAddress marks, int32_t item, int32_t option, int32_t page);  // guest 0x82132D78
// Also called CountClearedEntries.
int32_t CountFlaggedOptions(GuestAddress marks, int32_t item);  // guest 0x82132DC8
void UpdateItemFlags(GuestAddress marks, int32_t item, int32_t option, int32_t kind,
                     int32_t operation);  // guest 0x82132E40 (also called SetEntryFlagBit)
// 1 when the second array has a bit of the kind's mask, else 2 when the
// first has, else 0 (kind 4: any of the four).
// Also called GetEntryLinkState.
int32_t TestItemMarks(GuestAddress marks, int32_t item, int32_t option, int32_t kind);             // guest 0x82132EF8
void InitItemMarkHolder(GuestPtr<ItemMarkHolder> holder, GuestAddress flags, GuestAddress marks);  // guest 0x82132F78

// Draws the funds amount digit by digit, leading zeros left out.
void DrawFundsAmount(float x, float y, int32_t amount);  // guest 0x82135528
// 1 when the settings block exists and carries the image's five-character
// tag. Also called FrontEndRecordNameMatches.
int32_t IsSettingsTagSet();  // guest 0x82135D18
// The current list cell's counters: out1 = the first array's, out2 = both
// arrays' summed (for the page index's 12-bit field). Also called
// GetMode14OpponentRange (game mode 14's opponent range words).
void GetItemMarkCounters(GuestPtr<be<uint32_t>> out1, GuestPtr<be<uint32_t>> out2);  // guest 0x82135D28
// The byte +525 of the settings block (the selection code's low byte). Also
// called GetPageCharacterId.
int32_t GetSettingsCodeByte();  // guest 0x82136258
uint32_t GetSettingsWord32();   // guest 0x821365B0 (also called GetProfileWord32)
int32_t GetFunds();             // guest 0x821365C0 (also called GetProfilePoints)
void AddFunds(int32_t amount);  // guest 0x821365D0 (also called AddProfilePoints)
// Clears the settings block, keeping its 11-byte name; points the mark holder
// at its marks.
void InitFrontEndNameBuffers();                        // guest 0x82136640
void SumSettingsBlock(GuestPtr<be<uint32_t>> holder);  // guest 0x82136748 (also called RefreshNameBlockChecksum)

}  // namespace game::frontend
