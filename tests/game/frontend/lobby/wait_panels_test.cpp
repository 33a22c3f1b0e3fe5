// Wait panels through the task runner.
#include "game/render/debugtext/debug_print.h"
#include "game/frontend/lobby/wait_panels.h"

#include <string>

#include "game/render/debugtext/debug_text.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/text/text_tables.h"
#include "screens_fixture.h"
#include "support/fake_routine.h"

namespace game::frontend::lobby_testing {
namespace {

using guest::testing::FakeRoutine;
using A = GuestAddress;

class WaitPanelTest : public ScreensTest {
protected:
    WaitPanelTest() {
        PlaceDescriptor(image::kWaitPanelDescriptor, 0, GUEST_ADDRESS_OF(SyncWaitPanelFrame), 0);
        PlaceDescriptor(image::kWaitCaptionDescriptor, 0, GUEST_ADDRESS_OF(UpdateWaitCaption), 0);
        PlaceDescriptor(image::kPromptPanelDescriptor, 0, GUEST_ADDRESS_OF(UpdatePromptPanel), 0);
        PlaceFloats({{0x8200B968, 640.0f},
                     {0x820111B8, 300.0f},
                     {0x82000958, 0.5f},
                     {0x82006938, 1.0f},
                     {0x8201119C, 400.0f},
                     {0x820111A0, 120.0f},
                     {0x82003F48, 8.0f},
                     {0x82003D10, 320.0f},
                     {0x82003D0C, 310.0f},
                     {0x8200B93C, 280.0f},
                     {0x82007534, 330.0f}});
        std::memcpy(HostPtr(0x820111F0), "%s.", 4);
        std::memcpy(HostPtr(0x820111E0), "%s..", 5);
        std::memcpy(HostPtr(0x820111E8), "%s...", 6);
        flow::GetGameState()->textLanguage = 1;
        caption_ = PlaceString("Wait");
        lookup_.Invokes([this](uint32_t, int32_t) { return caption_; });
        frame_ = Alloc(64);
        window_.Returns(frame_);
        print_.Invokes([this](float, float y, A format, A args, uint32_t n) {
            lastY_ = y;
            lastFormat_ = format;
            lastText_ = GuestString(A(Load64(args + 8 * (n - 1))));
        });
    }
    A Spawn() { return framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0).Address(); }
    WaitPanel& Panel(A node) { return *GuestPtr<WaitPanel>(node); }

    A caption_ = 0, frame_ = 0;
    float lastY_ = 0.0f;
    A lastFormat_ = 0;
    std::string lastText_;
    FakeRoutine<A(uint32_t, int32_t)> lookup_{&text::LookupText};
    FakeRoutine<void(float, float, A, A, uint32_t)> print_{&render::DebugPrintAtCounted};
    FakeRoutine<void(int32_t)> reset_{&render::ResetDebugText};
    FakeRoutine<A(GuestPtr<framework::TaskNode>, float, float, float, float, float, float, float, A, A, A, uint32_t)>
        window_{&frontend::SpawnScreenElementTask};
};

TEST_F(WaitPanelTest, ConstructorsPlaceTheFrameAndTheirCaptions) {
    const struct {
        A (*create)(A);
        A descriptor;
        uint32_t caption;
    } cases[] = {
        {&CreateWaitPanel, image::kWaitPanelDescriptor, 0},
        {&CreateWaitCaptionA, image::kWaitCaptionDescriptor, 0x0F000014},
        {&CreateWaitCaptionB, image::kWaitCaptionDescriptor, 0x100000B6},
        {&CreateWaitCaptionC, image::kWaitCaptionDescriptor, 0x10000066},
        {&CreatePromptPanel, image::kPromptPanelDescriptor, 0},
    };
    for (const auto& c : cases) {
        const A node = Spawn();
        EXPECT_EQ(c.create(node), node);
        EXPECT_EQ(Load32(node), c.descriptor);
        EXPECT_EQ(Panel(node).caption, c.caption);
        EXPECT_EQ(Panel(node).x, 640.0f);
        EXPECT_EQ(Panel(node).y, 300.0f);
        EXPECT_EQ(Panel(node).depth, 7.0f);  // LayerDepth(12)
        EXPECT_EQ(Panel(node).frame, frame_);
        const auto w = window_.calls().back();
        EXPECT_EQ(std::get<0>(w).Address(), node);
        EXPECT_EQ(std::get<4>(w), 400.0f);
        EXPECT_EQ(std::get<5>(w), 120.0f);
        EXPECT_EQ(std::get<6>(w), 8.0f);
        EXPECT_EQ(std::get<10>(w), node + 100);
    }
}

TEST_F(WaitPanelTest, TheSuffixCyclesEverySixtyDrawnFramesAndWaitsWhileTheFrameMoves) {
    const A node = CreateWaitCaptionC(Spawn());
    Panel(node).placeWord = 0x1234;
    Store32(node + 100, 2);  // opening
    for (int n = 0; n < 10; ++n) Frame();
    EXPECT_EQ(Panel(node).counter, 0u);
    EXPECT_EQ(print_.callCount(), 0u);
    EXPECT_EQ(LoadFloat(frame_), 640.0f) << "the frame follows the panel";
    EXPECT_EQ(Load32(frame_ + 12), 0x1234u);
    Store32(node + 100, 3);
    const struct {
        uint32_t from;
        const char* text;
    } phases[] = {{0, "Wait."}, {59, "Wait."}, {60, "Wait.."}, {119, "Wait.."}, {120, "Wait..."}, {180, "Wait."}};
    for (const auto& p : phases) {
        Panel(node).counter = p.from;
        Frame();
        EXPECT_EQ(lastText_, p.text) << p.from;
        EXPECT_EQ(Panel(node).counter, p.from + 1);
    }
    EXPECT_EQ(lastFormat_, 0x820111D0u);
    EXPECT_EQ(lastY_, 310.0f);
    EXPECT_EQ(std::get<0>(lookup_.calls().back()), 0x10000066u);
    Store32(node + 100, 4);  // closing: the suffix stays
    Frame();
    EXPECT_EQ(Panel(node).counter, 181u);
    // A closed frame ends the panel in that frame, without drawing.
    const size_t printed = print_.callCount();
    Store32(node + 100, 5);
    Frame();
    EXPECT_FALSE(IsLive(node));
    EXPECT_EQ(print_.callCount(), printed);
}

TEST_F(WaitPanelTest, ThePromptPanelDrawsItsTwoLines) {
    const A node = CreatePromptPanel(Spawn());
    Store32(node + 100, 3);
    Frame();
    ASSERT_EQ(print_.callCount(), 2u);
    EXPECT_EQ(std::get<1>(print_.calls()[0]), 280.0f);
    EXPECT_EQ(std::get<2>(print_.calls()[0]), 0x82011218u);
    EXPECT_EQ(lastY_, 330.0f);
    EXPECT_EQ(lastFormat_, 0x8201120Cu);
    EXPECT_EQ(std::get<0>(lookup_.calls()[0]), 0x0F000015u);
    EXPECT_EQ(std::get<0>(lookup_.calls()[1]), 0x06000002u);
    Store32(node + 100, 5);
    Frame();
    EXPECT_FALSE(IsLive(node));
    // The plain panel never ends itself.
    const A plain = CreateWaitPanel(Spawn());
    Store32(plain + 100, 5);
    Frame();
    EXPECT_TRUE(IsLive(plain));
}

// Mended: a panel whose frame could not be spawned counts as closed.
TEST_F(WaitPanelTest, APanelWithoutItsFrameEnds) {
    window_.Returns(0);
    const A node = CreateWaitCaptionA(Spawn());
    Frame();
    EXPECT_FALSE(IsLive(node));
    EXPECT_EQ(print_.callCount(), 0u);
}

}  // namespace
}  // namespace game::frontend::lobby_testing
