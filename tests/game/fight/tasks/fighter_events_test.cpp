#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fight_task_fixture.h"
#include "game/camera/blend_set.h"
#include "game/camera/camera_work.h"
#include "game/fight/motion/hit_chain.h"
#include "game/fight/motion/hit_launch.h"
#include "game/fight/motion/layer_motions.h"
#include "game/fight/objects/object_face.h"
#include "game/fight/records/fighter_damage.h"
#include "game/fight/records/fighter_life.h"
#include "game/fight/skeleton/particle_chain.h"
#include "game/fight/tasks/fighter_body.h"
#include "game/fight/tasks/match_support.h"
#include "game/flow/scene_records.h"
#include "game/framework/offset_table.h"
#include "game/frontend/screens.h"
#include "game/progress/achievements.h"
#include "game/render/view_records.h"
#include "support/fake_routine.h"

namespace game::fight::testing {
namespace {

using guest::testing::FakeRoutine;

// Distinct values for the image constants the hit resolution reads.
struct Constant {
    GuestAddress address;
    float value;
};
constexpr Constant kConstants[] = {
    {0x820007CC, 0.0f},   {0x820007D0, 0.5f},  {0x820007E8, -1.0f}, {0x82013150, 2.0f},   {0x82003F90, 0.5f},
    {0x82003F68, 0.25f},  {0x82003FB4, 0.1f},  {0x82004130, 3.0f},  {0x82003F64, 5.0f},   {0x82000950, 0.75f},
    {0x82000924, 6.0f},   {0x8200092C, 7.0f},  {0x82008704, 8.0f},  {0x8200DED4, 9.0f},   {0x820079F4, 0.125f},
    {0x82012F9C, 0.375f}, {0x8201314C, 0.5f},  {0x82000948, 1.5f},  {0x82003F9C, 2.0f},   {0x82007034, 200.0f},
    {0x82000958, 0.01f},
};
constexpr GuestAddress kSecondMultipliers = 0x8252CF20;  // the contact value's multipliers by column
constexpr int kEntries = 4;                              // entries of the reaction table
constexpr int16_t kHeld = 8192;

class EventTaskTest : public FightTaskTest {
protected:
    EventTaskTest() {
        for (const Constant& c : kConstants) StoreFloat(c.address, c.value);
        for (int k = 0; k < 8; ++k) StoreFloat(kSecondMultipliers + 4u * k, 1.0f);
        fightData_ = OffsetBlock({16, 16, 16, 4 + 52 * kEntries});
        FighterShared()->sharedFightData = fightData_;
        table_ = framework::GetOffsetTableEntry(fightData_, 3) + 4;
        node_ = Alloc(sizeof(framework::TaskNode), 16);
        framework::Scheduler()->current = GuestPtr<framework::TaskNode>(node_);
        FighterTaskWork(node_)->fighterIndex = 0;
        FighterTaskWork(node_)->fighter = f0;
        Store32(render::kCurrentViewAddress, Alloc(sizeof(render::ViewRecord), 16));
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            f->active = 1;
            f->loadState1 = kLoadStateReady;
            f->loadState2 = kLoadStateReady;
            f->loadState3 = kLoadStateReady;
            FighterShared()->trackBound[f->fighterIndex] = 1;
            f->boneMatrices = f.Address() + kFighterBoneSetRingOffset;
            f->wallHitId = -1;
            f->damageUnit = 1.0f;
            f->health = 100.0f;
            f->params->attackScale = 1.0f;
            f->params->defenceScale = 1.0f;
            f->word171C = table_;
            f->stateCode = 1;
            for (int s = 0; s < 2; ++s) FighterSlot(f, s)->motionId = -1;
        }
        auto gs = flow::GetGameState();
        gs->matchRunning = 1;
        gs->sceneState = 2;
        gs->stateAtRun = 2;
        // The tuning table's contact rows: the code-6 count picks one.
        gs->levelWindowTable = Alloc(72 + 16 * 12);
        for (int row = 0; row < 12; ++row) StoreFloat(gs->levelWindowTable + 72u + 16u * row, 1.0f);
    }

    void Run() { UpdateFighterEvents(GuestPtr<framework::TaskNode>(node_)); }

    // A hit data record for fighter 0 with base damage 10 and reaction entry 1.
    GuestPtr<HitDataRecord> Hit() {
        GuestPtr<HitDataRecord> h(Alloc(sizeof(HitDataRecord)));
        h->baseDamage = 10;
        h->reactionEntry = 1;
        h->chainReactionEntry = 2;
        for (int i = 0; i < 5; ++i) h->recovery[i] = static_cast<int16_t>(60 + 2 * i);
        h->recoveryCopy = 76;
        for (int n = 0; n < kReactionVectorCount; ++n) h->vectors[n].speed = static_cast<int16_t>(100 + n);
        f0->contactRecord = h.Address();
        return h;
    }
    GuestPtr<ReactionEntry> Entry(int i) { return GuestPtr<ReactionEntry>(table_ + 52u * i); }
    int16_t Slot(GuestPtr<FighterRecord> f, int s) { return FighterSlot(f, s)->motionId; }

    GuestAddress table_ = 0, node_ = 0;
    // The tail's steps and the neighbours the resolution reaches.
    FakeRoutine<void(GuestPtr<FighterRecord>)> orientation{&ClassifyFighterBodyOrientation};
    FakeRoutine<void(GuestPtr<FighterRecord>)> sway{&StepFighterSwayPulse};
    FakeRoutine<void(GuestPtr<FighterRecord>)> layers{&UpdateFighterLayerMotions};
    FakeRoutine<void(GuestPtr<FighterRecord>)> fade{&UpdateFighterPartFade};
    FakeRoutine<void(GuestPtr<FighterRecord>)> life{&UpdateFighterLife};
    FakeRoutine<void(GuestPtr<FighterRecord>)> kinds{&AddReactionKindStats};
    FakeRoutine<void(GuestPtr<FighterAuxController>)> aux{&UpdateFighterAux};
    FakeRoutine<void(GuestPtr<FighterAuxController>)> auxLate{&AdvanceFighterAux};
    FakeRoutine<void(GuestPtr<FighterPoseBlock>, GuestPtr<Matrix44>, int32_t, int32_t)> blend{&BlendNodePoses};
    FakeRoutine<void(GuestPtr<FighterRecord>)> stat1{&AddMatchStat1};
    FakeRoutine<void(GuestPtr<FighterRecord>)> stat2{&AddMatchStat2};
    FakeRoutine<void(GuestPtr<FighterRecord>)> stat5{&AddMatchStat5};
    FakeRoutine<void(GuestPtr<FighterRecord>, GuestAddress, int32_t, float)> launch{&SetHitLaunchVelocity};
    FakeRoutine<void(GuestPtr<FighterRecord>, GuestAddress)> spin{&SetHitSpinAxis};
    FakeRoutine<void(GuestPtr<FighterRecord>)> freeze{&FreezeFighterRootMatrix};
    FakeRoutine<void(int32_t)> items{&frontend::MoveSharedMatchItems};
    FakeRoutine<int32_t(GuestAddress, GuestAddress)> award{&progress::TryAwardAchievement};
    FakeRoutine<void(GuestPtr<FighterRecord>, GuestPtr<be<int16_t>>)> effects{&SpawnContactEffects};
    FakeRoutine<void(GuestPtr<FighterRecord>)> pins{&PinChainTargetsToBones};
    FakeRoutine<void(GuestPtr<FighterRecord>, int32_t, int32_t)> damage{&ApplyPendingDamage};
    FakeRoutine<void(float, float, float)> cameraTask{&camera::StartCameraTask};
    FakeRoutine<void(GuestAddress)> cameraTarget{&camera::CameraForwardByteToChild};
    FakeRoutine<void(float)> cameraValue{&camera::SetCameraWorkValue};
};

// ---- the task's gates and tail ------------------------------------------------------------------

struct GateCase {
    const char* name;
    std::function<void(EventTaskTest&)> close;
};

class EventTaskGates : public EventTaskTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(EventTaskGates, AClosedGateSkipsTheWholeFrame) {
    GetParam().close(*this);
    f0->byteVariables[5] = 9;
    f0->hitResultCode = 4;
    Hit();
    Run();
    EXPECT_EQ(f0->variableBytesA[5], 0) << "no snapshot";
    EXPECT_EQ(f0->hitResultWork, 0) << "no resolution";
    EXPECT_EQ(orientation.callCount() + sway.callCount() + layers.callCount() + aux.callCount() + blend.callCount(),
              0u);
}

INSTANTIATE_TEST_SUITE_P(
    Gates, EventTaskGates,
    ::testing::Values(GateCase{"Inactive", [](EventTaskTest&) { GetFighterRecord(0)->active = 0; }},
                      GateCase{"SceneCopyFour", [](EventTaskTest&) { flow::GetGameState()->stateAtRun = 4; }},
                      GateCase{"NotReady", [](EventTaskTest&) { GetFighterRecord(0)->loadState1 = 1; }},
                      GateCase{"PoseNotReady", [](EventTaskTest&) { FighterShared()->trackBound[0] = 0; }},
                      GateCase{"SceneFour", [](EventTaskTest&) { flow::GetGameState()->sceneState = 4; }}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

TEST_F(EventTaskTest, AnOpenFrameRunsTheTailInOrder) {
    f0->byteVariables[5] = 9;
    f0->byteVariables[70] = 3;
    Run();
    EXPECT_EQ(f0->variableBytesA[5], 9);
    EXPECT_EQ(f0->variableBytesA[70], 3);
    for (auto* fake : {&orientation, &sway, &layers, &fade, &life, &kinds}) EXPECT_EQ(fake->callCount(), 1u);
    EXPECT_EQ(aux.callCount(), 1u);
    EXPECT_EQ(auxLate.callCount(), 1u);
    ASSERT_EQ(blend.callCount(), 1u);
    EXPECT_EQ(std::get<0>(blend.calls()[0]).Address(), f0.Address() + offsetof(FighterRecord, poseBlock));
    EXPECT_EQ(std::get<1>(blend.calls()[0]).Address(), f0->boneMatrices.get());
    EXPECT_EQ(std::get<2>(blend.calls()[0]), 0);
    EXPECT_EQ(std::get<0>(aux.calls()[0]).Address(), f0.Address() + offsetof(FighterRecord, aux));
}

TEST_F(EventTaskTest, AHeldFighterRunsOnlyTheHeldTail) {
    f0->holdFlag = 1;
    f0->byteVariables[5] = 9;
    f0->hitResultCode = 4;
    f0->combinedFlagFrames = 5;
    Hit();
    Run();
    EXPECT_EQ(f0->variableBytesA[5], 9);
    EXPECT_EQ(f0->hitResultWork, 0) << "no resolution";
    EXPECT_EQ(f0->combinedFlagFrames, 5);
    EXPECT_EQ(orientation.callCount(), 1u);
    EXPECT_EQ(sway.callCount(), 1u);
    EXPECT_EQ(aux.callCount(), 1u);
    ASSERT_EQ(blend.callCount(), 1u);
    EXPECT_EQ(std::get<2>(blend.calls()[0]), 1) << "the held byte";
    for (auto* fake : {&layers, &fade, &life, &kinds}) EXPECT_EQ(fake->callCount(), 0u);
    EXPECT_EQ(auxLate.callCount(), 0u);
}

TEST_F(EventTaskTest, WithoutThePairTaskTheHitIsNotReadButTheTailRuns) {
    flow::GetGameState()->matchRunning = 0;
    f0->hitResultCode = 4;
    f0->combinedFlagFrames = 5;
    f0->byteVariables[14] = 1;
    Hit();
    Run();
    EXPECT_EQ(f0->hitResultWork, 0);
    EXPECT_EQ(f0->combinedFlagFrames, 5);
    EXPECT_EQ(layers.callCount(), 1u);
}

TEST_F(EventTaskTest, CombinedFlagFramesCountARunOfByteVariable14) {
    const uint8_t run[] = {0, 1, 1, 1, 1, 0};
    const int32_t expected[] = {-1, 0, 1, 2, 3, -1};
    for (int i = 0; i < 6; ++i) {
        f0->byteVariables[14] = run[i];
        Run();
        EXPECT_EQ(f0->combinedFlagFrames, expected[i]) << "frame " << i;
    }
}

TEST_F(EventTaskTest, TheOptionCollapsesMatrix106) {
    flow::GetGameState()->short0A = 1;
    GetPlayerSetupTable()->entries[0].mask = 0x4;
    GetPlayerSetupTable()->entries[0].word034 = 0x4;
    GuestPtr<Matrix44> m(f0->boneMatrices + 6784);
    for (int i = 0; i < 4; ++i) m->m[i][i] = 2.0f;
    m->m[3][0] = 5.0f;
    Run();
    EXPECT_EQ(m->m[0][0], 0.0f);
    EXPECT_EQ(m->m[1][1], 0.0f);
    EXPECT_EQ(m->m[2][2], 0.0f);
    EXPECT_EQ(m->m[3][0], 5.0f) << "the translation stays";
    GetPlayerSetupTable()->entries[0].word034 = 0x8;  // another option bit: no collapse
    m->m[0][0] = 2.0f;
    Run();
    EXPECT_EQ(m->m[0][0], 2.0f);
}

// ---- the first half: extra codes, cancellations, the first dispatch ---------------------------

TEST_F(EventTaskTest, ExtraCodes) {
    // Byte variable 51 gives code 3 only with the damage lock off and the fighter in play.
    f0->byteVariables[51] = 1;
    Run();
    EXPECT_EQ(f0->hitResultCode, 3);
    f0->hitResultCode = 0;
    flow::GetGameState()->roundResult = 1;
    Run();
    EXPECT_EQ(f0->hitResultCode, 0);
    flow::GetGameState()->roundResult = 0;
    f0->byteVariables[51] = 0;
    // Byte variable 39 with short variable 17 at 2 or more: code 14.
    f0->byteVariables[39] = 1;
    f0->shortVariables[17] = 2;
    f0->hitResultCode = 5;
    Run();
    EXPECT_EQ(f0->hitResultCode, 14);
    f0->byteVariables[39] = 0;
    f0->byteVariables[14] = 0;
    // Code 13 once the time limit is reached on slot 0's clock (slot 1's with byte variable 14).
    f0->hitResultCode = 0;
    f0->byteVariables[50] = 1;
    f0->byteVariables[18] = 1;
    f0->latchedSlot1Clock = 10.0f;
    FighterSlot(f0, 0)->clock = 9.0f;
    Run();
    EXPECT_EQ(f0->hitResultCode, 0);
    FighterSlot(f0, 0)->clock = 10.0f;
    Run();
    EXPECT_EQ(f0->hitResultCode, 13);
}

TEST_F(EventTaskTest, Code11WhileTheOpponentHasAResultIsCancelledAfterTheReactionVector) {
    Hit();
    f0->action = GuestPtr<ActionRecord>(Alloc(sizeof(ActionRecord)));
    f0->hitResultCode = 11;
    f1->hitResultCode = 2;
    Run();
    EXPECT_EQ(f0->hitResultWork, 0);
    ASSERT_EQ(effects.callCount(), 1u);
    EXPECT_EQ(std::get<1>(effects.calls()[0]).Address(), f0->action.Address() + 8);
    EXPECT_EQ(stat5.callCount(), 0u) << "the dispatch does not run";
}

TEST_F(EventTaskTest, AnyResultWhileTheOpponentsIsCode8IsCancelledAndClearsTheContactFlags) {
    Hit();
    f0->hitResultCode = 4;
    f1->hitResultCode = 8;
    f0->partBlock.contactCount = 3;
    for (int i = 0; i < 5; ++i) f0->partEffectKinds[i] = 7;
    Run();
    EXPECT_EQ(f0->hitResultWork, 0);
    EXPECT_EQ(f0->partEffectKinds[2], 0);
    EXPECT_EQ(f0->partEffectKinds[3], 7);
    EXPECT_EQ(stat1.callCount(), 0u);
}

TEST_F(EventTaskTest, AContactCountPastTheFlagBytesClearsOnlyTheFlags) {
    // The console clears as many bytes as the count says, into the fields after them.
    Hit();
    f0->hitResultCode = 4;
    f1->hitResultCode = 8;
    f0->partBlock.contactCount = 1000;
    f0->actionEndRequest = 3;
    for (uint8_t& b : f0->partEffectKinds) b = 7;
    Run();
    for (uint8_t b : f0->partEffectKinds) EXPECT_EQ(b, 0);
    EXPECT_EQ(f0->actionEndRequest, 3);
}

// What the first dispatch did, per code.
struct FirstRow {
    int32_t code;
    int32_t defaults;      // +5544 added
    int32_t code6;         // +5548 after one result
    size_t stat1, stat2, stat5;
    size_t awards;         // achievement attempts (the chain achievement needs 4 hits: none here)
    bool opponentChainReset;
    int16_t short9;        // short variable 9 right after the dispatch (-1: untouched)
    bool camera;
};

class FirstDispatch : public EventTaskTest, public ::testing::WithParamInterface<FirstRow> {};

TEST_P(FirstDispatch, Row) {
    const FirstRow& row = GetParam();
    Hit();
    f0->hitResultCode = row.code;
    f0->shortVariables[9] = -1;
    f1->word15C8 = 7;
    f1->attackValues[2] = 8;  // code 1: the extra reaction and achievement 3
    Run();
    EXPECT_EQ(f0->comboWord15A8, row.defaults);
    EXPECT_EQ(f0->contactRow, row.code6);
    EXPECT_EQ(stat1.callCount(), row.stat1);
    EXPECT_EQ(stat2.callCount(), row.stat2);
    EXPECT_EQ(stat5.callCount(), row.stat5);
    EXPECT_EQ(award.callCount(), row.awards);
    EXPECT_EQ(f1->word15C8 == 1, row.opponentChainReset);
    EXPECT_EQ(cameraTask.callCount(), row.camera ? 1u : 0u);
    if (row.short9 >= 0) {
        EXPECT_EQ(f0->shortVariables[9], row.short9);
    }
}


//                              code defaults code6 stat1 stat2 stat5 awards reset short9 camera
INSTANTIATE_TEST_SUITE_P(Codes, FirstDispatch,
                         ::testing::Values(FirstRow{1, 0, 0, 0, 1, 0, 1, true, 22, false},
                                           FirstRow{2, 0, 0, 0, 0, 0, 0, false, -1, false},
                                           FirstRow{3, 1, 0, 1, 0, 0, 2, true, -1, false},
                                           FirstRow{4, 1, 0, 1, 0, 0, 2, true, -1, false},
                                           FirstRow{5, 1, 0, 1, 0, 0, 2, true, -1, false},
                                           FirstRow{6, 1, 1, 1, 0, 0, 2, true, -1, false},
                                           FirstRow{7, 1, 0, 1, 0, 0, 2, true, -1, false},
                                           FirstRow{8, 0, 0, 0, 0, 0, 0, true, -1, true},
                                           FirstRow{9, 1, 0, 1, 0, 0, 2, true, -1, false},
                                           FirstRow{10, 0, 0, 0, 0, 0, 0, false, -1, false},
                                           FirstRow{11, 0, 0, 0, 0, 1, 2, false, 20, true},
                                           FirstRow{12, 0, 0, 0, 0, 0, 0, true, 19, false},
                                           FirstRow{13, 0, 0, 0, 0, 0, 0, false, -1, false},
                                           FirstRow{14, 0, 0, 0, 0, 0, 0, false, -1, false},
                                           FirstRow{15, 0, 0, 0, 0, 0, 0, false, -1, false},
                                           FirstRow{16, 1, 0, 1, 0, 0, 2, true, -1, false}),
                         [](const ::testing::TestParamInfo<FirstRow>& info) {
                             return "Code" + std::to_string(info.param.code);
                         });

TEST_F(EventTaskTest, Code6CountsUpToTen) {
    Hit();
    for (int i = 0; i < 12; ++i) {
        f0->hitResultCode = 6;
        Run();
    }
    EXPECT_EQ(f0->contactRow, 10);
    EXPECT_EQ(f0->comboWord15A8, 12) << "each one also counts as a default result";
}

TEST_F(EventTaskTest, TheCameraStepsTargetAndStayOutWhileChild1Weighs) {
    Hit();
    f0->hitResultCode = 8;
    Run();
    ASSERT_EQ(cameraTarget.callCount(), 1u);
    EXPECT_EQ(std::get<0>(cameraTarget.calls()[0]), f1.Address()) << "code 8 turns to the opponent";
    EXPECT_EQ(std::get<0>(cameraValue.calls()[0]), 0.75f);
    EXPECT_EQ(cameraTask.calls()[0], std::make_tuple(7.0f, 6.0f, 6.0f));
    f0->hitResultCode = 11;
    Run();
    ASSERT_EQ(cameraTarget.callCount(), 2u);
    EXPECT_EQ(std::get<0>(cameraTarget.calls()[1]), f0.Address());
    EXPECT_EQ(cameraTask.calls()[1], std::make_tuple(8.0f, 7.0f, 9.0f));
    // With child 1 of the view's camera weighing in, nothing starts.
    const GuestAddress set = Load32(render::kCurrentViewAddress) + render::kViewCameraBlendSetOffset;
    camera::BlendSetPtr blendSet(set);
    GuestPtr<camera::CameraNode> child(Alloc(sizeof(camera::CameraNode), 16));
    child->weight = 0.5f;
    blendSet->children[1] = child;
    f0->hitResultCode = 8;
    Run();
    EXPECT_EQ(cameraTask.callCount(), 2u);
}

TEST_F(EventTaskTest, AGuardedOpponentKeepsItsHitChain) {
    Hit();
    f1->params->flags = 0x200;  // bit 9
    f1->word15C8 = 7;
    f0->hitResultCode = 4;
    Run();
    EXPECT_EQ(f1->word15C8, 7);
    ResetFighterHitChain(f1, 0);  // without the flag the chain is reset whatever the bits
    EXPECT_EQ(f1->word15C8, 1);
    EXPECT_EQ(f1->word15C4, 0);
    EXPECT_EQ(f1->attackBonus, 0);
    EXPECT_EQ(f1->attackContactValue, 1.0f);
}

TEST_F(EventTaskTest, BaseDamageAndHitCounts) {
    GuestPtr<HitDataRecord> h = Hit();
    f0->damageUnit = 2.0f;
    f0->damageApplied = 4.0f;
    f0->damageFraction = 0.5f;
    f0->stateCode = 3;
    f0->word15BC = 2;
    f0->hitResultCode = 3;
    Run();
    EXPECT_EQ(f0->baseDamage, 20.0f);
    EXPECT_EQ(f0->damageApplied, 0.0f);
    EXPECT_EQ(f0->damageFraction, 0.0f);
    EXPECT_EQ(f0->count15B8, 3);
    EXPECT_EQ(f0->word15BC, 3);
    f0->stateCode = 1;
    f0->hitResultCode = 3;
    Run();
    EXPECT_EQ(f0->word15BC, 3) << "the highest stays";
    (void)h;
}

TEST_F(EventTaskTest, Code14TakesItsDamageFromTheContinuousDamageAndAppliesNone) {
    Hit();
    f0->baseDamage = 3.0f;
    f0->damageFraction = 0.25f;
    f0->damageApplied = 1.0f;
    f0->hitResultCode = 14;
    Run();
    // base x 2.0 - base x 0.25 in one fused step; the damage step leaves it.
    EXPECT_EQ(f0->pendingDamage, std::fmaf(3.0f, 2.0f, -(3.0f * 0.25f)));
    EXPECT_EQ(f0->damageApplied, 1.0f);
    EXPECT_EQ(f0->hitDamage, 0.0f);
    EXPECT_EQ(damage.callCount(), 0u);
    EXPECT_EQ(Slot(f0, 1), kHeld);
    EXPECT_EQ(f0->shortVariables[9], 17);
    EXPECT_EQ(launch.callCount(), 0u) << "a negative launch scale";
    EXPECT_EQ(freeze.callCount(), 1u);
    EXPECT_EQ(f0->short15A4, 76);
}

}  // namespace
}  // namespace game::fight::testing
