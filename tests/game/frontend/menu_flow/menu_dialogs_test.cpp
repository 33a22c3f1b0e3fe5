// The menu dialogs frame by frame: the choice setters, every choice of the
// dialog sub-state and the two-screen rule, the option pages' exits, both
// answers of the yes/no box, and the start of a chosen entry: a grid page
// for kinds 15 and 16, else a match with its configuration.
#include "menu_world.h"

#include "game/flow/match_rules/team_rules.h"
#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/grid/map_page.h"
#include "game/frontend/menu_flow/book_view.h"
#include "game/frontend/menu_flow/frontend_banks.h"
#include "game/frontend/menu_flow/menu_dialogs.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/grid/map_steps.h"
#include "game/frontend/pages/character_picks.h"
#include "game/frontend/pages/page_layer.h"
#include "game/records/game_state.h"
#include "support/log_capture.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

class DialogTest : public MenuWorld {
protected:
    DialogTest() {
        PlaceCategory(3, 3, 0, 0, {}, {Entry(10, 20)});
        state()->category = 3;
        state()->entry = 0;
        open_.Returns(2);
        pad_.Returns(4);
        notices_.Returns(2);
    }
    // The menu of `menuState` in its dialog sub-state with `choice` chosen.
    void InDialog(uint32_t menuState, uint32_t choice) {
        OpenMenu(menuState);
        state()->subState = kSubDialog;
        state()->choice = choice;
    }
    FakeRoutine<int32_t(int32_t, int32_t)> open_{&OpenFrontEndScreen};
    FakeRoutine<int32_t(GuestAddress)> pad_{&OpenScreenForPad};
    FakeRoutine<void()> purchase_{&EnterItemPurchasePage};
    FakeRoutine<int32_t()> notices_{&RunCategoryNoticeStep};
};

TEST_F(DialogTest, TheNineSettersStoreTheirNumbers) {
    const GuestAddress setters[9] = {GUEST_ADDRESS_OF(SetFrontEndChoice0), GUEST_ADDRESS_OF(SetFrontEndChoice1),
                                     GUEST_ADDRESS_OF(SetFrontEndChoice2), GUEST_ADDRESS_OF(SetFrontEndChoice3),
                                     GUEST_ADDRESS_OF(SetFrontEndChoice4), GUEST_ADDRESS_OF(SetFrontEndChoice5),
                                     GUEST_ADDRESS_OF(SetFrontEndChoice6), GUEST_ADDRESS_OF(SetFrontEndChoice7),
                                     GUEST_ADDRESS_OF(SetFrontEndChoice8)};
    EXPECT_EQ(setters[0], 0x82149238u);
    EXPECT_EQ(setters[8], 0x821492F8u);
    for (uint32_t n = 0; n < 9; ++n) {
        state()->choice = 99;
        CallGuest<void>(setters[n]);
        EXPECT_EQ(state()->choice, n);
    }
}

TEST_F(DialogTest, OpeningTheDialogSpawnsThePictureAndARefusedOneKeepsTheMenuRunning) {
    OpenMenu(kFlowEntryMenu);
    open_.Returns(-1);
    PressPad(0x8000);
    Frame();
    Release();
    EXPECT_EQ(state()->subState, 0x105u);
    EXPECT_EQ(open_.calls().back(), std::make_tuple(23, 1));
    open_.Returns(0);
    PressPad(0x8000);
    Frame();
    Release();
    EXPECT_EQ(state()->subState, uint32_t(kSubDialog));
    EXPECT_NE(state()->objectHandles[1], 0u);
    EXPECT_EQ(state()->dialogResult, 0);
}

TEST_F(DialogTest, EveryChoiceLeadsToItsPageAndTwoOpenScreensMeanChoiceFive) {
    struct Case {
        uint32_t state, choice;
        int32_t screens;
        uint32_t sub;
    } cases[] = {
        {kFlowCategoryMenu, 0, 1, 0x105},
        {kFlowCategoryMenu, 1, 1, kSubItemPage},
        {kFlowCategoryMenu, 2, 1, kSubCharacterGrid},
        {kFlowEntryMenu, 3, 1, kSubPurchasePage},
        {kFlowCategoryMenu, 4, 1, kSubNameBlock},
        {kFlowGridPage, 4, 1, kSubChoiceBox},
        {kFlowEntryMenu, 5, 1, kSubLeaveBox},
        {kFlowCategoryMenu, 6, 1, kSubDialog},
        {kFlowCategoryMenu, 7, 1, kSubDialog},
        {kFlowCategoryMenu, 8, 1, kSubDialog},
        {kFlowCategoryMenu, 0, 2, kSubLeaveBox},  // two screens: choice 5 whatever the item
    };
    for (const Case& c : cases) {
        InDialog(c.state, c.choice);
        Screens()->openCount = c.screens;
        PressPad(c.choice % 2 ? 0x0040 : 0x8000);
        Frame();
        Release();
        EXPECT_EQ(state()->subState, c.sub) << std::hex << c.state << " " << c.choice << " " << c.screens;
        EXPECT_EQ(state()->returnSubState, uint32_t(kSubDialog));
        if (c.sub == kSubLeaveBox) {
            EXPECT_EQ(state()->choice, 5u);
            EXPECT_NE(state()->dialogElement, 0u);
            EXPECT_EQ(state()->pageTurn, 1u);
        }
        Screens()->openCount = 0;
    }
    EXPECT_EQ(purchase_.callCount(), 1u);
}

TEST_F(DialogTest, BackLeavesTheDialogForTheRunningMenu) {
    InDialog(kFlowCategoryMenu, 3);
    PressPad(0x0020);
    Frame();
    Release();
    EXPECT_EQ(state()->subState, 0x105u);
}

TEST_F(DialogTest, ChoiceFourRefreshesTheChecksumSetsTheDialogWordsToFiveAndReopensTheDialog) {
    InDialog(kFlowCategoryMenu, 4);
    GuestPtr<FrontEndSettingsBlock> profile(state()->settings);
    ASSERT_TRUE(profile);
    std::memcpy(HostPtr(0x82009DD8), "MARK!", 5);  // the image's marker, which the block carries
    std::memcpy(profile->tag, "MARK!", 5);
    state()->checksum = 12345;
    PressPad(0x8000);
    Frame();
    Release();
    EXPECT_EQ(state()->subState, uint32_t(kSubNameBlock));
    Frame();  // the page's exit runs in the next frame
    EXPECT_EQ(state()->subState, uint32_t(kSubDialog));
    EXPECT_NE(state()->checksum, 12345);
    for (GuestAddress w : {0x825162A8u, 0x82516368u, 0x82516428u}) EXPECT_EQ(Load32(w), 5u);
    EXPECT_EQ(pad_.callCount(), 1u);
    EXPECT_EQ(state()->inputLock, 0u);
    EXPECT_EQ(int32_t(state()->timer), kConfirmFrames);
    // A dialog that cannot be reopened sends the menu back to running.
    pad_.Returns(-1);
    state()->subState = kSubNameBlock;
    Frame();
    EXPECT_EQ(state()->subState, 0x105u);
}

TEST_F(DialogTest, TheYesNoBoxAnswersAndTheFlowLeavesItInTheSameFrame) {
    // No (the preselected choice 1): back to the sub-state the box was opened from.
    InDialog(kFlowGridPage, 4);
    state()->subState = kSubChoiceBox;
    state()->returnSubState = 0x105;
    state()->pageTurn = 1;
    state()->timer = 0;
    Release();
    Frames(8);  // the box's opening frames ignore the pad
    EXPECT_EQ(state()->subState, uint32_t(kSubChoiceBox));
    PressPad(0x8000);
    Frame();
    Release();
    EXPECT_EQ(state()->answer, 0u);
    EXPECT_EQ(state()->subState, 0x105u);
    EXPECT_EQ(state()->menuState, kFlowGridPage);
    EXPECT_EQ(Sounds().back(), 19);
    for (GuestAddress w : {0x825162A8u, 0x82516368u, 0x82516428u}) EXPECT_EQ(Load32(w), 3u);
    // Yes: the entry menu afresh, the music word reset.
    state()->subState = kSubChoiceBox;
    state()->pageTurn = 0;
    state()->timer = 8;
    state()->musicTrack = 50;
    PressPad(0x0040);
    Frame();
    Release();
    EXPECT_EQ(state()->answer, 1u);
    EXPECT_EQ(state()->menuState, kFlowEntryMenu);
    EXPECT_EQ(state()->subState, kSubEnter);
    EXPECT_EQ(state()->musicTrack, 0xFFFFFFFFu);
}

TEST_F(DialogTest, TheLeaveBoxIgnoresTheOpeningFramesTogglesAndItsYesRequestsTheExit) {
    FakeRoutine<void()> exit{&flow::RaiseModeFlowEvent2};
    InDialog(kFlowEntryMenu, 5);
    Screens()->openCount = 1;
    PressPad(0x8000);
    Frame();
    EXPECT_EQ(state()->subState, uint32_t(kSubLeaveBox));
    Frames(8);  // confirm held through the opening frames: nothing
    EXPECT_EQ(state()->subState, uint32_t(kSubLeaveBox));
    EXPECT_EQ(exit.callCount(), 0u);
    PressPad(0x1000);
    Frame();
    EXPECT_EQ(state()->pageTurn, 0u);  // moved onto yes
    EXPECT_EQ(Sounds().back(), 18);
    PressPad(0x8000);
    Frame();
    Release();
    EXPECT_EQ(exit.callCount(), 1u);
    EXPECT_EQ(Sounds().back(), 19);
}

class MatchStartTest : public DialogTest {
protected:
    MatchStartTest() {
        // Entry (3, 0): a fight whose line-up is the profile's own character
        // against character 11 (item 0x21); entry (3, 1): a grid page.
        layout_test::LayoutPlan list = layout_test::LayoutPlan::List();
        list.cells.resize(2);
        list.cells[0].bytes[6] = 3;   // kind 3: a fight
        list.cells[1].bytes[6] = 15;  // kind 15: a grid page
        list.cells[1].bytes[7] = 4;   // its group
        list.cellGrid[list.ListIndex(3, 0)] = 0;
        list.cellGrid[list.ListIndex(3, 1)] = 1;
        layout_test::OptionPlan member = layout_test::MakeOption(9);
        member.itemA = 0x50;
        member.itemB = 11;
        member.byte23 = 0x21;
        list.options = {member, layout_test::MakeOption(10, true, true)};
        list.optionGrid[list.ListIndex(3, 0)] = 0;
        BindList(0, list);
        GuestPtr<FrontEndSettingsBlock> profile(state()->settings);
        Store8(profile.Address() + 524, 2);      // the profile's variant
        Store8(profile.Address() + 525, 5);      // and character
        Store8(profile.Address() + 528 + 5, 7);  // its chosen item
        Store8(profile.Address() + 528 + 24, 8);
        flow::CurrentStage()->stageKind = 6;
        // A member code of 0x50 is the profile's character and variant; any
        // other stands for itself in variant 1.
        picks_.Invokes([](GuestAddress, int32_t previous, int32_t preset, int32_t kind, uint32_t, int32_t, GuestAddress,
                          GuestAddress) { return kind == 0x50 ? (preset << 8) | previous : (1 << 8) | kind; });
    }
    FakeRoutine<int32_t(GuestAddress, int32_t, int32_t, int32_t, uint32_t, int32_t, GuestAddress, GuestAddress)> picks_{
        &PickRandomCharacterEntry};
    FakeRoutine<void(GuestAddress)> mirrors_{&flow::ResolveTeamDuplicates};
    // The entry menu with entry `entry` chosen and the confirm timer run out.
    void ChooseEntry(int32_t entry) {
        FakeRoutine<int32_t()> book{&RunEntryBookView};
        OpenMenu(kFlowEntryMenu);
        state()->entry = entry;
        state()->subState = kSubAfterChoice;
        state()->inputLock = 1;
        state()->timer = 0;
        Frame();
    }
};

TEST_F(MatchStartTest, AFightEntryWritesTheConfigurationAndSwitchesToTheMatchMode) {
    ChooseEntry(0);
    EXPECT_EQ(state()->menuState, kFlowMatchStarting);
    EXPECT_EQ(state()->returnState, kFlowEntryMenu);
    EXPECT_EQ(state()->gridSource, 0u);
    ASSERT_EQ(configure_.callCount(), 1u);
    EXPECT_EQ(configure_.calls()[0], std::make_tuple(0, 2, 14, 5, 2, 7, 11, 1, 0x21, 6));
    // The rosters: one member each, the profile's item on side 0, the
    // line-up's item on side 1; the list record's slot words reset.
    EXPECT_EQ(Player(0)->progressTotal, 1);
    EXPECT_EQ(Player(0)->teamMembers[0].item, 7);
    EXPECT_EQ(Player(1)->teamMembers[0].character, 11);
    EXPECT_EQ(Player(1)->teamMembers[0].item, 0x21);
    EXPECT_EQ(Player(1)->teamMembers[1].character, -1);
    EXPECT_EQ(GuestPtr<ListLayoutRecord>(kListLayoutRecordsAddress)->progressSlots[7], -1);
    ASSERT_EQ(mirrors_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(mirrors_.calls()[0]), players_[1]);
    ASSERT_EQ(switchMode_.callCount(), 1u);
    EXPECT_EQ(switchMode_.calls()[0], std::make_tuple(7, kFadeFrames));
    ASSERT_EQ(volume_.callCount(), 2u);
    EXPECT_EQ(volume_.calls()[0], std::make_tuple(0.9f, 0.0f, kFadeFrames, 1));
    // The flow then holds 0x10A, which has no step.
    Frames(3);
    EXPECT_EQ(state()->menuState, kFlowMatchStarting);
    EXPECT_EQ(configure_.callCount(), 1u);
}

TEST_F(MatchStartTest, TheSidesFollowTheControllingPlayersSideAndCharacter24TakesSlot22) {
    Store8(players_[0], 1);
    Store8(players_[1], 0);
    Store8(GuestPtr<FrontEndSettingsBlock>(state()->settings).Address() + 525, 24);
    ChooseEntry(0);
    ASSERT_EQ(configure_.callCount(), 1u);
    EXPECT_EQ(configure_.calls()[0], std::make_tuple(0, 2, 14, 11, 1, 0x21, 24, 2, 8, 6));
    EXPECT_EQ(Player(0)->colourA, 22);
}

TEST_F(MatchStartTest, ACharacterOutsideTheProfilesItemsReadsItemZero) {
    Store8(GuestPtr<FrontEndSettingsBlock>(state()->settings).Address() + 525, 40);
    ChooseEntry(0);
    ASSERT_EQ(configure_.callCount(), 1u);
    EXPECT_EQ(std::get<5>(configure_.calls()[0]), 0);
}

TEST_F(MatchStartTest, ASideByteOtherThanZeroOrOneStartsNoMatch) {
    guest::testing::LogCapture log("frontend");
    Store8(players_[0], 2);
    ChooseEntry(0);
    EXPECT_EQ(configure_.callCount(), 0u);
    EXPECT_EQ(switchMode_.callCount(), 0u);
    EXPECT_EQ(state()->menuState, kFlowEntryMenu);
    EXPECT_EQ(state()->subState, 0x105u);
    EXPECT_EQ(state()->inputLock, 0u);
    ASSERT_EQ(log.CategoryLines().size(), 1u);
    EXPECT_NE(log.CategoryLines()[0].text.find("not 0 or 1"), std::string::npos);
}

TEST_F(MatchStartTest, AGridKindOpensTheGridPageAfterItsFile) {
    MountArchive();
    ChooseEntry(1);
    EXPECT_EQ(state()->menuState, kFlowGridPage);
    EXPECT_EQ(state()->subState, kSubEnter);
    EXPECT_EQ(GuestPtr<MapPageRecord>(kMapPageRecordsAddress)->group, 4);
    EXPECT_EQ(configure_.callCount(), 0u);
    EXPECT_EQ(flow_->enable, 0u);  // the flow waits for the grid page's file (248 for kind 15)
    ASSERT_GE(FramesUntil([&] { return flow_->enable != 0; }), 0);
    EXPECT_EQ(std::memcmp(HostPtr(kFlowWork + kWorkPictureBuffer), Member(248).data(), Member(248).size()), 0);
}

TEST_F(MatchStartTest, AMatchFromTheGridPageKeepsItsReturnStateAndMarksTheGridSource) {
    layout_test::LayoutPlan map = layout_test::LayoutPlan::Map();
    map.cells.resize(1);
    map.cells[0].bytes[0] = 0x03;
    map.cellGrid[map.MapIndex(0, 0, 0)] = 0;
    BindPage(0, map);
    state()->returnState = kFlowGridPage;
    OpenMenu(kFlowGridPage);
    state()->subState = kSubAfterChoice;
    state()->inputLock = 1;
    state()->timer = 0;
    Frame();
    EXPECT_EQ(state()->menuState, kFlowMatchStarting);
    EXPECT_EQ(state()->returnState, kFlowGridPage);
    EXPECT_EQ(state()->gridSource, 1u);
    EXPECT_EQ(configure_.callCount(), 1u);
}

}  // namespace
}  // namespace game::frontend::testing
