// Six hundred frames of screen wipes, sparks of both families and the depth
// range, of pop-ups, the paused overlay and the notice panel, and of a wipe
// running with all the match's text elements at once, and steady frames of
// presentation sequence two allocate nothing: neither through the game's
// allocation hook nor on the host.
#include <algorithm>
#include <atomic>

#include "element_fixture.h"
#include "game/camera/blend_set.h"
#include "game/camera/camera_controller.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/file_load_task.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/framework/math/math_routines.h"
#include "game/input/pad_state.h"
#include "game/platform/files/archive.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/text/elements/caption_gate.h"
#include "game/text/elements/captions.h"
#include "game/text/elements/depth_range.h"
#include "game/text/elements/fight_layer.h"
#include "game/text/elements/notice_panel.h"
#include "game/text/elements/paused_overlay.h"
#include "game/text/elements/sparks.h"
#include "game/text/elements/text_popup.h"
#include "game/text/hud_popup.h"
#include "game/text/presentations/presentation_files.h"
#include "game/text/presentations/presentation_sequences.h"
#include "game/text/presentations/screen_support.h"
#include "game/text/presentations/timeline.h"
#include "presentations/presentation_fixture.h"
#include "runtime/function_table.h"
#include "support/host_allocations.inc"
#include "game/sound/music.h"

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

// Sequence two's files, read at once: the picture files share one image,
// the text file is another (host memory, built before the count starts).
std::vector<uint8_t> g_sequencePicture, g_sequenceText;
guest::GuestAddress g_sequenceHolder = 0;
uint64_t SequenceSlot(guest::GuestContext& c, int slot) { return slot == 0 ? c.r3 : c.r4_31[slot - 1]; }
const std::vector<uint8_t>& SequenceFile(int32_t member) { return member == 30 ? g_sequenceText : g_sequencePicture; }
void SequenceFileSize(guest::GuestContext& c, uint8_t*) {
    c.r3 = SequenceFile(static_cast<int32_t>(SequenceSlot(c, 1))).size();
}
void SequenceFileLoad(guest::GuestContext& c, uint8_t*) {
    const std::vector<uint8_t>& file = SequenceFile(static_cast<int32_t>(SequenceSlot(c, 2)));
    std::memcpy(guest::HostPtr(static_cast<guest::GuestAddress>(SequenceSlot(c, 3))), file.data(), file.size());
    const guest::GuestAddress counter = static_cast<guest::GuestAddress>(SequenceSlot(c, 4));
    guest::Store32(counter, guest::Load32(counter) + 1);
    if (const guest::GuestAddress handle = static_cast<guest::GuestAddress>(SequenceSlot(c, 5)))
        guest::Store64(handle, 1);
}
void SequenceTextureSet(guest::GuestContext& c, uint8_t*) { c.r3 = g_sequenceHolder; }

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
    Store32(render::kLightEnvironmentPointerAddress, Alloc(sizeof(render::LightEnvironment)));
    GuestPtr<camera::CameraController> controller(Alloc(sizeof(camera::CameraController)));
    controller->blendSet = GuestPtr<camera::CameraBlendSet>(Alloc(sizeof(camera::CameraBlendSet)));
    Store32(camera::kActiveCameraControllerAddress, controller.Address());
    fight::GetFighterRecord(0)->active = 1u;
    fight::GetFighterRecord(0)->position[2] = 12.0f;

    struct Swap {
        GuestAddress at;
        guest::GuestRoutine previous;
    } swaps[] = {
        {GUEST_ADDRESS_OF(sound::PlaySoundEffect), nullptr},
        {GUEST_ADDRESS_OF(render::SetCommandListMode), nullptr},
        {GUEST_ADDRESS_OF(render::DrawScreenRectAt), nullptr},
        {GUEST_ADDRESS_OF(render::DrawLineTwoColours), nullptr},
        {GUEST_ADDRESS_OF(render::AssignSetEntry), nullptr},
        {GUEST_ADDRESS_OF(camera::BlendCameraChildPositions), nullptr},
    };
    for (Swap& s : swaps) s.previous = zuk::runtime::ReplaceRoutine(s.at, &AnswerZero);
    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(element_allocation_testing::CountingElementAllocationHook));

    GuestPtr<framework::TaskNode> parent = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
    GuestPtr<render::TextureSetHolder> textures(Alloc(sizeof(render::TextureSetHolder)));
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
        {GUEST_ADDRESS_OF(render::DebugPrint), nullptr},
        {GUEST_ADDRESS_OF(render::DebugPrintAt), nullptr},
        {GUEST_ADDRESS_OF(render::DebugPrintAtStyledText), nullptr},
        {GUEST_ADDRESS_OF(render::DebugPrintAtCounted), nullptr},
        {GUEST_ADDRESS_OF(render::DebugTextExtentCounted), nullptr},
        {GUEST_ADDRESS_OF(render::ResetDebugText), nullptr},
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
    Store32(render::kLightEnvironmentPointerAddress, Alloc(sizeof(render::LightEnvironment)));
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
        {GUEST_ADDRESS_OF(render::DebugPrint), nullptr},
        {GUEST_ADDRESS_OF(render::DebugPrintAt), nullptr},
        {GUEST_ADDRESS_OF(render::DebugPrintAtStyledText), nullptr},
        {GUEST_ADDRESS_OF(render::DebugPrintAtCounted), nullptr},
        {GUEST_ADDRESS_OF(render::DebugTextExtentCounted), nullptr},
        {GUEST_ADDRESS_OF(render::DebugTextExtentStyledText), nullptr},
        {GUEST_ADDRESS_OF(render::ResetDebugText), nullptr},
        {GUEST_ADDRESS_OF(render::SetCommandListMode), nullptr},
        {GUEST_ADDRESS_OF(render::DrawTriangle), nullptr},
        {GUEST_ADDRESS_OF(render::DrawTriangleFloatColours), nullptr},
        {GUEST_ADDRESS_OF(render::DrawPolygonPackedColours), nullptr},
        {GUEST_ADDRESS_OF(render::DrawScreenRectAt), nullptr},
        {GUEST_ADDRESS_OF(render::DrawLineTwoColours), nullptr},
        {GUEST_ADDRESS_OF(sound::PlaySoundEffect), nullptr},
        {GUEST_ADDRESS_OF(sound::PlayCategory3Sound), nullptr},
        {GUEST_ADDRESS_OF(sound::PlayPlayerCategorySound), nullptr},
        {GUEST_ADDRESS_OF(text::CheckGameStateForEffects), nullptr},
        {GUEST_ADDRESS_OF(render::LinkLightToSets), nullptr},
        {GUEST_ADDRESS_OF(render::UnlinkLightFromSets), nullptr},
        {GUEST_ADDRESS_OF(render::SetFloatSlots140), nullptr},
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

TEST_F(ElementAllocationTest, SixHundredSteadyFramesOfSequenceTwoAllocateNothing) {
    using namespace element_allocation_testing;
    input::PadTime()->frameStepFactor = 0.5f;
    g_presentationSpriteImageData = PresentationSpriteImageData{640.0f, 480.0f, 16.0f, 1.0f, 1.0f};
    const GuestAddress arena = Alloc(1u << 18, 16);
    flow::GetNamedArena(0)->base = arena;
    flow::GetNamedArena(0)->capacity = 1 << 18;
    for (uint32_t i = 0; i < kPresentationLanguages; ++i) g_presentationFilesImageData.textFileByLanguage[i] = 30;
    flow::GetGameState()->textLanguage = 1;
    g_sequencePicture = game::text::testing::OffsetTableFile(
        {std::vector<uint8_t>(64, 1), {0, 1, 0, 4, 'A', 'B', 'C', 0, 0, 13, 0, 0, 0, 2, 0, 4, 'D', 'E', 'F', 0}});
    g_sequenceText =
        game::text::testing::TextTableBytes(1, {"1", "2", "3", "4", "5", "6", "SEVEN\nLINE", "EIGHT", "NINE", "TEN"});
    g_sequenceHolder = Alloc(sizeof(render::TextureSetHolder), 16);
    // A picture in slot 0 at once, a caption, then do-nothing records up to 69.
    const GuestAddress script = Alloc(71 * sizeof(TimelineRecord));
    for (uint32_t i = 0; i < 70; ++i) {
        GuestPtr<TimelineRecord> r = GuestPtr<TimelineRecord>(script) + i;
        r->kind = i == 0 ? 0u : i == 1 ? 6u : 1u;
        r->time = i < 2 ? 1 : 100000;
        r->word1 = 0;
        r->word3 = 1000;  // the picture outlives the run
    }
    (GuestPtr<TimelineRecord>(script) + 70)->kind = kTimelineEndKind;
    PresentationSequenceImageData& k = g_presentationSequenceImageData;
    k.scriptTwo = script;
    k.twoTa = 20.0f, k.twoTd = 30.0f, k.twoTb = 40.0f, k.twoD = 20.0f, k.twoTc = 400.0f;  // Tc past the run
    struct Swap {
        GuestAddress at;
        guest::GuestRoutine with, previous;
    } swaps[] = {
        {GUEST_ADDRESS_OF(platform::GetArchiveMemberSize), &SequenceFileSize, nullptr},
        {GUEST_ADDRESS_OF(framework::SpawnCountedFileLoadTask), &SequenceFileLoad, nullptr},
        {GUEST_ADDRESS_OF(render::LoadTextureSet), &SequenceTextureSet, nullptr},
        {GUEST_ADDRESS_OF(render::ReleaseTextureSet), &AnswerZero, nullptr},
        {GUEST_ADDRESS_OF(platform::OperatorDelete), &AnswerZero, nullptr},
        {GUEST_ADDRESS_OF(sound::PlayMusicTrack), &AnswerZero, nullptr},
        {GUEST_ADDRESS_OF(framework::FadeStart), &AnswerZero, nullptr},
        {GUEST_ADDRESS_OF(framework::DimUpdate), &AnswerZero, nullptr},
        {GUEST_ADDRESS_OF(ResetPresentationView), &AnswerZero, nullptr},
        {GUEST_ADDRESS_OF(input::GetPackedDateTime), &AnswerZero, nullptr},
        {GUEST_ADDRESS_OF(render::DebugPrint), &AnswerZero, nullptr},
        {GUEST_ADDRESS_OF(render::DebugPrintAt), &AnswerZero, nullptr},
        {GUEST_ADDRESS_OF(render::DebugTextExtent), &AnswerZero, nullptr},
        {GUEST_ADDRESS_OF(render::SetCommandListMode), &AnswerZero, nullptr},
        {GUEST_ADDRESS_OF(render::AssignSetEntry), &AnswerZero, nullptr},
    };
    for (Swap& s : swaps) s.previous = zuk::runtime::ReplaceRoutine(s.at, s.with);
    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(element_allocation_testing::CountingElementAllocationHook));
    GuestPtr<framework::TaskNode> owner =
        framework::SpawnTask(nullptr, 0, 0, 0, GUEST_ADDRESS_OF(BeginPresentationTwo),
                             GUEST_ADDRESS_OF(RunPresentationTwo), GUEST_ADDRESS_OF(EndPresentationTwo));
    owner->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    for (int f = 0; f < 3; ++f) Frame();
    ASSERT_EQ(uint16_t{PresentationControlOf(owner)->state}, kPresentationPlaying);

    g_elementGuestAllocations = 0;
    guest::testing::StartCountingHostAllocations();
    for (int frame = 0; frame < 600; ++frame) Frame();
    const long hostAllocations = guest::testing::StopCountingHostAllocations();
    EXPECT_EQ(hostAllocations, 0);
    EXPECT_EQ(g_elementGuestAllocations.load(), 0);
    EXPECT_NE(GuestAddress{PresentationControlOf(owner)->holders[1]}, 0u) << "file 64 came in during the run";
    EXPECT_GE(LiveTasks(), 4) << "the owner, the timeline, its picture and the text list";

    owner->command = framework::kTaskCommandEnd;
    Frame();
    Store32(platform::kAllocationHook, 0);
    for (const Swap& s : swaps) zuk::runtime::ReplaceRoutine(s.at, s.previous);
    g_presentationSequenceImageData = PresentationSequenceImageData{};
    g_presentationFilesImageData = PresentationFilesImageData{};
    g_presentationSpriteImageData = PresentationSpriteImageData{};
}

}  // namespace
