// The fixture game's trails: its block of the trails' values reads back into
// the game's record (and a block that is not one, or one whose record names a
// table outside it, is refused and leaves the record alone), and the moves'
// trail commands are commands the trail code takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "game/effects/spawned/spawned_records.h"
#include "game/effects/trails/trail_records.h"
#include "tools/fixture_game/trail_data.h"

namespace game::effects {
namespace {

namespace trails = fixture::trails;

TEST(FixtureTrailValues, TheBlockReadsBackIntoTheRecordAndABadOneIsRefused) {
    const trails::Bytes good = trails::TrailValuesBlock();
    const uint32_t base = trails::kTrailValuesAddress;
    TrailImageData read{};
    ASSERT_FALSE(trails::ReadTrailValuesBlock(good.data(), good.size(), base, read));
    const TrailImageData made = trails::MakeTrailImageData();
    EXPECT_EQ(std::memcmp(&read, &made, sizeof made), 0);
    EXPECT_EQ(read.styleRecords, base + trails::kStyleRecordsOffset);
    EXPECT_EQ(read.slotGateCount, trails::kGateColours);
    // Every slot names a bone of the fixture's skeleton and every style a
    // colour set inside the block.
    for (uint32_t s = 0; s < trails::kSlots; ++s)
        EXPECT_LE(trails::GetWord(&good[trails::kBoneTableOffset + 4 * s]), 21u) << s;
    for (uint32_t s = 0; s < trails::kStyles; ++s) {
        const uint32_t set = trails::GetWord(&good[trails::kColourSetTableOffset + 4 * s]);
        EXPECT_GE(set, base + trails::kColourSetsOffset) << s;
        EXPECT_LE(set + 64, base + trails::kTrailValuesSize) << s;
    }

    // The record's words start after the head: word n of the record at 8 + 4 n.
    const auto wordOf = [](const void* field, const TrailImageData& d) {
        return 8 + static_cast<size_t>(static_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(&d));
    };
    struct Case {
        const char* what;
        size_t size;
        size_t at;  // a word set to `word`, or SIZE_MAX
        uint32_t word;
    };
    const Case cases[] = {
        {"too short for its head", 6, SIZE_MAX, 0},
        {"another magic word", good.size(), 0, 0x53505731u},
        {"a record of another size", good.size(), 4, trails::kRecordWords + 1},
        {"a record of a size that wraps", good.size(), 4, 0x40000000u},
        {"a record past the bytes given", 24, SIZE_MAX, 0},
        {"a style table below the block", good.size(), wordOf(&made.styleRecords, made), base - 16},
        {"a bone table running past the block's end", good.size(), wordOf(&made.boneTable, made),
         base + trails::kTrailValuesSize - 8},
        {"a gate table longer than the block", good.size(), wordOf(&made.slotGateCount, made), 0x10000000u},
        {"a colour set outside the block", good.size(), trails::kColourSetTableOffset + 8, 0x82000000u},
        {"a factor table at the top of the address space", good.size(), wordOf(&made.alphaFactors, made), 0xFFFFFFF0u},
    };
    for (const Case& c : cases) {
        trails::Bytes bad = good;
        if (c.at != SIZE_MAX) trails::PutWord(bad, c.at, c.word);
        TrailImageData untouched{};
        untouched.fadeStep = 7.0f;
        untouched.slotGateCount = 42;
        EXPECT_TRUE(trails::ReadTrailValuesBlock(bad.data(), c.size, base, untouched)) << c.what;
        EXPECT_EQ(untouched.fadeStep, 7.0f) << c.what;
        EXPECT_EQ(untouched.slotGateCount, 42u) << c.what;
    }
}

TEST(FixtureTrailValues, TheMovesTrailCommandsNameSlotsTheTrailsHave) {
    int commands = 0;
    for (int move = 0; move < 11; ++move)
        for (const auto& [frame, words] : trails::MoveTrails(move)) {
            SCOPED_TRACE(std::to_string(move) + " at frame " + std::to_string(frame));
            ASSERT_GE(words.size(), 1u);
            EXPECT_GE(frame, 0);
            const int16_t command = words[0];
            EXPECT_TRUE(command == 1000 || command == 1024 || command == 1004) << command;
            // A trail command takes 2..7 words, a release 1 or 2.
            if (command == 1004) EXPECT_LE(words.size(), 2u);
            else EXPECT_LE(words.size(), 7u);
            if (words.size() < 2) continue;  // the release of every slot
            EXPECT_GE(words[1], 0);
            EXPECT_LT(words[1], fight::kTrailSlotCount);
            ++commands;
        }
    EXPECT_GT(commands, 0);
}

}  // namespace
}  // namespace game::effects
