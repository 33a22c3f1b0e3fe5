// Profile markers and the framework accessors.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "game/flow/scene_records.h"
#include "game/framework/accessors.h"
#include "game/framework/task.h"
#include "support/guest_fixture.h"

namespace game::framework::accessor_testing {

// Stand-ins for the routines of other subsystems, recording their arguments.
struct Calls {
    std::vector<std::vector<uint32_t>> markers;
    std::vector<uint32_t> sceneKinds;
    int voiceResets = 0;
    int32_t cameraKind = 0;
    uint32_t leftOfLine = 1;
};
Calls* g_calls = nullptr;

void FakeAppendTimingMarker(uint32_t log, uint32_t stamp, uint32_t colour, uint32_t kind) {
    g_calls->markers.push_back({log, colour, kind});
}
GUEST_ROUTINE(FakeAppendTimingMarker);
uint32_t FakeSetSceneKind(GuestAddress word, int32_t kind) {
    Store32(word, static_cast<uint32_t>(kind));
    g_calls->sceneKinds.push_back(static_cast<uint32_t>(kind));
    return 77;
}
GUEST_ROUTINE(FakeSetSceneKind);
void FakeResetVoiceSequence() { ++g_calls->voiceResets; }
GUEST_ROUTINE(FakeResetVoiceSequence);
int32_t FakeDominantCameraKind(GuestAddress) { return g_calls->cameraKind; }
GUEST_ROUTINE(FakeDominantCameraKind);
uint32_t FakeIsLeftOfLine(GuestAddress a, GuestAddress b) {
    return a == kFighterRecord0Address && b == kFighterRecord1Address ? g_calls->leftOfLine : 99;
}
GUEST_ROUTINE(FakeIsLeftOfLine);

namespace {

class AccessorTest : public guest::testing::GuestTest {
protected:
    AccessorTest() {
        g_calls = &calls_;
        saved_ = g_accessorServices;
        g_accessorServices.appendTimingMarker = GUEST_ADDRESS_OF(FakeAppendTimingMarker);
        g_accessorServices.setSceneKindForMode = GUEST_ADDRESS_OF(FakeSetSceneKind);
        g_accessorServices.resetVoiceSequence = GUEST_ADDRESS_OF(FakeResetVoiceSequence);
        g_accessorServices.getDominantCameraKind = GUEST_ADDRESS_OF(FakeDominantCameraKind);
        g_accessorServices.isLeftOfLineFromView = GUEST_ADDRESS_OF(FakeIsLeftOfLine);
        g_accessorServices.debugFlagsWord = Alloc(4);
        Store32(kCurrentViewAddress, Alloc(5040));
        StoreFloat(kWrapLowerBoundAddress, -0.5f);
    }
    ~AccessorTest() override {
        g_accessorServices = saved_;
        g_calls = nullptr;
    }
    Calls calls_;
    AccessorServices saved_;
};

TEST_F(AccessorTest, ProfileMarkerHighlightsTheSelectedGroup) {
    Store32(kTimingMarkerLogPointerAddress, 0x1234);
    flow::GetGameState()->profileGroupSelect = -3;
    ProfileMarker(0x11223344, 5);
    ProfileMarker(0x11223344, -3);
    Store32(g_accessorServices.debugFlagsWord, 0x02000000);
    ProfileMarker(0x11223344, -3);
    ASSERT_EQ(calls_.markers.size(), 3u);
    EXPECT_EQ(calls_.markers[0], (std::vector<uint32_t>{0x1234, 0x11223344, 0}));
    EXPECT_EQ(calls_.markers[1], (std::vector<uint32_t>{0x1234, 0x11223344, 2}));
    EXPECT_EQ(calls_.markers[2], (std::vector<uint32_t>{0x1234, 0xFFFFFFFF, 2}));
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
    calls_.cameraKind = 1;
    EXPECT_EQ(ViewSideOfFighterLine(), 1u);
    calls_.leftOfLine = 0;
    EXPECT_EQ(ViewSideOfFighterLine(), 0u);
    calls_.leftOfLine = 1;
    for (int32_t kind : {2, 3}) {
        calls_.cameraKind = kind;
        EXPECT_EQ(ViewSideOfFighterLine(), 0u);
    }
}

TEST_F(AccessorTest, PlayerRecordSlotFollowsTheControllingPlayer) {
    EXPECT_EQ(GetPlayerRecordSlot(), 0x825B3788u);
    GuestAddress fighter = Alloc(16);
    Store8(fighter + 2, 3);
    flow::GetGameState()->controllingPlayer = fighter;
    EXPECT_EQ(GetPlayerRecordSlot(), 0x825B3348u + 3 * 136);
}

TEST_F(AccessorTest, SceneKindSetters) {
    EXPECT_EQ(SetSceneKind6(), 77u);
    EXPECT_EQ(flow::GetGameState()->sceneKind, 6);
    EXPECT_EQ(SetSceneKind0(), 77u);
    EXPECT_EQ(calls_.sceneKinds, (std::vector<uint32_t>{6, 0}));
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
    ClearSceneVoiceState();
    EXPECT_EQ(calls_.voiceResets, 1);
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

}  // namespace
}  // namespace game::framework::accessor_testing
