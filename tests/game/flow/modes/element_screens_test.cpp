// The element screens A to D: the element each start spawns, the music and
// scene kind, the fade in and the wait for the element, and the first 31
// frames in which screens C and D cannot be left.
#include <vector>

#include <gtest/gtest.h>

#include "../flow_fixture.h"
#include "game/flow/modes/element_screens.h"
#include "game/flow/modes/front_modes.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/scene_records.h"
#include "game/framework/accessors.h"
#include "game/framework/fade.h"
#include "game/framework/math/math_routines.h"
#include "game/input/pad_state.h"
#include "game/progress/session.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/frontend/galleries/item_gallery.h"
#include "game/frontend/galleries/picture_gallery.h"
#include "game/text/hud_popup.h"
#include "game/text/presentations/character_presentation.h"
#include "game/text/presentations/presentation_sequences.h"
#include "game/text/presentations/screen_support.h"
#include "mode_task_fixture.h"
#include "support/fake_routine.h"
#include "game/progress/unlocks/unlock_scene.h"
#include "game/sound/music.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using framework::TaskNode;

class ElementScreenTest : public FlowTest {
protected:
    ElementScreenTest() {
        flow::InitModeMemory();
        StoreFloat(flow::kZeroFloatAddress, 0.0f);
        StoreFloat(flow::kMusicFadeFromAddress, 0.8f);
        StoreFloat(flow::kMusicFadeToAddress, 0.2f);
        Store32(framework::kScreenEffectPointerAddress, Alloc(0x100, 16));
        managerTask_ = SpawnManagerStandIn();
        dim_.Returns(0);
    }
    GuestPtr<TaskNode> StartMode(GuestAddress start, GuestAddress update) {
        return SpawnModeTaskUnder(managerTask_, start, update);
    }
    // The element the start spawned: the mode task's child.
    GuestPtr<TaskNode> Element(GuestPtr<TaskNode> mode) {
        for (GuestPtr<TaskNode> t = manager_->firstActive; t; t = t->next)
            if (!framework::IsFreeTask(t) && t->parent == mode) return t;
        return GuestPtr<TaskNode>();
    }

    GuestPtr<TaskNode> managerTask_;
    FakeRoutine<uint32_t()> dim_{&framework::DimUpdate};
    FakeRoutine<void(int32_t, int32_t, int32_t, int32_t)> music_{&sound::PlayMusicTrack};
    FakeRoutine<void(float, float, int32_t, int32_t)> volume_{&sound::SetMusicVolume};
    FakeRoutine<void(int32_t)> front_{&progress::RequestModeSixteen};
    FakeRoutine<uint8_t()> doneA_{&frontend::IsPictureGalleryExitRequested};
    FakeRoutine<uint8_t()> doneB_{&frontend::IsGalleryExitRequested};
    FakeRoutine<uint32_t()> flagA_{&text::GetScreenFlagByteA};
    FakeRoutine<uint32_t()> flagB_{&text::GetScreenFlagByteB};
    // The elements' own routines answer at once.
    FakeRoutine<void(GuestPtr<TaskNode>)> a0_{&frontend::StartPictureGalleryGroup0},
        a1_{&frontend::StartPictureGalleryGroup1}, a2_{&frontend::StartPictureGalleryGroup2},
        aUpdate_{&frontend::UpdatePictureGallery}, aEnd_{&frontend::EndPictureGallery},
        b0_{&frontend::StartItemGallery}, bUpdate_{&frontend::UpdateItemGallery}, bEnd_{&frontend::EndItemGallery},
        e0_{&text::BeginCharacterPresentation}, eUpdate_{&text::RunCharacterPresentation},
        eEnd_{&text::EndCharacterPresentation};
    FakeRoutine<void()> c0_{&text::BeginPresentationOne}, cUpdate_{&text::RunPresentationOne},
        cEnd_{&text::EndPresentationOne}, d0_{&text::BeginPresentationTwo}, dUpdate_{&text::RunPresentationTwo},
        dEnd_{&text::EndPresentationTwo};
};

TEST_F(ElementScreenTest, EachStartSpawnsItsElementWithItsMusicAndSceneKind) {
    struct Case {
        GuestAddress start;
        int32_t word24;
        GuestAddress elementStart;  // 0: no element
        bool music, laysOut;
    };
    const std::vector<Case> cases = {
        {GUEST_ADDRESS_OF(flow::StartElementScreenA), 11, GUEST_ADDRESS_OF(frontend::StartPictureGalleryGroup0), true,
         true},
        {GUEST_ADDRESS_OF(flow::StartElementScreenA), 12, GUEST_ADDRESS_OF(frontend::StartPictureGalleryGroup1), true,
         true},
        {GUEST_ADDRESS_OF(flow::StartElementScreenA), 13, GUEST_ADDRESS_OF(frontend::StartPictureGalleryGroup2), true,
         true},
        {GUEST_ADDRESS_OF(flow::StartElementScreenA), 14, 0, true, true},
        {GUEST_ADDRESS_OF(flow::StartElementScreenB), 0, GUEST_ADDRESS_OF(frontend::StartItemGallery), true, false},
        {GUEST_ADDRESS_OF(flow::StartElementScreenC), 0, GUEST_ADDRESS_OF(text::BeginPresentationOne), false, true},
        {GUEST_ADDRESS_OF(flow::StartElementScreenD), 0, GUEST_ADDRESS_OF(text::BeginPresentationTwo), false, true},
        {GUEST_ADDRESS_OF(flow::StartElementScreenE), 0, GUEST_ADDRESS_OF(text::BeginCharacterPresentation), false,
         true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        flow::GetGameState()->word24 = c.word24;
        flow::GetGameState()->sceneKind = 0;
        flow::SetupModeMemoryLayout(0);
        const size_t songs = music_.callCount();
        GuestPtr<TaskNode> mode = StartMode(c.start, 0);
        GuestPtr<TaskNode> element = Element(mode);
        EXPECT_EQ(element.Address() != 0, c.elementStart != 0);
        if (element) {
            EXPECT_EQ(element->wordA, c.elementStart);
            EXPECT_EQ(element->descriptor.Address(), framework::kGenericTaskDescriptorAddress);
        }
        EXPECT_EQ(music_.callCount() - songs, c.music ? 1u : 0u);
        if (c.music) {
            EXPECT_EQ(std::get<0>(music_.calls().back()), flow::kElementScreenMusic);
        }
        EXPECT_EQ(Load32(flow::kMemoryModeAddress), c.laysOut ? 1u : 0u);
        EXPECT_EQ(flow::GetGameState()->sceneKind, 6);
        mode->command = framework::kTaskCommandEnd;
        Frame();
    }
}

TEST_F(ElementScreenTest, ScreensAAndBFadeInThenWaitForTheirElement) {
    for (bool screenA : {true, false}) {
        SCOPED_TRACE(screenA);
        auto& done = screenA ? doneA_ : doneB_;
        done.Returns(0);
        const size_t fronts = front_.callCount();
        GuestPtr<TaskNode> mode = StartMode(
            0, screenA ? GUEST_ADDRESS_OF(flow::UpdateElementScreenA) : GUEST_ADDRESS_OF(flow::UpdateElementScreenB));
        dim_.Returns(1);  // a ramp runs: the screen waits, uncounted
        Frame();
        EXPECT_EQ(mode->word44, 0u);
        dim_.Returns(0);
        input::PadTime()->frameHoldRequest = 1;
        flow::GetModeControl()->fade.fadeMode = 0;
        Frame();
        EXPECT_EQ(flow::GetModeControl()->fade.fadeMode, 2);
        EXPECT_EQ(input::PadTime()->frameHoldRequest, 0);
        for (int i = 0; i < 20; ++i) Frame();
        EXPECT_EQ(front_.callCount(), fronts);
        done.Returns(1);
        Frame();
        ASSERT_EQ(front_.callCount(), fronts + 1);
        EXPECT_EQ(std::get<0>(front_.calls().back()), 6);
        EXPECT_EQ(volume_.calls().back(), std::make_tuple(0.8f, 0.0f, 30, 1));
        mode->command = framework::kTaskCommandEnd;
        Frame();
    }
}

TEST_F(ElementScreenTest, ScreensCAndDCannotBeLeftInTheirFirstThirtyOneFrames) {
    GuestPtr<input::PadInputRecord> pad(framework::GetPlayerRecordSlot());
    ASSERT_TRUE(pad);
    FakeRoutine<int32_t(int32_t, float)> sound(&sound::PlaySoundEffect);
    GuestPtr<TaskNode> mode = StartMode(0, GUEST_ADDRESS_OF(flow::UpdateElementScreenCD));
    flagA_.Returns(1);
    pad->pressed = 0x20;
    for (int i = 0; i < 31; ++i) Frame();  // counts 0..30
    EXPECT_EQ(front_.callCount(), 0u);
    // A press counts only while the element's ready byte is set.
    flagA_.Returns(0);
    Frame();
    EXPECT_EQ(front_.callCount(), 0u);
    flagA_.Returns(1);
    pad->pressed = 0;
    Frame();
    EXPECT_EQ(front_.callCount(), 0u);
    pad->pressed = 0x20;
    Frame();
    ASSERT_EQ(front_.callCount(), 1u);
    EXPECT_EQ(volume_.calls().back(), std::make_tuple(0.8f, 0.2f, 0, 1));
    EXPECT_EQ(sound.callCount(), 1u);
    // The element's second byte leaves without a press.
    pad->pressed = 0;
    flagB_.Returns(1);
    Frame();
    EXPECT_EQ(front_.callCount(), 2u);
    mode->command = framework::kTaskCommandEnd;
    Frame();
}

}  // namespace
