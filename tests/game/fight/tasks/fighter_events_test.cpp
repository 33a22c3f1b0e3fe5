#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fight_task_fixture.h"
#include "game/fight/records/fighter_constants.h"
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
#include "game/fight/tasks/fighter_events.h"
#include "game/framework/offset_table.h"
#include "game/frontend/menus/screens.h"
#include "game/platform/memory.h"
#include "game/progress/unlocks/achievements.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "game/render/view_records.h"
#include "runtime/function_table.h"
#include "support/fake_routine.h"
#include "support/host_allocations.h"

namespace event_allocation_testing {

long g_guestAllocations = 0;

// Installed as the game's allocation hook: counts, and hands out nothing.
guest::GuestAddress CountEventTaskAllocation(uint32_t, uint32_t) {
    ++g_guestAllocations;
    return 0;
}
GUEST_ROUTINE(CountEventTaskAllocation);

}  // namespace event_allocation_testing

namespace game::fight::testing {
namespace {

using guest::testing::FakeRoutine;

// Distinct values for the image constants the hit resolution reads.
struct EventConstant {
    GuestAddress address;
    float value;
};
constexpr EventConstant kEventConstants[] = {
    {0x820007CC, 0.0f},   {0x820007D0, 0.5f}, {0x820007E8, -1.0f}, {0x82013150, 2.0f}, {0x82003F90, 0.5f},
    {0x82003F68, 0.25f},  {0x82003FB4, 0.1f}, {0x82004130, 3.0f},  {0x82003F64, 5.0f}, {0x82000950, 0.75f},
    {0x82000924, 6.0f},   {0x8200092C, 7.0f}, {0x82008704, 8.0f},  {0x8200DED4, 9.0f}, {0x820079F4, 0.125f},
    {0x82012F9C, 0.375f}, {0x8201314C, 0.5f}, {0x82000948, 1.5f},  {0x82003F9C, 2.0f}, {0x82007034, 200.0f},
    {0x82000958, 0.01f},
};
constexpr GuestAddress kSecondMultipliers = 0x8252CF20;  // the contact value's multipliers by column
constexpr GuestAddress kCountValues = 0x8252CF00;        // the contact value by hit count
constexpr int kEntries = 4;                              // entries of the reaction table
constexpr int16_t kHeld = 8192;

// Both fighters ready in a live fight, a reaction table of four entries in
// the shared fight data, fighter 0's event task running.
class EventWorld : public FightTaskTest {
protected:
    EventWorld() {
        for (const EventConstant& c : kEventConstants) StoreFloat(c.address, c.value);
        for (int k = 0; k < 8; ++k) StoreFloat(kSecondMultipliers + 4u * k, 1.0f);
        // The contact value, hence the damage scale before its factors: 2.0.
        for (int k = 0; k < 8; ++k) StoreFloat(kCountValues + 4u * k, 2.0f);
        f1->attackContactValue = 2.0f;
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
};

class EventTaskTest : public EventWorld {
protected:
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
    int32_t defaults;  // +5544 added
    int32_t code6;     // +5548 after one result
    size_t stat1, stat2, stat5;
    size_t awards;  // achievement attempts (the chain achievement needs 4 hits: none here)
    bool opponentChainReset;
    int16_t short9;  // short variable 9 right after the dispatch (-1: untouched)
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
INSTANTIATE_TEST_SUITE_P(
    Codes, FirstDispatch,
    ::testing::Values(FirstRow{1, 0, 0, 0, 1, 0, 1, true, 22, false}, FirstRow{2, 0, 0, 0, 0, 0, 0, false, -1, false},
                      FirstRow{3, 1, 0, 1, 0, 0, 2, true, -1, false}, FirstRow{4, 1, 0, 1, 0, 0, 2, true, -1, false},
                      FirstRow{5, 1, 0, 1, 0, 0, 2, true, -1, false}, FirstRow{6, 1, 1, 1, 0, 0, 2, true, -1, false},
                      FirstRow{7, 1, 0, 1, 0, 0, 2, true, -1, false}, FirstRow{8, 0, 0, 0, 0, 0, 0, true, -1, true},
                      FirstRow{9, 1, 0, 1, 0, 0, 2, true, -1, false}, FirstRow{10, 0, 0, 0, 0, 0, 0, false, -1, false},
                      FirstRow{11, 0, 0, 0, 0, 1, 2, false, 20, true}, FirstRow{12, 0, 0, 0, 0, 0, 0, true, 19, false},
                      FirstRow{13, 0, 0, 0, 0, 0, 0, false, -1, false},
                      FirstRow{14, 0, 0, 0, 0, 0, 0, false, -1, false},
                      FirstRow{15, 0, 0, 0, 0, 0, 0, false, -1, false},
                      FirstRow{16, 1, 0, 1, 0, 0, 2, true, -1, false}),
    [](const ::testing::TestParamInfo<FirstRow>& info) { return "Code" + std::to_string(info.param.code); });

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

// ---- the second half: the reaction -------------------------------------------------------------

constexpr float kUnchanged = -5.0f;  // recovery value before the hit
constexpr float kNoLaunch = -100.0f;

struct SecondRow {
    int32_t code;
    int16_t slot0, slot1;  // motions started (-1 none)
    int32_t vector;        // reaction vector number
    float recovery;        // +5524 after the hit
    int16_t short9;        // after a motion restart
    int32_t launchMode;
    float launchScale;  // kNoLaunch: no launch
    int32_t finalCode;  // the working copy at the end
};

class SecondDispatch : public EventTaskTest, public ::testing::WithParamInterface<SecondRow> {
protected:
    SecondDispatch() {
        // Entry 1, column 1 (selector clear).
        Entry(1)->motions04[1] = 41;
        Entry(1)->motions14[1] = 141;
        Entry(1)->motions24[1] = 241;
        f0->contactTableIndex = 1;
        f0->float1594 = kUnchanged;
        f0->float1598 = kUnchanged;
        FighterSlot(f0, 0)->mark = 15;
        FighterSlot(f0, 1)->mark = 16;
    }
};

TEST_P(SecondDispatch, Row) {
    const SecondRow& row = GetParam();
    GuestPtr<HitDataRecord> h = Hit();
    f0->hitResultCode = row.code;
    Run();
    EXPECT_EQ(Slot(f0, 0), row.slot0);
    EXPECT_EQ(Slot(f0, 1), row.slot1);
    EXPECT_EQ(f0->word1604, row.vector);
    EXPECT_EQ(f1->word16A8, row.vector);
    const GuestAddress p = h.Address() + 8u + 6u * static_cast<uint32_t>(row.vector);
    EXPECT_EQ(f0->reactionVector, p);
    EXPECT_EQ(f1->opponentReactionVector, p);
    EXPECT_EQ(f0->float1594, row.recovery);
    EXPECT_EQ(f0->float1598, row.recovery);
    if (row.slot0 != -1 || row.slot1 != -1) {
        EXPECT_EQ(f0->byteVariables[14], 1);
        EXPECT_EQ(f0->poseState.aimIdleMark, 1);
        if (row.code != 1) {
            EXPECT_EQ(f0->shortVariables[9], row.short9);
        }
    } else {
        EXPECT_EQ(f0->byteVariables[14], 0) << "no motion: byte variable 14 untouched";
    }
    if (row.launchScale == kNoLaunch) {
        EXPECT_EQ(launch.callCount(), 0u);
    } else {
        ASSERT_EQ(launch.callCount(), 1u);
        EXPECT_EQ(launch.calls()[0], std::make_tuple(f0, p, row.launchMode, row.launchScale));
    }
    EXPECT_EQ(f0->hitResultWork, row.finalCode);
    EXPECT_EQ(effects.callCount(), 1u) << "the reaction vector's effects";
    EXPECT_EQ(std::get<1>(effects.calls()[0]).Address(), p);
}

//                        code slot0 slot1 n  recovery  M  mode scale final
INSTANTIATE_TEST_SUITE_P(
    Codes, SecondDispatch,
    ::testing::Values(
        SecondRow{1, 0, 241, 5, 64.0f, 1, -2, 1.0f, 1}, SecondRow{2, -1, -1, 0, 0.0f, 1, -1, 0.0f, 2},
        SecondRow{3, -1, -1, 0, kUnchanged, 1, -1, 0.0f, 3}, SecondRow{4, 0, 41, 0, 62.0f, 2, -1, 1.0f, 4},
        SecondRow{5, 0, 41, 0, 62.0f, 2, -1, 1.0f, 5}, SecondRow{6, -1, kHeld, 4, kUnchanged, 14, 1, 1.0f, 6},
        SecondRow{7, 8193, 141, 6, 60.0f, 10, -1, 1.0f, 7}, SecondRow{8, 0, kHeld, 0, kUnchanged, 15, -1, 0.75f, 8},
        SecondRow{9, 0, 41, 2, 62.0f, 2, -1, 1.0f, 9}, SecondRow{10, 0, kHeld, 5, 0.0f, 16, -1, 0.75f, 10},
        SecondRow{11, -1, -1, 0, 0.0f, 1, -1, 0.0f, 11}, SecondRow{12, -1, -1, 0, 0.0f, 1, -1, 0.0f, 12},
        SecondRow{13, -1, kHeld, 0, 0.0f, 14, -1, kNoLaunch, 13},
        SecondRow{14, -1, kHeld, 0, 0.0f, 17, -1, kNoLaunch, 14}, SecondRow{15, 15, 16, 0, kUnchanged, 1, -1, 0.0f, 15},
        SecondRow{16, -1, -1, 0, kUnchanged, 1, -1, 0.0f, 16}),
    [](const ::testing::TestParamInfo<SecondRow>& info) { return "Code" + std::to_string(info.param.code); });

TEST_F(SecondDispatch, TheSelectorPicksColumnsFourToSeven) {
    Entry(1)->motions04[5] = 45;
    f0->byteVariables[2] = 1;
    Hit();
    f0->hitResultCode = 4;
    Run();
    EXPECT_EQ(Slot(f0, 1), 45);
    EXPECT_EQ(Slot(f0, 0), 1);
    EXPECT_EQ(f0->shortVariables[9], 3);
    // With byte variable 60 the selector is byte variable 53 instead.
    f0->byteVariables[60] = 1;
    f0->byteVariables[53] = 0;
    f0->hitResultCode = 4;
    Run();
    EXPECT_EQ(Slot(f0, 1), 41);
    EXPECT_EQ(Slot(f0, 0), 0);
}

TEST_F(SecondDispatch, ANegativeTableValueIsASpecialReaction) {
    Entry(1)->motions04[1] = static_cast<int16_t>(0x8000 | 77);
    Hit();
    f0->hitResultCode = 4;
    Run();
    EXPECT_EQ(f0->hitResultWork, 5) << "4 becomes 5";
    EXPECT_EQ(Slot(f0, 1), 77);
    EXPECT_EQ(Slot(f0, 0), 0);
    EXPECT_EQ(f0->shortVariables[9], 7);
    EXPECT_EQ(f0->word1604, 1);
    EXPECT_EQ(f0->float1594, 60.0f);
    EXPECT_EQ(pins.callCount(), 1u);
    // Code 9 takes the same tail with vector 3.
    f0->hitResultCode = 9;
    Run();
    EXPECT_EQ(f0->hitResultWork, 5);
    EXPECT_EQ(f0->word1604, 3);
    EXPECT_EQ(pins.callCount(), 2u);
}

TEST_F(SecondDispatch, FromTheFourthHitTheChainEntryAndAchievement11) {
    Entry(2)->motions04[1] = 51;
    Entry(2)->motions24[1] = 251;
    GuestPtr<HitDataRecord> h = Hit();
    f0->stateCode = 4;
    f0->hitResultCode = 4;
    Run();
    EXPECT_EQ(Slot(f0, 1), 51);
    EXPECT_EQ(f0->word1604, 2);
    EXPECT_EQ(f0->float1594, 68.0f);
    // Default row: achievements 15 and 6 for the opponent, then 11 for the opponent.
    ASSERT_EQ(award.callCount(), 3u);
    EXPECT_EQ(std::get<1>(award.calls()[2]), f1.Address());
    // Code 9 with two entries reads the chain entry's last group.
    f0->hitResultCode = 9;
    Run();
    EXPECT_EQ(Slot(f0, 1), 251);
    (void)h;
}

TEST_F(SecondDispatch, AForcedEntryTakesBothEntriesAndNoLaunchSpeed) {
    Entry(3)->motions04[1] = 31;
    Hit();
    f0->wallHitId = 3;
    f0->hitResultCode = 4;
    Run();
    EXPECT_EQ(Slot(f0, 1), 31);
    ASSERT_EQ(launch.callCount(), 1u);
    EXPECT_EQ(std::get<3>(launch.calls()[0]), 0.0f);
}

TEST_F(SecondDispatch, ARowZeroValueIsWrittenBackIntoTheHitData) {
    GuestPtr<HitDataRecord> h = Hit();
    h->vectors[0] = {be<int16_t>(100), be<int16_t>(7), be<int16_t>(9)};
    h->vectors[2] = {be<int16_t>(-32768), be<int16_t>(5), be<int16_t>(-32768)};
    f0->hitResultCode = 9;
    Run();
    EXPECT_EQ(h->vectors[2].speed, 100);
    EXPECT_EQ(h->vectors[2].yaw, 5);
    EXPECT_EQ(h->vectors[2].pitch, 9);
    EXPECT_EQ(h->vectors[0].speed, 100) << "row 0 itself stays";
}

TEST_F(SecondDispatch, ReactionIndexesOutsideTheTableSelectNoMotion) {
    // The console reads any index unchecked: an index past entry 3 of the
    // shared fight data (four entries here), or negative, reads beyond it.
    struct Case {
        int16_t entry;
        int32_t forced;
    };
    for (const Case c : {Case{4, -1}, Case{-2, -1}, Case{1000, -1}, Case{1, 4}, Case{1, -7}}) {
        GuestPtr<HitDataRecord> h = Hit();
        h->reactionEntry = c.entry;
        f0->wallHitId = c.forced;
        f0->byteVariables[14] = 0;
        f0->shortVariables[9] = 99;
        for (int code : {4, 9, 1, 7}) {
            f0->hitResultCode = code;
            Run();
            EXPECT_EQ(Slot(f0, 0), -1) << c.entry << " " << c.forced << " code " << code;
            EXPECT_EQ(Slot(f0, 1), -1) << c.entry << " " << c.forced << " code " << code;
            EXPECT_EQ(f0->byteVariables[14], 0);
            EXPECT_EQ(f0->hitResultWork, code) << "no special reaction";
        }
        EXPECT_EQ(f0->shortVariables[9], 99);
    }
    // The last entry of the table is still read.
    Entry(3)->motions04[1] = 33;
    GuestPtr<HitDataRecord> h = Hit();
    h->reactionEntry = 3;
    f0->wallHitId = -1;
    f0->hitResultCode = 4;
    Run();
    EXPECT_EQ(Slot(f0, 1), 33);
}

TEST_F(SecondDispatch, Code2SetsTheRecoilByShortVariable10) {
    struct Case {
        int16_t short10;
        int32_t state;
        float angle;
    };
    for (const Case c : {Case{2, 2, 0.125f}, Case{5, 1, 0.375f}, Case{8, 9, -3.0f}}) {
        Hit();
        f0->pulseState = 9;
        f0->pulseBaseAngle = -3.0f;
        f0->pulseCounter = 4;
        f0->shortVariables[10] = c.short10;
        f0->hitResultCode = 2;
        Run();
        EXPECT_EQ(f0->pulseState, c.state);
        EXPECT_EQ(f0->pulseBaseAngle, c.angle);
        EXPECT_EQ(f0->pulseCounter, c.state == 9 ? 4 : 0);
        EXPECT_EQ(f0->byteVariables[36], 1);
        EXPECT_EQ(f1->pendingFlags[35], 1);
        EXPECT_EQ(f1->pendingValues[35], 1);
        EXPECT_EQ(f1->pendingFlags[27], 1);
        EXPECT_EQ(f0->matchRecordFactor, 0.0f);
    }
}

TEST_F(SecondDispatch, Code11RestartsTheOpponent) {
    Hit();
    f0->shortVariables[12] = 33;
    f0->hitResultCode = 11;
    Run();
    EXPECT_EQ(f1->shortVariables[16], 33);
    EXPECT_EQ(Slot(f1, 0), 0);
    EXPECT_EQ(Slot(f1, 1), kHeld);
}

TEST_F(SecondDispatch, TheOpponentTailAndCode1CopyTheOpponentsCounters) {
    f1->attackValues[2] = 3;
    f1->attackValues[3] = 9;
    for (int32_t code : {8, 10, 1}) {
        Hit();
        f0->short1590 = 0;
        f0->short1592 = 0;
        f0->hitResultCode = code;
        Run();
        EXPECT_EQ(f0->short1590, 3) << code;
        EXPECT_EQ(f0->short1592, 9) << code;
    }
    // Code 1 with a counter at 8 or more: achievement 3 and short variable 9 = 22 at the end.
    EXPECT_EQ(f0->shortVariables[9], 22);
}

TEST_F(SecondDispatch, TheRecoveryWrites) {
    Hit();
    f0->hitResultCode = 6;
    Run();
    EXPECT_EQ(freeze.callCount(), 1u);
    ASSERT_EQ(spin.callCount(), 1u);
    EXPECT_EQ(std::get<1>(spin.calls()[0]), f0->contactRecord.get());
    EXPECT_EQ(f0->runKind, 1);
    EXPECT_EQ(f0->runAccelRate, 1.0f);
    EXPECT_EQ(f0->shortVariables[13], 1);
    // Code 5 with slot 1's track mode 1: it becomes 6 and the root takes bone 1's translation.
    GuestPtr<Matrix44> bone1(f0->boneMatrices + 64);
    bone1->m[3][0] = 1.5f;
    bone1->m[3][1] = 2.5f;
    bone1->m[3][2] = 3.5f;
    f0->hitResultCode = 5;
    Run();  // the reaction restarts slot 1; its track mode is set afterwards
    FighterSlot(f0, 1)->trackMode = 1;
    f0->hitResultCode = 5;
    Run();
    EXPECT_EQ(f0->hitResultWork, 6);
    EXPECT_EQ(f0->bodyX, 1.5f);
    EXPECT_EQ(f0->rootHeight, 2.5f);
    EXPECT_EQ(f0->bodyZ, 3.5f);
    EXPECT_EQ(f0->bodyW, 1.0f);
    EXPECT_EQ(f0->byteVariables[21], 1);
    EXPECT_EQ(f0->short15A4, 76);
    // Code 7: recovery kind 3 and short variable 13 = 7.
    f0->hitResultCode = 7;
    Run();
    EXPECT_EQ(f0->runKind, 3);
    EXPECT_EQ(f0->shortVariables[13], 7);
    // Code 13: frozen, the vertical launch speed from +10616.
    f0->directionY = 4.25f;
    f0->hitResultCode = 13;
    Run();
    EXPECT_EQ(f0->vectorB[1], 4.25f);
}

// ---- damage, the scale and the finishing test ------------------------------------------------

struct ScaleCase {
    const char* name;
    std::function<void(GuestPtr<FighterRecord>, GuestPtr<FighterRecord>)> set;
    float scale;
};

class DamageScale : public EventTaskTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(DamageScale, Case) {
    GetParam().set(f0, f1);
    Hit();
    f0->hitResultCode = 3;
    Run();
    EXPECT_FLOAT_EQ(f0->matchRecordFactor, GetParam().scale);
    EXPECT_FLOAT_EQ(f0->pendingDamage, 10.0f * GetParam().scale);
    EXPECT_FLOAT_EQ(f0->hitDamage, 10.0f * GetParam().scale);
}

using F = GuestPtr<FighterRecord>;
INSTANTIATE_TEST_SUITE_P(Cases, DamageScale,
                         ::testing::Values(ScaleCase{"Plain", [](F, F) {}, 2.0f},
                                           ScaleCase{"Bit8000",
                                                     [](F f, F) {
                                                         f->params->flags = 0x8000;
                                                         f->speedModifier = 1.0f;
                                                     },
                                                     2.0f / 1.5f},
                                           ScaleCase{"Bit10000",
                                                     [](F f, F) {
                                                         f->params->flags = 0x10000;
                                                         f->speedModifier = 1.0f;
                                                     },
                                                     1.6f},
                                           ScaleCase{"BothBitsTheSecondWins",
                                                     [](F f, F) {
                                                         f->params->flags = 0x18000;
                                                         f->speedModifier = 1.0f;
                                                     },
                                                     1.6f},
                                           ScaleCase{"NoResistance", [](F f, F) { f->params->flags = 0x8000; }, 2.0f},
                                           ScaleCase{"OtherResistanceBit",
                                                     [](F f, F) {
                                                         f->params->flags = 0x20000;
                                                         f->speedModifier = 1.0f;
                                                     },
                                                     2.0f},
                                           ScaleCase{"Option",
                                                     [](F, F) {
                                                         flow::GetGameState()->short0A = 1;
                                                         GetPlayerSetupTable()->entries[0].mask = 0x1;
                                                         GetPlayerSetupTable()->entries[0].taken = 1;
                                                         GetPlayerSetupTable()->optionValues[0][1] = 0.25f;
                                                     },
                                                     0.5f},
                                           ScaleCase{"OwnCharacter19",
                                                     [](F f, F) {
                                                         f->characterId = 19;
                                                         flow::GetGameState()->character19Taken = 0.25f;
                                                     },
                                                     0.5f},
                                           ScaleCase{"OpponentCharacter19FactorAsItStands",
                                                     [](F, F o) {
                                                         o->characterId = 19;
                                                         flow::GetGameState()->character19Dealt = 0.0f;
                                                     },
                                                     0.0f},
                                           ScaleCase{"OpponentCharacter19Factor",
                                                     [](F, F o) {
                                                         o->characterId = 19;
                                                         flow::GetGameState()->character19Dealt = 1.5f;
                                                     },
                                                     3.0f},
                                           ScaleCase{"OpponentCharacter19Formula",
                                                     [](F, F o) {
                                                         o->characterId = 19;
                                                         auto gs = flow::GetGameState();
                                                         gs->character19Dealt = -1.0f;
                                                         gs->short102 = 1;
                                                         gs->short104 = 5;
                                                     },
                                                     2.0f * (3.0f * (4.0f * 0.1f + 1.0f))},
                                           ScaleCase{"AttributeFactors",
                                                     [](F f, F o) {
                                                         o->params->attackScale = 3.0f;
                                                         f->params->defenceScale = 0.5f;
                                                     },
                                                     3.0f},
                                           ScaleCase{"FullLifeInADemo",
                                                     [](F f, F) {
                                                         flow::GetGameState()->attractFlag = 1;
                                                         f->health = 200.0f;
                                                     },
                                                     0.0f}),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST_F(EventTaskTest, TheFinishingTestAddsTheBonusButNeverInMode7) {
    for (int16_t mode : {1, 7}) {
        Hit();
        flow::GetGameState()->gameMode = mode;
        f0->health = 20.0f;
        f0->character19Offset = 5.0f;  // the life floor
        f0->hitResultCode = 3;
        Run();
        const bool finishing = mode != 7;
        EXPECT_EQ(f0->byteVariables[70], finishing ? 1 : 0) << mode;
        // 20 - 2 x 10 < 5: the bonus 5 joins the damage before the scale.
        EXPECT_EQ(f0->hitDamage, finishing ? 30.0f : 20.0f) << mode;
    }
}

TEST_F(SecondDispatch, AFinishingUpwardLaunchIsLimitedHorizontally) {
    struct Case {
        float x, y, z;
        bool finishing;
        float ex, ez;
    };
    for (const Case c : {Case{3.0f, 1.0f, 4.0f, true, 1.2f, 1.6f}, Case{3.0f, -1.0f, 4.0f, true, 3.0f, 4.0f},
                         Case{3.0f, 1.0f, 4.0f, false, 3.0f, 4.0f}, Case{0.3f, 1.0f, 0.4f, true, 0.3f, 0.4f}}) {
        launch.Invokes([&](GuestPtr<FighterRecord> f, GuestAddress, int32_t, float) {
            f->vectorB[0] = c.x;
            f->vectorB[1] = c.y;
            f->vectorB[2] = c.z;
        });
        Hit();
        f0->health = c.finishing ? 1.0f : 100.0f;
        f0->hitResultCode = 4;
        Run();
        EXPECT_FLOAT_EQ(f0->vectorB[0], c.ex);
        EXPECT_FLOAT_EQ(f0->vectorB[2], c.ez);
        EXPECT_EQ(f0->vectorB[1], c.y);
    }
}

TEST_F(SecondDispatch, AFinishingSpecialReactionScalesTheLaunch) {
    Entry(1)->motions04[1] = static_cast<int16_t>(0x8000 | 77);
    launch.Invokes([](GuestPtr<FighterRecord> f, GuestAddress, int32_t, float) {
        f->vectorB[0] = 0.5f;
        f->vectorB[1] = -1.0f;
        f->vectorB[2] = 0.25f;
    });
    flow::GetGameState()->short0A = 1;
    GetPlayerSetupTable()->entries[0].mask = 0x2;
    GetPlayerSetupTable()->entries[0].launch = 2;
    GetPlayerSetupTable()->optionValues[0][2] = 3.0f;
    Hit();
    f0->health = 1.0f;
    f0->hitResultCode = 4;
    Run();
    // V = 0.5 (finishing) x 3.0 (option), U = 1.5.
    EXPECT_EQ(f0->vectorB[0], 0.75f);
    EXPECT_EQ(f0->vectorB[2], 0.375f);
    EXPECT_EQ(f0->vectorB[1], -1.5f);
    ASSERT_EQ(items.callCount(), 1u);
    EXPECT_EQ(std::get<0>(items.calls()[0]), 0) << "the task's fighter index";
}

TEST_F(EventTaskTest, TransfersToTheOpponent) {
    struct Case {
        float reflect, drain;
        float pending, hit, health;  // the opponent's after the hit
        size_t damageCalls;          // ApplyPendingDamage on the opponent
    };
    // Fighter 0 takes 20 (10 x scale 2); the opponent's damage unit is 2.
    for (const Case c : {Case{0.5f, 0.0f, 20.0f, 20.0f, 100.0f, 1}, Case{-0.5f, 0.0f, 0.0f, 0.0f, 80.0f, 0},
                         Case{0.0f, 0.25f, 0.0f, 0.0f, 110.0f, 0}, Case{0.0f, -0.25f, 10.0f, 10.0f, 100.0f, 1}}) {
        Hit();
        f0->params->damageReflect = c.reflect;
        f1->params->lifeDrain = c.drain;
        f1->damageUnit = 2.0f;
        f1->pendingDamage = 0.0f;
        f1->hitDamage = 0.0f;
        f1->health = 100.0f;
        const size_t before = damage.callCount();
        f0->hitResultCode = 3;
        Run();
        EXPECT_EQ(f1->pendingDamage, c.pending) << c.reflect << " " << c.drain;
        EXPECT_EQ(f1->hitDamage, c.hit);
        EXPECT_EQ(f1->health, c.health);
        EXPECT_EQ(damage.callCount() - before, c.damageCalls);
        if (c.damageCalls != 0) {
            EXPECT_EQ(damage.calls().back(), std::make_tuple(f1, 100, 0));
        }
    }
    // A finishing hit transfers nothing.
    Hit();
    f0->params->damageReflect = 0.5f;
    f0->health = 1.0f;
    f1->health = 100.0f;
    f0->hitResultCode = 3;
    Run();
    EXPECT_EQ(f1->health, 100.0f);
}

TEST_F(EventTaskTest, Code1AppliesItsDamageAtOnce) {
    Hit();
    f0->params->code1Taken = 0.25f;
    f1->params->code1Dealt = 0.25f;
    f0->hitResultCode = 1;
    Run();
    EXPECT_EQ(f0->matchRecordFactor, 0.5f);
    EXPECT_EQ(f0->hitDamage, 5.0f);
    ASSERT_GE(damage.callCount(), 1u);
    EXPECT_EQ(damage.calls()[0], std::make_tuple(f0, 100, 1));
    EXPECT_EQ(f0->shortVariables[13], 5);
    EXPECT_EQ(f0->runKind, 2);
}

TEST_F(EventTaskTest, TheOptionCountsTheOpponentsDamagingHitsInTheFight) {
    flow::GetGameState()->short0A = 1;
    GetPlayerSetupTable()->entries[0].mask = 0x10000;  // fighter 1's option bit 0
    GetPlayerSetupTable()->entries[1].hitCount = 1;
    for (int32_t scene : {2, 3}) {
        flow::GetGameState()->sceneState = scene;
        Hit();
        f0->hitResultCode = 3;
        Run();
    }
    EXPECT_EQ(FighterShared()->optionHitCount, 1);
    EXPECT_EQ(items.callCount(), 2u);
}

TEST_F(EventTaskTest, ItemsMoveOnlyWithTheOptionSwitch) {
    Hit();
    f0->hitResultCode = 3;
    Run();
    EXPECT_EQ(items.callCount(), 0u);
}

TEST_F(EventTaskTest, AMissingHitDataReadsAsZeros) {
    f0->contactRecord = 0;
    f0->hitResultCode = 4;
    Run();
    EXPECT_EQ(f0->baseDamage, 0.0f);
    EXPECT_EQ(f0->reactionVector, kZeroHitDataAddress + 8u);
    for (uint32_t i = 0; i < sizeof(HitDataRecord); i += 4) EXPECT_EQ(Load32(kZeroHitDataAddress + i), 0u);
}

// ---- allocations ---------------------------------------------------------------------------------

// The steps of the tail that need a built fighter (layers, face, pose
// blocks) do nothing here: what is counted is the event task's own path.
void NoStep(GuestContext&, uint8_t*) {}

class EventAllocationTest : public EventWorld {
protected:
    EventAllocationTest() {
        for (GuestAddress a : {GUEST_ADDRESS_OF(UpdateFighterLayerMotions), GUEST_ADDRESS_OF(UpdateFighterAux),
                               GUEST_ADDRESS_OF(AdvanceFighterAux), GUEST_ADDRESS_OF(BlendNodePoses)})
            zuk::runtime::ReplaceRoutine(a, &NoStep);
    }
};

// A code-5 hit against the written neighbours (the statistics, the launch,
// the part fade and the life step) rather than fakes of them.
class WrittenNeighbourTest : public EventAllocationTest {};

TEST_F(WrittenNeighbourTest, ACode5HitRunsTheWrittenNeighbours) {
    Hit();
    StoreFloat(0x82000954, 0.5f);  // the launch speed per table unit
    StoreFloat(kOneAddress, 1.0f);
    f0->colourB = 4;  // a fading part style, with its draw task
    f0->secondDisplayTask = GuestPtr<framework::TaskNode>(Alloc(sizeof(framework::TaskNode), 16));
    f0->floatCurrent[2] = 0.5f;
    f0->params->lifeRegeneration = 0.5f;
    f0->shortVariables[10] = 3;  // a light reaction kind
    f0->hitResultCode = 5;
    Run();
    EXPECT_EQ(f0->hitResultWork, 5);
    // The default row counts the hit for the attacker; the tail counts the
    // frame and the reaction kind for the fighter.
    EXPECT_EQ(f1->matchStatsA[0], 1);
    EXPECT_EQ(f1->matchStatsA[1], 1);
    EXPECT_EQ(f1->matchStatsB[1], 1);
    EXPECT_EQ(f0->matchStatsA[7], 1);
    EXPECT_EQ(f0->matchStatsA[8], 1);
    EXPECT_EQ(f0->matchStatsA[9], 1);
    // Row 0's speed of 100 units at 0.5 each, straight ahead, copied.
    EXPECT_FLOAT_EQ(f0->vectorB[2], 50.0f);
    EXPECT_FLOAT_EQ(f0->launchCopyZ, 50.0f);
    // The reaction set byte variable 14, which holds the fade at one.
    EXPECT_EQ(f0->poseBlock.attachmentSwitch, 1u);
    EXPECT_EQ(f0->floatCurrent[2], 1.0f);
    // The life step: the regeneration added, the shown life rising.
    EXPECT_FLOAT_EQ(f0->health, 100.5f);
    EXPECT_GT(f0->shownLife, 0.0f);
}

TEST_F(EventAllocationTest, BothEventTasksWithHitsEveryFewFramesAllocateNothing) {
    const GuestAddress node1 = Alloc(sizeof(framework::TaskNode), 16);
    FighterTaskWork(node1)->fighterIndex = 1;
    FighterTaskWork(node1)->fighter = f1;
    f1->contactRecord = Alloc(sizeof(HitDataRecord));
    Hit();
    for (int e = 0; e < kEntries; ++e)
        for (int c = 0; c < 8; ++c) Entry(e)->motions04[c] = static_cast<int16_t>(e * 8 + c);
    Entry(2)->motions04[1] = static_cast<int16_t>(0x8000 | 5);
    const int32_t codes[] = {4, 5, 6, 9, 1, 7, 2, 11, 12, 13, 14, 15, 8, 3, 10};
    int frame = 0;
    auto step = [&]() {
        if (frame % 3 == 0) {
            f0->hitResultCode = codes[(frame / 3) % 15];
            f1->hitResultCode = codes[(frame / 3 + 7) % 15];
            GuestPtr<HitDataRecord>(f0->contactRecord)->reactionEntry = static_cast<int16_t>((frame / 3) % kEntries);
        } else {
            f0->hitResultCode = 0;
            f1->hitResultCode = 0;
        }
        for (GuestAddress node : {node_, node1}) {
            framework::Scheduler()->current = GuestPtr<framework::TaskNode>(node);
            UpdateFighterEvents(GuestPtr<framework::TaskNode>(node));
        }
        ++frame;
    };
    guest::Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(event_allocation_testing::CountEventTaskAllocation));
    for (int n = 0; n < 3 * 15; ++n) step();  // every code once: the neighbours not built yet are logged now
    event_allocation_testing::g_guestAllocations = 0;
    guest::testing::StartCountingHostAllocations();
    for (int n = 0; n < 120; ++n) step();
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    EXPECT_EQ(event_allocation_testing::g_guestAllocations, 0);
    guest::Store32(platform::kAllocationHook, 0);
}

}  // namespace
}  // namespace game::fight::testing
