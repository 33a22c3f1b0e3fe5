// The caption task through the task runner: its fades, its lifetime, its copy
// and its two prints.
#include <cstring>
#include <string>
#include <vector>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/screen_text.h"
#include "game/framework/task.h"
#include "game/text/presentations/presentation_data.h"
#include "game/render/view_records.h"
#include "game/text/presentations/caption_task.h"
#include "../element_fixture.h"
#include "support/fake_routine.h"

using namespace game;
using namespace game::text;
using framework::TaskNode;
using guest::testing::FakeRoutine;

namespace {

using PrintFake = FakeRoutine<void(float, float, GuestAddress, int32_t, GuestAddress, GuestAddress, int32_t, int32_t)>;

class CaptionTaskTest : public game::text::testing::ElementTest {
protected:
    CaptionTaskTest() {
        g_captionTaskImageData.positionedFormat = PlaceString("<positioned>");
        g_captionTaskImageData.positionedScale = 0x5C;
        g_captionTaskImageData.plainFormat = PlaceString("<plain>");
        g_captionTaskImageData.plainTextSize = 0.75f;
        // View 1 is current, so the draw hooks run.
        const GuestAddress view = Alloc(sizeof(render::ViewRecord), 16);
        Store32(view + render::kViewNumberOffset, 1);
        Store32(render::kCurrentViewAddress, view);
    }
    ~CaptionTaskTest() override { g_captionTaskImageData = CaptionTaskImageData{}; }

    GuestPtr<TaskNode> Spawn(GuestAddress text, int32_t shown, int32_t fade, uint32_t style = 0) {
        GuestPtr<TaskNode> node = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
        SetUpCaptionTask(node, text, shown, fade, 3, style, 120.0f, 340.0f);
        return node;
    }
    // The alpha after each update of a loose node, until the update that ends it.
    std::vector<float> Updates(int32_t shown, int32_t fade) {
        GuestPtr<TaskNode> node = LooseNode();
        SetUpCaptionTask(node, PlaceString("LINE"), shown, fade, 0, 0, 0.0f, 0.0f);
        std::vector<float> alphas;
        while (node->command == 0u && alphas.size() < 100) {
            UpdateCaptionTask(node);
            alphas.push_back(CaptionTaskOf(node)->alpha);
        }
        return alphas;
    }
};

TEST_F(CaptionTaskTest, SetUpStoresTheFieldsAndTheRoutines) {
    GuestPtr<TaskNode> node = LooseNode();
    const GuestAddress line = PlaceString("FIRST LINE");
    SetUpCaptionTask(node, line, 40, 8, 0x11, 1, 12.5f, 64.0f);
    const CaptionTask& c = *CaptionTaskOf(node);
    EXPECT_EQ(GuestAddress{c.text}, line);
    EXPECT_EQ(float(c.x), 12.5f);
    EXPECT_EQ(float(c.y), 64.0f);
    EXPECT_EQ(float(c.alpha), 0.0f);
    EXPECT_EQ(float(node->float48), 0.125f) << "the alpha step is 1 / fade frames";
    EXPECT_EQ(int32_t(c.fadeFrames), 8);
    EXPECT_EQ(c.modeByte, 0x11);
    EXPECT_EQ(c.styleByte, 1);
    EXPECT_EQ(int32_t(c.shownFrames), 40);
    EXPECT_EQ(std::string(c.copy), "FIRST LINE");
    EXPECT_EQ(node->descriptor.Address(), text::kCaptionDescriptorAddress);
    EXPECT_EQ(framework::TaskSlotRoutine(*node, 0), GUEST_ADDRESS_OF(StartCaptionTask));
    EXPECT_EQ(framework::TaskSlotRoutine(*node, 1), GUEST_ADDRESS_OF(UpdateCaptionTask));
    EXPECT_EQ(framework::TaskSlotRoutine(*node, 3), GUEST_ADDRESS_OF(DrawCaptionTask));
    // The copy is the caption's own: the line may change afterwards.
    Store8(line, 'X');
    EXPECT_EQ(std::string(CaptionTaskOf(node)->copy), "FIRST LINE");
}

struct FadeCase {
    int32_t shown, fade;
    std::vector<float> alphas;  // after each update, the ending one included
};

TEST_F(CaptionTaskTest, FadesAndTheirOverlap) {
    const FadeCase cases[] = {
        // No fades: full alpha at once and no fade-out; shown n gives n + 1 updates.
        {3, 0, {1.0f, 1.0f, 1.0f, 1.0f}},
        // Fade 2 over 6 shown frames: full after 2 updates, down over the last 3.
        {6, 2, {0.5f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.0f}},
        // Fade 4, over half of 6: up and down in the same updates, within [0, 1].
        {6, 4, {0.25f, 0.5f, 0.5f, 0.5f, 0.25f, 0.0f, 0.0f}},
        // Shown 0: the first update ends the task.
        {0, 0, {1.0f}},
        {0, 3, {0.0f}},
    };
    for (const FadeCase& t : cases) {
        SCOPED_TRACE(::testing::Message() << "shown " << t.shown << " fade " << t.fade);
        EXPECT_EQ(Updates(t.shown, t.fade), t.alphas);
    }
}

// Through the runner: the update that ends the task frees it before its draw,
// so shown n draws n times over n + 1 frames (shown 0: one update, no draw).
TEST_F(CaptionTaskTest, TheRunnerDrawsEachShownFrameAndFreesTheTask) {
    for (int32_t shown : {0, 1, 5}) {
        SCOPED_TRACE(shown);
        FakeRoutine depth(&render::SetScreenTextDepth);
        PrintFake plain(GUEST_ADDRESS_OF(render::ScreenDebugPrintf));
        Spawn(PlaceString("LINE"), shown, 2);
        int frames = 0;
        while (LiveTasks() > 0 && frames < 50) {
            Frame();
            ++frames;
        }
        EXPECT_EQ(frames, shown + 1);
        EXPECT_EQ(plain.callCount(), static_cast<size_t>(shown));
        EXPECT_EQ(LiveTasks(), 0);
    }
}

TEST_F(CaptionTaskTest, ANullLineEndsAtItsStartAndNeverDraws) {
    FakeRoutine depth(&render::SetScreenTextDepth);
    PrintFake plain(GUEST_ADDRESS_OF(render::ScreenDebugPrintf));
    Spawn(0, 10, 0);
    Frame();
    EXPECT_EQ(plain.callCount(), 0u);
    EXPECT_EQ(depth.callCount(), 0u);
    EXPECT_EQ(LiveTasks(), 0);
}

TEST_F(CaptionTaskTest, ThePlainPrintCarriesTheModeColourCopyAndDate) {
    text::Presentations()->dateStamp = text::DateStamp{5, 6, 7, 0, 24, 11, 26};
    FakeRoutine depth(&render::SetScreenTextDepth);
    PrintFake plain(GUEST_ADDRESS_OF(render::ScreenDebugPrintf));
    PrintFake positioned(GUEST_ADDRESS_OF(render::DebugPrintAt));
    GuestAddress colour = 0;
    plain.Invokes([&](float, float, GuestAddress, int32_t, GuestAddress c, GuestAddress, int32_t, int32_t) {
        EXPECT_EQ(float(GuestPtr<framework::Float4>(c)->w), 1.0f);
        EXPECT_EQ(float(GuestPtr<framework::Float4>(c)->x), 1.0f);
        colour = c;
    });
    GuestPtr<TaskNode> node = Spawn(PlaceString("DATED"), 5, 0, 0);
    Frame();
    ASSERT_EQ(plain.callCount(), 1u);
    EXPECT_EQ(positioned.callCount(), 0u);
    const auto [x, y, format, mode, c, copy, month, year] = plain.calls()[0];
    EXPECT_EQ(x, 120.0f);
    EXPECT_EQ(y, 340.0f);
    EXPECT_EQ(format, g_captionTaskImageData.plainFormat);
    EXPECT_EQ(mode, 3);
    EXPECT_NE(c, 0u);
    EXPECT_EQ(copy, CaptionTaskOf(node).Address() + offsetof(CaptionTask, copy));
    EXPECT_EQ(month, 11);
    EXPECT_EQ(year, 2026);
    ASSERT_EQ(depth.callCount(), 2u);
    EXPECT_EQ(std::get<0>(depth.calls()[0]), 0.75f);
    EXPECT_EQ(std::get<0>(depth.calls()[1]), 0.0f) << "the text size is reset after the print";
}

TEST_F(CaptionTaskTest, ThePositionedPrintCarriesTheScaleColourCopyAndDate) {
    text::Presentations()->dateStamp = text::DateStamp{0, 0, 0, 0, 1, 2, 9};
    FakeRoutine depth(&render::SetScreenTextDepth);
    PrintFake plain(GUEST_ADDRESS_OF(render::ScreenDebugPrintf));
    PrintFake positioned(GUEST_ADDRESS_OF(render::DebugPrintAt));
    float alpha = -1.0f;
    positioned.Invokes([&](float, float, GuestAddress, int32_t, GuestAddress c, GuestAddress, int32_t, int32_t) {
        alpha = GuestPtr<framework::Float4>(c)->w;
    });
    GuestPtr<TaskNode> node = Spawn(PlaceString("DATED"), 5, 4, 1);
    Frame();  // start and first update: alpha 0.25
    ASSERT_EQ(positioned.callCount(), 1u);
    EXPECT_EQ(plain.callCount(), 0u);
    const auto [x, y, format, scale, c, copy, month, year] = positioned.calls()[0];
    EXPECT_EQ(format, g_captionTaskImageData.positionedFormat);
    EXPECT_EQ(scale, 0x5C);
    EXPECT_EQ(copy, CaptionTaskOf(node).Address() + offsetof(CaptionTask, copy));
    EXPECT_EQ(month, 2);
    EXPECT_EQ(year, 2009);
    EXPECT_EQ(alpha, 0.25f);
    ASSERT_EQ(depth.callCount(), 1u);
    EXPECT_EQ(std::get<0>(depth.calls()[0]), 0.0f);
}

// Mended: the line was copied into the rest of the work area without a bound;
// it is cut at 307 characters and the node after the work area is intact.
TEST_F(CaptionTaskTest, ALongLineIsCutToTheCopyArea) {
    GuestAddress block = Alloc(2 * sizeof(TaskNode));
    std::memset(HostPtr(block), 0x5A, 2 * sizeof(TaskNode));
    GuestPtr<TaskNode> node(block);
    SetUpCaptionTask(node, PlaceString(std::string(500, 'q')), 10, 0, 0, 0, 0.0f, 0.0f);
    const CaptionTask& c = *CaptionTaskOf(node);
    EXPECT_EQ(std::strlen(c.copy), kCaptionCopySize - 1);
    for (uint32_t i = 0; i < sizeof(TaskNode); ++i)
        ASSERT_EQ(Load8(block + sizeof(TaskNode) + i), 0x5A) << "byte " << i << " past the node";
    // A line that fits exactly is kept whole.
    SetUpCaptionTask(node, PlaceString(std::string(307, 'r')), 10, 0, 0, 0, 0.0f, 0.0f);
    EXPECT_EQ(std::string(CaptionTaskOf(node)->copy), std::string(307, 'r'));
}

}  // namespace
