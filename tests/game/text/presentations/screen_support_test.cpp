// The screen support routines: the view reset, the line pointers (with their
// capacity), the timeline's set-up and the character presentation's end.
#include <string>
#include <vector>

#include "game/camera/blend_set.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_node.h"
#include "game/render/materials/texture_sets.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/platform/memory.h"
#include "game/text/presentations/presentation_data.h"
#include "game/sound/sound_requests.h"
#include "game/text/presentations/character_presentation.h"
#include "game/text/presentations/screen_support.h"
#include "game/text/presentations/timeline.h"
#include "../element_fixture.h"
#include "support/fake_routine.h"
#include "game/sound/music.h"

using namespace game;
using namespace game::text;
using framework::TaskNode;
using guest::testing::FakeRoutine;

namespace {

class ScreenSupportTest : public game::text::testing::ElementTest {};

struct LineCase {
    std::string text;
    uint32_t capacity;
    std::vector<std::string> lines;  // the slots written, in order
};

TEST_F(ScreenSupportTest, LinePointersSplitInPlaceWithinTheirCapacity) {
    const LineCase cases[] = {
        {"NO NEWLINE", 3, {"NO NEWLINE"}},
        {"ONE\nTWO", 3, {"ONE", "TWO"}},
        {"ENDS IN ONE\n", 3, {"ENDS IN ONE", ""}},
        {"A\nB\nC", 3, {"A", "B", "C"}},
        // Mended: a fourth line landed in the next text's slot; it is dropped,
        // the third line ending where the fourth began.
        {"A\nB\nC\nD\nE", 3, {"A", "B", "C"}},
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13",
         12,
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}},
        {"\n\n", 2, {"", ""}},
        {"NOTHING", 0, {}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.text);
        const GuestAddress slots = Alloc(4 * 16);
        for (uint32_t i = 0; i < 16; ++i) Store32(slots + 4 * i, 0xDEAD0000u + i);
        const GuestAddress text = PlaceString(c.text);
        StoreTextLinePointers(GuestPtr<be<GuestAddress>>(slots), text, c.capacity);
        for (uint32_t i = 0; i < c.lines.size(); ++i) {
            const GuestAddress line = Load32(slots + 4 * i);
            ASSERT_GE(line, text);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(line))), c.lines[i]) << "slot " << i;
        }
        for (uint32_t i = static_cast<uint32_t>(c.lines.size()); i < 16; ++i)
            EXPECT_EQ(Load32(slots + 4 * i), 0xDEAD0000u + i) << "slot " << i << " is not written";
    }
}

TEST_F(ScreenSupportTest, TimelineSetUpFillsItsFieldsAndRoutines) {
    g_presentationSpriteImageData = PresentationSpriteImageData{640.0f, 480.0f, 16.0f, 1.0f, 1.0f};
    GuestPtr<TaskNode> node = LooseNode();
    node->word44 = 77u;
    SetUpPresentationTimeline(node, 0x1000, 0x2000, 0x3000, 0x4000, 0x5000);
    const PresentationTimeline& t = *TimelineOf(node);
    EXPECT_EQ(t.script.Address(), 0x1000u);
    EXPECT_EQ(t.objectTable.Address(), 0x2000u);
    EXPECT_EQ(t.textureHolders.Address(), 0x3000u);
    EXPECT_EQ(t.lineTable.Address(), 0x4000u);
    EXPECT_EQ(t.loadCounters.Address(), 0x5000u);
    EXPECT_EQ(float(t.clipLeft), 0.0f);
    EXPECT_EQ(float(t.clipRight), 640.0f);
    EXPECT_EQ(float(t.clipTop), 0.0f);
    EXPECT_EQ(float(t.clipBottom), 480.0f);
    EXPECT_EQ(int32_t(t.textureSetIndex), 0);
    EXPECT_EQ(int32_t(t.spriteKind), 0);
    EXPECT_EQ(uint32_t{node->word44}, 0u);
    EXPECT_EQ(framework::TaskSlotRoutine(*node, 1), GUEST_ADDRESS_OF(RunPresentationTimeline));
    g_presentationSpriteImageData = PresentationSpriteImageData{};
}

using PointFake = FakeRoutine<void(GuestAddress, float, float, float)>;

TEST_F(ScreenSupportTest, TheViewResetAimsChildZeroAndClearsTheTint) {
    g_presentationViewImageData = PresentationViewImageData{1.5f, 2.5f, 300.0f};
    // The active controller with a blend set whose child 0 has a class table.
    const GuestAddress controller = Alloc(sizeof(camera::CameraController), 16);
    const GuestAddress set = Alloc(sizeof(camera::CameraBlendSet), 16);
    const GuestAddress child = Alloc(sizeof(camera::CameraNode), 16);
    const GuestAddress table = Alloc(4 * camera::kCameraNodeSlotCount, 16);
    PointFake lookAt(0x9F000010), position(0x9F000020);
    Store32(table + 4 * camera::kSlotSetLookAt, 0x9F000010);
    Store32(table + 4 * camera::kSlotSetPosition, 0x9F000020);
    Store32(child, table);
    Store32(controller + offsetof(camera::CameraController, blendSet), set);
    Store32(set + offsetof(camera::CameraBlendSet, children), child);
    Store32(camera::kActiveCameraControllerAddress, controller);
    const GuestAddress screen = Alloc(0x100, 16);
    for (uint32_t i = 0; i < 4; ++i) StoreFloat(screen + kItemViewTintOffset + 4 * i, 0.5f);
    StoreFloat(screen + kItemViewTintOffset + 16, 0.75f);
    Store32(framework::kScreenEffectPointerAddress, screen);
    FakeRoutine setup(&camera::SetupCameraFromDefaults);
    FakeRoutine select(&camera::SelectCameraChild);

    ResetPresentationView();
    ASSERT_EQ(setup.callCount(), 1u);
    const auto [c, slot, cls, input, weight, unused] = setup.calls()[0];
    EXPECT_EQ(c.Address(), controller);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(cls, 2);
    EXPECT_EQ(weight, 1.0f);
    EXPECT_EQ(unused, 0.0f);
    ASSERT_EQ(select.callCount(), 1u);
    EXPECT_EQ(std::get<1>(select.calls()[0]), 0);
    ASSERT_EQ(lookAt.callCount(), 1u);
    EXPECT_EQ(lookAt.calls()[0], std::make_tuple(child, 1.5f, 2.5f, 0.0f));
    ASSERT_EQ(position.callCount(), 1u);
    EXPECT_EQ(position.calls()[0], std::make_tuple(child, 1.5f, 2.5f, 300.0f));
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(LoadFloat(screen + kItemViewTintOffset + 4 * i), 0.0f);
    EXPECT_EQ(LoadFloat(screen + kItemViewTintOffset + 16), 0.75f) << "only the four tint floats";

    // No child and no screen object: the set-up still runs, nothing else.
    Store32(set + offsetof(camera::CameraBlendSet, children), 0);
    Store32(framework::kScreenEffectPointerAddress, 0);
    ResetPresentationView();
    EXPECT_EQ(setup.callCount(), 2u);
    EXPECT_EQ(lookAt.callCount(), 1u);
    // No active camera at all (none set up yet): nothing is read through it;
    // the tint is still cleared.
    Store32(camera::kActiveCameraControllerAddress, 0);
    Store32(framework::kScreenEffectPointerAddress, screen);
    StoreFloat(screen + kItemViewTintOffset, 0.5f);
    ResetPresentationView();
    EXPECT_EQ(setup.callCount(), 2u);
    EXPECT_EQ(select.callCount(), 2u);
    EXPECT_EQ(LoadFloat(screen + kItemViewTintOffset), 0.0f);
    g_presentationViewImageData = PresentationViewImageData{};
}

TEST_F(ScreenSupportTest, TheCharacterPresentationsEndReleasesOnce) {
    FakeRoutine stop(&sound::StopMusic);
    FakeRoutine release(&render::ReleaseTextureSet);
    FakeRoutine free(&platform::OperatorDelete);
    GuestPtr<TaskNode> node = LooseNode();
    GuestPtr<TaskNode> timeline = LooseNode();
    const GuestAddress holder = Alloc(sizeof(render::TextureSetHolder), 16);
    CharacterPresentationOf(node)->timeline = timeline.Address();
    CharacterPresentationOf(node)->holders[0] = holder;
    Store8(kCharacterPresentationSkippableAddress, 1);
    Store8(kCharacterPresentationFinishedAddress, 1);
    EndCharacterPresentation(node);
    EXPECT_EQ(stop.callCount(), 1u);
    EXPECT_EQ(timeline->state, framework::kTaskStateFinish);
    EXPECT_EQ(IsCharacterPresentationSkippable(), 0);
    EXPECT_EQ(IsCharacterPresentationFinished(), 0);
    ASSERT_EQ(release.callCount(), 1u);
    EXPECT_EQ(std::get<0>(release.calls()[0]).Address(), holder);
    ASSERT_EQ(free.callCount(), 1u);
    EXPECT_EQ(std::get<0>(free.calls()[0]), holder);
    EXPECT_EQ(GuestAddress{CharacterPresentationOf(node)->holders[0]}, 0u);
    // A second end (or one before anything loaded) releases nothing.
    CharacterPresentationOf(node)->timeline = 0u;
    EndCharacterPresentation(node);
    EXPECT_EQ(stop.callCount(), 2u);
    EXPECT_EQ(release.callCount(), 1u);
    EXPECT_EQ(free.callCount(), 1u);
}

}  // namespace
