// The menus' restart from 0x10F, 0x10E and with 0x108 to take after
// loading, run by the flow once no archive read is pending, and the
// clearing of the entry links' new marks.
#include "menu_world.h"

#include "game/frontend/grid/match_items.h"
#include "game/frontend/settings/item_marks.h"
#include "game/frontend/pages/page_layer.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/music.h"
#include "game/sound/sound_requests.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

class RestartTest : public MenuWorld {
protected:
    RestartTest() {
        MountArchive();
        // Room for both arrays and a sentinel word after them.
        words_ = Alloc(2 * 58 * 4 + 16);
        ItemMarks()->words = words_;
        for (int k = 0; k < 16; ++k) Store8(kMenuItemBaseIndexTable + uint32_t(k), uint8_t(3 * k));
        Store8(kMenuItemBaseIndexTable + 15, 55);  // category 15's slots 3..7 lie past word 57
        for (uint32_t i = 0; i < 2 * 58; ++i) Store32(words_ + 4 * i, 0xF0000000u);
        Store32(words_ + 2 * 58 * 4, 0xF0000000u);  // the word after the second array
        StateBanks()->floats[5] = 1.0f;
        StateBanks()->bytes[5] = 1;
        MenuSpriteSlots()[7] = 0x1234;
        state()->linkArrows[2] = 0x1234;
        state()->panelHandles[1] = 0x1234;
        state()->taskC8 = 0x1234;
        Store32(kFrontEndStateAddress + sizeof(FrontEndState), 0x5555);  // the word after the block
        Store32(kFlowWork + kWorkMapPageTasks, 0x1234);
        Store32(kFlowWork + kFileCacheFiles + 4 * 2, 9);
        state()->musicTrack = 21;
    }
    void Restart(uint32_t from, uint32_t after) {
        state()->returnState = after;
        StartFlow(from);
        Frame();
    }
    uint32_t WordB(int index) const { return Load32(words_ + 232 + 4 * uint32_t(index)); }
    GuestAddress words_ = 0;
    FakeRoutine<void(int32_t, int32_t, int32_t)> stopSounds_{&sound::StopPlayerSounds};
    FakeRoutine<void()> stopMusic_{&sound::StopMusic};
};

TEST_F(RestartTest, From10FTheReturnStateFollowsAndTheNewMarksStay) {
    Restart(kFlowRestartToReturn, kFlowEntryMenu);
    EXPECT_EQ(state()->menuState, kFlowReturn);
    EXPECT_EQ(state()->subState, kSubEnter);
    EXPECT_EQ(state()->returnState, kFlowEntryMenu);
    EXPECT_EQ(WordB(0), 0xF0000000u);
    // Everything per screen is cleared, and nothing past the state block.
    EXPECT_EQ(StateBanks()->floats[5], 0.0f);
    EXPECT_EQ(StateBanks()->bytes[5], 0);
    EXPECT_EQ(MenuSpriteSlots()[7], 0u);
    EXPECT_EQ(state()->linkArrows[2], 0u);
    EXPECT_EQ(state()->panelHandles[1], 0u);
    EXPECT_EQ(state()->taskC8, 0u);
    EXPECT_EQ(Load32(kFrontEndStateAddress + sizeof(FrontEndState)), 0x5555u);
    EXPECT_EQ(Load32(kFlowWork + kWorkMapPageTasks), 0u);
    EXPECT_EQ(Load32(kFlowWork + kFileCacheFiles + 4 * 2), 0xFFFFFFFFu);
    EXPECT_EQ(LoadFloat(kFlowWork + kWorkFloats), 0.0f);
    EXPECT_EQ(state()->panelMode, 4u);
    EXPECT_EQ(state()->musicTrack, 0xFFFFFFFFu);
    EXPECT_EQ(stopMusic_.callCount(), 1u);
    ASSERT_EQ(stopSounds_.callCount(), 2u);
    EXPECT_EQ(stopSounds_.calls()[1], std::make_tuple(1, 1, 0));
    // The menu files are loading: the flow waits for the text file.
    EXPECT_EQ(flow_->enable, 0u);
    for (uint32_t r : kWorkMenuFileRecords) EXPECT_EQ(Load32(kFlowWork + r + 8), 0u);
    ASSERT_GE(FramesUntil([&] { return flow_->enable != 0 && MenuFilesIn(); }), 0);
    EXPECT_EQ(std::memcmp(HostPtr(kFlowWork + 0x4A2000), Member(205).data(), Member(205).size()), 0);
}

TEST_F(RestartTest, From10ETheMenusStartOverAndOnlyTheNewMarksGo) {
    Restart(kFlowRestartToBoot, kFlowGridPage);
    EXPECT_EQ(state()->menuState, kFlowBoot);
    EXPECT_EQ(state()->returnState, kFlowCategoryMenu);
    // Word B loses the marks of links open in word A; word A keeps them.
    EXPECT_EQ(WordB(0), 0u);
    EXPECT_EQ(Load32(words_), 0xF0000000u);
    EXPECT_EQ(WordB(57), 0u);  // category 15's slot 2
    // Slots past word 57 touch nothing.
    EXPECT_EQ(Load32(words_ + 2 * 58 * 4), 0xF0000000u);
}

TEST_F(RestartTest, With0x108ToTakeAfterLoadingOnlyTheFirstTwoFilesLoad) {
    Restart(kFlowRestartToReturn, 0x108);
    EXPECT_EQ(state()->returnState, kFlowCategoryMenu);
    EXPECT_EQ(Load32(kFlowWork + kWorkMenuFileRecords[0] + 8), 0u);
    EXPECT_NE(Load32(kFlowWork + kWorkMenuFileRecords[1] + 8), 0u);
    EXPECT_NE(Load32(kFlowWork + kWorkMenuFileRecords[2] + 8), 0u);
}

TEST_F(RestartTest, TheFirstCompletionOfTheClosingEntryLoadsNoFiles) {
    state()->result = 2;
    state()->category = 9;
    state()->entry = 2;
    Store32(words_ + 4 * (27 + 2), 0x08000001u);
    Restart(kFlowRestartToBoot, kFlowCategoryMenu);
    EXPECT_EQ(flow_->enable, 1u);
    for (uint32_t r : kWorkMenuFileRecords) EXPECT_NE(Load32(kFlowWork + r + 8), 0u);
}

TEST_F(RestartTest, TheSharedCharactersRecordsFollowTheProfilesCharacter) {
    for (uint8_t character : {24, 5}) {
        Store8(GuestPtr<FrontEndSettingsBlock>(state()->settings).Address() + 525, character);
        Restart(kFlowRestartToReturn, kFlowEntryMenu);
        for (GuestAddress w : {0x82515FDCu, 0x825160BCu, 0x8251619Cu}) EXPECT_EQ(Load32(w), character == 24 ? 0u : 1u);
        ASSERT_GE(
            FramesUntil([&] { return flow_->enable != 0 && MenuFilesIn() && platform::IsArchiveReadBusy() == 0; }), 0);
    }
}

}  // namespace
}  // namespace game::frontend::testing
