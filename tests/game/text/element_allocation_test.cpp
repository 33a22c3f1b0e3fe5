// Six hundred frames of screen wipes, sparks of both families and the depth
// range, of pop-ups, the paused overlay and the notice panel, and of a wipe
// running with all the match's text elements at once allocate nothing:
// neither through the game's allocation hook nor on the host.
#include <algorithm>
#include <atomic>

#include "element_fixture.h"
#include "game/camera/blend_set.h"
#include "game/effects/effect_globals.h"
#include "game/camera/camera_controller.h"
#include "game/fight/records/fighter_records.h"
#include "game/flow/scene_records.h"
#include "game/framework/lights/light_records.h"
#include "game/input/pad_state.h"
#include "game/platform/memory.h"
#include "game/render/immediate_draw.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/text/elements/depth_range.h"
#include "game/text/elements/sparks.h"
#include "game/text/hud_popup.h"
#include "game/framework/debugtext/debug_text.h"
#include "game/text/elements/captions.h"
#include "game/text/elements/fight_layer.h"
#include "game/text/elements/paused_overlay.h"
#include "game/text/elements/text_popup.h"
#include "runtime/function_table.h"
#include "support/host_allocations.inc"

namespace {
std::atomic<long> g_elementGuestAllocations{0};
}  // namespace

namespace element_allocation_testing {

// Installed as the game's allocation hook: counts, and hands out nothing.
guest::GuestAddress CountingElementAllocationHook(uint32_t, uint32_t) {
    g_elementGuestAllocations.fetch_add(1);
    return 0;
}
GUEST_ROUTINE(CountingElementAllocationHook);

// The neighbours' stand-in: answers 0 and records nothing (a fake's record
// of calls grows).
void AnswerZero(guest::GuestContext& context, uint8_t*) {
    context.r3 = 0;
    context.f[1] = 0.0;
}

}  // namespace element_allocation_testing

namespace {

using namespace game;
using namespace game::text;

class ElementAllocationTest : public game::text::testing::ElementTest {
protected:
    ElementAllocationTest() : ElementTest(64, 5) {}
    // Live tasks whose update is `routine`: their descriptor's, or the
    // routine the generic descriptor runs.
    int CountTasks(GuestAddress routine) const {
        int n = 0;
        for (uint32_t i = 0; i < nodeCount_; ++i) {
            const GuestPtr<framework::TaskNode> node = Node(i);
            if (framework::IsFreeTask(node)) continue;
            if (framework::TaskSlotRoutine(*node, 1) == routine || node->wordB == routine) ++n;
        }
        return n;
    }
};

TEST_F(ElementAllocationTest, SixHundredFramesOfWipesSparksAndTheDepthRangeAllocateNothing) {
    using element_allocation_testing::AnswerZero;
    input::PadTime()->frameStepFactor = 1.0f;
    g_hudObjectImageData.speedFactor1 = 200.0f;  // a few wipes in 600 frames
    SparkImageData& k = g_sparkImageData;
    for (SparkFamilyImageData& f : k.family) {
        f.sizeBase = 2.0f;
        f.sizeSpan = 1.0f;
        f.sizeFactor = 1.0f;
        f.secondChance = 0.5f;
        f.secondSizeFactor = 0.5f;
        f.divisorBound = 2.0f;
        f.lifeCount = 20.0f;
    }
    k.progressStep = 0.05f;
    k.angle = 0.25f;
    k.flickerThreshold = 0.5f;
    k.alphaEnd = 0.01f;
    g_depthRangeImageData = DepthRangeImageData{5.0f, 50.0f, 0.2f, 0.8f, 0.01f, 2.0f, 1.0f, 1.0f, 40.0f};
    Store32(framework::kLightEnvironmentPointerAddress, Alloc(sizeof(framework::LightEnvironment)));
    GuestPtr<camera::CameraController> controller(Alloc(sizeof(camera::CameraController)));
    controller->blendSet = GuestPtr<camera::CameraBlendSet>(Alloc(sizeof(camera::CameraBlendSet)));
    Store32(camera::kActiveCameraControllerAddress, controller.Address());
    fight::GetFighterRecord(0)->active = 1u;
    fight::GetFighterRecord(0)->position[2] = 12.0f;

    struct Swap {
        GuestAddress at;
        guest::GuestRoutine previous;
    } swaps[] = {
        {GUEST_ADDRESS_OF(sound::PlaySoundEffect), nullptr},       {GUEST_ADDRESS_OF(render::SetCommandListMode), nullptr},
        {GUEST_ADDRESS_OF(render::DrawScreenRectAt), nullptr},     {GUEST_ADDRESS_OF(render::DrawLineTwoColours), nullptr},
        {GUEST_ADDRESS_OF(render::AssignSetEntry), nullptr},       {GUEST_ADDRESS_OF(camera::BlendCameraChildPositions), nullptr},
    };
    for (Swap& s : swaps) s.previous = zuk::runtime::ReplaceRoutine(s.at, &AnswerZero);
    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(element_allocation_testing::CountingElementAllocationHook));

    GuestPtr<framework::TaskNode> parent = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
    GuestPtr<fight::TextureSetHolder> textures(Alloc(sizeof(fight::TextureSetHolder)));
    RegisterSparkTextures1(textures, parent);
    RegisterSparkTextures2(textures, parent);
    SpawnDepthRangeTask(0, parent);
    GuestPtr<framework::Float4> at(Place(framework::Float4{1.0f, 2.0f, 3.0f, 1.5f}));
    const GuestAddress watched = Alloc(4);
    Frame();

    int wipes = 0, maxSparks = 0;
    g_elementGuestAllocations = 0;
    guest::testing::StartCountingHostAllocations();
    for (int frame = 0; frame < 600; ++frame) {
        if (GetCurrentHudObjectState() == 0) {
            Store32(watched, 0);
            StartHudObject(static_cast<uint32_t>(frame % 21), watched);
            ++wipes;
        }
        if (static_cast<int32_t>(Load32(watched)) == kHudCoveredValue) Store32(watched, 3);
        EmitSparks1(parent, at);
        EmitSpark2(parent, at);
        Frame();
        maxSparks = std::max(maxSparks, LiveTasks());
    }
    const long hostAllocations = guest::testing::StopCountingHostAllocations();
    EXPECT_EQ(hostAllocations, 0);
    EXPECT_EQ(g_elementGuestAllocations.load(), 0);
    EXPECT_GT(wipes, 3) << "wipes ran through to their end";
    EXPECT_GT(maxSparks, 20);
    Store32(platform::kAllocationHook, 0);
    for (const Swap& s : swaps) zuk::runtime::ReplaceRoutine(s.at, s.previous);
    g_hudObjectImageData = HudObjectImageData{};
    g_sparkImageData = SparkImageData{};
    g_depthRangeImageData = DepthRangeImageData{};
}

TEST_F(ElementAllocationTest, SixHundredFramesOfPopUpsTheOverlayAndThePanelAllocateNothing) {
    using element_allocation_testing::AnswerZero;
    input::PadTime()->frameStepFactor = 1.0f;
    struct Swap {
        GuestAddress at;
        guest::GuestRoutine previous;
    } swaps[] = {
        {GUEST_ADDRESS_OF(framework::DebugPrint), nullptr},
        {GUEST_ADDRESS_OF(framework::DebugPrintAt), nullptr},
        {GUEST_ADDRESS_OF(framework::DebugPrintAtStyledText), nullptr},
        {GUEST_ADDRESS_OF(framework::DebugPrintAtCounted), nullptr},
        {GUEST_ADDRESS_OF(framework::DebugTextExtentCounted), nullptr},
        {GUEST_ADDRESS_OF(framework::ResetDebugText), nullptr},
        {GUEST_ADDRESS_OF(render::SetCommandListMode), nullptr},
        {GUEST_ADDRESS_OF(render::DrawTriangle), nullptr},
        {GUEST_ADDRESS_OF(render::DrawTriangleFloatColours), nullptr},
        {GUEST_ADDRESS_OF(render::DrawPolygonPackedColours), nullptr},
        {GUEST_ADDRESS_OF(render::DrawScreenRectAt), nullptr},
    };
    for (Swap& s : swaps) s.previous = zuk::runtime::ReplaceRoutine(s.at, &AnswerZero);
    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(element_allocation_testing::CountingElementAllocationHook));
    GuestPtr<framework::TaskNode> parent = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
    const GuestAddress watched = Alloc(4);
    const GuestAddress text = PlaceString("LINE");
    for (int i = 0; i < 3; ++i)
        SpawnTextPopup(parent, 0, 8, text, watched, 100.0f * static_cast<float>(i), 200.0f, 1.0f, 2.0f, 0.01f, 0.5f);
    SpawnPausedOverlay(parent, 0);
    framework::Scheduler()->current = nullptr;
    SpawnNoticePanel();
    Frame();
    const int live = LiveTasks();
    g_elementGuestAllocations = 0;
    guest::testing::StartCountingHostAllocations();
    for (int frame = 0; frame < 600; ++frame) Frame();
    const long hostAllocations = guest::testing::StopCountingHostAllocations();
    EXPECT_EQ(hostAllocations, 0);
    EXPECT_EQ(g_elementGuestAllocations.load(), 0);
    EXPECT_EQ(LiveTasks(), live) << "all of them ran the 600 frames";
    Store32(platform::kAllocationHook, 0);
    for (const Swap& s : swaps) zuk::runtime::ReplaceRoutine(s.at, s.previous);
}

// A wipe starting again each time one ends, under three pop-ups, the intro
// caption group (a word caption and its pop-ups), the paused overlay, the
// notice panel and the fight layer element with its companion.
TEST_F(ElementAllocationTest, SixHundredFramesOfAWipeWithEveryTextElementAllocateNothing) {
    using element_allocation_testing::AnswerZero;
    input::PadTime()->frameStepFactor = 1.0f;
    g_hudObjectImageData.speedFactor1 = 200.0f;  // a few wipes in 600 frames
    CaptionImageData& k = g_captionImageData;
    k.captionKindField = Alloc(4);
    Store16(k.captionKindField, 9);  // the word caption
    k.wordTexts = PlaceVtable({PlaceString("AA"), PlaceString("BB"), PlaceString("CC"), PlaceString("DD")});
    k.wordFormat = PlaceString("%s");
    k.firstWordDelay = 0.05f;
    k.wordDelay = 0.05f;
    flow::GetGameState()->sceneState = 5;  // the caption group lives while it lasts
    flow::GetGameState()->gameMode = 1;
    Store32(framework::kLightEnvironmentPointerAddress, Alloc(sizeof(framework::LightEnvironment)));
    const GuestAddress fade = Alloc(0x100);
    Store32(framework::kScreenEffectPointerAddress, fade);
    StoreFloat(fade + kFadeStateDimOffset, 1.0f);
    StoreFloat(fade + kFadeStateFadeOffset, 0.0f);
    for (int i = 0; i < 2; ++i) {
        fight::GetFighterRecord(i)->active = 1u;
        fight::GetFighterRecord(i)->loadState1 = 5;
    }

    struct Swap {
        GuestAddress at;
        guest::GuestRoutine previous;
    } swaps[] = {
        {GUEST_ADDRESS_OF(framework::DebugPrint), nullptr},
        {GUEST_ADDRESS_OF(framework::DebugPrintAt), nullptr},
        {GUEST_ADDRESS_OF(framework::DebugPrintAtStyledText), nullptr},
        {GUEST_ADDRESS_OF(framework::DebugPrintAtCounted), nullptr},
        {GUEST_ADDRESS_OF(framework::DebugTextExtentCounted), nullptr},
        {GUEST_ADDRESS_OF(framework::DebugTextExtentStyledText), nullptr},
        {GUEST_ADDRESS_OF(framework::ResetDebugText), nullptr},
        {GUEST_ADDRESS_OF(render::SetCommandListMode), nullptr},
        {GUEST_ADDRESS_OF(render::DrawTriangle), nullptr},
        {GUEST_ADDRESS_OF(render::DrawTriangleFloatColours), nullptr},
        {GUEST_ADDRESS_OF(render::DrawPolygonPackedColours), nullptr},
        {GUEST_ADDRESS_OF(render::DrawScreenRectAt), nullptr},
        {GUEST_ADDRESS_OF(render::DrawLineTwoColours), nullptr},
        {GUEST_ADDRESS_OF(sound::PlaySoundEffect), nullptr},
        {GUEST_ADDRESS_OF(sound::PlayCategory3Sound), nullptr},
        {GUEST_ADDRESS_OF(sound::PlayPlayerCategorySound), nullptr},
        {GUEST_ADDRESS_OF(effects::CheckGameStateForEffects), nullptr},
        {GUEST_ADDRESS_OF(framework::LinkLightToSets), nullptr},
        {GUEST_ADDRESS_OF(framework::UnlinkLightFromSets), nullptr},
        {GUEST_ADDRESS_OF(framework::SetFloatSlots140), nullptr},
    };
    for (Swap& s : swaps) s.previous = zuk::runtime::ReplaceRoutine(s.at, &AnswerZero);
    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(element_allocation_testing::CountingElementAllocationHook));

    GuestPtr<framework::TaskNode> parent = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
    const GuestAddress watched = Alloc(4);
    const GuestAddress wipeWatched = Alloc(4);
    const GuestAddress text = PlaceString("LINE");
    for (int i = 0; i < 3; ++i)
        SpawnTextPopup(parent, 0, 8, text, watched, 100.0f * static_cast<float>(i), 200.0f, 1.0f, 2.0f, 0.01f, 0.5f);
    SpawnPausedOverlay(parent, 0);
    framework::Scheduler()->current = nullptr;
    SpawnNoticePanel();
    SpawnIntroCaption(1);
    GuestPtr<framework::TaskNode> layerParent(nullptr);
    for (int i = 0; i < 3; ++i) layerParent = framework::SpawnTask(layerParent, 0, 0, 0, 0, 0, 0);
    InstallFightLayerDescriptor(framework::SpawnTask(layerParent, 0, 0, 0, 0, 0, 0));
    Frame();

    int wipes = 0;
    g_elementGuestAllocations = 0;
    guest::testing::StartCountingHostAllocations();
    for (int frame = 0; frame < 600; ++frame) {
        if (GetCurrentHudObjectState() == 0) {
            Store32(wipeWatched, 0);
            StartHudObject(static_cast<uint32_t>(frame % 21), wipeWatched);
            ++wipes;
        }
        if (static_cast<int32_t>(Load32(wipeWatched)) == kHudCoveredValue) Store32(wipeWatched, 3);
        framework::Scheduler()->current = nullptr;
        Frame();
    }
    const long hostAllocations = guest::testing::StopCountingHostAllocations();
    EXPECT_EQ(hostAllocations, 0);
    EXPECT_EQ(g_elementGuestAllocations.load(), 0);
    EXPECT_GT(wipes, 3) << "wipes ran through to their end";
    EXPECT_EQ(CountTasks(GUEST_ADDRESS_OF(UpdateTextPopup)), 3 + static_cast<int>(kWordCaptionWords))
        << "the three pop-ups and the caption's four words";
    EXPECT_EQ(CountTasks(GUEST_ADDRESS_OF(UpdateWordCaption)), 1);
    EXPECT_EQ(CountTasks(GUEST_ADDRESS_OF(UpdatePausedOverlay)), 1);
    EXPECT_EQ(CountTasks(GUEST_ADDRESS_OF(NoticePanelUpdate)), 1);
    EXPECT_EQ(CountTasks(GUEST_ADDRESS_OF(UpdateFightLayerElement)), 1);
    EXPECT_EQ(CountTasks(GUEST_ADDRESS_OF(UpdateLayerFadeCompanion)), 1);
    Store32(platform::kAllocationHook, 0);
    for (const Swap& s : swaps) zuk::runtime::ReplaceRoutine(s.at, s.previous);
    g_hudObjectImageData = HudObjectImageData{};
    g_captionImageData = CaptionImageData{};
}

}  // namespace
