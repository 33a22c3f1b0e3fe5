// The ranking name entry: a fighter's result submitted to its mode's ranking
// table and, when it ranks, a name of up to ten entries chosen with an
// arcade-style selector, then submitted again with the name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"
#include "game/records/game_state.h"

namespace game::frontend {

using guest::be;
using guest::GuestAddress;
using guest::GuestPtr;

// The name entry's words of the fighter record, from +19352 (the entry word
// is the record's nameEntryState, +120; the lines stand at +128/+132).
struct NameEntryBlock {
    be<int32_t> confirmedEntry;  // +19352: the entry word when the name was confirmed
    be<int32_t> shownRank;       // +19356: 0..20
    be<int32_t> characterId;     // +19360
    be<int32_t> state;           // +19364: 0 prompt, 1 entering, 2 confirmed
    be<int32_t> frames;          // +19368
    be<int32_t> selector;        // +19372: 0..44 characters, 45 delete, 46 end
    be<int32_t> length;          // +19376: entries 0..10
    be<int32_t> secondsLeft;     // +19380
    be<int32_t> framesToSecond;  // +19384
    be<int32_t> repeatMask;      // +19388
    be<int32_t> repeatCounter;   // +19392
    be<int32_t> word19396;       // +19396
    char name[20];               // +19400: up to +19419; +19420 is the restart kind
};
inline constexpr uint32_t kNameEntryBlockOffset = 19352;
inline constexpr uint32_t kNameEntryNameOffset = 19400;
inline constexpr uint32_t kNameEntryTextBytes = sizeof(NameEntryBlock::name);
static_assert(offsetof(NameEntryBlock, shownRank) == 19356 - kNameEntryBlockOffset);
static_assert(offsetof(NameEntryBlock, state) == 19364 - kNameEntryBlockOffset);
static_assert(offsetof(NameEntryBlock, secondsLeft) == 19380 - kNameEntryBlockOffset);
static_assert(offsetof(NameEntryBlock, word19396) == 19396 - kNameEntryBlockOffset);
static_assert(offsetof(NameEntryBlock, name) == kNameEntryNameOffset - kNameEntryBlockOffset);
static_assert(offsetof(fight::FighterRecord, shownRank) == kNameEntryBlockOffset + offsetof(NameEntryBlock, shownRank));
static_assert(offsetof(fight::FighterRecord, word4BDC) == kNameEntryNameOffset + kNameEntryTextBytes);
static_assert(offsetof(fight::FighterRecord, nameEntryState) == 120 &&
              offsetof(fight::FighterRecord, sideAnchorX) == 128);

inline GuestPtr<NameEntryBlock> NameEntryOf(GuestAddress fighter) {
    return GuestPtr<NameEntryBlock>(fighter + kNameEntryBlockOffset);
}

inline constexpr int32_t kNameEntryMaxLength = 10;
inline constexpr int32_t kNameEntryDelete = 45, kNameEntryEnd = 46;
inline constexpr int32_t kNameEntrySeconds = 99, kNameEntrySecondFrames = 60;

// A fighter's result as the ranking tables take it: 36 bytes per fighter.
struct ResultRecord {
    be<int32_t> gameMode;     // +0
    be<int32_t> course;       // +4
    be<int32_t> characterId;  // +8
    be<int32_t> variant;      // +12: the fighter's s16 +100
    be<int32_t> minutes;      // +16: the fighter's word +17780
    be<int32_t> seconds;      // +20: word +17784
    be<int32_t> hundredths;   // +24: 99, or word +17788 x 100 / word +17772
    be<int32_t> score;        // +28: s16 +19272
    be<int32_t> word32;       // +32: s16 +19312
};
static_assert(offsetof(ResultRecord, minutes) == 16 && offsetof(ResultRecord, score) == 28);
static_assert(sizeof(ResultRecord) == 36);
inline constexpr GuestAddress kResultRecordsAddress = 0x825A0F30;

// Data of the game image the entry reads.
inline constexpr GuestAddress kNameEntryColourFormat = image::kAt82006960;
inline constexpr GuestAddress kNameEntryMessageKinds = 0x8252E5F4;  // bytes: entry word x 4 + phase
inline constexpr GuestAddress kNameEntryModeLineFormat = image::kAt820110AC;
inline constexpr GuestAddress kNameEntrySelectorTable = 0x8252E538;        // word p: the string of position p > 0
inline constexpr GuestAddress kNameEntryFirstString = image::kAt82003E5C;  // position 0
inline constexpr GuestAddress kNameEntryBlanksWord = 0x8252E3E4;           // points at a run of blanks
inline constexpr GuestAddress kNameEntrySecondLineOffset = image::kTwo;    // float
inline constexpr GuestAddress kNameEntryFlagWord =
    input::kPadTimeStateAddress + offsetof(input::PadTimeState, vblankCounter);  // bit 1: the other selector colour
inline constexpr GuestAddress kRankingModeFlagWord = flow::kGameStateAddress + offsetof(flow::GameState, modeSetB);
inline constexpr uint32_t kNameEntryRankTexts = 0x0700003D;
inline constexpr uint32_t kNameEntryModeLineText = 0x07000076, kNameEntryPromptText = 0x07000079;
inline constexpr uint32_t kNameEntryLineBytes = 256;

// The rank the fighter's result takes in its mode's table (the fighter 0
// means the controlling player's), -1 when it does not rank, 0 in modes
// without a table. A non-zero `fill` fills the fighter's ResultRecord and
// only asks for the rank; with 0 the result goes into the table with the
// fighter's name.
int32_t SubmitRankingResult(GuestAddress fighter, int32_t fill);  // guest 0x821D8830

// Submits the fighter's result to its mode's ranking table and, when it ranks,
// arms the fighter's name entry. Also called BookRecordEntry.
void StartNameEntry(GuestAddress fighter);  // guest 0x821DB5B8
// One frame of the fighter's name entry; its entry word, non-zero while the
// entry runs. Also called StepFighterMenu.
int32_t UpdateNameEntry(GuestAddress fighter);  // guest 0x821DB660

}  // namespace game::frontend
