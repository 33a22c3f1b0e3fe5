// The pose path of a match frame allocates nothing: neither through the
// game's allocation hook nor on the host.
#include <atomic>

#include "../tasks/fight_task_fixture.h"
#include "game/fight/ground/ground_support.h"
#include "game/fight/skeleton/pose_build.h"
#include "game/fight/skeleton/pose_setup.h"
#include "game/fight/skeleton/pose_step.h"
#include "game/fight/skeleton/replay_pose.h"
#include "game/fight/skeleton/side_nodes.h"
#include "game/fight/skeleton/skeleton.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/pair_step.h"
#include "game/framework/task_runner.h"
#include "game/platform/memory.h"
#include "game/records/game_state.h"
#include "node_fixture.h"
#include "pose_fixture.h"
#include "support/host_allocations.inc"

namespace {
std::atomic<long> g_guestAllocations{0};
}  // namespace

namespace pose_allocation_testing {

// Installed as the game's allocation hook: counts, and hands out nothing.
guest::GuestAddress CountingAllocationHook(uint32_t size, uint32_t alignment) {
    (void)size;
    (void)alignment;
    g_guestAllocations.fetch_add(1);
    return 0;
}
GUEST_ROUTINE(CountingAllocationHook);

// Runs `frame` once (the neighbours not built yet are reported then), then
// `frames` times with both counters on: neither may count.
template <class Frame>
void ExpectFramesAllocateNothing(Frame frame, int frames) {
    guest::Store32(game::platform::kAllocationHook, GUEST_ADDRESS_OF(CountingAllocationHook));
    frame();
    g_guestAllocations = 0;
    guest::testing::StartCountingHostAllocations();
    for (int n = 0; n < frames; ++n) frame();
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    EXPECT_EQ(g_guestAllocations.load(), 0);
    guest::Store32(game::platform::kAllocationHook, 0);
}

}  // namespace pose_allocation_testing

using namespace pose_testing;
using game::framework::native::Store;
using guest::testing::MotionPlan;

namespace {

class PoseAllocationTest : public PoseTest {
protected:
    struct Fighter {
        GuestPtr<FighterPoseState> state;
        GuestPtr<Matrix44> bones[3];
        GuestPtr<PackedBoneRecord> replay;
        GuestPtr<Float4> offset;
    };

    Fighter MakeFighter(GuestAddress bank) {
        Fighter f;
        f.state = GuestPtr<FighterPoseState>(Alloc(sizeof(FighterPoseState) + 64) + 32);
        ConstructPoseState(f.state);
        GuestPtr<BoneDefinition> defs(Alloc(64 * 30));
        for (int t = 0; t < 30; ++t) {
            defs[t].boneIndex = static_cast<uint8_t>(t);
            defs[t].parentIndex = t == 0 ? 0xFF : static_cast<uint8_t>(t == 12 ? 0 : t - 1);
            defs[t].kind = 0;
            defs[t].restY = 0.1f;
        }
        SetupPoseStateFromBones(f.state, defs, 30);
        for (int k = 0; k < 9; ++k) f.state->defaultHolders[k] = static_cast<int8_t>(k == 0 ? 9 : (k == 1 ? 13 : -1));
        for (int l = 0; l < 2; ++l) {
            MotionLayer& layer = f.state->layers[l];
            layer.reference.motionBank = bank;
            layer.reference.motion = l;
            layer.boneMask = l == 0 ? ~0ull : 0x3Cull;
            for (int b = 0; b < 31; ++b) layer.weights[b] = 0.5f;
        }
        SideLayer& side = f.state->side.layers[0];
        side.reference.motionBank = bank;
        side.nodeMask = 0x7FFF;
        for (int k = 0; k < 15; ++k) side.weights[k] = 0.7f;
        f.state->aimRequestA = static_cast<int16_t>(1);
        f.state->lookTarget.x = 3.0f;
        f.state->lookTarget.y = 1.5f;
        f.state->lookTarget.w = 1.0f;
        f.state->armMode = 1;
        for (auto& set : f.bones) set = GuestPtr<Matrix44>(Alloc(64 * 256));
        f.replay = GuestPtr<PackedBoneRecord>(Alloc(kPackedPoseBytes));
        f.offset = GuestPtr<Float4>(Alloc(16));
        return f;
    }

    void Frame(Fighter& f, int frame) {
        FighterPoseState& s = *f.state;
        GuestPtr<Matrix44> current = f.bones[frame % 3];
        GuestPtr<Matrix44> previous = f.bones[(frame + 2) % 3];
        for (int l = 0; l < 2; ++l) s.layers[l].reference.frame = static_cast<float>(frame % 40) * 0.75f;
        s.side.layers[0].reference.frame = static_cast<float>(frame % 40);
        s.blendSource = previous;
        s.blendMask = 0xFFFFFFFFull;
        for (int k = 0; k < 32; ++k) s.blendWeights[k] = 0.3f;
        BuildFighterPose(f.state, current, 1);
        BuildSideNodeMatrices(GuestPtr<SideNodeRecord>(f.state.Address() + offsetof(FighterPoseState, side)), current);
        auto record = GuestPtr<GroundSupportRecord>(f.state.Address() + offsetof(FighterPoseState, support));
        UpdateGroundSupport(record, f.state, current, frame % 4, 0.0f);
        MeasureFootClearance(f.state, current, 18, GuestPtr<be<float>>(GuestAddress{0}));
        MeasureFootClearance(f.state, current, 22, GuestPtr<be<float>>(GuestAddress{0}));
        UpdateFighterSkeleton(f.state, current);
        EncodeReplayPose(f.replay, current);
        TransformOffsetByAngles(f.state, f.offset, -1);
    }
};

TEST_F(PoseAllocationTest, OneHundredTwentyFramesOfTwoFightersAllocateNothing) {
    ClearChannels(g_poseImageData.hierarchicalChannels);
    ClearChannels(g_poseImageData.sideNodeChannels);
    g_poseImageData.hierarchicalChannels[1] = ChannelRoot;
    for (int k = 2; k < 40; ++k) g_poseImageData.hierarchicalChannels[k] = ChannelRotation;
    for (int k = 0; k < 15; ++k) g_poseImageData.sideNodeChannels[k] = ChannelRotation;
    std::vector<MotionPlan> plans(2);
    for (int m = 0; m < 2; ++m) {
        plans[m].presence = (1ull << 40) - 2;
        plans[m].flags = m == 0 ? 0 : kMotionCoding18;
        for (int f = 0; f < 40; ++f) {
            std::vector<int16_t> row;
            for (int i = 0; i < 4 + 3 * 38; ++i)
                row.push_back(static_cast<int16_t>((f * 97 + i * 31 + m * 7) % 4000 - 2000));
            plans[m].rows.push_back(row);
        }
    }
    GuestAddress bank = PlaceBank(plans);
    ASSERT_EQ(ValidateMotionBank(bank, bankSize_), 1);
    Fighter fighters[2] = {MakeFighter(bank), MakeFighter(bank)};
    Store32(game::platform::kAllocationHook, GUEST_ADDRESS_OF(pose_allocation_testing::CountingAllocationHook));
    // One frame first: the ground query, not built here, is reported once.
    for (Fighter& f : fighters) Frame(f, 0);
    g_guestAllocations = 0;
    guest::testing::StartCountingHostAllocations();
    for (int frame = 1; frame <= 120; ++frame)
        for (Fighter& f : fighters) Frame(f, frame);
    // The counter itself sees an allocation.
    delete new int(1);
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 1);
    EXPECT_EQ(g_guestAllocations.load(), 0);
    for (Fighter& f : fighters)
        for (int b = 0; b < 32; ++b)
            for (int i = 0; i < 4; ++i) ASSERT_TRUE(std::isfinite(f.bones[120 % 3][b].m[i][i])) << b;
    Store32(game::platform::kAllocationHook, 0);
}

// Two fighters' secondary pose steps, with every controller kind, chains
// that collide and a motion layer on the secondary bones.
TEST_F(PoseAllocationTest, OneHundredTwentyFramesOfSecondaryPoseStepsAllocateNothing) {
    using namespace node_testing;
    guest::testing::FillNodeImageData();
    ClearChannels(g_poseImageData.secondaryChannels);
    for (int k = 0; k < 26; ++k) g_poseImageData.secondaryChannels[k] = ChannelRotation;
    std::vector<MotionPlan> plans(1);
    plans[0].presence = (1ull << 26) - 1;
    for (int f = 0; f < 40; ++f) {
        std::vector<int16_t> row;
        for (int i = 0; i < 3 * 26; ++i) row.push_back(static_cast<int16_t>((f * 53 + i * 17) % 3000 - 1500));
        plans[0].rows.push_back(row);
    }
    const GuestAddress bank = PlaceBank(plans);
    ASSERT_EQ(ValidateMotionBank(bank, bankSize_), 1);

    // Set A: the followers and aims on body bones; set B: secondary bones, colliders and two chains.
    NodeTableLayout a;
    a.Add(Node(10, 255, 3));
    NodePlan follow = Node(4, 0, 4);
    follow.related60 = 0;
    follow.p[0] = 0.5f;
    a.Add(follow);
    a.Add(Node(5, 0, 5));
    NodePlan slerp = Node(8, 0, 6);
    slerp.p[0] = 0.3f;
    a.Add(slerp);
    NodePlan swing = Node(9, 0, 7);
    swing.p[0] = swing.p[1] = 0.4f;
    a.Add(swing);
    NodePlan cone = Node(17, 0, 8);
    cone.p[0] = cone.p[1] = 30.0f;
    a.Add(cone);
    NodePlan periodic = Node(16, 0, 9);
    periodic.p[0] = 0.05f;
    a.Add(periodic).Add(Node(15, 0, 10));
    NodePlan aim = Node(6, 0, 11);
    aim.first[1] = 1.0f;
    a.Add(aim);
    NodePlan twist = Node(7, 0, 12);
    twist.first[0] = 1.0f;
    a.Add(twist);
    NodeTableLayout b;
    for (int s = 0; s < 12; ++s) {
        NodePlan n = Node(3, s == 0 ? 255 : static_cast<uint8_t>(s - 1));
        n.p[0] = n.p[1] = n.p[2] = 1.0f;
        n.translation[1] = 0.05f;
        b.Add(n);
    }
    NodePlan ellipsoid = Node(12, 0);
    ellipsoid.p[0] = ellipsoid.p[1] = ellipsoid.p[2] = 0.2f;
    NodePlan plane = Node(13, 0);
    plane.first[1] = 1.0f;
    b.Add(ellipsoid).Add(plane);  // nodes 12, 13
    for (int chain = 0; chain < 2; ++chain)
        for (int k = 0; k < 5; ++k) {
            const int index = b.Count();
            NodePlan p = Particle(k == 0 ? 0 : static_cast<uint8_t>(index - 1), 0.1f, {}, {12, 13});
            p.gravityMode = static_cast<uint8_t>(k % 6);
            p.translation[0] = 0.1f;
            if (k == 4 && chain == 1) p.weightUnits = 0;  // a follower
            if (k == 4 && chain == 1) p.links = {static_cast<uint8_t>(index - 1)};
            b.Add(p);
        }

    auto placeTable = [&](const NodeTableLayout& t) {
        const GuestAddress at = Alloc(64 * static_cast<uint32_t>(t.Count()));
        t.WriteAt(at);
        return GuestPtr<ModelNode>(at);
    };
    struct Fighter {
        GuestPtr<FighterPoseBlock> block;
        GuestPtr<Matrix44> sets[3];
    };
    auto make = [&] {
        Fighter f;
        f.block = GuestPtr<FighterPoseBlock>(Alloc(sizeof(FighterPoseBlock)));
        f.block->workBoneBase = 100;
        f.block->attachmentCount = 9;
        f.block->force.x = 0.1f;
        GuestPtr<be<int32_t>> counter(Alloc(4));
        *counter = 0;
        const GuestAddress area = Alloc(16384);
        GuestAddress end =
            BuildNodeControllers(f.block, placeTable(a), a.Count(), area, -1, counter, GuestPtr<be<int32_t>>());
        *counter = 60;
        end = BuildNodeControllers(f.block, placeTable(b), b.Count(), end, 0, counter, GuestPtr<be<int32_t>>());
        EXPECT_EQ(f.block->chainCountB, 2);
        BlendLayer& layer = f.block->blend.layers[0];
        layer.reference.motionBank = bank;
        layer.mask = (1ull << 26) - 1;
        for (int n = 0; n < 26; ++n) layer.weights[n] = 0.5f;
        for (auto& set : f.sets) {
            set = GuestPtr<Matrix44>(Alloc(64 * 256));
            for (int k = 0; k < 256; ++k) Store(set[k], RotZ(0.01f * static_cast<float>(k % 7), 0.0f, 1.0f, 0.0f));
        }
        return f;
    };
    Fighter fighters[2] = {make(), make()};
    auto frame = [&](int n) {
        for (Fighter& f : fighters) {
            GuestPtr<Matrix44> set = f.sets[n % 3];
            f.block->blend.referenceBones = f.sets[(n + 2) % 3].Address();
            f.block->blend.holdWeights[3] = 0.5f;
            f.block->blend.layers[0].reference.frame = static_cast<float>(n % 40);
            Store(set[1], Translate(0.0f, 0.5f + 0.01f * static_cast<float>(n % 10), 0.0f));
            BlendNodePoses(f.block, set, 0, n % 7 == 3 ? 1 : 0);
        }
    };
    Store32(game::platform::kAllocationHook, GUEST_ADDRESS_OF(pose_allocation_testing::CountingAllocationHook));
    // One frame first: the force routine, not built here, is reported once.
    frame(0);
    g_guestAllocations = 0;
    guest::testing::StartCountingHostAllocations();
    for (int n = 1; n <= 120; ++n) frame(n);
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    EXPECT_EQ(g_guestAllocations.load(), 0);
    Store32(game::platform::kAllocationHook, 0);
    for (Fighter& f : fighters)
        for (int k = 60; k < 90; ++k)
            for (int i = 0; i < 4; ++i) ASSERT_TRUE(std::isfinite(f.sets[120 % 3][k].m[3][i])) << k;
}

}  // namespace

// ---- the fighters' stage steps ------------------------------------------------------------

#include "../ground/stage_fixture.h"
#include "game/effects/particles/particle_bursts.h"

namespace {

// The ground's dust reaches the effect-kind tasks: kinds 0 and 4 stand as
// tasks that have not started, so the real emitters run and emit nothing.
class StageAllocationTest : public stage_testing::StageTest {
protected:
    StageAllocationTest() {
        const GuestAddress idle = Alloc(sizeof(game::framework::TaskNode));
        game::effects::EffectKinds()->effectKindTaskSlots[0] = idle;
        game::effects::EffectKinds()->effectKindTaskSlots[4] = idle;
    }
};

// Both fighters walk into the wall and back, land and take impacts: the
// steps of the fighter, pair and post tasks run 120 frames without
// allocating. Neighbours not built yet answer through the unresolved-call
// path, which logs (and allocates) only the first time: the first cycle of
// frames runs before counting.
TEST_F(StageAllocationTest, OneHundredTwentyFramesOfStageStepsAllocateNothing) {
    using namespace game::fight;
    ground_testing::GroundScope ground(stage_testing::FloorAndWall());
    SetUpStagePointLists();
    SetStage(3, 15, 8);
    HookUpStageForMatch(f0, f1);
    for (auto f : {f0, f1}) {
        f->byteVariables[22] = 1;
        f->shortVariables[9] = 17;
    }
    GuestPtr<be<int32_t>> outs(Alloc(8));
    auto frame = [&](uint32_t n) {
        SetFrame(n);
        const float x = 3.0f + static_cast<float>(n % 8) * 0.5f;  // to and fro across x = 5
        PlaceAll(f0, x, 1.0f, 0.0f);
        PlaceAll(f1, -x, 1.0f, 0.0f);
        Place(f0, 21, x, (n % 3) == 0 ? 1.0f : 0.0f, 0.0f);
        f0->impactAmount = static_cast<float>(n % 5) * 4.0f;
        for (auto f : {f0, f1}) {
            MeasureFighterGroundHeights(GroundContacts(), f);
            TrackFighterPointsOnGround(GroundContacts(), f);
            EmitGroundImpactEffects(GroundContacts(), f);
        }
        UpdatePairStageContacts(f0, f1, 1, outs, outs + 1);
        UpdateStageForFighters(f0, f1);
        for (auto f : {f0, f1}) TrackFighterPointsOnGround(GroundContacts(), f);
    };
    Store32(game::platform::kAllocationHook, GUEST_ADDRESS_OF(pose_allocation_testing::CountingAllocationHook));
    for (uint32_t n = 1; n <= 24; ++n) frame(n);
    g_guestAllocations = 0;
    guest::testing::StartCountingHostAllocations();
    for (uint32_t n = 25; n < 25 + 120; ++n) frame(n);
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    EXPECT_EQ(g_guestAllocations.load(), 0);
    EXPECT_GT(Stage()->stageUpdateCounter[0], 120);
    Store32(game::platform::kAllocationHook, 0);
}

// Both fighters' own steps (run, motion, pose) and the pair step with its
// contact decision, 120 frames, fighter 0 running to and fro.
TEST_F(StageAllocationTest, OneHundredTwentyFramesOfTheFighterAndPairStepsAllocateNothing) {
    using namespace game::fight;
    ground_testing::GroundScope ground(stage_testing::FloorAndWall());
    SetUpStagePointLists();
    SetStage(3, 15, 8);
    HookUpStageForMatch(f0, f1);
    auto state = game::flow::GetGameState();
    state->matchRunning = 1;
    const GuestAddress runTable = Alloc(1024);
    state->levelWindowTable = runTable;
    StoreFloat(runTable + 2 * 144 + 128 + 4, 0.05f);  // kind 2, direction 0: acceleration
    StoreFloat(runTable + 2 * 144 + 112, 0.2f);       // its speed cap
    for (auto f : {f0, f1}) {
        f->loadState1 = 5;
        f->loadState2 = 5;
        f->loadState3 = 5;
        f->boneMatrices = f.Address() + kFighterBoneSetRingOffset;
        f->previousBoneMatrices = f->boneMatrices;
        for (int k = 0; k < kTrackCount; ++k) f->tracks[k].clipId = -1;
        f->slots[1].mark = -1;
        f->runKind = 2;
        f->byteVariables[15] = 1;
        f->shortVariables[13] = 6;
        f->runAccelRate = 1.0f;
        f->runDecay = 0.9f;
        f->runSpeedLimit = 1.0f;
        f->rootScale = 1.0f;
    }
    PlaceAll(f1, 3.0f, 0.0f, 0.0f);
    f1->bodyX = 3.0f;
    GuestPtr<game::framework::TaskNode> task(Alloc(sizeof(game::framework::TaskNode)));
    int n = 0;
    auto frame = [&] {
        SetFrame(static_cast<uint32_t>(++n));
        state->pairAngle = (n / 20) % 2 == 0 ? 0.0f : 0.5f;
        for (auto f : {f0, f1}) {
            UpdateRunMovement(f.Address());
            IntegrateFighterMotion(f.Address());
            UpdateFighterPose(f.Address());
        }
        UpdateFighterPair(task);
    };
    f0->hitResultCode = 77;
    pose_allocation_testing::ExpectFramesAllocateNothing(frame, 120);
    EXPECT_EQ(f0->rootMotionEnable, 121);  // the pose steps ran
    EXPECT_EQ(f0->hitResultCode, 0);       // and the pair step to its contact step
}

// Both fighters' update tasks over ready data: input, history, both motion
// slots, the state steps, the run and motion steps and the pose step (the
// neighbours not built yet answer from the function table's fallback).
class FighterUpdateAllocationTest : public game::fight::testing::FightTaskTest {};

TEST_F(FighterUpdateAllocationTest, OneHundredTwentyFramesOfBothFighterUpdatesAllocateNothing) {
    using namespace game::fight;
    GuestPtr<game::framework::TaskNode> tasks[2];
    for (int i = 0; i < 2; ++i) {
        GuestPtr<FighterRecord> f = GetFighterRecord(i);
        f->active = 1;
        ReadyData(f);
        f->boneMatrices = BoneMatrixBuffer(f, 0);
        for (int k = 0; k < kTrackCount; ++k) f->tracks[k].clipId = -1;
        f->runKind = 2;  // a run in progress
        f->shortVariables[13] = 6;
        f->byteVariables[15] = 1;
        FighterShared()->sideFixed[i] = 1;
        tasks[i] = game::framework::SpawnTask(nullptr, 0, 100 + i, 0, 0, GUEST_ADDRESS_OF(UpdateFighter), 0);
        FighterTaskWork(tasks[i].Address())->fighterIndex = i;
        FighterTaskWork(tasks[i].Address())->fighter = f;
    }
    auto frame = [&] {
        for (GuestPtr<game::framework::TaskNode> task : tasks) {
            game::framework::SchedulerContextSave save;
            game::framework::MakeTaskCurrent(task);
            UpdateFighter(task);
        }
    };
    game::flow::GetGameState()->levelWindowTable = Alloc(1024);  // the run table
    pose_allocation_testing::ExpectFramesAllocateNothing(frame, 120);
    EXPECT_EQ(GetFighterRecord(1)->patternCounters[0], 121);  // the frames ran
}

}  // namespace

// ---- the pair frame ---------------------------------------------------------------------------

#include "../collision/collision_fixture.h"
#include "game/fight/collision/contact_pass.h"
#include "game/fight/skeleton/node_controllers.h"
#include "game/fight/tasks/fighter_body.h"
#include "game/records/fighter_record.h"

namespace {

class PairFrameAllocationTest : public game::fight::testing::CollisionTest {};

// Separation, both body steps and a contact pass over 24 mixed, overlapping
// shapes per fighter.
TEST_F(PairFrameAllocationTest, OneHundredTwentyPairFramesAllocateNothing) {
    using namespace game::fight;
    using namespace game::fight::testing;
    std::vector<ShapePlan> shapes;
    for (int i = 0; i < 24; ++i) {
        const float y = 0.1f * i;
        const uint16_t id = static_cast<uint16_t>(i % 20);
        const uint32_t bone = 1 + i % 20;
        if (i % 3 == 0) shapes.push_back(Sphere(id, 0.0f, y, 0.0f, 0.4f, 1.0f, bone));
        else if (i % 3 == 1) shapes.push_back(Segment(id, 0.0f, y - 0.3f, 0.0f, 0.0f, y + 0.3f, 0.1f, bone, bone));
        else shapes.push_back(Triangle(id, {-0.5f, y - 0.5f, 0.0f, 0.5f, y - 0.5f, 0.0f, 0.0f, y + 0.5f, 0.1f}, bone));
    }
    GuestPtr<FighterRecord> f[2] = {GetFighterRecord(0), GetFighterRecord(1)};
    for (int k = 0; k < 2; ++k) {
        FighterRecord& r = *f[k];
        r.fighterIndex = static_cast<int8_t>(k);
        r.opponent = f[1 - k];
        r.boneMatrices = f[k].Address() + kFighterBoneSetRingOffset;
        r.footPlanting = 1;
        r.byteVariables[6] = 1;
        GuestPtr<PartListOwner> built = Block(shapes, shapes);
        std::memcpy(guest::HostPtr(f[k].Address() + offsetof(FighterRecord, partBlock)),
                    guest::HostPtr(built.Address()), sizeof(PartListOwner));
        r.partBlock.bodyRadius = 0.5f, r.partBlock.pushWeight = 1.0f, r.partBlock.pushShare = 1.0f;
    }
    auto frame = [&](int n) {
        for (int k = 0; k < 2; ++k)
            for (int b = 0; b < 32; ++b) {
                Matrix44& m = f[k]->boneSets[0].bones[b];
                for (int i = 0; i < 4; ++i)
                    for (int j = 0; j < 4; ++j) m.m[i][j] = i == j ? 1.0f : 0.0f;
                m.m[3][0] = 0.3f * k + 0.01f * (n % 7), m.m[3][1] = 0.05f * b;
            }
        GuestPtr<PartListOwner> a(f[0].Address() + offsetof(FighterRecord, partBlock));
        GuestPtr<PartListOwner> b(f[1].Address() + offsetof(FighterRecord, partBlock));
        const GuestPtr<Matrix44> ba(f[0]->boneMatrices), bb(f[1]->boneMatrices);
        EXPECT_EQ(TestFighterPartPair(a, ba, b, bb, 0.25f), 1);  // the bodies overlapped
        PoseFighterWithAttachments(f[0]);
        PoseFighterWithAttachments(f[1]);
        CollidePartLists(a, ba, b, bb, 1, 1, 0, 0);
    };
    Store32(game::platform::kAllocationHook, GUEST_ADDRESS_OF(pose_allocation_testing::CountingAllocationHook));
    frame(0);
    g_guestAllocations = 0;
    guest::testing::StartCountingHostAllocations();
    for (int n = 1; n <= 120; ++n) frame(n);
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    EXPECT_EQ(g_guestAllocations.load(), 0);
    Store32(game::platform::kAllocationHook, 0);
}

}  // namespace

// ---- the loaders after loading ------------------------------------------------------------------

#include "../tasks/fighter_load_fixture.h"
#include "game/fight/tasks/fighter_motion.h"

namespace {

class LoadedFighterAllocationTest : public game::fight::testing::FighterLoadTest {};

// Both fighters load their character, part and second data files through the
// file-load tasks; then 120 frames of the loading steps (the name checks and
// the part watch) and the draw tasks allocate nothing.
TEST_F(LoadedFighterAllocationTest, OneHundredTwentyFramesAfterLoadingAllocateNothing) {
    using namespace game::fight;
    MountStandard();
    for (GuestPtr<FighterRecord> f : {f0, f1}) {
        f->active = 1;
        f->loadState1 = 1;
        f->loadState3 = 1;
    }
    f1->appearanceSelector = 1;
    ASSERT_GT(FramesUntil(
                  [&] {
                      return f0->loadState1 == kLoadStateReady && f1->loadState1 == kLoadStateReady &&
                             f0->loadState3 == kLoadStateReady && f1->loadState3 == kLoadStateReady;
                  },
                  600, true),
              0);
    ASSERT_EQ(EvaluateFighterRule(f0, 1), 1);
    ASSERT_EQ(EvaluateFighterRule(f1, 1), 1);
    // A frame of the fighters' loading steps and the task list (no read is
    // pending any more: the archive pump has nothing to do).
    auto frame = [&] {
        for (int i = 0; i < 2; ++i) {
            game::framework::SchedulerContextSave save;
            game::framework::MakeTaskCurrent(task_[i]);
            UpdateFighterCharacterLoad(GetFighterRecord(i), task_[i]);
            UpdateFighterDataLoad(GetFighterRecord(i));
        }
        manager_->laterPass = 0;
        game::framework::RunTaskList(manager_);
    };
    // The part watch asks the front end's variant table every frame.
    pose_allocation_testing::ExpectFramesAllocateNothing(frame, 120);
    EXPECT_EQ(f0->loadState1, kLoadStateReady);
    EXPECT_EQ(f1->loadState3, kLoadStateReady);
}

}  // namespace
