// Profile markers and the framework accessors.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "game/camera/blend_set.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/accessors.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/screens.h"
#include "game/camera/view_sides.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/frame/timing_markers.h"
#include "game/render/view_records.h"
#include "game/sound/sound_loads.h"
#include "game/sound/sound_state.h"
#include "game/sound/voice_sequence.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/view_side.h"

namespace game::framework::accessor_testing {
namespace {

using guest::testing::FakeRoutine;

// The neighbours of other areas are faked for each test: they record their
// arguments and answer scripted results.
class AccessorTest : public guest::testing::GuestTest {
protected:
    AccessorTest() {
        Store32(render::kCurrentViewAddress, Alloc(5040));
        StoreFloat(kWrapLowerBoundAddress, -0.5f);
        // The active camera looks from fighter 0's left of the line to fighter 1.
        guest::testing::PlaceViewForSide(fight::kFighterRecord0Address, fight::kFighterRecord1Address, 1);
    }
    // Puts one child of class `kind` and weight 1.0 in slot 0 of the current
    // view's blend set, which makes it the dominant child.
    void SetDominantCameraClass(int32_t kind) {
        GuestAddress set = Load32(render::kCurrentViewAddress) + render::kViewCameraBlendSetOffset;
        GuestPtr<camera::CameraNode> child(Alloc(sizeof(camera::CameraNode)));
        child->classId = kind;
        child->weight = 1.0f;
        Store32(set + offsetof(camera::CameraBlendSet, children), child.Address());
    }
};

TEST_F(AccessorTest, ProfileMarkerHighlightsTheSelectedGroup) {
    const GuestAddress log = Alloc(sizeof(render::TimingMarkerLog), 16);
    Store32(render::kTimingMarkerLogPointerAddress, log);
    flow::GetGameState()->profileGroupSelect = -3;
    render::ProfileMarker(0x11223344, 5);
    render::ProfileMarker(0x11223344, -3);
    Store32(kDebugFlagsWord, 0x02000000);
    render::ProfileMarker(0x11223344, -3);
    GuestPtr<render::TimingMarkerLog> l(log);
    ASSERT_EQ(l->count, 3u);
    // The marker's colour keeps its three high bytes; the kind is the fourth.
    const uint32_t expected[] = {0x11223300, 0x11223302, 0xFFFFFF02};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_LE(static_cast<uint64_t>(l->markers[i].stamp), 0xFFFFFFFFu);  // the low 32 bits of the counter
        EXPECT_EQ(l->markers[i].colour, expected[i]);
    }
}

TEST_F(AccessorTest, WrapSignedUnitTable) {
    struct Case {
        float x, wrapped;
    };
    for (Case c : {Case{0.75f, -0.25f}, Case{0.5f, 0.5f}, Case{1.25f, 0.25f}, Case{-0.75f, 0.25f}, Case{-0.25f, -0.25f},
                   Case{0.0f, 0.0f}, Case{3.0e9f, 3.0e9f - 2147483648.0f}})
        EXPECT_EQ(WrapSignedUnit(c.x), c.wrapped) << c.x;
    EXPECT_TRUE(std::isnan(WrapSignedUnit(std::nanf(""))));
    EXPECT_EQ(CallGuest<float>(0x821AF850, 0.75f), -0.25f);
}

TEST_F(AccessorTest, DirectionFromAnglesPointsAlongZAtZero) {
    GuestPtr<be<float>> out(Alloc(12));
    DirectionFromAngles(out, 2.0f, 0.0f, 0.0f);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_TRUE(std::signbit(out[1].get()));
    EXPECT_EQ(out[2], 2.0f);
    CallGuest<void>(0x821AF8C0, out, 1.0f, 0.25f, 0.0f);  // a quarter turn: along +x
    EXPECT_NEAR(out[0], 1.0f, 1e-6f);
    EXPECT_NEAR(out[2], 0.0f, 1e-6f);
}

TEST_F(AccessorTest, ButtonComboNeedsAllHeldAndOnePressed) {
    GuestAddress record = Alloc(8);
    struct Case {
        uint32_t held, pressed, result;
    };
    for (Case c : {Case{9, 0, 0}, Case{9, 6, 0}, Case{9, 1, 1}, Case{9, 8, 1}, Case{8, 8, 0}, Case{0xFF, 9, 1}}) {
        Store32(record, c.held);
        Store32(record + 4, c.pressed);
        EXPECT_EQ(TestButtonCombo(record, 9), c.result) << c.held << " " << c.pressed;
    }
}

TEST_F(AccessorTest, ViewSideDependsOnTheCameraKind) {
    // An empty blend set has no dominant class (-1): the side test decides.
    EXPECT_EQ(camera::ViewSideOfFighterLine(), 1u);
    SetDominantCameraClass(1);
    EXPECT_EQ(camera::ViewSideOfFighterLine(), 1u);
    guest::testing::PlaceViewForSide(fight::kFighterRecord0Address, fight::kFighterRecord1Address, 0);
    EXPECT_EQ(camera::ViewSideOfFighterLine(), 0u);
    guest::testing::PlaceViewForSide(fight::kFighterRecord0Address, fight::kFighterRecord1Address, 1);
    for (int32_t kind : {2, 3}) {
        SetDominantCameraClass(kind);
        EXPECT_EQ(camera::ViewSideOfFighterLine(), 0u);
    }
    SetDominantCameraClass(6);
    EXPECT_EQ(camera::ViewSideOfFighterLine(), 1u);
}

TEST_F(AccessorTest, PlayerRecordSlotFollowsTheControllingPlayer) {
    EXPECT_EQ(GetPlayerRecordSlot(), 0x825B3788u);
    GuestAddress fighter = Alloc(16);
    Store8(fighter + 2, 3);
    flow::GetGameState()->controllingPlayer = fighter;
    EXPECT_EQ(GetPlayerRecordSlot(), 0x825B3348u + 3 * 136);
}

TEST_F(AccessorTest, SceneKindSetters) {
    // Both set the game state's scene kind afresh: its fields are reset and
    // the front end gets theme 0.
    flow::GetGameState()->opener = 1;
    flow::GetGameState()->sideStates[0] = 9;
    frontend::Screens()->screenSetId = 5;
    flow::SetSceneKind6();
    EXPECT_EQ(frontend::Screens()->screenSetId, 0);
    EXPECT_EQ(flow::GetGameState()->sceneKind, 6);
    EXPECT_EQ(flow::GetGameState()->opener, -1);
    EXPECT_EQ(flow::GetGameState()->sideStates[0], 0);
    flow::GetGameState()->opener = 1;
    frontend::Screens()->screenSetId = 5;
    CallGuest<void>(0x821AFFA8);  // SetSceneKind0 by its console address
    EXPECT_EQ(flow::GetGameState()->sceneKind, 0);
    EXPECT_EQ(flow::GetGameState()->opener, -1);
    EXPECT_EQ(frontend::Screens()->screenSetId, 0);
}

TEST_F(AccessorTest, ScenBuffersAlternateBelowArenaFourteen) {
    const GuestAddress base = 0x05000000;
    flow::GetNamedArena(14)->base = base;
    const GuestAddress buffer0 = base - 0x142000, buffer1 = base - 0xA1000;
    std::vector<GuestAddress> got;
    for (int i = 0; i < 4; ++i) got.push_back(GetAlternatingSceneBuffer(-1));
    EXPECT_EQ(got, (std::vector<GuestAddress>{buffer0, buffer1, buffer0, buffer1}));
    EXPECT_EQ(GetAlternatingSceneBuffer(7), buffer0);
    EXPECT_EQ(flow::GetGameState()->sceneBufferTurn, 1);
    EXPECT_EQ(GetAlternatingSceneBuffer(-1), buffer1);
    sound::SoundLoads()->voiceSequenceState = 5;
    sound::SoundState()->setKey[1] = 0x305;
    sound::ClearSceneVoiceState();
    EXPECT_EQ(sound::SoundLoads()->voiceSequenceState, -1) << "the voice sequence was reset";
    EXPECT_EQ(sound::SoundState()->setKey[1], -1);
    EXPECT_EQ(GetAlternatingSceneBuffer(-1), buffer0);
}

TEST_F(AccessorTest, SharedCounter) {
    CallGuest<void>(0x821AFDD8);
    CallGuest<void>(0x821AFDD8);
    CallGuest<void>(0x821AFDF0);
    EXPECT_EQ(GetSharedCounter(), 1);
    DecrementSharedCounter();
    DecrementSharedCounter();
    EXPECT_EQ(GetSharedCounter(), -1);
}

TEST_F(AccessorTest, WordAt24ReadsTheModeWord) {
    GuestAddress object = Alloc(32);
    Store32(object + 24, 4);
    EXPECT_EQ(GetWordAt24(object), 4u);
    EXPECT_EQ(CallGuest<uint32_t>(0x8245E260, object), 4u) << "reached by address";
}

}  // namespace
}  // namespace game::framework::accessor_testing
