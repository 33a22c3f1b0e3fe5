// The records screens: caption windows, the header and its slide, the screen
// task with its layer groups, the time rows, the roll and the browser's start,
// page gate and end routines.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/frontend/selection/selection_lists.h"
#include "game/fight/tasks/character_setup.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/task_runner.h"
#include "game/render/materials/texture_sets.h"
#include "game/flow/match/play_rankings.h"
#include "game/flow/play_record.h"
#include "game/framework/accessors.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/framework/task_end.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/records/records_browser.h"
#include "game/text/screens/screen_objects.h"
#include "game/frontend/records/records_panels.h"
#include "game/frontend/records/records_roll.h"
#include "game/frontend/records/records_screens.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"
#include "game/records/task_header.h"
#include "game/sound/sound_requests.h"
#include "game/text/screens/button_assignments.h"
#include "game/text/text_tables.h"
#include "records_fixture.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using framework::TaskNode;
using game::frontend::testing::PrintCall;
using game::frontend::testing::RecordsDrawingTest;
using game::frontend::testing::TextAt;
using guest::testing::FakeRoutine;

namespace {

class RecordsScreensTest : public RecordsDrawingTest {
protected:
    explicit RecordsScreensTest(uint32_t nodes = 16) : nodes_(nodes) {}
    void SetUp() override {
        RecordsDrawingTest::SetUp();
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + nodes_ * sizeof(TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, nodes_);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        input::PadTime()->framesPerSecond = 60;
    }

    uint32_t nodes_;
    GuestPtr<framework::TaskManager> manager_;
};

// ---- caption windows -------------------------------------------------------------------

class CaptionWindowTest : public RecordsScreensTest {
protected:
    void SetUp() override {
        RecordsScreensTest::SetUp();
        window_ = GuestPtr<CaptionWindow>(Alloc(sizeof(CaptionWindow)));
        anchor_ = Alloc(16);
        StoreFloat(anchor_, 100.0f);
        StoreFloat(anchor_ + 4, 200.0f);
        window_->position = anchor_;
        std::memcpy(window_->caption, "ACE", 4);
        std::memcpy(window_->label, "1st", 4);
        StoreFloat(0x820007EC, 1.0f);  // the alpha scales
        StoreFloat(0x8200A124, 0.5f);
        StoreFloat(0x82003F64, 2.0f);  // the shadow offset
        StoreFloat(0x8200A3DC, 300.0f);
    }
    GuestPtr<CaptionWindow> window_;
    GuestAddress anchor_ = 0;
};

TEST_F(CaptionWindowTest, ColoursFromTheAlpha) {
    struct Case {
        bool alpha;
        float product;
        uint32_t text, shadow;
    } cases[] = {
        {false, 0.0f, 0xFFFFFFFFu, 0xC0u}, {true, 127.5f, 0xFFFFFF7Fu, 63u},       {true, 255.0f, 0xFFFFFFFFu, 127u},
        {true, 256.0f, 0xFFFFFF00u, 128u}, {true, std::nanf(""), 0xFFFFFF00u, 0u},
    };
    for (const Case& c : cases) {
        prints_.clear();
        const GuestAddress alpha = Alloc(4);
        StoreFloat(alpha, c.product);
        window_->alpha = c.alpha ? alpha : 0;
        DrawCaptionWindow(window_);
        const auto caption = PrintsOf(0x8200E804);
        ASSERT_EQ(caption.size(), 1u);
        EXPECT_EQ(caption[0].slots[2], c.text) << c.product;
        const auto plain = PrintsOf(0x8200E814);
        ASSERT_EQ(plain.size(), 3u);  // the caption's shadow, the label and its shadow
        EXPECT_EQ(plain[0].slots[1], c.shadow) << c.product;
        EXPECT_EQ(plain[1].slots[1], c.text);
        EXPECT_EQ(plain[2].slots[1], c.shadow);
    }
}

TEST_F(CaptionWindowTest, AnEmptyCaptionShowsTheCharacterName) {
    FakeRoutine name(&text::GetCharacterTableWord);
    name.Returns(0x31000000u);
    window_->caption[0] = 0;
    window_->character = 3;
    DrawCaptionWindow(window_);
    ASSERT_EQ(name.callCount(), 2u);
    EXPECT_EQ(std::get<0>(name.calls()[0]), static_cast<uint32_t>(flow::GetCharacterCode(3)));
    ASSERT_EQ(PrintsOf(0x8200E7F4).size(), 1u);
    EXPECT_EQ(PrintsOf(0x8200E7F4)[0].slots[6], 0x31000000u);
    EXPECT_EQ(PrintsOf(0x8200E7E4)[0].slots[5], 0x31000000u);
    EXPECT_TRUE(PrintsOf(0x8200E804).empty());
}

TEST_F(CaptionWindowTest, TheLabelEndsAtTheRightEdgeAndFieldsAreEnded) {
    width_ = 450.0f;  // wider than the edge: it starts left of the anchor
    std::memset(window_->caption, 'C', 16);
    std::memset(window_->label, 'L', 8);
    window_->character = 0x4C4C4C4C;  // what follows the label
    DrawCaptionWindow(window_);
    const auto plain = PrintsOf(0x8200E814);
    EXPECT_FLOAT_EQ(plain[1].F(2), 300.0f - 450.0f + 100.0f);
    EXPECT_FLOAT_EQ(plain[2].F(2), 300.0f - 450.0f + 100.0f + 2.0f);
    // The texts printed are copies ended within their fields.
    const GuestAddress caption = static_cast<GuestAddress>(PrintsOf(0x8200E804)[0].slots[6]);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(caption))), std::string(16, 'C'));
    ASSERT_FALSE(measured_.empty());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(measured_[0]))), std::string(8, 'L'));
}

TEST_F(CaptionWindowTest, TheCountsLineAndTheValuesLine) {
    window_->values[0] = 1;
    window_->values[1] = 2;
    window_->values[2] = 3;
    DrawCaptionWindowWithCounts(window_);
    auto line = PrintsOf(0x8200E830);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].slots[3], 0x3000000Cu);
    EXPECT_EQ(line[0].slots[6], 3u);

    // A looked-up text holding a '%' is drawn as it stands.
    FakeRoutine<void(GuestAddress)> text(GUEST_ADDRESS_OF(render::DebugPrintText));
    std::string drawn;
    text.Invokes([&](GuestAddress t) { drawn = reinterpret_cast<const char*>(HostPtr(t)); });
    const GuestAddress percent = PlaceString("50%");
    lookup_.Invokes([percent](uint32_t id, int32_t) { return id == 0x07000083 ? percent : 0x30000000u; });
    std::memcpy(HostPtr(0x8200E87C), "%s|%.1f|%s|%d", 14);
    window_->values[0] = std::bit_cast<int32_t>(2.5f);
    window_->values[1] = 7;
    std::memcpy(HostPtr(0x30000000u), "T", 2);
    DrawCaptionWindowWithValues(window_);
    EXPECT_EQ(drawn, "T|2.5|50%|7");
}

// ---- the header ------------------------------------------------------------------------

class ScreenHeaderTest : public RecordsScreensTest {
protected:
    void SetUp() override {
        RecordsScreensTest::SetUp();
        header_ = GuestPtr<ScreenHeader>(Alloc(sizeof(ScreenHeader)));
        request_ = Alloc(4);
        header_->request = request_;
        StoreFloat(0x820040F4, 4.0f);   // the slide length
        StoreFloat(0x820007DC, 0.25f);  // a quarter turn
        StoreFloat(0x8200CE20, 40.0f);
        StoreFloat(0x8200E8AC, 50.0f);
        StoreFloat(0x8200CE1C, 60.0f);
        input::PadTime()->framesPerSecond = 1;
    }
    GuestPtr<ScreenHeader> header_;
    GuestAddress request_ = 0;
};

TEST_F(ScreenHeaderTest, TheSlideOpensOverItsLengthAndEndsAFrameLater) {
    Store8(request_, 1);
    int frames = 0;
    while (Load8(request_) & 1) {
        UpdateScreenHeaderSlide(header_);
        ASSERT_LT(++frames, 20);
    }
    // t reaches 1.0 at counter 4 and ends on the next frame.
    EXPECT_EQ(frames, 6);
    EXPECT_EQ(header_->slideState, 0u);
    EXPECT_NEAR(header_->titleOffset[1], 0.0f, 1e-4f);
    EXPECT_NEAR(header_->secondOffset[0], 0.0f, 1e-4f);
    EXPECT_EQ(header_->titleOffset[3], 1.0f);
}

TEST_F(ScreenHeaderTest, BothRequestsStartAClose) {
    Store8(request_, 3);
    UpdateScreenHeaderSlide(header_);
    EXPECT_EQ(header_->slideState, 2u);
    EXPECT_NEAR(header_->helpOffset[0], 0.0f, 1e-4f);  // t = 0: sin of a quarter turn, fully in
    for (int i = 0; i < 6; ++i) UpdateScreenHeaderSlide(header_);
    EXPECT_EQ(Load8(request_), 1);  // the close was taken; the open waits
    EXPECT_NEAR(header_->helpOffset[0], 60.0f, 1e-3f);
    EXPECT_NEAR(header_->thirdOffset[0], 60.0f, 1e-3f);
}

TEST_F(ScreenHeaderTest, TheHoldKeepsOffsetsAndCounter) {
    Store8(request_, 1);
    UpdateScreenHeaderSlide(header_);
    UpdateScreenHeaderSlide(header_);
    const uint32_t counter = header_->counter;
    const float y = header_->titleOffset[1];
    flow::GetGameState()->sceneHold = 1;
    for (int i = 0; i < 5; ++i) UpdateScreenHeaderSlide(header_);
    EXPECT_EQ(header_->counter, counter);
    EXPECT_EQ(header_->titleOffset[1], y);
    flow::GetGameState()->sceneHold = 0;
}

TEST_F(ScreenHeaderTest, TitlesAndHelpTexts) {
    struct Case {
        uint32_t title;
        uint32_t help;  // 0: none
    } cases[] = {{1, 0x01000010}, {7, 0x01000010},  {2, 0x01000011},  {4, 0},  {5, 0}, {6, 0},
                 {0, 0},          {10, 0x01000014}, {12, 0x01000016}, {13, 0}, {40, 0}};
    for (const Case& c : cases) {
        prints_.clear();
        Store32(kRecordsTitleIndexAddress, c.title);
        if (c.title < 17) Store32(kRecordsTitleTableAddress + 8 * c.title, PlaceString("TITLE"));
        DrawScreenHeader(header_);
        const auto help = PrintsOf(0x8200E8B0);
        if (c.help == 0) {
            EXPECT_TRUE(help.empty()) << c.title;
        } else {
            ASSERT_EQ(help.size(), 1u) << c.title;
            EXPECT_EQ(help[0].slots[5], 0x30000000u + (c.help & 0xFFFF));
            EXPECT_EQ(PrintsOf(0x8200E814).size(), 1u);
        }
        EXPECT_EQ(PrintsOf(0x8200E8C0).size(), c.title < 17 ? 1u : 0u) << c.title;
    }
}

TEST_F(ScreenHeaderTest, AWideTitleIsSqueezed) {
    StoreFloat(0x82009E88, 100.0f);
    Store32(kRecordsTitleIndexAddress, 3);
    Store32(kRecordsTitleTableAddress + 24, PlaceString("TITLE"));
    for (auto [w, scale] : {std::pair{50.0f, 1.0f}, {200.0f, 0.5f}, {0.0f, 0.0f}}) {
        prints_.clear();
        width_ = w;
        DrawScreenHeader(header_);
        const auto style = PrintsOf(0x8200DE8C);
        ASSERT_EQ(style.size(), 2u);
        EXPECT_EQ(style[1].F(2), scale) << w;
    }
}

TEST_F(ScreenHeaderTest, SetUpSpawnsTheBarAndWritesTheTitles) {
    FakeRoutine objects(&text::SpawnScreenObject);
    const GuestAddress third = Alloc(256);
    objects.Invokes([third](GuestAddress, GuestAddress tag, int32_t, GuestAddress, uint32_t, GuestAddress, GuestAddress,
                            GuestAddress, GuestAddress, GuestAddress) { return tag == 0x8200E980 ? third : 0u; });
    Store32(kRecordsTitleTableAddress + 8 * 5 + 4, 33);
    EXPECT_EQ(SetUpScreenHeader(header_, 5, request_), header_.Address());
    EXPECT_EQ(Load32(header_.Address()), ::game::image::kScreenHeaderDescriptor);
    EXPECT_EQ(Load32(kRecordsTitleIndexAddress), 5u);
    ASSERT_EQ(objects.callCount(), 4u);
    EXPECT_EQ(std::get<4>(objects.calls()[0]), 33u);
    EXPECT_EQ(std::get<2>(objects.calls()[0]), 5);
    EXPECT_EQ(std::get<7>(objects.calls()[3]), header_.Address() + 96);
    EXPECT_EQ(Load8(third + 189), 1);
    EXPECT_EQ(Load32(kRecordsTitleTableAddress), 0x300000DBu);
    EXPECT_EQ(Load32(kRecordsTitleTableAddress + 8 * 16), 0x300000E5u);
    EXPECT_EQ(header_->helpOffset[3], 1.0f);
}

// ---- the screen task and its rows --------------------------------------------------------

TEST_F(RecordsScreensTest, SpawnWithoutAFreeNodeGivesZero) {
    Records()->status = 0x85;
    while (framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0)) {}
    EXPECT_EQ(SpawnRecordsScreen(Records(), 0, 0, nullptr, 5), 0u);
    EXPECT_EQ(Records()->status, 0u);
    EXPECT_EQ(IsRecordsScreenDone(Records()), 0);
}

TEST_F(RecordsScreensTest, SpawnSetsUpTheScreen) {
    ResetRecordsBlock(Records());
    for (int32_t i = 3; i < 21; ++i) GuestPtr<RecordEntry>(GetRecordTable(Records(), 13) + 28 * i)->members[0] = 0xFF;
    FakeRoutine objects(&text::SpawnScreenObject);
    Store32(0x825A0370, 0x44);
    StoreFloat(text::kScreenObjectDepthScaleAddress, 2.0f);
    StoreFloat(text::kScreenObjectDepthOffsetAddress, 1.0f);
    const GuestAddress node = SpawnRecordsScreen(Records(), 0x11, 0x22, nullptr, 13);
    ASSERT_NE(node, 0u);
    GuestPtr<RecordsRoll> roll(node);
    EXPECT_EQ(Load32(node), ::game::image::kRecordsScreenDescriptor);
    EXPECT_EQ(roll->kind, 13);
    EXPECT_EQ(roll->rowCount, 3);
    EXPECT_EQ(roll->status, kRecordsBlockAddress + 8240);
    EXPECT_EQ(Load32(kRecordsTextureSetAddress), 0x11u);
    EXPECT_EQ(Load32(kRecordsSecondWordAddress), 0x22u);
    // Three layer groups and the header under the screen.
    EXPECT_EQ(GuestPtr<TaskNode>(node)->childCount, 4u);
    EXPECT_EQ(Load32(kRecordsTitleIndexAddress), 13u);
    EXPECT_EQ(objects.callCount(), 4u);
}

TEST_F(RecordsScreensTest, TimeKindRowsCountTheUnlockedCharacters) {
    FakeRoutine objects(&text::SpawnScreenObject);
    LockFrom(12);
    const GuestAddress node = SpawnRecordsScreen(Records(), 0, 0, nullptr, 0);
    ASSERT_NE(node, 0u);
    EXPECT_EQ(GuestPtr<RecordsRoll>(node)->rowCount, 12);
}

TEST_F(RecordsScreensTest, LayerGroup) {
    StoreFloat(text::kScreenObjectDepthScaleAddress, 2.0f);
    StoreFloat(text::kScreenObjectDepthOffsetAddress, 0.5f);
    const GuestAddress g = SpawnLayerGroupTask(nullptr, 3, 0xABCD, 12, 0x8200EA78);
    ASSERT_NE(g, 0u);
    EXPECT_EQ(Load32(g + 100), 0xABCDu);
    EXPECT_EQ(Load64(g + 80), 12u);
    EXPECT_EQ(LoadFloat(g + 92), 24.5f);
    EXPECT_EQ(GuestPtr<TaskNode>(g)->flags, 13u);
}

TEST_F(RecordsScreensTest, TimeRowsClampTheirTimes) {
    FakeRoutine base(&InitRecordRowPanel);
    struct Case {
        int32_t m, s, h;
        int32_t em, es, eh;
    } cases[] = {{100, 61, 99, 99, 59, 99}, {5, 60, 100, 5, 59, 99}, {-1, -70, 0, -1, -70, 0}};
    for (const Case& c : cases) {
        const GuestAddress row = Alloc(sizeof(CaptionWindow));
        EXPECT_EQ(SetUpRecordTimeRow(row, 2, 3, 1, 0, c.m, c.s, c.h, 0x100, 0x10C, 0x200), row);
        GuestPtr<CaptionWindow> w(row);
        EXPECT_EQ(Load32(row), ::game::image::kTimeRowDescriptor);
        EXPECT_EQ(w->values[0], c.em);
        EXPECT_EQ(w->values[1], c.es);
        EXPECT_EQ(w->values[2], c.eh);
        const GuestAddress numbered = Alloc(sizeof(CaptionWindow));
        SetUpRecordTimeRowWithNumber(numbered, 49, 2, 3, 1, 0, c.m, c.s, c.h, 7, 0x100, 0x10C, 0x200);
        GuestPtr<CaptionWindow> n(numbered);
        EXPECT_EQ(Load32(numbered), ::game::image::kNumberedTimeRowDescriptor);
        EXPECT_EQ(n->values[0], 49);
        EXPECT_EQ(n->values[1], c.em);
        EXPECT_EQ(n->values[3], c.eh);
        EXPECT_EQ(n->values[4], 7);
    }
    ASSERT_EQ(base.callCount(), 6u);
    EXPECT_EQ(std::get<1>(base.calls()[0]), 2);
    EXPECT_EQ(std::get<6>(base.calls()[0]), 0x10Cu);
    EXPECT_EQ(std::get<7>(base.calls()[1]), 0x200u);
}

// ---- the roll --------------------------------------------------------------------------

class RecordsRollTest : public RecordsScreensTest {
protected:
    void SetUp() override {
        RecordsScreensTest::SetUp();
        roll_ = GuestPtr<RecordsRoll>(Alloc(sizeof(RecordsRoll)));
        status_ = Alloc(4);
        roll_->status = status_;
        RecordsRollImageData& d = g_recordsRollImageData;
        d.sweepRate = 1.0f;
        d.sineFactor = 0.25f;
        d.introFade = 0.5f;
        d.initialFade = 0.0f;
        d.spawnLine = 100.0f;
        d.spacingLine = 120.0f;
        d.stopLine2 = 130.0f;
        d.stopLine3 = 140.0f;
        d.stopLine4 = 150.0f;
        d.secondRowLine = 160.0f;
        d.exitLine = 300.0f;
        d.scrollSpeed = 10.0f;
        d.fadeInStep = 1.0f;
        d.fadeOutLength = 1.0f;
        input::PadTime()->frameStep = 1.0f;
        // The row panels occupy their slot as they are spawned.
        panels_.Invokes(
            [](GuestPtr<RecordsRoll>, int32_t, GuestAddress, GuestAddress flag) { Store8(flag, Load8(flag) | 0x02); });
    }
    void TearDown() override {
        g_recordsRollImageData = RecordsRollImageData{};
        RecordsScreensTest::TearDown();
    }
    // Runs frames until the roll reaches `state`; the frames it took.
    int RunTo(uint8_t state, int limit = 2000) {
        int frames = 0;
        while (roll_->state != state) {
            UpdateRecordsRoll(roll_);
            if (++frames > limit) return -1;
        }
        return frames;
    }
    GuestPtr<RecordsRoll> roll_;
    GuestAddress status_ = 0;
    FakeRoutine<void(GuestPtr<RecordsRoll>, int32_t, GuestAddress, GuestAddress)> panels_{
        GUEST_ADDRESS_OF(SpawnRecordRowPanel)};
};

TEST_F(RecordsRollTest, OneRowSetsAllThreeBitsAndHolds) {
    roll_->rowCount = 1;
    UpdateRecordsRoll(roll_);
    EXPECT_EQ(roll_->flags, 0x01);
    roll_->flags = 0;  // the owner starts the show
    ASSERT_GT(RunTo(5), 0);
    EXPECT_EQ(Load32(status_) & 0x0E, 0x0Eu);
    // Row index 0 (the last rank first) spawned as two intros and the panel.
    ASSERT_EQ(panels_.callCount(), 3u);
    EXPECT_EQ(std::get<1>(panels_.calls()[2]), 0);
    UpdateRecordsRoll(roll_);
    EXPECT_EQ(roll_->state, 6);
}

TEST_F(RecordsRollTest, TheHoldLastsFourSecondsLessTenFrames) {
    for (auto [fps, frames] : {std::pair{30, 110}, {60, 230}}) {
        input::PadTime()->framesPerSecond = static_cast<uint8_t>(fps);
        roll_->state = 6;
        roll_->timer = 0.0f;
        roll_->flags = 0;
        EXPECT_EQ(RunTo(8), frames) << fps;
        EXPECT_EQ(roll_->flags & 0x02, 0x02);
    }
}

TEST_F(RecordsRollTest, TheFinishEndsTheTask) {
    roll_->state = 8;
    roll_->flags = 0;
    Store32(status_, 0x0E);
    UpdateRecordsRoll(roll_);
    EXPECT_EQ(Load32(status_), 0x0Fu);
    EXPECT_EQ(roll_->header.state, 12);
}

TEST_F(RecordsRollTest, TheSixthRowGoesIntoSlotZero) {
    roll_->rowCount = 8;
    roll_->state = 2;
    std::vector<GuestAddress> positions;
    panels_.Invokes([&](GuestPtr<RecordsRoll>, int32_t, GuestAddress position, GuestAddress flag) {
        Store8(flag, Load8(flag) | 0x02);
        positions.push_back(position);
    });
    ASSERT_GT(RunTo(5), 0);
    std::vector<GuestAddress> slots;
    for (size_t i = 2; i < positions.size(); i += 3) slots.push_back(positions[i]);
    ASSERT_EQ(slots.size(), 8u);
    EXPECT_EQ(slots[5], slots[0]);
    EXPECT_EQ(slots[0], roll_.Address() + 80);
    EXPECT_EQ(slots[4], roll_.Address() + 80 + 64);
}

TEST_F(RecordsRollTest, TheHoldHalfWordStopsEverything) {
    roll_->rowCount = 2;
    roll_->state = 4;
    roll_->slotFlags[0] = 0x02;
    roll_->slots[0][1] = 10.0f;
    flow::GetGameState()->sceneHold = 1;
    for (int i = 0; i < 5; ++i) UpdateRecordsRoll(roll_);
    EXPECT_EQ(roll_->frameCounter, 0u);
    EXPECT_EQ(roll_->slots[0][1], 10.0f);
    EXPECT_EQ(roll_->state, 4);
    flow::GetGameState()->sceneHold = 0;
}

TEST_F(RecordsRollTest, ATableWithoutRowsGoesToItsHold) {
    roll_->rowCount = 0;
    roll_->state = 2;
    UpdateRecordsRoll(roll_);
    EXPECT_EQ(panels_.callCount(), 0u);
    EXPECT_EQ(Load32(status_) & 0x0E, 0x0Eu);
    EXPECT_EQ(roll_->state, 6);
}

// ---- the browser -----------------------------------------------------------------------

TEST_F(RecordsScreensTest, PageGate) {
    FakeRoutine<int32_t(int32_t, int32_t)> status(GUEST_ADDRESS_OF(progress::GetSlotStatus));
    status.Invokes([](int32_t slot, int32_t raw) {
        EXPECT_EQ(raw, 0);
        return slot == 70 ? 0 : slot == 66 ? 3 : slot == 62 ? 2 : 1;
    });
    struct Case {
        int32_t page, open;
    } cases[] = {{0, 1},  {1, 1},  {3, 1}, {5, 1},  {6, 1},  {7, 1}, {11, 1}, {15, 1},
                 {-4, 1}, {17, 1}, {2, 1}, {10, 1}, {16, 0}, {4, 0}, {14, 0}, {8, 0}};
    for (const Case& c : cases) EXPECT_EQ(IsRecordPageUnlocked(0, c.page), c.open) << c.page;
}

TEST_F(RecordsScreensTest, EndRoutinesFreeTheirTextureSet) {
    FakeRoutine release(&render::ReleaseTextureSet);
    FakeRoutine free(&platform::OperatorDelete);
    GuestPtr<TaskNode> node(Alloc(sizeof(TaskNode)));
    ReleaseTextureSetAt88(node);
    ReleaseTextureSetAt116(node);
    EXPECT_EQ(release.callCount(), 0u);
    Store32(node.Address() + 88, 0x1234);
    Store32(node.Address() + 116, 0x5678);
    ReleaseTextureSetAt88(node);
    ReleaseTextureSetAt116(node);
    ASSERT_EQ(release.callCount(), 2u);
    EXPECT_EQ(std::get<0>(release.calls()[1]).Address(), 0x5678u);
    EXPECT_EQ(std::get<0>(free.calls()[0]), 0x1234u);
    EXPECT_EQ(Load32(node.Address() + 88), 0u);
    EXPECT_EQ(Load32(node.Address() + 116), 0u);
}

TEST_F(RecordsScreensTest, BrowserStart) {
    FakeRoutine element(&SpawnScreenElementTask);
    element.Returns(0x7700);
    FakeRoutine panel(&InitRecordTablePanel0);
    FakeRoutine arrows(&InitArrowSprite);
    FakeRoutine sound(&sound::PlaySoundEffect);
    FakeRoutine kind6(&flow::SetSceneKind6);
    GuestPtr<TaskNode> node = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(node);
    Store32(node.Address() + 84, 0x99);
    Store32(node.Address() + 88, 0x5000);
    StoreFloat(0x8200E24C, 3.0f);
    StartRecordsBrowser(node);
    EXPECT_EQ(Load32(node.Address() + 28), 1u);
    EXPECT_EQ(Load32(node.Address() + 92), 0x7700u);
    EXPECT_EQ(std::get<11>(element.calls()[0]), 1u);
    ASSERT_EQ(panel.callCount(), 1u);
    EXPECT_EQ(std::get<1>(panel.calls()[0]), node.Address() + 120);
    EXPECT_EQ(std::get<3>(panel.calls()[0]), 14);
    const GuestAddress child = Load32(node.Address() + 96);
    EXPECT_EQ(Load32(child + 84), 0x99u);
    EXPECT_EQ(LoadFloat(node.Address() + 128), 3.0f);
    EXPECT_EQ(LoadFloat(node.Address() + 124 + 8), 1.0f);
    ASSERT_EQ(arrows.callCount(), 4u);
    const int32_t kinds[4] = {0, 1, 2, 3};
    const uint32_t words[4] = {192, 196, 204, 200};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(std::get<3>(arrows.calls()[i]), kinds[i]);
        EXPECT_EQ(std::get<1>(arrows.calls()[i]), 0x5000u);
        EXPECT_EQ(Load32(node.Address() + words[i]), std::get<0>(arrows.calls()[i]));
    }
    EXPECT_EQ(std::get<0>(sound.calls()[0]), 14);
    EXPECT_EQ(Load32(node.Address() + 172), 2u);
    EXPECT_EQ(kind6.callCount(), 1u);
}

}  // namespace

// ---- the browser's frame ---------------------------------------------------------------

namespace {

class RecordsBrowserTest : public RecordsScreensTest {
protected:
    explicit RecordsBrowserTest(uint32_t nodes = 16) : RecordsScreensTest(nodes) {}
    void SetUp() override {
        RecordsScreensTest::SetUp();
        screen_ = GuestPtr<RecordsScreen>(framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0).Address());
        ASSERT_TRUE(screen_);
        pad_ = GuestPtr<input::PadInputRecord>(Alloc(sizeof(input::PadInputRecord)));
        screen_->padRecord = pad_.Address();
        element_ = Alloc(64);
        screen_->element = element_;
        exit_ = Alloc(4);
        screen_->exitWord = exit_;
        RecordsBrowserImageData& d = g_recordsBrowserImageData;
        d.slideNext = 100.0f;
        d.slidePrevious = -100.0f;
        d.slideDuration = 4.0f;
        d.sineFactorA = 0.0625f;
        d.sineFactorB = 1.0f;
        d.numberFormat = 0x8200F000;
        d.playTimeFormat = 0x8200F010;
        input::PadTime()->frameStep = 1.0f;
        // Pages 2, 4, 8, 9, 10, 12, 13, 14 and 16 are locked.
        slots_.Returns(0);
        for (auto* f : {&panel0_, &panel1_, &panel2_, &panel3_, &panel4_, &panel5_})
            f->Invokes([](GuestAddress node, GuestAddress, int32_t, int32_t) { return node; });
        hms_.Invokes([this](GuestPtr<flow::PlayRecord>, GuestAddress h, GuestAddress m, GuestAddress s) {
            Store32(h, hours_);
            Store32(m, minutes_);
            Store32(s, 30);
        });
    }
    void TearDown() override {
        g_recordsBrowserImageData = RecordsBrowserImageData{};
        RecordsScreensTest::TearDown();
    }
    void Step(uint32_t buttons) {
        pad_->repeat = buttons;
        UpdateRecordsScreen(screen_);
        pad_->repeat = 0;
    }
    // Runs frames until the slide ends.
    void Slide(uint32_t buttons) {
        Step(buttons);
        for (int i = 0; i < 10 && screen_->state == 1; ++i) UpdateRecordsScreen(screen_);
        ASSERT_EQ(screen_->state, 0);
    }

    GuestPtr<RecordsScreen> screen_;
    GuestPtr<input::PadInputRecord> pad_;
    GuestAddress element_ = 0, exit_ = 0;
    uint32_t hours_ = 1, minutes_ = 2;
    FakeRoutine<int32_t(int32_t, int32_t)> slots_{GUEST_ADDRESS_OF(progress::GetSlotStatus)};
    FakeRoutine<decltype(InitRecordTablePanel0)> panel0_{&InitRecordTablePanel0};
    FakeRoutine<decltype(InitRecordTablePanel1)> panel1_{&InitRecordTablePanel1};
    FakeRoutine<decltype(InitRecordTablePanel2)> panel2_{&InitRecordTablePanel2};
    FakeRoutine<decltype(InitRecordTablePanel3)> panel3_{&InitRecordTablePanel3};
    FakeRoutine<decltype(InitRecordTablePanel4)> panel4_{&InitRecordTablePanel4};
    FakeRoutine<decltype(InitRecordTablePanel5)> panel5_{&InitRecordTablePanel5};
    FakeRoutine<decltype(DrawInfoPanelText)> info_{&DrawInfoPanelText};
    FakeRoutine<decltype(sound::PlaySoundEffect)> sound_{&sound::PlaySoundEffect};
    FakeRoutine<decltype(RequestObjectClose)> close_{&RequestObjectClose};
    FakeRoutine<decltype(flow::GetPlayTimeHms)> hms_{&flow::GetPlayTimeHms};
    FakeRoutine<decltype(flow::SetSceneKind0)> kind0_{&flow::SetSceneKind0};
};

TEST_F(RecordsBrowserTest, NextAndPreviousSkipLockedCategories) {
    struct Case {
        int32_t from;
        uint32_t buttons;
        int32_t to;
    } cases[] = {{1, 0x0400, 3}, {15, 0x0400, 0}, {0, 0x0800, 15}, {3, 0x0800, 1}, {7, 0x0400, 11}, {0, 0x0C00, 0}};
    for (const Case& c : cases) {
        screen_->cursor = c.from;
        screen_->shownCategory = c.from;
        Slide(c.buttons);
        EXPECT_EQ(screen_->shownCategory, c.to) << c.from << " " << c.buttons;
        EXPECT_EQ(screen_->cursor, c.to);
    }
    EXPECT_EQ(panel2_.callCount(), 1u);  // category 3 only
}

TEST_F(RecordsBrowserTest, ASlideReplacesThePanel) {
    GuestPtr<RecordTablePanel> old(
        framework::SpawnTask(GuestPtr<TaskNode>(screen_.Address()), 0, 0, 0, 0, 0, 0).Address());
    screen_->currentPanel = old.Address();
    old->padRecord = pad_.Address();
    old->lastScroll = 5;
    screen_->cursor = 1;
    screen_->shownCategory = 1;
    Step(0x0400);
    EXPECT_EQ(screen_->state, 1);
    EXPECT_EQ(old->padRecord, 0u);
    ASSERT_EQ(panel2_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(panel2_.calls()[0]), screen_.Address() + 136);
    EXPECT_EQ(std::get<2>(panel2_.calls()[0]), 1);
    EXPECT_EQ(std::get<3>(panel2_.calls()[0]), 15);
    const GuestAddress incoming = screen_->incomingPanel;
    ASSERT_NE(incoming, 0u);
    EXPECT_EQ(std::get<0>(sound_.calls()[0]), 18);
    for (int i = 0; i < 10 && screen_->state == 1; ++i) UpdateRecordsScreen(screen_);
    EXPECT_EQ(GuestPtr<TaskNode>(old.Address())->state, 12);
    EXPECT_EQ(screen_->currentPanel, incoming);
    EXPECT_EQ(GuestPtr<RecordTablePanel>(incoming)->padRecord, pad_.Address());
    EXPECT_EQ(GuestPtr<RecordTablePanel>(incoming)->position, screen_.Address() + 120);
    EXPECT_EQ(screen_->shownCategory, 3);
}

TEST_F(RecordsBrowserTest, ALoneCategorySlidesToItself) {
    FakeRoutine<int32_t(GuestAddress, int32_t)> pages(GUEST_ADDRESS_OF(IsRecordPageUnlocked));
    pages.Invokes([](GuestAddress, int32_t page) { return page == 5 ? 1 : 0; });
    screen_->cursor = 5;
    screen_->shownCategory = 5;
    Slide(0x0400);
    EXPECT_EQ(screen_->shownCategory, 5);
    EXPECT_EQ(panel3_.callCount(), 1u);
}

TEST_F(RecordsBrowserTest, NumbersAndPlayTime) {
    struct Case {
        uint32_t hours, minutes;
        uint32_t h, m, s;
    } cases[] = {{12345, 10, 9999, 59, 59}, {9999, 12, 9999, 12, 30}, {10000, 0, 9999, 59, 59}};
    for (const Case& c : cases) {
        prints_.clear();
        hours_ = c.hours;
        minutes_ = c.minutes;
        UpdateRecordsScreen(screen_);
        const auto t = PrintsOf(0x8200F010);
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].slots[3], c.h);
        EXPECT_EQ(t[0].slots[4], c.m);
        EXPECT_EQ(t[0].slots[5], c.s);
    }
    for (int32_t category = 0; category < 17; ++category) {
        prints_.clear();
        screen_->shownCategory = category;
        UpdateRecordsScreen(screen_);
        EXPECT_EQ(PrintsOf(0x8200F000).at(0).slots[3], uint64_t(category + 1));
        EXPECT_EQ(std::get<0>(info_.calls().back()), 0x5000022u + uint32_t(category));
    }
}

TEST_F(RecordsBrowserTest, CancelClosesAndFinishes) {
    GuestPtr<RecordTablePanel> cur(Alloc(sizeof(TaskNode)));
    cur->element = 0x7000;
    cur->ready = 1;
    cur->padRecord = pad_.Address();
    screen_->currentPanel = cur.Address();
    pad_->pressed = 0x0020;
    UpdateRecordsScreen(screen_);
    EXPECT_EQ(screen_->state, 2);
    EXPECT_EQ(cur->padRecord, 0u);
    EXPECT_EQ(cur->ready, 0);
    ASSERT_EQ(close_.callCount(), 2u);
    EXPECT_EQ(std::get<0>(close_.calls()[0]), 0x7000u);
    EXPECT_EQ(std::get<0>(close_.calls()[1]), element_);
    EXPECT_EQ(std::get<0>(sound_.calls()[0]), 15);
    Store32(element_ + 24, 4);  // still closing
    UpdateRecordsScreen(screen_);
    EXPECT_EQ(screen_->state, 2);
    Store32(element_ + 24, 5);
    UpdateRecordsScreen(screen_);
    EXPECT_EQ(screen_->state, 3);
    UpdateRecordsScreen(screen_);
    EXPECT_EQ(Load32(exit_), 1u);
    EXPECT_EQ(kind0_.callCount(), 1u);
    EXPECT_EQ(GuestPtr<TaskNode>(screen_.Address())->command, 1u);
}

TEST_F(RecordsBrowserTest, TheInvitationByteClosesToo) {
    Store8(0x825B3AA8, 1);
    UpdateRecordsScreen(screen_);
    EXPECT_EQ(screen_->state, 2);
    Store8(0x825B3AA8, 0);
}

TEST_F(RecordsBrowserTest, ArrowsBlinkAndFollowTheScroll) {
    GuestPtr<RecordTablePanel> cur(Alloc(sizeof(TaskNode)));
    cur->scroll = 0;
    cur->lastScroll = 3;
    screen_->currentPanel = cur.Address();
    GuestAddress arrows[4];
    for (int i = 0; i < 4; ++i) {
        arrows[i] = Alloc(256);
        Store32(arrows[i] + 92, arrows[i] + 112);
        screen_->arrows[i] = arrows[i];
    }
    screen_->blinkCounter = 31;
    UpdateRecordsScreen(screen_);
    EXPECT_EQ(Load8(arrows[0] + 112 + 76), 0);  // scroll 0: no upper arrow
    EXPECT_EQ(Load8(arrows[1] + 112 + 76), 1);
    EXPECT_EQ(Load8(arrows[2] + 112 + 76), 1);
    screen_->blinkCounter = 63;
    UpdateRecordsScreen(screen_);
    for (GuestAddress a : arrows) EXPECT_EQ(Load8(a + 112 + 76), 0);
}

class RecordsBrowserWithoutNodesTest : public RecordsBrowserTest {
protected:
    RecordsBrowserWithoutNodesTest() : RecordsBrowserTest(2) {}
};

TEST_F(RecordsBrowserWithoutNodesTest, NoNodeForTheNewPanelKeepsTheCategory) {
    GuestPtr<RecordTablePanel> cur(framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0).Address());
    ASSERT_TRUE(cur);
    screen_->currentPanel = cur.Address();
    cur->padRecord = pad_.Address();
    screen_->cursor = 1;
    screen_->shownCategory = 1;
    Step(0x0400);
    EXPECT_EQ(screen_->state, 0);
    EXPECT_EQ(screen_->shownCategory, 1);
    EXPECT_EQ(screen_->cursor, 1);
    EXPECT_EQ(screen_->incomingPanel, 0u);
    EXPECT_EQ(cur->padRecord, pad_.Address());
}

TEST_F(RecordsScreensTest, ArrowSprites) {
    FakeRoutine rows(&WriteSpriteRow);
    g_recordsBrowserImageData.orientation3 = 0.75f;
    const GuestAddress position = Alloc(16);
    StoreFloat(position, 3.0f);
    for (auto [orientation, value] : {std::pair{0, 0.0f}, {1, 0.5f}, {3, 0.75f}}) {
        const GuestAddress node = Alloc(sizeof(TaskNode));
        EXPECT_EQ(InitArrowSprite(node, 0x4000, position, orientation, 1), node);
        EXPECT_EQ(Load32(node + 92), node + 112);
        EXPECT_EQ(Load8(node + 104), 7);
        EXPECT_EQ(LoadFloat(node + 112 + 60), value);
    }
    const GuestAddress bare = Alloc(sizeof(TaskNode));
    StoreFloat(bare + 172, 9.0f);
    InitArrowSprite(bare, 0, position, 7, 0);
    EXPECT_EQ(Load32(bare + 100), 0u);
    EXPECT_EQ(LoadFloat(bare + 172), 9.0f);  // another orientation leaves it
    ASSERT_EQ(rows.callCount(), 4u);
    EXPECT_EQ(std::get<2>(rows.calls()[0]), 3.0f);
    EXPECT_EQ(std::get<7>(rows.calls()[0]), 7u);
    EXPECT_EQ(std::get<8>(rows.calls()[0]), 1u);
}

}  // namespace

// ---- row panels ------------------------------------------------------------------------

namespace {

class RecordRowPanelTest : public RecordsScreensTest {
protected:
    // Each panel takes three nodes: itself and its two text labels.
    RecordRowPanelTest() : RecordsScreensTest(32) {}
    void SetUp() override {
        RecordsScreensTest::SetUp();
        ResetRecordsBlock(Records());
        owner_ = GuestPtr<RecordsRoll>(framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0).Address());
        position_ = Alloc(16);
        StoreFloat(position_ + 12, 0.5f);
        flag_ = Alloc(4);
        g_recordRowPanelImageData.baseClass = 0x8200F100;
        g_recordRowPanelImageData.teamClass = 0x8200F110;
        g_recordRowPanelImageData.usageClass = 0x8200F120;
        g_recordRowPanelImageData.winRateClass = 0x8200F130;
        g_recordRowPanelImageData.rankFormat = PlaceString("%s");
        std::memcpy(HostPtr(0x30000000u + 0x3D + 2), "3rd place", 10);  // rank 2's text
    }
    void TearDown() override {
        g_recordRowPanelImageData = RecordRowPanelImageData{};
        RecordsScreensTest::TearDown();
    }
    GuestPtr<RecordsRoll> owner_;
    GuestAddress position_ = 0, flag_ = 0;
    FakeRoutine<decltype(text::SpawnScreenObject)> objects_{&text::SpawnScreenObject};
    FakeRoutine<decltype(GetIdListEntry)> portraits_{&GetIdListEntry};
};

TEST_F(RecordRowPanelTest, ClassesByKind) {
    struct Case {
        int32_t kind;
        GuestAddress classWord;
    } cases[] = {{0, ::game::image::kTimeRowDescriptor},
                 {9, ::game::image::kTimeRowDescriptor},
                 {4, ::game::image::kNumberedTimeRowDescriptor},
                 {10, ::game::image::kNumberedTimeRowDescriptor},
                 {5, 0x8200F110},
                 {14, 0x8200F120},
                 {16, 0x8200F130}};
    for (const Case& c : cases) {
        owner_->kind = static_cast<uint8_t>(c.kind);
        Store8(flag_, 0);
        const uint16_t before = GuestPtr<TaskNode>(owner_.Address())->childCount;
        SpawnRecordRowPanel(owner_, 2, position_, flag_);
        ASSERT_EQ(GuestPtr<TaskNode>(owner_.Address())->childCount, before + 1) << c.kind;
        EXPECT_EQ(Load8(flag_) & 0x02, 0x02) << c.kind;
    }
    // Each panel is a child of the owner; walk them through the pool.
    std::vector<GuestAddress> classes;
    for (uint32_t i = 0; i < nodes_; ++i) {
        const GuestAddress node = manager_.Address() + sizeof(framework::TaskManager) + i * sizeof(TaskNode);
        if (GuestPtr<TaskNode>(node)->parent.Address() == owner_.Address()) classes.push_back(Load32(node));
    }
    ASSERT_EQ(classes.size(), 7u);
    for (size_t i = 0; i < classes.size(); ++i) EXPECT_EQ(classes[i], cases[i].classWord) << cases[i].kind;
}

TEST_F(RecordRowPanelTest, Kind17SpawnsNothing) {
    owner_->kind = 17;
    SpawnRecordRowPanel(owner_, 0, position_, flag_);
    EXPECT_EQ(GuestPtr<TaskNode>(owner_.Address())->childCount, 0u);
    EXPECT_EQ(Load8(flag_), 0);
}

TEST_F(RecordRowPanelTest, TheBaseKeepsItsFieldsWithinBounds) {
    const GuestAddress node = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0).Address();
    const GuestAddress name = PlaceString("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(InitRecordRowPanel(node, 2, 3, 1, name, position_, position_ + 12, flag_), node);
    GuestPtr<CaptionWindow> w(node);
    EXPECT_EQ(std::string(w->caption, 15), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(w->caption[15], 0);
    EXPECT_EQ(std::string(w->label), "3rd pla");  // 7 characters and the terminator
    EXPECT_EQ(w->character, 3);
    EXPECT_EQ(Load8(node + 61), 1);
    EXPECT_EQ(w->alpha, position_ + 12);
    ASSERT_EQ(portraits_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(portraits_.calls()[0]), flow::GetCharacterCode(3));
    EXPECT_EQ(std::get<1>(portraits_.calls()[0]), 1);
    EXPECT_EQ(objects_.callCount(), 3u);
}

TEST_F(RecordRowPanelTest, TwoTextLabelsAtTheAnchorWithTheirAlpha) {
    RecordRowPanelImageData& d = g_recordRowPanelImageData;
    d.labelClass = 0x8200F140;
    d.labelAlphaScale = 200.0f;
    d.anchorOffset[0] = 10.0f;
    d.anchorOffset[1] = 20.0f;
    d.anchorOffset[2] = 0.0f;
    StoreFloat(position_, 100.0f);
    StoreFloat(position_ + 4, 50.0f);
    struct Case {
        GuestAddress fade;
        uint8_t alpha;
    } cases[] = {{0, 192}, {position_ + 12, 100}};  // the fade value is 0.5
    for (const Case& c : cases) {
        GuestPtr<TaskNode> panel = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
        ASSERT_TRUE(panel);
        InitRecordRowPanel(panel.Address(), 0, 3, 0, 0, position_, c.fade, flag_);
        std::vector<GuestAddress> labels;
        for (uint32_t i = 0; i < nodes_; ++i) {
            const GuestAddress node = manager_.Address() + sizeof(framework::TaskManager) + i * sizeof(TaskNode);
            if (!framework::IsFreeTask(GuestPtr<TaskNode>(node)) &&
                GuestPtr<TaskNode>(node)->parent.Address() == panel.Address())
                labels.push_back(node);
        }
        ASSERT_EQ(labels.size(), 2u);
        for (size_t i = 0; i < labels.size(); ++i) {
            GuestPtr<RecordRowLabel> label(labels[i]);
            EXPECT_EQ(Load32(labels[i]), 0x8200F140u);
            EXPECT_FLOAT_EQ(float(label->anchor[0]), 110.0f);
            EXPECT_FLOAT_EQ(float(label->anchor[1]), 70.0f);
            EXPECT_FLOAT_EQ(float(label->anchor[3]), 1.0f);
            EXPECT_EQ(label->alpha, c.alpha);
        }
        EXPECT_NE(GuestPtr<RecordRowLabel>(labels[0])->line, GuestPtr<RecordRowLabel>(labels[1])->line);
    }
}

// The labels take nodes other tasks have just freed; a spawn leaves a node's
// last class word in place, so a label whose class is not known must not keep
// it (it would run that task's routines on the label's own fields).
TEST_F(RecordRowPanelTest, LabelsOnReusedNodesNeverKeepTheLastClass) {
    constexpr GuestAddress kOtherClass = 0x8200F150;
    struct Case {
        GuestAddress labelClass;
        GuestAddress expected;
    } cases[] = {{0, 0}, {0x8200F140, 0x8200F140}};
    for (const Case& c : cases) {
        g_recordRowPanelImageData.labelClass = c.labelClass;
        GuestPtr<TaskNode> panel = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
        ASSERT_TRUE(panel);
        std::vector<GuestAddress> freed;
        for (int i = 0; i < 2; ++i) {
            GuestPtr<TaskNode> other = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
            ASSERT_TRUE(other);
            Store32(other.Address(), kOtherClass);
            freed.push_back(other.Address());
        }
        for (GuestAddress n : freed) framework::FreeTaskTree(GuestPtr<TaskNode>(n));
        InitRecordRowPanel(panel.Address(), 0, 3, 0, 0, position_, 0, flag_);
        std::vector<GuestAddress> labels;
        for (uint32_t i = 0; i < nodes_; ++i) {
            const GuestAddress node = manager_.Address() + sizeof(framework::TaskManager) + i * sizeof(TaskNode);
            if (!framework::IsFreeTask(GuestPtr<TaskNode>(node)) &&
                GuestPtr<TaskNode>(node)->parent.Address() == panel.Address())
                labels.push_back(node);
        }
        ASSERT_EQ(labels.size(), 2u) << c.labelClass;
        for (GuestAddress label : labels) {
            EXPECT_NE(std::find(freed.begin(), freed.end(), label), freed.end()) << "not a reused node";
            EXPECT_EQ(Load32(label), c.expected) << c.labelClass;
        }
    }
}

TEST_F(RecordRowPanelTest, AFullPoolLeavesThePanelWithoutLabels) {
    std::vector<GuestPtr<TaskNode>> filler;
    while (GuestPtr<TaskNode> n = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0)) filler.push_back(n);
    ASSERT_FALSE(filler.empty());
    const GuestAddress panel = filler.back().Address();
    EXPECT_EQ(InitRecordRowPanel(panel, 0, 3, 0, 0, position_, 0, flag_), panel);
    EXPECT_EQ(GuestPtr<TaskNode>(panel)->childCount, 0u);
    EXPECT_EQ(objects_.callCount(), 3u);
}

TEST_F(RecordRowPanelTest, ScoreSuffixAndAlpha) {
    RecordRowPanelImageData& d = g_recordRowPanelImageData;
    d.scoreSuffix = PlaceString("!");
    d.alphaScale = 255.0f;
    d.lineStyle = 0x8200F200;
    const GuestAddress format = PlaceString("%d%s");
    lookup_.Invokes([format](uint32_t id, int32_t) { return id == 0x0700000A ? format : 0x30000000u; });
    struct Case {
        int32_t flag, score;
        bool suffix;
    } cases[] = {{0, 49, false}, {0, 50, true}, {1, 50, false}, {1, 200, false}};
    for (const Case& c : cases) {
        prints_.clear();
        const GuestAddress node = Alloc(sizeof(TaskNode));
        GuestPtr<CaptionWindow> w(node);
        w->position = position_;
        std::memcpy(w->caption, "P", 2);
        w->values[0] = c.flag;
        w->values[4] = c.score;
        DrawScoreRowText(w);
        const auto lines = PrintsOf(format);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].slots[2], uint64_t(c.score));
        EXPECT_EQ(TextAt(static_cast<GuestAddress>(lines[0].slots[3])), c.suffix ? "!" : "") << c.score;
        EXPECT_EQ(PrintsOf(0x8200F200).at(0).slots[0], 255u) << "no fade address: alpha 255";
    }
}

}  // namespace

// ---- the roll's lifetime through the task runner --------------------------------------------

namespace {

class RecordsRollLifetimeTest : public RecordsScreensTest {
protected:
    RecordsRollLifetimeTest() : RecordsScreensTest(32) {}
    void SetUp() override {
        RecordsScreensTest::SetUp();
        ResetRecordsBlock(Records());
        for (int32_t i = 3; i < 21; ++i)
            GuestPtr<RecordEntry>(GetRecordTable(Records(), 5) + 28 * i)->members[0] = 0xFF;
        // The descriptors of the screen and of its header.
        Store32(::game::image::kRecordsScreenDescriptor + 4, GUEST_ADDRESS_OF(UpdateRecordsRoll));
        Store32(::game::image::kScreenHeaderDescriptor + 4, GUEST_ADDRESS_OF(UpdateScreenHeaderSlide));
        StoreFloat(0x820040F4, 0.5f);  // the header slides for half a second
        StoreFloat(0x820007DC, 0.25f);
        input::PadTime()->framesPerSecond = 30;
        input::PadTime()->frameStep = 1.0f;
        RecordsRollImageData& d = g_recordsRollImageData;
        d.sweepRate = 0.25f;
        d.sineFactor = 0.25f;
        d.introFade = 0.5f;
        d.initialFade = 0.0f;
        d.spawnLine = 100.0f;
        d.spacingLine = 130.0f;
        d.stopLine2 = 140.0f;
        d.stopLine3 = 150.0f;
        d.stopLine4 = 160.0f;
        d.secondRowLine = 170.0f;
        d.exitLine = 400.0f;
        d.scrollSpeed = 5.0f;
        d.fadeInStep = 1.0f;
        d.fadeOutLength = 1.0f;
    }
    void TearDown() override {
        g_recordsRollImageData = RecordsRollImageData{};
        RecordsScreensTest::TearDown();
    }
    int LiveTasks() {
        int n = 0;
        for (uint32_t i = 0; i < nodes_; ++i) {
            GuestPtr<TaskNode> node(manager_.Address() + sizeof(framework::TaskManager) + i * sizeof(TaskNode));
            if (!framework::IsFreeTask(node)) ++n;
        }
        return n;
    }
    FakeRoutine<decltype(text::SpawnScreenObject)> objects_{&text::SpawnScreenObject};
    FakeRoutine<decltype(GetIdListEntry)> portraits_{&GetIdListEntry};
};

TEST_F(RecordsRollLifetimeTest, FromTheSpawnToItsDoneBit) {
    const GuestAddress node = SpawnRecordsScreen(Records(), 0, 0, nullptr, 5);
    ASSERT_NE(node, 0u);
    GuestPtr<RecordsRoll> roll(node);
    EXPECT_EQ(roll->rowCount, 3);
    bool opened = false, held = false;
    int frames = 0;
    while (IsRecordsScreenDone(Records()) == 0 && frames < 3000) {
        framework::RunTaskList(manager_);
        ++frames;
        if (roll->state >= 2) opened = true;  // the header opened and cleared the start bit
        if (roll->state == 8) held = true;    // the hold ended: the header slides out
    }
    EXPECT_TRUE(opened);
    EXPECT_TRUE(held);
    EXPECT_EQ(Records()->status & 0x0F, 0x0Fu);
    EXPECT_EQ(Records()->status & kRecordsStatusFinishRequest, 0u);
    for (int i = 0; i < 3; ++i) framework::RunTaskList(manager_);
    EXPECT_EQ(LiveTasks(), 0);
}

TEST_F(RecordsRollLifetimeTest, TheFinishRequestEndsItEarly) {
    ASSERT_NE(SpawnRecordsScreen(Records(), 0, 0, nullptr, 5), 0u);
    for (int i = 0; i < 5; ++i) framework::RunTaskList(manager_);
    EXPECT_EQ(IsRecordsScreenDone(Records()), 0);
    SetRecordsBlockFlag(Records());
    framework::RunTaskList(manager_);
    EXPECT_EQ(IsRecordsScreenDone(Records()), 1);
    for (int i = 0; i < 3; ++i) framework::RunTaskList(manager_);
    EXPECT_EQ(LiveTasks(), 0);
}

}  // namespace

// ---- the browser's lifetime through the task runner ------------------------------------------

namespace {

class RecordsBrowserLifetimeTest : public RecordsScreensTest {
protected:
    RecordsBrowserLifetimeTest() : RecordsScreensTest(32) {}
    void SetUp() override {
        RecordsScreensTest::SetUp();
        ResetRecordsBlock(Records());
        element_ = Alloc(64);
        panelElement_ = Alloc(64);
        StoreFloat(panelElement_ + 20, 200.0f);
        // The screen's element first, then each panel's.
        elements_.Invokes([this](GuestPtr<TaskNode>, float, float, float, float, float, float, float, GuestAddress,
                                 GuestAddress, GuestAddress,
                                 uint32_t) { return spawnedElements_++ == 0 ? element_ : panelElement_; });
        descriptor_ = Alloc(16);
        Store32(descriptor_ + 0, GUEST_ADDRESS_OF(StartRecordsBrowser));
        Store32(descriptor_ + 4, GUEST_ADDRESS_OF(UpdateRecordsScreen));
        panelDescriptor_ = Alloc(32);
        Store32(panelDescriptor_ + 4, GUEST_ADDRESS_OF(UpdateRecordTablePanel));
        for (GuestAddress& d : g_recordsTableImageData.variantDescriptors) d = panelDescriptor_;
        arrows_.Invokes([](GuestAddress node, GuestAddress, GuestAddress, int32_t, uint32_t) {
            Store32(node, framework::kGenericTaskDescriptorAddress);
            return node;
        });
        g_recordsBrowserImageData.slideDuration = 5.0f;
        g_recordsBrowserImageData.sineFactorA = 0.05f;
        g_recordsBrowserImageData.sineFactorB = 1.0f;
        input::PadTime()->frameStep = 1.0f;
        pad_ = GuestPtr<input::PadInputRecord>(Alloc(sizeof(input::PadInputRecord)));
        exit_ = Alloc(4);
    }
    void TearDown() override {
        g_recordsTableImageData = RecordsTableImageData{};
        g_recordsBrowserImageData = RecordsBrowserImageData{};
        RecordsScreensTest::TearDown();
    }
    int LiveTasks() {
        int n = 0;
        for (uint32_t i = 0; i < nodes_; ++i)
            if (!framework::IsFreeTask(
                    GuestPtr<TaskNode>(manager_.Address() + sizeof(framework::TaskManager) + i * sizeof(TaskNode))))
                ++n;
        return n;
    }
    void Frame() { framework::RunTaskList(manager_); }

    GuestAddress element_ = 0, panelElement_ = 0, descriptor_ = 0, panelDescriptor_ = 0, exit_ = 0;
    int spawnedElements_ = 0;
    GuestPtr<input::PadInputRecord> pad_;
    FakeRoutine<decltype(SpawnScreenElementTask)> elements_{&SpawnScreenElementTask};
    FakeRoutine<decltype(InitArrowSprite)> arrows_{&InitArrowSprite};
    FakeRoutine<decltype(sound::PlaySoundEffect)> sound_{&sound::PlaySoundEffect};
    FakeRoutine<decltype(RequestObjectClose)> close_{&RequestObjectClose};
    FakeRoutine<decltype(DrawInfoPanelText)> info_{&DrawInfoPanelText};
    FakeRoutine<decltype(flow::GetPlayTimeHms)> hms_{&flow::GetPlayTimeHms};
    FakeRoutine<int32_t(int32_t, int32_t)> slots_{GUEST_ADDRESS_OF(progress::GetSlotStatus)};
    FakeRoutine<decltype(flow::SetSceneKind0)> kind0_{&flow::SetSceneKind0};
    FakeRoutine<decltype(flow::SetSceneKind6)> kind6_{&flow::SetSceneKind6};
    FakeRoutine<void(GuestPtr<flow::PlayRecord>, GuestAddress, int32_t)> usage_{
        GUEST_ADDRESS_OF(flow::GetUsageRankEntry)};
    FakeRoutine<void(GuestPtr<flow::PlayRecord>, GuestAddress, int32_t, int32_t)> winRate_{
        GUEST_ADDRESS_OF(flow::GetWinRateRankEntry)};
    FakeRoutine<decltype(fight::IsVariantAvailable)> variants_{&fight::IsVariantAvailable};
};

TEST_F(RecordsBrowserLifetimeTest, FromItsStartThroughASlideToCancelAndFinish) {
    GuestPtr<TaskNode> node = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(node);
    node->descriptor = descriptor_;
    GuestPtr<RecordsScreen> screen(node.Address());
    screen->exitWord = exit_;
    screen->padRecord = pad_.Address();
    Store32(element_ + 24, 2);  // the screen's element is opening
    Frame();                    // the start routine, then the first update
    EXPECT_EQ(screen->state, 2) << "waiting for its element";
    ASSERT_NE(screen->currentPanel, 0u);
    Frame();
    EXPECT_EQ(screen->state, 2);
    Store32(element_ + 24, kElementShown);
    Store32(panelElement_ + 24, kElementShown);
    Frame();
    EXPECT_EQ(screen->state, 0);
    // Next: category 1 slides in and category 0's panel ends.
    GuestPtr<RecordTablePanel>(screen->currentPanel)->padRecord = pad_.Address();
    const GuestAddress first = screen->currentPanel;
    pad_->repeat = 0x0400;
    Frame();
    pad_->repeat = 0;
    EXPECT_EQ(screen->state, 1);
    for (int i = 0; i < 10 && screen->state == 1; ++i) Frame();
    EXPECT_EQ(screen->state, 0);
    EXPECT_EQ(screen->shownCategory, 1);
    EXPECT_NE(screen->currentPanel, first);
    Frame();
    // Cancel: both elements close, then the screen finishes and ends.
    pad_->pressed = 0x4000;
    Frame();
    pad_->pressed = 0;
    EXPECT_EQ(screen->state, 2);
    Store32(element_ + 24, 5);
    Store32(panelElement_ + 24, 5);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(Load32(exit_), 1u);
    EXPECT_EQ(kind0_.callCount(), 1u);
    EXPECT_EQ(LiveTasks(), 0);
}

}  // namespace
