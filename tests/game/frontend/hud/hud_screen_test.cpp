// The HUD test screen frame by frame, from its set-up to its end, with the
// screen elements, texts, sounds and list records faked at their addresses.
#include <string>
#include <tuple>
#include <vector>

#include "game/frontend/hud/hud_test_screen.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/draw/sprite_entries.h"
#include "game/render/materials/texture_sets.h"
#include "game/flow/match/character_tables.h"
#include "game/flow/match_records.h"
#include "game/framework/accessors.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/list_records.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "hud_fixture.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using game::frontend::testing::HudImage;
using game::frontend::testing::HudTest;
using guest::testing::FakeRoutine;

namespace {

using I = HudImage;
using framework::TaskNode;

constexpr GuestAddress kRecord14 = 0x8251D128;

class HudScreenTest : public HudTest {
protected:
    HudScreenTest() {
        elements_.Invokes([this](GuestPtr<TaskNode>, float, float, float, float, float, float, float, GuestAddress,
                                 GuestAddress, GuestAddress, uint32_t) { return Alloc(64); });
        lookup_.Invokes([](uint32_t id, int32_t) { return 0x30000000u + (id & 0xFFFF); });
        measure_.Invokes(
            [this](GuestAddress w, GuestAddress h, GuestAddress format, GuestAddress, GuestAddress, GuestAddress) {
                const bool three = format == 0x82013F4C;
                StoreFloat(w, three ? width3_ : width1_);
                StoreFloat(h, three ? 40.0f : 20.0f);
            });
        draw_.Invokes(
            [](float, float y, GuestAddress, GuestAddress, GuestAddress, GuestAddress) { return y + 100.0f; });
        canMove_.Returns(1);
        for (int i = 0; i < 25; ++i) Store16(flow::kCharacterCodeTableAddress + 2 * i, static_cast<uint16_t>(i + 3));
        for (int code = 0; code < kCharacterCodeCount; ++code)
            Store32(kHistoryIconTableAddress + 4 * code, static_cast<uint32_t>(60 + code));
        screen_ = GuestPtr<HudTestScreenNode>(SpawnTaskWithBaseVtable(root_, 0, 1, 0, 0, 0, 0).Address());
        pad_ = Alloc(16);
        endFlag_ = Alloc(4);
        screen_->pad = pad_;
        screen_->endFlag = endFlag_;
    }
    GuestPtr<TaskNode> node() { return GuestPtr<TaskNode>(screen_.Address()); }
    void Frame(uint32_t held = 0, uint32_t pressed = 0) {
        Store32(pad_ + 4, held);
        Store32(pad_ + 12, pressed);
        RunAs(screen_.Address(), [&] { HudTestScreen(node()); });
        RunFrame();
    }
    std::vector<int32_t> Sounds() {
        std::vector<int32_t> out;
        for (const auto& c : sound_.calls()) out.push_back(std::get<0>(c));
        return out;
    }

    float width3_ = 300.0f, width1_ = 200.0f;
    GuestPtr<HudTestScreenNode> screen_;
    GuestAddress pad_ = 0, endFlag_ = 0;
    FakeRoutine<decltype(SpawnScreenElementTask)> elements_{&SpawnScreenElementTask};
    FakeRoutine<void(GuestAddress)> close_{&RequestObjectClose};
    FakeRoutine<GuestAddress(uint32_t, int32_t)> lookup_{&text::LookupText};
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress, GuestAddress, GuestAddress, GuestAddress)> measure_{
        GUEST_ADDRESS_OF(text::MeasureTextLines)};
    FakeRoutine<float(float, float, GuestAddress, GuestAddress, GuestAddress, GuestAddress)> draw_{
        GUEST_ADDRESS_OF(text::DrawTextLinesCentred)};
    FakeRoutine<int32_t(int32_t, float)> sound_{&sound::PlaySoundEffect};
    FakeRoutine<decltype(FillListRecordRun)> fill_{&FillListRecordRun};
    FakeRoutine<decltype(FindListRecordMismatch)> mismatch_{&FindListRecordMismatch};
    FakeRoutine<decltype(MarkOptionsChanged)> changed_{&MarkOptionsChanged};
    FakeRoutine<decltype(RefreshListCursor)> refresh_{&RefreshListCursor};
    FakeRoutine<decltype(CanMoveListCursor)> canMove_{&CanMoveListCursor};
    FakeRoutine<decltype(MoveListCursor)> move_{&MoveListCursor};
    FakeRoutine<void()> kind6_{&flow::SetSceneKind6};
    FakeRoutine<void()> kind0_{&flow::SetSceneKind0};
    FakeRoutine<void(GuestAddress)> print_{GUEST_ADDRESS_OF(render::DebugPrint)};
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress, int32_t)> extent_{
        GUEST_ADDRESS_OF(render::DebugTextExtent)};
};

TEST_F(HudScreenTest, FromItsSetUpToItsEnd) {
    OpenHudTestScreen(node());
    EXPECT_EQ(kind6_.callCount(), 1u);
    ASSERT_EQ(fill_.callCount(), 1u);
    EXPECT_EQ(fill_.calls()[0], std::make_tuple(kOptionRecordTableAddress, 10, 14, screen_.Address() + 124));
    ASSERT_EQ(elements_.callCount(), 3u);
    {
        // The text panel: the wider text and both heights, centred.
        const auto calls = elements_.calls();
        const auto& c = calls[1];
        const float width = 300.0f + I::kIconStep, height = I::kLeft3 + 40.0f + 20.0f + 9.5f;
        EXPECT_EQ(std::get<1>(c), 640.0f - width * 0.5f);
        EXPECT_EQ(std::get<2>(c), 356.0f - height * 0.5f);
        EXPECT_EQ(std::get<4>(c), width);
        EXPECT_EQ(std::get<5>(c), height);
        EXPECT_EQ(std::get<8>(c), ::game::render::kSpriteColourPresetsAddress);
        EXPECT_EQ(std::get<11>(c), 1u);
    }
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{14}));
    EXPECT_EQ(screen_->state, 3);

    Store32(screen_->backdrop + 24, 2);  // the backdrop\'s mode word
    Frame();
    EXPECT_EQ(screen_->state, 3) << "waits while the backdrop opens";
    Store32(screen_->backdrop + 24, 0);  // the backdrop\'s mode word
    Frame();
    EXPECT_EQ(screen_->state, 0);

    Frame();  // set-up, and the first frame drawn
    EXPECT_EQ(screen_->state, 1);
    GuestPtr<HudTask> hud = screen_->hud;
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->shown, 1);
    EXPECT_EQ(hud->timer->timer.value, 62.0f);
    for (int32_t side = 0; side < 2; ++side) {
        EXPECT_EQ(hud->markerSlots[side], 5);
        EXPECT_EQ(hud->winCount[side], 5);
        for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(hud->markers[side][i]->marker.state, 4);
        EXPECT_EQ(hud->sidePanels[side]->bar->bar.end, 1.0f);
        EXPECT_EQ(hud->cornerSprites[side]->word104, static_cast<uint32_t>(side + 3));
        GuestPtr<HistoryRow> row = screen_->rows[side];
        EXPECT_EQ(row->count, 1006);
        EXPECT_EQ(row->side, static_cast<uint32_t>(side));
        for (int32_t i = 0; i < 7; ++i) {
            EXPECT_EQ(row->icons[i]->entry.enabled, 1);
            EXPECT_EQ(row->icons[i]->textureIndex, 60 + 3 + (6 - i)) << "the last seven codes, newest first";
        }
    }
    const float s = I::kLayoutValue + I::kPopLarge;
    EXPECT_EQ(screen_->scale, s);
    EXPECT_EQ(hud->historyRow->x, 0.0f) << "the HUD's own row at x 0";
    EXPECT_EQ(hud->historyRow->y, s * I::kQuarter);
    EXPECT_EQ(screen_->rows[0]->x, 33.0f - s);
    EXPECT_EQ(screen_->rows[1]->x, 33.0f + s);
    EXPECT_EQ(LoadFloat(screen_->backdrop + 16), s * 34.0f + 55.0f);
    EXPECT_EQ(LoadFloat(screen_->thirdElement + 20), 60.0f + s);
    ASSERT_EQ(draw_.callCount(), 2u);
    EXPECT_EQ(std::get<1>(draw_.calls()[0]), LoadFloat(screen_->textPanel + 4) + I::kPulseLift);
    EXPECT_EQ(std::get<1>(draw_.calls()[1]), std::get<1>(draw_.calls()[0]) + 100.0f + I::kLeft3);

    Frame(0x8000, 0x0400);
    ASSERT_EQ(move_.callCount(), 1u);
    EXPECT_EQ(move_.calls()[0], std::make_tuple(kRecord14, 1));
    ASSERT_EQ(refresh_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(refresh_.calls()[0]), 14);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{14, 17, 18}));
    canMove_.Returns(0);
    Frame(0, 0x0800);
    EXPECT_EQ(move_.callCount(), 1u) << "a cursor that cannot move stays";
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{14, 17, 18}));

    const GuestAddress rows[2] = {screen_->rows[0].Address(), screen_->rows[1].Address()};
    Frame(0x0040);
    EXPECT_EQ(close_.callCount(), 3u);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{14, 17, 18, 15}));
    EXPECT_EQ(screen_->state, 3);
    EXPECT_EQ(screen_->nextState, 2);
    RunFrame();
    EXPECT_TRUE(framework::IsFreeTask(GuestPtr<TaskNode>(hud.Address()))) << "the HUD ended";
    EXPECT_TRUE(framework::IsFreeTask(GuestPtr<TaskNode>(rows[0])));
    Store32(screen_->backdrop + 24, 4);  // the backdrop\'s mode word
    Frame();
    EXPECT_EQ(screen_->state, 3);
    Store32(screen_->backdrop + 24, 0);  // the backdrop\'s mode word
    Frame();
    EXPECT_EQ(screen_->state, 2);
    mismatch_.Returns(1);
    Frame();
    EXPECT_EQ(changed_.callCount(), 1u);
    EXPECT_EQ(kind0_.callCount(), 1u);
    EXPECT_EQ(Load32(endFlag_), 1u);
    EXPECT_EQ(node()->command, framework::kTaskCommandEnd);
}

TEST_F(HudScreenTest, NoCloseAndNoDrawingWhileAnInvitationIsPending) {
    OpenHudTestScreen(node());
    Frame();
    input::PadTime()->invitationPending = 1;
    Frame(0, 0x0400);
    EXPECT_EQ(screen_->state, 1);
    EXPECT_EQ(draw_.callCount(), 0u);
    EXPECT_EQ(move_.callCount(), 0u);
    Frame(0x0020);
    EXPECT_EQ(screen_->state, 3) << "a close bit still closes";
}

TEST_F(HudScreenTest, ChildrenThatWereNotSpawnedAreSkipped) {
    // No element, HUD or row can be spawned: every frame still runs.
    elements_.Invokes([](GuestPtr<TaskNode>, float, float, float, float, float, float, float, GuestAddress,
                         GuestAddress, GuestAddress, uint32_t) { return GuestAddress{0}; });
    OpenHudTestScreen(node());
    std::vector<GuestPtr<TaskNode>> dummies;
    for (GuestPtr<TaskNode> d = framework::SpawnTask(root_, 0, 1, 0, 0, 0, 0); d;
         d = framework::SpawnTask(root_, 0, 1, 0, 0, 0, 0))
        dummies.push_back(d);
    Frame();
    Frame();
    EXPECT_EQ(screen_->state, 1);
    EXPECT_FALSE(screen_->hud);
    EXPECT_FALSE(screen_->rows[0]);
    EXPECT_EQ(draw_.callCount(), 0u) << "no text panel to draw in";
    Frame(0x4000);
    Frame();
    Frame();
    EXPECT_EQ(node()->command, framework::kTaskCommandEnd);
    // One spare node: the HUD but no rows.
    for (GuestPtr<TaskNode> d : dummies) d->command = framework::kTaskCommandEnd;
    RunFrame();
}

}  // namespace
