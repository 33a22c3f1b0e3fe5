// The text-page viewer frame by frame through the task list: the opening
// fade, the picture, paging forward and back with the cross-fade, the leave
// on the last page, and a frame under a running transition.
#include <cstring>

#include "game/framework/task_runner.h"
#include "game/render/materials/texture_sets.h"
#include "game/flow/modes/mode_control.h"
#include "game/framework/arena.h"
#include "game/framework/fade.h"
#include "game/framework/task.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/framework/task_spawning.h"
#include "game/frontend/scenes/text_page_viewer.h"
#include "game/input/pad_state.h"
#include "game/platform/memory.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "support/fight_hud_world.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using guest::testing::FakeRoutine;
using guest::testing::GuestTest;

namespace {

constexpr int32_t kChange = 4;  // the fade length over the speed factor 1.0

class TextPageViewerTest : public GuestTest {
protected:
    static constexpr uint32_t kNodes = 32;
    TextPageViewerTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + kNodes * sizeof(framework::TaskNode) + 16, 16);
        root_ = guest::testing::StartHudTaskWorld(block, kNodes);
        manager_ = framework::Scheduler()->manager;
        Store32(framework::kScreenEffectPointerAddress, Alloc(256, 16));
        input::PadTime()->frameStepFactor = 1.0f;
        StoreFloat(0x82004194, float(kChange));
        StoreFloat(0x820068D0, 50.0f);
        StoreFloat(0x8200A294, 60.0f);
        StoreFloat(0x82006934, 18.0f);
        StoreFloat(0x82003E60, 22.0f);
        std::memcpy(text::g_textImageData.listEndMarker, "<END>!", 6);
        const char pages[] = "one\0two\0three<END>!";
        pagesText_ = Alloc(sizeof pages);
        std::memcpy(HostPtr(pagesText_), pages, sizeof pages);
        counter_ = PlaceString("%d/%d");
        lookup_.Invokes([this](uint32_t id, int32_t) { return id == 0x08000015 ? pagesText_ : counter_; });
        textures_.Invokes([this](GuestAddress data, uint32_t) {
            pictures_.push_back(data);
            return GuestPtr<render::TextureSetHolder>(platform::OperatorNew(12));
        });
        pages_.Invokes([this](float, float, GuestAddress text, float opacity, int32_t, int32_t) {
            drawn_.push_back({reinterpret_cast<const char*>(HostPtr(text)), opacity});
        });
        // The scene as its start leaves it: phase 1, the mode's main arena, state 1.
        arena_ = GuestPtr<framework::NamedArena>(Alloc(sizeof(framework::NamedArena)));
        arena_->base = 0x20600000;
        viewer_ = GuestPtr<FrontEndFlowTask>(
            SpawnTaskWithBaseVtable(root_, 0, 3, 0, 0, GUEST_ADDRESS_OF(RunTextPageViewer), 0).Address());
        viewer_->enable = 1;
        viewer_->mainArena = arena_.Address();
        FrontEndStateBlock()->menuState = 1;
        player_ = Alloc(16);
        flow::GetGameState()->controllingPlayer = player_;
    }
    void Press(uint32_t bits) { GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress)->pressed = bits; }
    void Frame() {
        drawn_.clear();
        framework::RunTaskList(manager_);
    }
    struct Drawn {
        std::string text;
        float opacity;
    };
    GuestPtr<framework::TaskNode> root_;
    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<FrontEndFlowTask> viewer_;
    GuestPtr<framework::NamedArena> arena_;
    GuestAddress pagesText_ = 0, counter_ = 0, player_ = 0;
    std::vector<GuestAddress> pictures_;
    std::vector<Drawn> drawn_;
    FakeRoutine<GuestAddress(uint32_t, int32_t)> lookup_{&text::LookupText};
    FakeRoutine<GuestPtr<render::TextureSetHolder>(GuestAddress, uint32_t)> textures_{&render::LoadTextureSet};
    FakeRoutine<void(float, float, GuestAddress, float, int32_t, int32_t)> pages_{&DrawScrolledMarkupText};
    FakeRoutine<void(int32_t, int32_t)> mode_{&flow::RequestModeChange};
    FakeRoutine<float(float, float, GuestAddress)> right_{&text::DrawTextLinesRight};
    FakeRoutine<float(float, float, GuestAddress)> lines_{&text::DrawTextLines};
    FakeRoutine<void(float, float, float, float, int32_t)> quads_{&DrawMenuPanelQuad};
    FakeRoutine<void()> style_{&PrintDebugHeaderLine};
};

TEST_F(TextPageViewerTest, OpensWithTheFadeAndThePictureThenPagesForwardAndBack) {
    Frame();
    EXPECT_EQ(FrontEndStateBlock()->menuState, 2u);
    EXPECT_EQ(framework::IsFadeActive(), 1u);
    ASSERT_EQ(pictures_.size(), 1u);
    EXPECT_EQ(pictures_[0], 0x20600000u);
    EXPECT_EQ(viewer_->enable, 0x3456u);
    EXPECT_TRUE(drawn_.empty());
    Frame();
    ASSERT_EQ(drawn_.size(), 1u);
    EXPECT_EQ(drawn_[0].text, "one");
    EXPECT_EQ(drawn_[0].opacity, 1.0f);
    EXPECT_EQ(float(text::TextState()->lineHeight), 18.0f);
    ASSERT_EQ(right_.callCount(), 1u);
    EXPECT_EQ(std::get<2>(right_.calls()[0]), counter_);
    // Back on page 0 does nothing; forward starts a change of the fade length.
    Press(0x4020);
    Frame();
    EXPECT_EQ(FrontEndStateBlock()->timer, 0u);
    Press(0x8040);
    Frame();
    EXPECT_EQ(FrontEndStateBlock()->timer, 1u);
    EXPECT_EQ(FrontEndStateBlock()->pageTurn, uint32_t(kChange));
    Frame();  // the change: the new page transparent, the old one opaque; the press is not read
    ASSERT_EQ(drawn_.size(), 2u);
    EXPECT_EQ(drawn_[0].text, "two");
    EXPECT_FLOAT_EQ(drawn_[0].opacity, 0.0f);
    EXPECT_EQ(drawn_[1].text, "one");
    EXPECT_FLOAT_EQ(drawn_[1].opacity, 1.0f);
    for (int i = 1; i < kChange; ++i) Frame();
    EXPECT_EQ(FrontEndStateBlock()->pageTurn, 0u);
    EXPECT_EQ(FrontEndStateBlock()->timer, 1u);
    Press(0x4020);
    Frame();
    EXPECT_EQ(FrontEndStateBlock()->timer, 0u);
    EXPECT_EQ(FrontEndStateBlock()->answer, 1u);
}

TEST_F(TextPageViewerTest, ForwardOnTheLastPageLeavesWithModeTwentySix) {
    Frame();
    FrontEndStateBlock()->timer = 2;
    Press(0x0040);
    Frame();
    EXPECT_EQ(drawn_[0].text, "three<END>!");
    EXPECT_EQ(FrontEndStateBlock()->inputLock, 1u);
    EXPECT_EQ(mode_.callCount(), 0u);
    Frame();
    ASSERT_EQ(mode_.callCount(), 1u);
    EXPECT_EQ(mode_.calls()[0], (std::tuple{26, 60}));
    EXPECT_EQ(float(text::TextState()->lineHeight), 22.0f);
    EXPECT_TRUE(drawn_.empty());
}

TEST_F(TextPageViewerTest, APhaseOfZeroAndARunningTransitionDrawNothing) {
    Frame();
    Store32(framework::kDimActiveAddress, 1);  // a transition runs
    Frame();
    EXPECT_TRUE(drawn_.empty());
    Store32(framework::kDimActiveAddress, 0);
    Frame();
    EXPECT_EQ(drawn_.size(), 1u);
    viewer_->enable = 0;
    Frame();
    EXPECT_TRUE(drawn_.empty());
}

TEST_F(TextPageViewerTest, AChangeOfOneFrameShowsTheOldPageOnceThenEnds) {
    StoreFloat(0x82004194, 1.0f);
    Frame();
    Press(0x8000);
    Frame();
    Press(0);
    Frame();
    ASSERT_EQ(drawn_.size(), 2u);
    EXPECT_FLOAT_EQ(drawn_[0].opacity, 0.0f);
    EXPECT_FLOAT_EQ(drawn_[1].opacity, 1.0f);
    EXPECT_EQ(FrontEndStateBlock()->pageTurn, 0u);
    Frame();
    ASSERT_EQ(drawn_.size(), 1u);
    EXPECT_EQ(drawn_[0].text, "two");
}

}  // namespace
