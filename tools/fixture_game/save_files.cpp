// The fixture game's save: the names the storage job gives the console's
// content services (the content's file name and display name, the root name
// the package is mapped under and the path of its one file) and the save
// block table, which lays out what a save holds, in order:
//   - the unlock status table's packed image (two bits a slot: what a course
//     unlocked, announced or not), which the load unpacks into the slots;
//   - the progress counters beside it;
//   - the choice of each of the 33 option records (one byte each), which the
//     load hands back to the records and republishes;
//   - the fourteen record tables (who set each time or score, the name they
//     entered), packed and restored by the tables' own routines;
//   - the play record's saved block (play time, and each character's choices,
//     wins, losses and draws), written and restored by the record's own
//     routines;
//   - the achievements' award states (one byte an achievement: not awarded,
//     taken, written to the console) and their thirteen counters.
#include <cstddef>
#include <string>
#include <string_view>

#include "game/flow/play_record.h"
#include "game/frontend/list_records.h"
#include "game/frontend/records_tables.h"
#include "game/progress/storage_job.h"
#include "game/progress/unlocks/achievements.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/image_constants.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/save_files.h"

namespace fixture {

namespace {

using ::game::progress::SaveBlock;
using ::game::progress::UnlockStatusTable;

struct SaveBlockValues {
    uint32_t kind, elementSize, count, data;
    const char* role;
    uint32_t saveRoutine = 0, loadRoutine = 0;  // console addresses; 0: the job moves the block itself
};

// The award states' bytes (the start menu's reset clears as many).
constexpr uint32_t kAwardStateBytes = 31;

// The record tables' and the play record's own save and load routines.
constexpr uint32_t kSaveRecordTables = 0x82174C90, kLoadRecordTables = 0x82174DB0;
constexpr uint32_t kSaveGlobalPlayRecord = 0x8216EA98, kRestorePlayRecord = 0x8216DFC0;

const SaveBlockValues kSaveBlocks[] = {
    {1, 1, ::game::progress::kPackedImageBytes,
     ::game::progress::kUnlockStatusTableAddress + offsetof(UnlockStatusTable, packedImage),
     "the unlock status table's packed image"},
    {1, 1, ::game::progress::kProgressCounterCount,
     ::game::progress::kUnlockStatusTableAddress + offsetof(UnlockStatusTable, progressCounters),
     "the progress counters"},
    {0, 1, static_cast<uint32_t>(::game::frontend::kOptionRecordCount), ::game::frontend::kOptionRecordTableAddress,
     "the option records' choices"},
    {1, 1, ::game::frontend::kRecordsStreamSize, ::game::frontend::kRecordsBlockAddress, "the record tables",
     kSaveRecordTables, kLoadRecordTables},
    {1, 1, ::game::flow::kPlayRecordBlockSize, ::game::flow::kPlayRecordAddress + 4, "the play record",
     kSaveGlobalPlayRecord, kRestorePlayRecord},
    {1, 1, kAwardStateBytes, ::game::progress::kAwardStatesAddress, "the achievements' award states"},
    {1, 4, static_cast<uint32_t>(::game::progress::kAchievementCounterCount),
     ::game::progress::kAchievementCountersAddress, "the achievements' counters"},
};

}  // namespace

uint32_t FixtureSaveBytes() {
    uint32_t bytes = 0;
    for (const SaveBlockValues& b : kSaveBlocks) bytes += b.elementSize * b.count;
    return bytes;
}

void AddSaveFiles(FixtureGame& game) {
    using namespace ::game::progress;
    game.PutText(::game::image::kDefaultFileName, kFixtureSaveContentName);
    // The display name the content keeps until the job names it by its text.
    Bytes wide;
    for (const char c : std::string_view(kFixtureSaveDisplayName)) {
        wide.push_back(0);
        wide.push_back(static_cast<uint8_t>(c));
    }
    wide.resize(256, 0);
    game.PutBytes(::game::image::kDefaultDisplayName, wide);
    const uint32_t root = game.Place(Bytes(kFixtureSaveRootName, kFixtureSaveRootName + sizeof kFixtureSaveRootName));
    game.Put32(kSaveRootNameWordAddress, root);
    game.PutText(::game::image::kSaveFilePath, kFixtureSaveFilePath);

    std::string blocks;
    uint32_t at = kSaveBlockTableAddress;
    for (const SaveBlockValues& b : kSaveBlocks) {
        game.Put32(at + offsetof(SaveBlock, kind), b.kind);
        game.Put32(at + offsetof(SaveBlock, elementSize), b.elementSize);
        game.Put32(at + offsetof(SaveBlock, count), b.count);
        game.Put32(at + offsetof(SaveBlock, data), b.data);
        game.Put32(at + offsetof(SaveBlock, saveRoutine), b.saveRoutine);
        game.Put32(at + offsetof(SaveBlock, loadRoutine), b.loadRoutine);
        at += sizeof(SaveBlock);
        blocks += std::string(blocks.empty() ? "" : ", ") + b.role + " (" + std::to_string(b.elementSize * b.count) +
                  " bytes)";
    }
    for (uint32_t word = 0; word < sizeof(SaveBlock); word += 4) game.Put32(at + word, 0);
    game.Note(std::string("image: the save's names (content \"") + kFixtureSaveContentName + "\", display name \"" +
              kFixtureSaveDisplayName + "\", root \"" + kFixtureSaveRootName + "\", file \"" + kFixtureSaveFilePath +
              "\") and the save block table: " + blocks + "; " + std::to_string(FixtureSaveBytes()) + " bytes a save");
}

}  // namespace fixture
