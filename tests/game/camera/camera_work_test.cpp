// Camera works: installation, resets, the status words, the table reset, the
// shot dispatch, the side test and the drift and midpoint works.
#include "camera_work_fixture.h"
#include "game/camera/camera_shots.h"
#include "game/camera/camera_tracks.h"
#include "game/camera/directed_works.h"
#include "game/framework/offset_table.h"
#include "game/opponent/cpu_records.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "support/log_capture.h"

namespace game::camera::testing {
namespace {

using guest::testing::FakeRoutine;

class CameraWorkTest : public WorkTest {};

GuestAddress UpdateOf(GuestAddress work) { return Load32(Load32(work) + 4 * kWorkSlotUpdate); }

TEST_F(CameraWorkTest, InstallationTakesKindsOneToSixteen) {
    GuestPtr<CameraWorkTable> table = GetCameraWorkTable();
    struct Case {
        int32_t kind;
        GuestAddress update;
    } cases[] = {
        {1, GUEST_ADDRESS_OF(UpdateChildBlendWork)},
        {2, GUEST_ADDRESS_OF(UpdateApproachCameraWork)},
        {3, GUEST_ADDRESS_OF(UpdateStageTrackWorkOutsideMenu)},
        {4, GUEST_ADDRESS_OF(UpdateChild3DriftWork)},
        {5, GUEST_ADDRESS_OF(IgnoreCameraWork)},
        {6, GUEST_ADDRESS_OF(UpdateDirectorCameraWork)},
        {7, GUEST_ADDRESS_OF(UpdateSideDollyCameraWork)},
        {8, GUEST_ADDRESS_OF(UpdatePresetOrbitCameraWork)},
        {9, GUEST_ADDRESS_OF(UpdateOrbitCameraWork)},
        {10, GUEST_ADDRESS_OF(UpdateFighterMidpointWork)},
        {13, GUEST_ADDRESS_OF(UpdateStageTrackWork)},
        {11, GUEST_ADDRESS_OF(UpdateSwayCameraWork)},
        {12, GUEST_ADDRESS_OF(UpdateHandOverCameraWork)},
        {14, GUEST_ADDRESS_OF(UpdateResetTrackWork)},
        {16, GUEST_ADDRESS_OF(UpdateFreeTrackWork)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        GuestPtr<CameraWork> body(GetCameraWorkTable().Address() + offsetof(CameraWorkTable, bodies) +
                                  3 * kCameraWorkBodySize);
        body->countdown = 7;
        body->enabled = 0;
        InstallCameraWork(table, 3, c.kind);
        EXPECT_EQ(table->kinds[3], c.kind);
        EXPECT_EQ(GetCameraWorkSlot(table, 3), body.Address());
        EXPECT_EQ(body->enabled, 1);
        EXPECT_EQ(body->countdown, c.kind == 2 ? 30 : 7);
        EXPECT_EQ(UpdateOf(body.Address()), c.update);
    }
    // Kinds outside 1..16 and slots past the table install nothing.
    for (int32_t kind : {0, 17, -1}) {
        InstallCameraWork(table, 4, kind);
        EXPECT_EQ(table->kinds[4], 0);
        EXPECT_EQ(table->slots[4].Address(), 0u);
    }
    InstallCameraWork(table, 9, 3);
    EXPECT_EQ(table->kinds[8], 1);
}

TEST_F(CameraWorkTest, TableResetEmptiesTheDirectedSlotsAndInstallsThePermanentWork) {
    GuestPtr<CameraWorkTable> table = GetCameraWorkTable();
    InstallCameraWork(table, 3, 13);
    InstallCameraWork(table, 5, 8);
    Permanent()->blendMode = 3;
    Store32(kPermanentCameraWorkWordAddress, 0);
    InitCameraWorkTable(table);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(table->kinds[i], 0) << i;
    EXPECT_NE(table->slots[3].Address(), 0u);  // pointers stay
    EXPECT_EQ(table->kinds[8], 1);
    EXPECT_EQ(table->slots[8].Address(), Permanent().Address());
    EXPECT_EQ(Permanent()->blendMode, 1);
    EXPECT_EQ(Load32(kPermanentCameraWorkWordAddress), Permanent().Address());
}

TEST_F(CameraWorkTest, MatchStartResetSetsTheDirectionWords) {
    g_cameraWorkImageData.eventFloatStartA = 3.0f;
    g_cameraWorkImageData.eventFloatStartB = 4.0f;
    // Root bones: fighter 0's above the height floor, fighter 1's below it.
    camera::g_viewSidesImageData.rootHeightFloor = 0.5f;
    const float roots[2][3] = {{1.0f, 2.0f, 3.0f}, {-4.0f, 0.25f, 6.0f}};
    for (int i = 0; i < 2; ++i) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
        f->boneSetIndex = 1;
        const GuestAddress row =
            f.Address() + static_cast<GuestAddress>(offsetof(fight::FighterRecord, boneSets)) + 16384u + 64u + 48u;
        for (int k = 0; k < 3; ++k) StoreFloat(row + 4u * k, roots[i][k]);
    }
    CameraStateWords& s = *GetCameraStateWords();
    s.eventFlag = 9;
    s.viewer.requestedPhase = 2;
    s.viewer.appliedPhase = 3;
    s.viewer.restart = 1;
    controller_->finishRamp = 1;
    *CameraWorkFlags() = 2;
    Permanent()->orbitRunning = 1;
    Permanent()->resetTrackReady = 1;
    Permanent()->trackLoaded = 1;
    Permanent()->fighterTrackReadyB = 1;
    InitCameraWorkRecords();
    EXPECT_EQ(s.eventWord, 0);
    EXPECT_FLOAT_EQ(s.eventFloatA, 3.0f);
    EXPECT_FLOAT_EQ(s.eventFloatB, 0.5f);
    EXPECT_FLOAT_EQ(s.eventFloatC, 4.0f);
    EXPECT_FLOAT_EQ(s.eventFloatD, 0.5f);
    EXPECT_EQ(s.eventEnable, 1);
    EXPECT_EQ(s.eventFlag, 0);
    EXPECT_EQ(controller_->finishRamp, 0);
    EXPECT_EQ(*CameraWorkFlags(), 0);
    EXPECT_EQ(Permanent()->orbitRunning, 0);
    EXPECT_EQ(Permanent()->resetTrackReady, 0);
    EXPECT_EQ(Permanent()->trackLoaded, 0);
    EXPECT_EQ(Permanent()->fighterTrackReadyB, 1);
    EXPECT_EQ(s.viewer.requestedPhase, 0);
    EXPECT_EQ(s.viewer.appliedPhase, 0);
    EXPECT_EQ(s.viewer.restart, 1);
    // Both fighters' root positions are stored, the height floored.
    const float expect[2][3] = {{1.0f, 2.0f, 3.0f}, {-4.0f, 0.5f, 6.0f}};
    for (int i = 0; i < 2; ++i) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(f->position[k], expect[i][k]) << i << " " << k;
    }
}

TEST_F(CameraWorkTest, ResetsOfTheTrackWorkAndThePermanentWork) {
    GuestPtr<CameraWorkTable> table = GetCameraWorkTable();
    InstallCameraWork(table, 3, 16);
    GuestPtr<TrackCameraWork> w = TrackCameraWorkBody();
    GuestPtr<PermanentCameraWork> p = Permanent();
    p->fighterTrackReadyA = 1;
    p->fighterTrackReadyB = 1;
    p->trackLoaded = 1;
    p->resetTrackReady = 1;
    p->orbitRunning = 1;
    *CameraWorkFlags() = 1;
    ResetCameraWorkBlocks();
    EXPECT_EQ(*CameraWorkFlags(), 0);
    EXPECT_EQ(p->trackLoaded + p->resetTrackReady + p->orbitRunning, 0);
    EXPECT_EQ(p->fighterTrackReadyA + p->fighterTrackReadyB, 2);

    w->trackRefY = 7.0f;
    w->trackBase.w = 8.0f;
    w->trackYaw = 0.3f;
    w->work.time = 12.0f;
    w->work.enabled = 0;
    *CameraFlagWord() = 1;
    p->work.enabled = 0;
    ResetCameraWorkState();
    EXPECT_EQ(w->trackKind, 1);
    EXPECT_EQ(w->layoutWord, 2);
    EXPECT_EQ(w->trackChild, 3);
    EXPECT_FLOAT_EQ(w->work.time, 0.0f);
    EXPECT_FLOAT_EQ(w->trackYaw, 0.0f);
    EXPECT_FLOAT_EQ(w->trackRefY, 7.0f);
    EXPECT_FLOAT_EQ(w->trackBase.w, 8.0f);
    EXPECT_EQ(w->work.enabled, 1);
    EXPECT_EQ(*CameraFlagWord(), 0);
    EXPECT_EQ(p->resetTrackReady, 1);
    EXPECT_EQ(p->work.enabled, 1);

    // The fighter reset: entry 2 of the fighter's block, placed at the fighter.
    GuestAddress block = Alloc(256);
    Store32(block + 4, 16), Store32(block + 8, 20), Store32(block + 12, 24), Store32(block + 16, 24 + 32 + 28);
    Store16(block + 24 + 4, 1);  // one key
    AttachFighterCameraDataAlt(f1_, block);
    EXPECT_EQ(f1_->cameraTrackBlock, block);
    w->subject = f1_;
    for (int i = 0; i < 4; ++i) f1_->position[i] = 1.0f + static_cast<float>(i);
    f1_->facingYaw = 0.375f;
    p->trackHeader = 0x1234;
    p->fighterTrackReadyA = 0;
    ResetCameraWorkForFighter();
    EXPECT_EQ(w->layoutWord, 5);
    EXPECT_EQ(w->trackKind, 1);
    EXPECT_EQ(w->trackLoop, 0);
    EXPECT_EQ(w->trackBlock, block + 24);
    EXPECT_EQ(p->trackData, block + 24);
    EXPECT_EQ(p->trackHeader, 0u);
    EXPECT_FLOAT_EQ(w->trackBase.x, 1.0f);
    EXPECT_FLOAT_EQ(w->trackBase.w, 4.0f);
    EXPECT_FLOAT_EQ(w->trackYaw, 0.375f);
    EXPECT_EQ(p->fighterTrackReadyA, 1);
    AttachFighterCameraData(f0_, block);
    EXPECT_EQ(p->fighterTrackReadyB, 1);
}

TEST_F(CameraWorkTest, AFighterBlockWhoseKeysDoNotFitIsNotPlayed) {
    InstallCameraWork(GetCameraWorkTable(), 3, 16);
    GuestPtr<TrackCameraWork> w = TrackCameraWorkBody();
    GuestAddress block = Alloc(256);
    Store32(block + 4, 16), Store32(block + 8, 20), Store32(block + 12, 24), Store32(block + 16, 24 + 32 + 28);
    Store16(block + 24 + 4, 2);  // two keys claimed, room for one
    f0_->cameraTrackBlock = block;
    w->subject = f0_;
    guest::testing::LogCapture log("io");
    StartFighterTrackWork(w);
    EXPECT_EQ(w->trackBlock, 0u);
    EXPECT_EQ(Permanent()->trackData, 0u);
    EXPECT_FALSE(log.CategoryLines().empty());
}

TEST_F(CameraWorkTest, StatusWords) {
    SetCameraFlag();
    EXPECT_EQ(Load32(0x825591A4), 1u);
    ClearCameraFlag();
    EXPECT_EQ(Load32(0x825591A4), 0u);
    SetCameraWorkDataBuffer(0x20400000);
    EXPECT_EQ(Permanent()->trackHeader, 0x20400000u);
    EXPECT_EQ(Permanent()->trackData, 0x20400000u + 72);
    // Ready: only game mode 14 with a front-end object answers 1 by itself.
    struct Case {
        int16_t mode;
        GuestAddress object;
        int32_t loaded, ready;
    } cases[] = {{14, 0x1000, 0, 1}, {14, 0, 0, 0}, {14, 0, 1, 1}, {13, 0x1000, 0, 0}, {13, 0, 1, 1}};
    for (const Case& c : cases) {
        flow::GetGameState()->gameMode = c.mode;
        SetFrontEndObject(c.object);
        Permanent()->trackLoaded = c.loaded;
        EXPECT_EQ(IsCameraWorkDataReady(), c.ready);
        EXPECT_EQ(IsCameraWorkDataLoaded(), c.loaded);
    }
    CameraStateWords& s = *GetCameraStateWords();
    s.viewer.restart = 1;
    ViewerCameraTaskStart(GuestPtr<framework::TaskNode>());
    EXPECT_EQ(s.viewer.running, 1);
    s.viewer.rates = 2.0f;
    ViewerCameraTaskEnd(GuestPtr<framework::TaskNode>());
    EXPECT_EQ(s.viewer.running + s.viewer.restart, 0);
    EXPECT_FLOAT_EQ(s.viewer.rates, 0.0f);
    s.tracking.restart = 1;
    TrackingCameraTaskStart(GuestPtr<framework::TaskNode>());
    EXPECT_EQ(s.tracking.running, 1);
    TrackingCameraTaskEnd(GuestPtr<framework::TaskNode>());
    EXPECT_EQ(s.tracking.running + s.tracking.restart, 0);
}

TEST_F(CameraWorkTest, DestroyingAWorkPutsTheBaseClassBack) {
    constexpr GuestAddress kFreeHookRoutine = 0x82660200;
    FakeRoutine<void(GuestAddress)> free_{kFreeHookRoutine};
    Store32(platform::kFreeHook, kFreeHookRoutine);
    GuestAddress work = Permanent().Address();
    EXPECT_EQ(DestroyCameraWork(work, 0), work);
    EXPECT_EQ(Load32(work), CameraWorkClassTable(0));
    EXPECT_EQ(free_.callCount(), 0u);
    GuestAddress heap = Alloc(64);
    DestroyCameraWork(heap, 1);
    EXPECT_EQ(free_.callCount(), 1u);
}

TEST_F(CameraWorkTest, ShotDispatchNeedsBothGateWords) {
    // The shot updates act visibly here: with child 3 a class-1 node and no
    // fight camera in child 0 the orbit shot ends and releases itself, and
    // with CameraWorkFlags 0 the fighter shot is stopped (state 4, mode kept).
    Build(3, 1, 0.0f);
    InstallCameraWork(GetCameraWorkTable(), 3, 9);
    GuestPtr<ShotCameraWork> work = ShotCameraWorkBody();
    struct Case {
        int32_t running, active, mode;
        int32_t state, modeAfter;
    } cases[] = {{0, 1, 0, 0, 0}, {1, 0, 1, 0, 1}, {1, 1, 0, 4, kNoShotMode},
                 {1, 1, 1, 4, 1}, {1, 1, 2, 0, 2}, {1, 1, kNoShotMode, 0, kNoShotMode}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Permanent()->orbitRunning = c.running;
        GetCameraStateWords()->shotCameraActive = c.active;
        *CameraWorkFlags() = 0;
        work->shotMode = c.mode;
        work->shotState = 0;
        work->track.work.enabled = 1;
        CallVirtual<void>(work.Address(), kWorkSlotUpdate);
        EXPECT_EQ(work->shotState, c.state);
        EXPECT_EQ(work->shotMode, c.modeAfter);
    }
}

TEST_F(CameraWorkTest, SideTestBySlotClass) {
    Build(1, 1, 0.0f);
    Build(2, 2, 0.0f);
    Build(3, 7, 0.0f);
    f0_->position[0] = 0.0f, f0_->position[2] = 0.0f;
    f1_->position[0] = 0.0f, f1_->position[2] = 4.0f;
    struct Case {
        int32_t slot;
        float x, z;
        int32_t side;
    } cases[] = {{1, 2.0f, 2.0f, 0}, {2, -2.0f, 2.0f, 1}, {3, 0.0f, 9.0f, 1}, {3, 1.0f, 9.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        CameraSetPosition(Slot(c.slot), c.x, 0.0f, c.z);
        EXPECT_EQ(TestCameraSideOfFighters(f0_, f1_, c.slot), c.side);
        if (c.x != 0.0f) {
            EXPECT_EQ(TestCameraSideOfFighters(f1_, f0_, c.slot), 1 - c.side);
        }
    }
    // An empty slot or one past 7 looks from (0, 0): on the line here.
    EXPECT_EQ(TestCameraSideOfFighters(f0_, f1_, 6), 1);
    EXPECT_EQ(TestCameraSideOfFighters(f0_, f1_, 9), 1);
    f0_->position[0] = -1.0f;
    EXPECT_EQ(TestCameraSideOfFighters(f0_, f1_, 9), 0);
}

// Operations a loader or a test put in the class tables' places are what the
// side test reaches: the controller's class-1 answer and the node's position
// getters.
TEST_F(CameraWorkTest, SideTestReachesReplacedClassOperations) {
    Build(1, 1, 0.0f);
    Build(3, 7, 0.0f);
    f0_->position[0] = 0.0f, f0_->position[2] = 0.0f;
    f1_->position[0] = 0.0f, f1_->position[2] = 4.0f;
    CameraSetPosition(Slot(1), 2.0f, 0.0f, 2.0f);
    CameraSetPosition(Slot(3), -2.0f, 0.0f, 2.0f);
    ASSERT_EQ(TestCameraSideOfFighters(f0_, f1_, 1), 0);
    {
        FakeRoutine classOne(&GetClassOneNode);
        classOne.Returns(Slot(3).Address());
        EXPECT_EQ(TestCameraSideOfFighters(f0_, f1_, 1), 1);
        ASSERT_EQ(classOne.callCount(), 1u);
        EXPECT_EQ(std::get<1>(classOne.calls()[0]), 1);
    }
    {
        FakeRoutine getX(&CameraGetPositionX);
        getX.Returns(-2.0f);
        EXPECT_EQ(TestCameraSideOfFighters(f0_, f1_, 1), 1);
        EXPECT_EQ(getX.callCount(), 1u);
    }
    f0_->position[0] = 1.0f;
    ASSERT_EQ(TestCameraSideOfFighters(f0_, f1_, 1), 0);
    {
        FakeRoutine getZ(&CameraGetPositionZ);
        getZ.Returns(-10.0f);
        EXPECT_EQ(TestCameraSideOfFighters(f0_, f1_, 1), 1);
        EXPECT_EQ(getZ.callCount(), 1u);
    }
    EXPECT_EQ(TestCameraSideOfFighters(f0_, f1_, 1), 0);
}

TEST_F(CameraWorkTest, TrackWorkStarts) {
    GuestPtr<TrackCameraWork> w = TrackCameraWorkBody();
    w->trackKind = 5;
    w->trackYaw = 0.5f;
    flow::GetGameState()->gameMode = 14;
    SetFrontEndObject(0x1000);
    StartStageTrackWork(w);
    EXPECT_EQ(w->trackKind, 5);  // the front-end scene keeps it
    SetFrontEndObject(0);
    StartStageTrackWork(w);
    EXPECT_EQ(w->trackKind, 0);
    EXPECT_EQ(w->trackLoop, 1);
    EXPECT_EQ(w->trackChild, 3);
    EXPECT_EQ(w->layoutWord, 0);
    EXPECT_FLOAT_EQ(w->trackYaw, 0.0f);
    EXPECT_EQ(w->work.enabled, 1);
}

TEST_F(CameraWorkTest, DriftFeedsChildThreeAGrowingOffset) {
    Build(3, 1, 0.0f);
    GuestPtr<DriftCameraWork> d(TrackCameraWorkBody().Address());
    g_cameraWorkImageData.driftStep = 0.25f;
    g_cameraWorkImageData.driftLimit = 0.6f;
    d->driftVector[0] = 1.0f;
    d->driftVector[1] = 0.0f;
    d->driftVector[2] = 2.0f;
    for (int32_t mode : {1, 3}) {
        d->driftMode = mode;
        UpdateChild3DriftWork(d);
        EXPECT_FLOAT_EQ(d->driftVector[1], 0.0f);
        EXPECT_FLOAT_EQ(Slot(3)->lookAtOffset[0], 0.0f);
    }
    d->driftMode = 2;
    const float seen[] = {0.0f, 0.25f, 0.5f, 0.75f, 0.75f};
    for (float expected : seen) {
        UpdateChild3DriftWork(d);
        EXPECT_FLOAT_EQ(Slot(3)->lookAtOffset[1], expected);
        EXPECT_FLOAT_EQ(Slot(3)->lookAtOffset[2], 2.0f);
    }
    EXPECT_FLOAT_EQ(d->driftVector[1], 0.75f);  // stops at the first value not below the limit
}

TEST_F(CameraWorkTest, MidpointWorkFollowsTheFighters) {
    Build(7, 1, 0.0f);
    GuestPtr<MidpointCameraWork> m(TrackCameraWorkBody().Address());
    CameraWorkImageData& k = g_cameraWorkImageData;
    k.midpointDeadZone = 0.1f;
    k.midpointFollowRate = 0.5f;
    k.midpointPitchMin = -0.1f;
    k.midpointPitchMax = 0.1f;
    k.midpointHeightMax = 2.0f;
    k.midpointNearMargin = 1.0f;
    k.midpointFarFloor = 8.0f;
    m->work.enabled = 1;
    f0_->position[0] = 0.0f, f0_->position[1] = 0.0f, f0_->position[2] = 0.0f;
    f1_->position[0] = 4.0f, f1_->position[1] = 6.0f, f1_->position[2] = 0.1f;
    f0_->framingExtent = 2.0f;
    m->pitchClampOn = 1;
    m->distanceLimitsOn = 1;
    NodePtr node = Slot(7);
    node->targetPitch = 0.3f;
    node->targetDistance = 12.0f;
    UpdateFighterMidpointWork(m);
    EXPECT_FLOAT_EQ(m->followPoint[0], 1.0f);  // half way to x = 2
    EXPECT_FLOAT_EQ(m->followPoint[1], 1.5f);  // toward 3, then within [0.1, 2]
    EXPECT_FLOAT_EQ(m->followPoint[2], 0.0f);  // 0.05 away: inside the dead zone
    EXPECT_FLOAT_EQ(node->targetPitch, 0.1f);
    EXPECT_FLOAT_EQ(node->distanceLimits.min, 2.0f);
    EXPECT_FLOAT_EQ(node->distanceLimits.max, 12.0f);
    EXPECT_FLOAT_EQ(node->targetLookAt.x, 1.0f);
    EXPECT_FLOAT_EQ(node->targetLookAt.y, 1.5f);
    // The height never ends below the dead zone.
    f1_->position[1] = -10.0f;
    for (int i = 0; i < 5; ++i) UpdateFighterMidpointWork(m);
    EXPECT_FLOAT_EQ(m->followPoint[1], 0.1f);
    // Disabled: nothing moves.
    m->work.enabled = 0;
    f1_->position[0] = 40.0f;
    float x = m->followPoint[0];
    UpdateFighterMidpointWork(m);
    EXPECT_FLOAT_EQ(m->followPoint[0], x);
}

TEST_F(CameraWorkTest, AControllerNotYetBoundHasNoChildren) {
    Build(1, 6, 0.0f);
    *CameraCommandId() = 4;
    controller_->blendSet = BlendSetPtr();
    EXPECT_EQ(CameraGetChild(controller_, 1).Address(), 0u);
    EXPECT_EQ(GetCameraChildClass(controller_, 1), -1);
    // The interlude family then finds no class-6 child and does nothing.
    GuestAddress byte = Alloc(4);
    CameraForwardByteToChild(byte);
    SetCameraWorkValue(0.5f);
    AsParent([] { StartCameraTask(2.0f, 2.0f, 2.0f); });
    EXPECT_EQ(LiveTasks(), 1u);
    EXPECT_EQ(Permanent()->blendMode, 1);
}

}  // namespace
}  // namespace game::camera::testing
