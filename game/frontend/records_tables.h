// The fourteen ranking tables of best times and scores (`RecordsBlock`), the
// ranking of a finished result, their 5,208-byte save stream and the row
// record the records screens read one line of a table through.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

// ---- records ---------------------------------------------------------------------------

// One ranking entry.
struct RecordEntry {
    uint8_t character;       // +0x00  character index 0..24 (time and score tables)
    uint8_t variant;         // +0x01  the character's variant
    uint8_t members[3];      // +0x02  team members' character indexes; 0xFF none (an entry whose +2 is 0xFF is empty)
    uint8_t memberBytes[3];  // +0x05  one byte per member
    uint8_t teamSize;        // +0x08  members that are not 0xFF
    char name[11];           // +0x09  up to 10 characters and a terminating 0
    uint8_t byte14;          // +0x14  0 after a read
    uint8_t minutes;         // +0x15  0..99
    uint8_t seconds;         // +0x16  0..59
    uint8_t hundredths;      // +0x17  0..99
    be<uint32_t> score;      // +0x18
};
static_assert(sizeof(RecordEntry) == 28);
static_assert(offsetof(RecordEntry, members) == 2 && offsetof(RecordEntry, memberBytes) == 5);
static_assert(offsetof(RecordEntry, teamSize) == 8 && offsetof(RecordEntry, name) == 9);
static_assert(offsetof(RecordEntry, byte14) == 20 && offsetof(RecordEntry, minutes) == 21);
static_assert(offsetof(RecordEntry, hundredths) == 23 && offsetof(RecordEntry, score) == 24);

inline constexpr int kRecordEntryCount = 21;
inline constexpr int kRecordTableCount = 14;
inline constexpr uint32_t kRecordTableSize = kRecordEntryCount * sizeof(RecordEntry);  // 588

// Bits of the status word +8240 (one map for the roll, the browser and the
// scene flow that polls them).
inline constexpr uint32_t kRecordsStatusDone = 0x01;           // the screen is done
inline constexpr uint32_t kRecordsStatusBestRows = 0x0E;       // 0x02/0x04/0x08: the best three rows on screen
inline constexpr uint32_t kRecordsStatusFinishRequest = 0x80;  // SetRecordsBlockFlag: leave the screen
// Bit of the changed word +8236: the block must be written by the next save.
inline constexpr uint32_t kRecordsChanged = 0x01;

// The block: the tables in storage order (see GetRecordTable), the changed
// word and the status word. Also called RecordTables.
struct RecordsBlock {
    be<uint32_t> word00;                                       // +0x0000
    RecordEntry tables[kRecordTableCount][kRecordEntryCount];  // +0x0004 .. +0x202B
    be<uint32_t> changed;                                      // +0x202C  (+8236)
    be<uint32_t> status;                                       // +0x2030  (+8240)
};
static_assert(offsetof(RecordsBlock, changed) == 8236 && offsetof(RecordsBlock, status) == 8240);
static_assert(sizeof(RecordsBlock) == 8244);

inline constexpr GuestAddress kRecordsBlockAddress = 0x82516DC0;
inline GuestPtr<RecordsBlock> Records() { return GuestPtr<RecordsBlock>(kRecordsBlockAddress); }

// The stream: 8 time tables of 21 x 16 bytes, 4 score tables of 21 x (16 + 4)
// and 2 team tables of 21 x 20, in kind order 0..13.
inline constexpr uint32_t kRecordPackedEntrySize = 16;
inline constexpr uint32_t kRecordPackedTeamEntrySize = 20;
inline constexpr uint32_t kRecordsStreamSize = 5208;

// The row the records screens read one line through.
struct RecordRow {
    uint8_t character;       // +0x00  entry's character index; the character code for kinds 14..16
    uint8_t variant;         // +0x01
    char name[11];           // +0x02
    uint8_t minutes;         // +0x0D
    uint8_t seconds;         // +0x0E
    uint8_t hundredths;      // +0x0F
    be<uint32_t> score;      // +0x10
    be<uint32_t> word14;     // +0x14
    be<uint32_t> word18;     // +0x18  (set by the statistics fill only)
    be<uint32_t> word1C;     // +0x1C
    be<uint32_t> word20;     // +0x20
    be<float> value24;       // +0x24
    uint8_t members[3];      // +0x28
    uint8_t memberBytes[3];  // +0x2B
    uint8_t teamSize;        // +0x2E
    uint8_t pad_2F;          // +0x2F
};
static_assert(offsetof(RecordRow, name) == 2 && offsetof(RecordRow, minutes) == 13);
static_assert(offsetof(RecordRow, score) == 16 && offsetof(RecordRow, value24) == 36);
static_assert(offsetof(RecordRow, members) == 40 && offsetof(RecordRow, teamSize) == 46);
static_assert(sizeof(RecordRow) == 48);

// ---- kinds -----------------------------------------------------------------------------

enum RecordKind : int32_t {
    kRecordKindUsage = 14,  // per-character statistics views without a table
    kRecordKindWinRateA = 15,
    kRecordKindWinRateB = 16,
    kRecordKindCount = 17,
};
inline constexpr bool IsTimeRecordKind(int32_t k) { return (k >= 0 && k <= 3) || (k >= 6 && k <= 9); }
inline constexpr bool IsScoreRecordKind(int32_t k) { return k == 4 || (k >= 10 && k <= 12); }
inline constexpr bool IsTeamRecordKind(int32_t k) { return k == 5 || k == 13; }

// ---- image data named by role -----------------------------------------------------------

// Host memory: constants of the game image no address is known for; the image
// loader or a test fills them. The defaults are sentinels no real data has.
struct RecordsImageData {
    // The character codes of the default order of the entries.
    int16_t defaultOrder[kRecordEntryCount] = {0x7F00, 0x7F01, 0x7F02, 0x7F03, 0x7F04, 0x7F05, 0x7F06,
                                               0x7F07, 0x7F08, 0x7F09, 0x7F0A, 0x7F0B, 0x7F0C, 0x7F0D,
                                               0x7F0E, 0x7F0F, 0x7F10, 0x7F11, 0x7F12, 0x7F13, 0x7F14};
    // The two-byte default name of every entry.
    char defaultName[2] = {'\x7E', '\x7D'};
};
inline RecordsImageData g_recordsImageData{};

// ---- routines --------------------------------------------------------------------------

// The table of a kind (0..13), or 0 for any other kind.
GuestAddress GetRecordTable(GuestPtr<RecordsBlock> block, int32_t kind);  // guest 0x82173A58
// Moves entries j..k-1 one place down and writes `entry` at j (j < k), or
// writes it over entry k. Also called InsertRecordEntry (of the team ranking).
void MoveRecordEntry(GuestAddress unused, GuestAddress table, GuestAddress entry, int32_t j,
                     int32_t k);  // guest 0x82173B60
// 1 when time A (minutes, seconds, hundredths bytes) is earlier than or equal to B.
int32_t CompareRecordTimes(GuestAddress unused, GuestAddress a, GuestAddress b);  // guest 0x82173BC0
// Ranks a character's result in a time or score table; the new rank or -1.
// Also called InsertRankingEntryA.
int32_t InsertRecordEntry(GuestPtr<RecordsBlock> block, int32_t rankOnly, int32_t kind, int32_t code, int32_t variant,
                          GuestAddress name, int32_t minutes, int32_t seconds, int32_t hundredths,
                          int32_t score);  // guest 0x82173C18
void CopyRecordEntry(GuestPtr<RecordsBlock> block, GuestAddress destination, int32_t kind,
                     int32_t index);  // guest 0x82173F30
// The stream converters; each answers the stream address past what it wrote or read.
// Also called PackShortRecords.
GuestAddress WriteTimeRecordTable(GuestPtr<RecordsBlock> block, GuestAddress stream,
                                  GuestAddress table);  // guest 0x82173F70
// Also called UnpackShortRecords.
GuestAddress ReadTimeRecordTable(GuestPtr<RecordsBlock> block, GuestAddress table,
                                 GuestAddress stream);  // guest 0x82174010
// Also called PackShortRecordsWithValues.
GuestAddress WriteScoreRecordTable(GuestPtr<RecordsBlock> block, GuestAddress stream,
                                   GuestAddress table);  // guest 0x821740B8
// Also called UnpackShortRecordsWithValues.
GuestAddress ReadScoreRecordTable(GuestPtr<RecordsBlock> block, GuestAddress table,
                                  GuestAddress stream);  // guest 0x82174118
// Also called PackTimeRecords.
GuestAddress WriteTeamRecordTable(GuestPtr<RecordsBlock> block, GuestAddress stream,
                                  GuestAddress table);  // guest 0x82174178
// Also called UnpackTimeRecords.
GuestAddress ReadTeamRecordTable(GuestPtr<RecordsBlock> block, GuestAddress table,
                                 GuestAddress stream);  // guest 0x82174238
// The default contents of every table; marks the block changed. Also called
// SetUpMenuRecordSet (the progress reset's record set-up).
void ResetRecordsBlock(GuestPtr<RecordsBlock> block);  // guest 0x82174348
// Asks the records screen to finish (status bit 0x80). Also called ClosePanelPicture.
void SetRecordsBlockFlag(GuestPtr<RecordsBlock> block);  // guest 0x821746D8
// The records screen's done bit. Also called IsPanelPictureDone.
int32_t IsRecordsScreenDone(GuestPtr<RecordsBlock> block);  // guest 0x821746E8
// Fills row `index` of a kind's table, or of the statistics views 14..16;
// there `index` is a rank, and the row starts with the index of the character
// that holds it (the ranking's write). Also called SetUpCharacterPanel.
void FillRecordRow(GuestPtr<RecordsBlock> block, GuestAddress row, int32_t kind, int32_t index);  // guest 0x821746F8
// Ranks a team result (kinds 5 and 13); the rank or -1. Also called
// InsertTeamRecordEntry and InsertRankingEntryB.
int32_t SubmitTimeRecord(GuestPtr<RecordsBlock> block, int32_t query, int32_t kind, int32_t n, GuestAddress codes,
                         GuestAddress bytes, GuestAddress name, int32_t minutes, int32_t seconds,
                         int32_t hundredths);  // guest 0x821748E0
// Writes the whole stream and clears the changed bit. Also called PackRecordTables.
GuestAddress WriteRecordsBlock(GuestPtr<RecordsBlock> block, GuestAddress stream);  // guest 0x82174B80
// The save's writer of the block at 0x82516DC0.
void SaveRecordTables(GuestAddress buffer);  // guest 0x82174C90
// Reads the whole stream, checked, into the block; answers the stream address
// past it. Also called UnpackRecordTables.
GuestAddress ReadRecordsBlock(GuestPtr<RecordsBlock> block, GuestAddress stream);  // guest 0x82174CA0
// The save's reader of the block at 0x82516DC0.
void LoadRecordTables(GuestAddress buffer);  // guest 0x82174DB0

// Builds the default contents of the table of `kind` (0..13) at `table`.
void BuildDefaultRecordTable(int32_t kind, GuestAddress table);

}  // namespace game::frontend
