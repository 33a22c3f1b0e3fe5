// The viewer's menu callbacks and the reading of its data block, with
// entries and counts that do not fit what was loaded.
#include "game/flow/viewer/character_viewer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/guest_fixture.h"
#include "viewer_block.h"

namespace game::flow {
namespace {

class CharacterViewerTest : public guest::testing::GuestTest {
protected:
    GuestAddress Block(const std::vector<std::vector<uint8_t>>& parts, uint32_t& size) {
        return testing::PlaceViewerBlock(parts, size, [this](uint32_t n) { return Alloc(n); });
    }
    static std::vector<uint8_t> VoiceTable(uint32_t n, std::vector<uint16_t> items, int trim = 0) {
        return testing::ViewerVoiceTable(n, items, trim);
    }
    GuestPtr<ViewerWork> work_{Alloc(sizeof(ViewerWork))};
};

TEST_F(CharacterViewerTest, EachItemStoresItsChoiceAndCursor) {
    void (*items[5])() = {ChooseViewerItem1, ChooseViewerItem2, ChooseViewerItem3, ChooseViewerItem4,
                          ChooseViewerItem5};
    for (int k = 0; k < 5; ++k) {
        items[k]();
        EXPECT_EQ(Viewer()->viewerChoice, k + 1);
        EXPECT_EQ(Viewer()->viewerCursor, k);
    }
}

TEST_F(CharacterViewerTest, ReadsThePresetsAndTheVoiceListOfEitherSet) {
    std::vector<std::vector<uint8_t>> parts(66, std::vector<uint8_t>{});
    parts[6] = std::vector<uint8_t>(72, 0);
    parts[32 + 1] = VoiceTable(3, {2, 1, 0, 2});
    parts[64 + 1] = VoiceTable(1, {0});
    uint32_t size = 0;
    const GuestAddress b = Block(parts, size);
    EXPECT_TRUE(ReadViewerDataBlock(work_, b, size, 6, 1, 0));
    EXPECT_EQ(work_->itemCount, 4u);
    EXPECT_EQ(Load32(work_->voiceEntries - 4), 3u);
    EXPECT_EQ(Load16(work_->voiceItems + 6), 2u);
    EXPECT_TRUE(ReadViewerDataBlock(work_, b, size, 6, 1, 1));
    EXPECT_EQ(work_->itemCount, 1u);
}

TEST_F(CharacterViewerTest, EntriesOutsideTheBlockOrTooSmallForTheirCountsAreLeftOut) {
    struct Case {
        const char* what;
        std::vector<uint8_t> voice;
        uint32_t blockCut;
        int32_t key, character;
    };
    const Case cases[] = {
        {"entry count past its size", VoiceTable(1000, {}, 3990), 0, 0, 0},
        {"item count past its size", VoiceTable(2, {1, 1, 1}, 4), 0, 0, 0},
        {"no room for the item count", VoiceTable(2, {}, 2), 0, 0, 0},
        {"character past the table", VoiceTable(2, {1}), 0, 0, 40},
        {"block cut short", VoiceTable(2, {1}), 64, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<uint8_t>> parts(66, std::vector<uint8_t>{});
        parts[0] = std::vector<uint8_t>(72, 0);
        parts[32] = c.voice;
        uint32_t size = 0;
        const GuestAddress b = Block(parts, size);
        ReadViewerDataBlock(work_, b, c.blockCut ? c.blockCut : size, c.key, c.character, 0);
        EXPECT_EQ(work_->itemCount, 0u);
        EXPECT_EQ(work_->voiceItems, 0u);
    }
    EXPECT_FALSE(ReadViewerDataBlock(work_, 0, 0, 0, 0, 0));
    // Presets: a key past the block, or an entry smaller than the record.
    std::vector<std::vector<uint8_t>> parts(66, std::vector<uint8_t>{});
    parts[0] = std::vector<uint8_t>(72, 0);
    parts[1] = std::vector<uint8_t>(71, 0);
    uint32_t size = 0;
    const GuestAddress b = Block(parts, size);
    EXPECT_TRUE(ReadViewerDataBlock(work_, b, size, 0, 0, 0));
    for (int32_t key : {1, 500, -1}) {
        EXPECT_FALSE(ReadViewerDataBlock(work_, b, size, key, 0, 0));
        EXPECT_EQ(work_->presets, 0u);
    }
}

TEST_F(CharacterViewerTest, PresetsAtAnUnalignedPlaceAreReadByField) {
    std::vector<std::vector<uint8_t>> parts(66, std::vector<uint8_t>{});
    parts[0] = {0xEE};  // entry 1 starts one byte past a word
    for (int i = 0; i < 18; ++i) {
        const float v = 0.5f + float(i);
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        for (int s = 24; s >= 0; s -= 8) parts[1].push_back(uint8_t(bits >> s));
    }
    uint32_t size = 0;
    const GuestAddress b = Block(parts, size);
    ASSERT_TRUE(ReadViewerDataBlock(work_, b, size, 1, 0, 0));
    EXPECT_EQ(work_->presets % 4, 1u);
    ViewerPresetValues p;
    ASSERT_TRUE(ReadViewerPreset(work_, kPresetVoiceList, p));
    EXPECT_FLOAT_EQ(p.pitch, 12.5f);
    EXPECT_FLOAT_EQ(p.viewAngle, 17.5f);
    EXPECT_FALSE(ReadViewerPreset(work_, 3, p));
    work_->presets = 0;
    EXPECT_FALSE(ReadViewerPreset(work_, kPresetMenu, p));
}

}  // namespace
}  // namespace game::flow
