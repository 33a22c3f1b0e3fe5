// Six hundred frames of the side selection (both sides joined and choosing
// their character, each moving its cursor every frame: previews and name
// labels renewed every frame) and of the stage carousel (laid out every
// frame, a page turned every eighth) allocate nothing: neither through the
// game's allocation hook nor on the host.
#include <atomic>
#include <optional>

#include "fuzz/debug_text_world.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "game/render/draw/command_list.h"
#include "support/guest_fixture.h"
#include "support/host_allocations.h"
#include "support/selection_states_world.h"

namespace selection_states_allocation_testing {

std::atomic<long> g_guestAllocations{0};

// Installed as the game's allocation hook: counts, and hands out nothing.
guest::GuestAddress CountingSelectionAllocationHook(uint32_t, uint32_t) {
    g_guestAllocations.fetch_add(1);
    return 0;
}
GUEST_ROUTINE(CountingSelectionAllocationHook);

// The device's command handlers are not the frames' work.
void NoSelectionCommand(guest::GuestAddress) {}
GUEST_ROUTINE(NoSelectionCommand);

}  // namespace selection_states_allocation_testing

namespace {

using namespace guest;
using namespace game::frontend;
using guest::testing::SelectionStatesWorld;

class SelectionStatesAllocationTest : public guest::testing::GuestTest {
protected:
    void SetUp() override {
        GuestTest::SetUp();
        savedSelection_ = g_selectionImageData;
        savedText_ = game::render::g_debugTextImageData;
        fuzz::SetUpDebugTextWorld(
            {Alloc(6 * 4096), Alloc(4096), Alloc(0x3000), Alloc(0x1800), Alloc(game::render::kCommandBufferSize)});
        for (uint32_t k = 0; k < game::render::kCommandKindCount; ++k)
            if (Load32(game::render::kRenderCommandHandlersAddress + 4 * k) == 0)
                Store32(game::render::kRenderCommandHandlersAddress + 4 * k,
                        GUEST_ADDRESS_OF(selection_states_allocation_testing::NoSelectionCommand));
        world_.emplace([this](uint32_t size) { return Alloc(size); });
    }
    void TearDown() override {
        world_.reset();
        g_selectionImageData = savedSelection_;
        game::render::g_debugTextImageData = savedText_;
        GuestTest::TearDown();
    }

    // 600 frames after a few to settle; the allocations of both kinds.
    template <class Frame>
    long CountSixHundredFrames(Frame frame) {
        uint32_t n = 0;
        for (; n < 8; ++n) frame(n);
        selection_states_allocation_testing::g_guestAllocations = 0;
        Store32(game::platform::kAllocationHook,
                GUEST_ADDRESS_OF(selection_states_allocation_testing::CountingSelectionAllocationHook));
        guest::testing::StartCountingHostAllocations();
        for (uint32_t end = n + 600; n < end; ++n) frame(n);
        const long host = guest::testing::StopCountingHostAllocations();
        Store32(game::platform::kAllocationHook, 0);
        return host + selection_states_allocation_testing::g_guestAllocations.load();
    }

    std::optional<SelectionStatesWorld> world_;
    SelectionImageData savedSelection_;
    game::render::DebugTextImageData savedText_;
};

TEST_F(SelectionStatesAllocationTest, SixHundredSideSelectionFramesAllocateNothing) {
    SelectionStatesWorld& w = *world_;
    w.EnterSideSelection();
    EXPECT_EQ(CountSixHundredFrames([&](uint32_t f) { w.SideSelectionFrame(f); }), 0);
    EXPECT_EQ(w.screen->state, 2);
    EXPECT_EQ(w.screen->sideStep[0], 1);
    EXPECT_EQ(w.screen->sideStep[1], 1);
    // The cursors moved and the previews and labels followed them.
    EXPECT_EQ(game::fight::GetFighterRecord(0)->gridRowShown, w.panels[0]->current + 1);
    EXPECT_EQ(game::fight::GetFighterRecord(1)->gridRowShown, w.panels[1]->current + 1);
    EXPECT_GT(float(w.labels[0]->width), 0.0f);
}

TEST_F(SelectionStatesAllocationTest, SixHundredStageCarouselFramesAllocateNothing) {
    SelectionStatesWorld& w = *world_;
    w.EnterStageSelection();
    const int16_t start = w.list->current;
    EXPECT_EQ(CountSixHundredFrames([&](uint32_t f) { w.StageSelectionFrame(f); }), 0);
    EXPECT_EQ(w.screen->state, 5);
    EXPECT_NE(w.list->current, start) << "the pages turned";
    EXPECT_EQ(w.items[w.list->current]->shown, 1);
}

}  // namespace
