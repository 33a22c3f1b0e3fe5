// The play record: the total play time, and per regular character how often
// it was chosen and how many matches it won, lost and drew in two kinds of
// match. One global record; the storage code saves its 704-byte block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::flow {

inline constexpr GuestAddress kPlayRecordAddress = 0x825168B0;
inline constexpr GuestAddress kPlayRecordClassWord = image::kAt820264AC;
inline constexpr int32_t kPlayRecordCharacters = 25;
inline constexpr uint32_t kPlayRecordCounterCap = 99999;
inline constexpr uint32_t kPlayRecordSecondsCap = 348096519;  // 0x14BF8807
inline constexpr uint32_t kPlayRecordBlockSize = 704;
inline constexpr uint32_t kPlayRecordStartKind = 19;
// Flags of the record.
inline constexpr uint32_t kPlayRecordChanged = 1;
inline constexpr uint32_t kPlayRecordGateA = 4;
inline constexpr uint32_t kPlayRecordGateB = 8;

struct CharacterPlayCounts {
    be<uint32_t> chosen;     // +0x00
    be<uint32_t> wins[2];    // +0x04  by match kind 0 / 1
    be<uint32_t> losses[2];  // +0x0C
    be<uint32_t> draws[2];   // +0x14
};
static_assert(offsetof(CharacterPlayCounts, wins) == 4 && offsetof(CharacterPlayCounts, losses) == 12);
static_assert(offsetof(CharacterPlayCounts, draws) == 20 && sizeof(CharacterPlayCounts) == 28);

struct PlayRecord {
    be<uint32_t> classWord;                                 // +0x000
    be<uint32_t> totalSeconds;                              // +0x004  the saved block starts here
    CharacterPlayCounts characters[kPlayRecordCharacters];  // +0x008
    be<uint32_t> framesSinceRestore;                        // +0x2C4
    be<uint32_t> unfoldedFrames;                            // +0x2C8
    be<uint32_t> matchKind;                                 // +0x2CC  8 or 17; 19 at start
    be<uint32_t> previousMatchKind;                         // +0x2D0
    be<int32_t> sideCharacter[2];                           // +0x2D4  character index of each side
    be<uint32_t> gatedFramesA;                              // +0x2DC  while flag 4 is set
    be<uint32_t> gatedFramesB;                              // +0x2E0  while flag 8 is set
    be<uint32_t> flags;                                     // +0x2E4
    be<uint32_t> lastFrameCount;                            // +0x2E8  the frame count the last time update saw
};
static_assert(offsetof(PlayRecord, totalSeconds) == 4 && offsetof(PlayRecord, characters) == 8);
static_assert(offsetof(PlayRecord, framesSinceRestore) == 708 && offsetof(PlayRecord, unfoldedFrames) == 712);
static_assert(offsetof(PlayRecord, matchKind) == 716 && offsetof(PlayRecord, previousMatchKind) == 720);
static_assert(offsetof(PlayRecord, sideCharacter) == 724 && offsetof(PlayRecord, gatedFramesA) == 732);
static_assert(offsetof(PlayRecord, gatedFramesB) == 736 && offsetof(PlayRecord, flags) == 740);
static_assert(offsetof(PlayRecord, lastFrameCount) == 744 && sizeof(PlayRecord) == 748);
static_assert(offsetof(PlayRecord, framesSinceRestore) - offsetof(PlayRecord, totalSeconds) == kPlayRecordBlockSize);

inline GuestPtr<PlayRecord> GetPlayRecord() { return GuestPtr<PlayRecord>(kPlayRecordAddress); }

// Copies a saved block (at the first 16-byte boundary at or after `source`)
// into the record; the flags stay.
void LoadPlayRecordBlock(GuestPtr<PlayRecord> record, GuestAddress source);  // guest 0x8216DF68
// Copies a saved block into the global record and clears its running counters.
void RestorePlayRecord(GuestAddress source);  // guest 0x8216DFC0
// Advances the record's frame counters by the display events since the last call.
void TickPlayRecordTime(GuestAddress record);  // guest 0x8216E020
// Moves whole seconds from the unfolded frames into the total.
void FoldPlayRecordSeconds(GuestPtr<PlayRecord> record);                  // guest 0x8216E100
void SetPlayRecordMatchKind(GuestPtr<PlayRecord> record, uint32_t kind);  // guest 0x8216E158
// Counts a side's use of a character in the record.
void CountCharacterSelection(GuestAddress record, int32_t side, int32_t character);  // guest 0x8216E178
// Counts a match won by side 0 or 1, or drawn (-1).
void CountMatchResult(GuestPtr<PlayRecord> record, int32_t winner);  // guest 0x8216E1F8
void MarkPlayRecordMatchEnd(GuestPtr<PlayRecord> record);            // guest 0x8216E2E0
void GetPlayTimeHms(GuestPtr<PlayRecord> record, GuestAddress hours, GuestAddress minutes,
                    GuestAddress seconds);  // guest 0x8216E7B0
// Writes the saved block (at the first 16-byte boundary at or after
// `destination`) and clears the changed flag.
void StorePlayRecordBlock(GuestPtr<PlayRecord> record, GuestAddress destination);  // guest 0x8216E9E0
// Writes the saved block at `destination` and clears every flag.
void SavePlayRecord(GuestPtr<PlayRecord> record, GuestAddress destination);  // guest 0x8216EA50
void SaveGlobalPlayRecord(GuestAddress destination);                         // guest 0x8216EA98

// ---- rankings ---------------------------------------------------------------------

// What a ranking answers for one rank (the records screens ask once a line).
struct RankEntryRecord {
    uint8_t character;     // +0x00  the character index holding the rank, 25 when none does
    uint8_t pad_01;        // +0x01
    uint8_t byte02;        // +0x02  0
    uint8_t pad_03[13];    // +0x03
    be<uint32_t> wins;     // +0x10  win-rate ranking only
    be<uint32_t> losses;   // +0x14
    be<uint32_t> draws;    // +0x18
    uint8_t pad_1C[4];     // +0x1C
    be<uint32_t> chosen;   // +0x20  usage ranking only
    be<float> percentage;  // +0x24  win rate or usage share, scaled
};
static_assert(offsetof(RankEntryRecord, byte02) == 2 && offsetof(RankEntryRecord, wins) == 16);
static_assert(offsetof(RankEntryRecord, losses) == 20 && offsetof(RankEntryRecord, draws) == 24);
static_assert(offsetof(RankEntryRecord, chosen) == 32 && offsetof(RankEntryRecord, percentage) == 36);
static_assert(sizeof(RankEntryRecord) == 40);

// Game-image data of the rankings: the last tie-break (one byte per
// character index, the lower first), the value of a character that is not
// available, the percentage scale.
inline constexpr GuestAddress kCharacterOrderTableAddress = 0x82516DA4;
inline constexpr GuestAddress kUnavailableRankValueAddress = image::kMinusOne;
inline constexpr GuestAddress kRankPercentScaleAddress = image::kAt82000928;
inline constexpr uint8_t kNoRankedCharacter = 25;

}  // namespace game::flow
