// The front-end flow frame by frame through the task list: the entry gates,
// the load-slot test, and the boot, intro and loading states over the
// mounted front-end archive.
#include "flow_world.h"

#include "game/frontend/menu_flow/menu_info_task.h"
#include "game/frontend/menu_flow/menu_restart.h"
#include "game/frontend/menu_flow/menu_states.h"
#include "game/frontend/menu_flow/return_states.h"
#include "game/framework/task_end.h"
#include "game/frontend/menus/markup_text.h"
#include "game/platform/files/file_read_data.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_lines.h"
#include "support/log_capture.h"
#include "game/sound/music.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;
using guest::testing::LogCapture;

class FlowTest : public FlowWorld {
protected:
    FlowTest() {
        menuStep_.Invokes([this](uint32_t a, uint32_t b, uint32_t lock) { steps_.push_back({a, b, lock}); });
    }
    struct Step {
        uint32_t padA, padB, lock;
    };
    std::vector<Step> steps_;
    FakeRoutine<void(uint32_t, uint32_t, uint32_t)> menuStep_{&RunMenuStateStep};
    FakeRoutine<void(uint32_t, uint32_t)> closing_{&RunClosingSequenceState};
    FakeRoutine<void(uint32_t, uint32_t)> returnStep_{&RunReturnState};
    FakeRoutine<void()> restart_{&RestartFrontEndMenus};
    FakeRoutine<void(int32_t, int32_t, int32_t, int32_t)> music_{&sound::PlayMusicTrack};
    // The information tasks (SpawnMenuInfoTask, the real one) under the flow task.
    std::vector<GuestPtr<MenuInfoTask>> InfoTasks() const {
        std::vector<GuestPtr<MenuInfoTask>> out;
        for (uint32_t i = 0; i < kFlowNodes; ++i) {
            GuestPtr<framework::TaskNode> n = GuestPtr<framework::TaskNode>(manager_->nodes) + int32_t(i);
            if (framework::IsFreeTask(n) || n->state == 12) continue;
            if (uint32_t(n->wordB) == GUEST_ADDRESS_OF(UpdateMenuInfoTask))
                out.push_back(GuestPtr<MenuInfoTask>(n.Address()));
        }
        return out;
    }
    // The heading (DrawPageInfoTexts, the real one) prints through DrawTextLines.
    FakeRoutine<float(float, float, GuestAddress)> headingLines_{&text::DrawTextLines};
    // The description box (DrawEntryDescription, the real one) puts its legend
    // beside the page counter through DrawTextLinesRight.
    FakeRoutine<float(float, float, GuestAddress)> right_{&text::DrawTextLinesRight};
    std::vector<GuestAddress> RightFormats() const {
        std::vector<GuestAddress> out;
        for (const auto& c : right_.calls()) out.push_back(std::get<2>(c));
        return out;
    }
    FakeRoutine<void(float, float, GuestAddress, float, int32_t, int32_t)> pages_{&DrawScrolledMarkupText};
};

// ---- the entry gates ----

TEST_F(FlowTest, TheEnableWordFreezesTheFrameCounterAndTheState) {
    StartFlow(kFlowCategoryMenu);
    Frames(3);
    EXPECT_EQ(state()->frameCounter, 3u);
    EXPECT_EQ(steps_.size(), 3u);
    flow_->enable = 0;
    Frames(4);
    EXPECT_EQ(state()->frameCounter, 3u);
    EXPECT_EQ(steps_.size(), 3u);
}

TEST_F(FlowTest, AModeFadeFreezesEveryStateButTheClosingSequence) {
    struct Case {
        uint32_t state;
        bool runs;
    };
    for (const Case& c : {Case{kFlowCategoryMenu, false}, Case{kFlowGridPage, false}, Case{kFlowClosing, true}}) {
        StartFlow(c.state);
        flow::GetModeControl()->fade.fadeMode = 1;  // a fade out runs
        const uint32_t before = state()->frameCounter;
        RunAsFlow([] { RunFrontEndFlow(); });
        EXPECT_EQ(state()->frameCounter, before + (c.runs ? 1 : 0)) << c.state;
        flow::GetModeControl()->fade.fadeMode = 0;
        framework::EndCurrentTaskDescendants();
    }
    EXPECT_EQ(steps_.size(), 0u);
    EXPECT_EQ(closing_.callCount(), 1u);
}

TEST_F(FlowTest, TheInputLockZeroesBothPadWordsButTheCounterRuns) {
    StartFlow(kFlowCategoryMenu);
    Press(0x8040);
    // Start held with the A: a start of the player's, not the pad pass's copy.
    GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress)->held = 0x8040;
    GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress)->repeat = 0x2000;
    Frame();
    ASSERT_EQ(steps_.size(), 1u);
    EXPECT_EQ(steps_[0].padA, 0x8040u);
    EXPECT_EQ(steps_[0].padB, 0x2000u);
    state()->inputLock = 1;
    Frame();
    ASSERT_EQ(steps_.size(), 2u);
    EXPECT_EQ(steps_[1].padA, 0u);
    EXPECT_EQ(steps_[1].padB, 0u);
    EXPECT_EQ(steps_[1].lock, 1u);
    EXPECT_EQ(state()->frameCounter, 2u);
}

TEST_F(FlowTest, LoadSlotsKeyedMinusOneAreDoneAndTheEntryMenuWaitsForTheRest) {
    StartFlow(kFlowEntryMenu);
    EXPECT_EQ(AreLoadSlotsDone(), 1u);
    Store32(kFlowWork + kFileCacheFiles + 4 * 3, 7);  // slot 3 holds a file not in yet
    Store32(kFlowWork + kFileCacheCompletions + 16 * 3 + 8, 0);
    Store32(kFlowWork + kFileCacheCompletions + 16 * 1 + 8, 0);  // slot 1 is keyed -1: done all the same
    EXPECT_EQ(AreLoadSlotsDone(), 0u);
    Frame();
    EXPECT_EQ(steps_.size(), 0u);
    Store32(kFlowWork + kFileCacheCompletions + 16 * 3 + 8, 1);
    EXPECT_EQ(AreLoadSlotsDone(), 1u);
    Frame();
    EXPECT_EQ(steps_.size(), 1u);
}

TEST_F(FlowTest, TheHandOverStatesWaitForTheArchiveReads) {
    for (uint32_t s : {kFlowRestartToBoot, kFlowRestartToReturn}) {
        StartFlow(s);
        Store32(platform::kPendingReadWord, 1);
        RunAsFlow([] { RunFrontEndFlow(); });
        EXPECT_EQ(restart_.callCount(), s == kFlowRestartToBoot ? 0u : 1u);
        Store32(platform::kPendingReadWord, 0);
        RunAsFlow([] { RunFrontEndFlow(); });
        EXPECT_EQ(restart_.callCount(), s == kFlowRestartToBoot ? 1u : 2u);
    }
}

TEST_F(FlowTest, StatesWithoutAStepAndOutsideTheTableDoNothing) {
    for (uint32_t s : {0x106u, 0x107u, 0x108u, 0x10Au, 0x10Cu, 0x110u, 0x0FFu, 0u}) {
        StartFlow(s);
        RunAsFlow([] { RunFrontEndFlow(); });
        EXPECT_EQ(state()->menuState, s);
    }
    EXPECT_EQ(steps_.size(), 0u);
    EXPECT_EQ(restart_.callCount(), 0u);
}

// ---- state 0x100, boot ----

TEST(FlowFiles, IntroTextAndPictureFiles) {
    EXPECT_EQ(IntroTextFile(3, 2), 539);
    EXPECT_EQ(IntroTextFile(0, 2), 226);
    EXPECT_EQ(IntroTextFile(4, 0), 521);
    EXPECT_EQ(IntroTextFile(5, 15), 584);
    EXPECT_EQ(IntroTextFile(6, 1), 554);
    EXPECT_EQ(IntroTextFile(7, 1), 225);
    const std::pair<int32_t, int32_t> pictures[] = {{0, 278},  {1, 264},  {6, 269},  {7, 278},  {11, 270},
                                                    {14, 278}, {15, 273}, {18, 275}, {21, 277}, {22, 278},
                                                    {23, 279}, {29, 285}, {30, 278}, {-1, 278}};
    for (auto [m, file] : pictures) EXPECT_EQ(IntroPictureFile(m), file) << m;
}

class BootTest : public FlowTest {
protected:
    BootTest() {
        MountArchive();
        StartFlow(0);  // no state yet: the menu files load first
        LoadMenuFiles();
    }
};

TEST_F(BootTest, WaitsForTheMenuFilesThenSetsUpInOneFrame) {
    Store32(kFlowWork + kWorkMenuFileRecords[1] + 8, 0);
    state()->menuState = kFlowBoot;
    state()->category = 4;
    Frames(2);
    EXPECT_EQ(state()->menuState, kFlowBoot);
    EXPECT_TRUE(loadedSets_.empty());
    Store32(kFlowWork + kWorkMenuFileRecords[1] + 8, 1);
    const GuestAddress old = platform::OperatorNew(12);
    TextureSetWords()->menuSprites = old;
    Frame();
    EXPECT_EQ(state()->menuState, kFlowIntro);
    EXPECT_EQ(state()->subState, kSubEnter);
    ASSERT_EQ(loadedSets_.size(), 1u);
    EXPECT_EQ(loadedSets_[0].data, kFlowWork + kWorkMenuTextureFile);
    EXPECT_EQ(releases_.callCount(), 1u);
    EXPECT_NE(uint32_t(TextureSetWords()->menuSprites), old);
    // The text tables: kind 11 and 12 of the current language.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(text::LookupText(kIntroTextBase + 4, 0)))),
              IntroText(4));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(text::LookupText(0x0C000001, 0)))), "twelve");
    // No intro: the category's files are requested; the sprite id set reset.
    EXPECT_EQ(int32_t(Load32(kFlowWork + kFileCacheFiles)), 4);
    EXPECT_EQ(music_.callCount(), 0u);
    EXPECT_EQ(SpriteIdSetAt(0)->tag, kSpriteIdSetTag);
    EXPECT_EQ(SpriteIdSetAt(0)->bits, kSpriteIdBitsAddress);
    EXPECT_EQ(flow_->frameCount, 0);
}

TEST_F(BootTest, WithTheIntroFlagLoadsTheIntroFileOfTheLanguageAndStartsTheMusic) {
    struct Case {
        int32_t language;
        int32_t member;
    };
    for (const Case& c : {Case{0, 226}, Case{3, 539}}) {
        flow::GetGameState()->textLanguage = c.language;
        state()->category = 2;
        state()->introFlag = 1;
        state()->menuState = kFlowBoot;
        const size_t musicBefore = music_.callCount();
        RunAsFlow([] { RunFrontEndFlow(); });
        EXPECT_EQ(state()->menuState, kFlowIntro);
        ASSERT_EQ(music_.callCount(), musicBefore + 1);
        EXPECT_EQ(std::get<0>(music_.calls().back()), kBootMusicTrack);
        EXPECT_EQ(state()->musicTrack, 0xFFFFFFFFu);
        // The first menu file's record waits for the intro file.
        EXPECT_EQ(Load32(kFlowWork + kWorkMenuFileRecords[0] + 8), 0u);
        ASSERT_GE(FramesUntil([&] { return Load32(kFlowWork + kWorkMenuFileRecords[0] + 8) != 0; }), 0);
        const std::vector<uint8_t> want = Member(uint32_t(c.member));
        EXPECT_EQ(Bytes(kFlowWork + kWorkIntroTextureFile, uint32_t(want.size())), want) << c.language;
        framework::EndCurrentTaskDescendants();
    }
}

class ShortTextFileTest : public FlowTest {};

TEST_F(ShortTextFileTest, AFileWithOneTableInstallsItAndLeavesTheOtherEmpty) {
    MountArchive({text::testing::TextTableBytes(0, {"only"})});
    StartFlow(0);
    LoadMenuFiles();
    text::SetTextTable(kMenuTextKindB, Alloc(16), 0, 0);  // a table from before: replaced by none
    LogCapture log("io");
    state()->menuState = kFlowBoot;
    RunAsFlow([] { RunFrontEndFlow(); });
    EXPECT_EQ(state()->menuState, kFlowIntro);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(text::LookupText(kIntroTextBase, 0)))), "only");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(text::LookupText(0x0C000001, 0)))), "");
    bool logged = false;
    for (const auto& line : log.CategoryLines())
        logged = logged || line.text.find("has no table 1") != std::string::npos;
    EXPECT_TRUE(logged);
}

// ---- state 0x101, intro ----

class IntroTest : public BootTest {
protected:
    void Boot(bool intro, int32_t character = 1) {
        GuestPtr<FrontEndSettingsBlock>(kSettingsBlockAddress)->selectionCode = int16_t(character);
        state()->category = 3;
        state()->introFlag = intro ? 1 : 0;
        state()->menuState = kFlowBoot;
        RunAsFlow([] { RunFrontEndFlow(); });
        ASSERT_EQ(state()->menuState, kFlowIntro);
        ASSERT_GE(FramesUntil([&] { return MenuFilesIn(); }), 0);
    }
};

TEST_F(IntroTest, WithoutTheFlagTheIntroFadesStraightOnToTheLoadingScreen) {
    Boot(false);
    const uint32_t children = GuestPtr<framework::TaskNode>(Node())->childCount;
    RunAsFlow([] { RunFrontEndFlow(); });
    EXPECT_EQ(state()->menuState, kFlowLoading);
    EXPECT_EQ(state()->subState, kSubEnter);
    EXPECT_EQ(state()->timer, 0u);
    EXPECT_EQ(uint32_t(MenuSpriteSlots()[0]), 0u);
    EXPECT_EQ(GuestPtr<framework::TaskNode>(Node())->childCount, children);
    EXPECT_TRUE(InfoTasks().empty());
    EXPECT_EQ(flow::GetModeControl()->fade.fadeMode, 1);
}

TEST_F(IntroTest, ShowsThePicturesWhileTheFlowWaitsForThemAndSkipsOnlyAfterTheMinimum) {
    Boot(true, 14);
    Frame();  // the first intro frame: pictures spawned, their file requested
    ASSERT_EQ(state()->subState, kSubRun);
    GuestPtr<MenuSpriteRecord> a(MenuSpriteSlots()[0]), b(MenuSpriteSlots()[1]);
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(a->element, 0);
    EXPECT_EQ(b->element, 1);
    EXPECT_EQ(float(a->x), 111.0f);
    EXPECT_EQ(Load8(a.Address() + offsetof(MenuSpriteRecord, colour) + 3), 0);
    EXPECT_EQ(uint32_t(a->textureSet), uint32_t(TextureSetWords()->introSet));
    // The picture file of character 14 is file 278; the flow is frozen until it is in.
    EXPECT_EQ(flow_->enable, 0u);
    const int32_t count = flow_->frameCount;
    ASSERT_GE(FramesUntil([&] { return flow_->enable != 0; }), 0);
    const std::vector<uint8_t> want = Member(278);
    EXPECT_EQ(Bytes(kFlowWork + kWorkPictureBuffer, uint32_t(want.size())), want);
    EXPECT_EQ(flow_->frameCount, count);
    // 0x8000 before the minimum does nothing.
    Press(0x8000);
    Frame();
    EXPECT_EQ(state()->menuState, kFlowIntro);
    Press(0);
    while (flow_->frameCount <= kIntroSkipFrames) Frame();
    Press(0x8000);
    Frame();
    EXPECT_EQ(state()->menuState, kFlowLoading);
    // The intro text stays on screen as an information task of kind 10.
    std::vector<GuestPtr<MenuInfoTask>> infos = InfoTasks();
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(GuestPtr<framework::TaskNode>(infos[0].Address())->parent.Address(), Node());
    EXPECT_EQ(float(infos[0]->x), 101.0f);
    EXPECT_EQ(float(infos[0]->y), 102.0f);
    EXPECT_EQ(infos[0]->kind, 10);
    EXPECT_EQ(infos[0]->delay, 0);
    EXPECT_EQ(infos[0]->blockA[0], 0x820067BCu);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(infos[0]->blockA[1]))), IntroText(3));
    EXPECT_EQ(infos[0]->blockB[0], 0u);
}

TEST_F(IntroTest, RunsOutAfterItsLength) {
    Boot(true);
    ASSERT_GE(FramesUntil([&] { return state()->menuState == kFlowLoading; }, kIntroFrames + 200), 0);
    EXPECT_EQ(flow_->frameCount, kIntroFrames + 2);
}

// ---- state 0x102, loading ----

class LoadingTest : public FlowTest {
protected:
    static constexpr GuestAddress kOneButtonLegend = 0x82006884, kTwoButtonLegend = 0x8200684C;
    LoadingTest() {
        Store32(0x82577CD4, 1);  // the description panels' display switch
        MountArchive();
        StartFlow(0);
        LoadMenuFiles();
        // Boot and a skipped intro install the text tables and lead here.
        state()->category = 5;
        state()->returnState = kFlowEntryMenu;
        state()->menuState = kFlowBoot;
        EXPECT_GE(FramesUntil([&] { return state()->menuState == kFlowLoading; }), 0);
        EXPECT_GE(FramesUntil([&] { return flow::GetModeControl()->fade.fadeMode != 1; }), 0);
        state()->introFlag = 1;
    }
    std::vector<float> PageOpacities(size_t from) const {
        std::vector<float> out;
        for (size_t i = from; i < pages_.calls().size(); ++i) out.push_back(std::get<3>(pages_.calls()[i]));
        return out;
    }
};

TEST_F(LoadingTest, WithoutTheIntroFlagItLeavesOnceTheSlotsAreDone) {
    state()->introFlag = 0;
    Store32(kFlowWork + kFileCacheFiles, 3);
    Store32(kFlowWork + kFileCacheCompletions + 8, 0);
    Frame();
    EXPECT_EQ(state()->menuState, kFlowLoading);
    Store32(kFlowWork + kFileCacheCompletions + 8, 1);
    Frame();
    EXPECT_EQ(state()->menuState, kFlowEntryMenu);
    EXPECT_EQ(state()->subState, kSubEnter);
    EXPECT_TRUE(InfoTasks().empty());
}

TEST_F(LoadingTest, PagesTurnAndTheLastPageOpensTheCategory) {
    Frame();  // the first page frame: picture shown, files requested
    EXPECT_EQ(state()->subState, kSubRun);
    EXPECT_EQ(int32_t(Load32(kFlowWork + kFileCacheFiles)), 5);
    auto shownText = [&](size_t call) {
        return std::string(reinterpret_cast<const char*>(HostPtr(std::get<2>(pages_.calls()[call]))));
    };
    Frame();
    ASSERT_EQ(pages_.callCount(), 1u);
    EXPECT_EQ(shownText(0), "page A");
    EXPECT_EQ(std::get<0>(pages_.calls()[0]), 103.0f);
    EXPECT_EQ(std::get<1>(pages_.calls()[0]), 104.0f);
    EXPECT_EQ(std::get<3>(pages_.calls()[0]), 1.0f);
    EXPECT_EQ(std::get<5>(pages_.calls()[0]), 20);
    // Kind 5 with category 5: the numbered heading, number 6.
    ASSERT_EQ(headingLines_.callCount(), 2u);  // the heading, then the description
    EXPECT_EQ(std::get<2>(headingLines_.calls()[0]), 0x82009F10u);
    // The page counter, then the description's legend: page 1 of 3 has one button.
    const GuestAddress counter = text::LookupText(kPageCounterText, 0);
    EXPECT_EQ(RightFormats(), (std::vector<GuestAddress>{counter, kOneButtonLegend}));
    // Back on the first page does nothing.
    Press(0x4020);
    Frame();
    EXPECT_EQ(state()->timer, 0u);
    EXPECT_EQ(state()->pageTurn, 0u);
    // Next: a turn over the fade length, the old page fading out under the new one.
    Press(0x40);
    Frame();
    EXPECT_EQ(state()->timer, 1u);
    EXPECT_EQ(state()->answer, 0u);
    EXPECT_EQ(state()->pageTurn, uint32_t(kFadeFrames));
    Press(0x40);  // not read during a turn
    const size_t from = pages_.callCount();
    Frame();
    ASSERT_EQ(pages_.callCount(), from + 2);
    EXPECT_EQ(shownText(from), "page B");
    EXPECT_EQ(shownText(from + 1), "page A");
    EXPECT_FLOAT_EQ(std::get<3>(pages_.calls()[from]), 0.0f);
    EXPECT_FLOAT_EQ(std::get<3>(pages_.calls()[from + 1]), 1.0f);
    EXPECT_EQ(state()->pageTurn, uint32_t(kFadeFrames - 1));
    Press(0);
    Frames(kFadeFrames - 1);
    EXPECT_EQ(state()->pageTurn, 0u);
    EXPECT_EQ(RightFormats().back(), kTwoButtonLegend);
    // Page B, then C with 0x8000: the last page, where the count reads -1.
    Press(0x8000);
    Frame();
    Press(0);
    Frames(kFadeFrames + 1);
    EXPECT_EQ(state()->timer, 2u);
    EXPECT_EQ(RightFormats().back(), kTwoButtonLegend);
    EXPECT_EQ(CategoryState(5), 0);
    // Choose on the last page locks the input and marks the category opened.
    Press(0x40);
    Frame();
    EXPECT_EQ(state()->inputLock, 1u);
    EXPECT_EQ(CategoryState(5), 3);
    Press(0);
    ASSERT_GE(FramesUntil([&] { return state()->menuState == kFlowEntryMenu; }), 0);
    EXPECT_EQ(state()->introFlag, 0u);
    // The last page stays on screen as an information task of kind 9.
    std::vector<GuestPtr<MenuInfoTask>> infos = InfoTasks();
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(float(infos[0]->x), 103.0f);
    EXPECT_EQ(infos[0]->kind, 9);
    EXPECT_EQ(infos[0]->blockA[0], 0x820067C4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(infos[0]->blockA[1]))),
              std::string("page C") + kEndMarker);
}

TEST_F(LoadingTest, WithoutAnEndMarkerTheOnlyPageIsTheLast) {
    state()->category = 7;  // a guide without the marker
    Frames(2);
    EXPECT_EQ(RightFormats().back(), kOneButtonLegend);
    Press(0x40);
    Frame();
    EXPECT_EQ(state()->inputLock, 1u);
    EXPECT_EQ(CategoryState(7), 3);
}

}  // namespace
}  // namespace game::frontend::testing
