// Layer motions: start, clear, reset, the per-frame step, and the chain of
// common fighter files.
#include <cstring>
#include <vector>

#include "../tasks/fight_task_fixture.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/motion/layer_motions.h"
#include "game/fight/records/slot_values.h"
#include "game/fight/tasks/fighter_data_swap.h"
#include "game/flow/modes/memory_modes.h"
#include "game/framework/offset_table.h"
#include "game/records/fighter_record.h"
#include "game/records/named_arenas.h"

using namespace guest;
using namespace game;
using namespace game::fight;
using game::fight::testing::FightTaskTest;

namespace {

class LayerMotionTest : public FightTaskTest {
protected:
    LayerMotionTest() {
        // Motion record n of the common bank is 8 bytes: its frame count first.
        motions_ = OffsetBlock({64});
        bank_ = framework::GetOffsetTableEntry(motions_, 0);
        for (uint32_t n = 0; n < 6; ++n) {
            Store32(bank_ + 8 + 4 * n, 32 + 8 * n);
            Store16(bank_ + 32 + 8 * n, static_cast<uint16_t>(10 * (n + 1)));
        }
        Store32(kLayerMotionBlockWordAddress, motions_);
        // Style character 3: id k of layer j plays motion 2k + j.
        for (uint32_t id = 0; id < 3; ++id)
            for (uint32_t j = 0; j < 2; ++j)
                Store16(kLayerMotionTableAddress + 144 * 3 + 4 * id + 2 * j, static_cast<uint16_t>(2 * id + j));
        StoreFloat(kLayerWeightScaleAddress, 0.5f);
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            f->colourA = 3;  // the style character
            f->boneMatrices = BoneMatrixBuffer(f, 0);
            f->previousBoneMatrices = BoneMatrixBuffer(f, 1);
            // Tables the side-node build reads (all zero).
            Side(f)->offsetTable = Alloc(1024);
            Side(f)->parentTable = Alloc(256);
        }
    }
    static GuestPtr<SideNodeRecord> Side(GuestPtr<FighterRecord> f) {
        return GuestPtr<SideNodeRecord>(f.Address() + offsetof(FighterRecord, poseState) +
                                        offsetof(FighterPoseState, side));
    }
    static float LayerWeight(GuestPtr<FighterRecord> f, int layer, int k) {
        return layer == 0 ? Side(f)->holdWeightsB[k] : Side(f)->holdWeightsA[k];
    }
    LayerTrack& Track(GuestPtr<FighterRecord> f, int j, int i) { return f->layerMotions[j].tracks[i]; }

    GuestAddress motions_ = 0, bank_ = 0;
};

TEST_F(LayerMotionTest, ResetPlaysMotionIdZeroOnTrackZeroOfEachLayer) {
    ResetFighterLayerMotions(f0);
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(f0->layerMotions[j].layerNumber, j);
        EXPECT_EQ(Track(f0, j, 0).trackNumber, 0);
        EXPECT_EQ(Track(f0, j, 1).trackNumber, 1);
        EXPECT_EQ(Track(f0, j, 0).motionId, 0);
        EXPECT_EQ(Track(f0, j, 0).motion, j);  // id 0 of layer j
        EXPECT_FLOAT_EQ(Track(f0, j, 0).weight, 1.0f);
        EXPECT_FLOAT_EQ(Track(f0, j, 0).clock, 0.0f);
        EXPECT_FLOAT_EQ(Track(f0, j, 0).loopLength, 10.0f * (j + 1));
        EXPECT_FLOAT_EQ(Track(f0, j, 0).step, 1.0f);
        EXPECT_EQ(Track(f0, j, 1).motionId, -1);
        EXPECT_EQ(Track(f0, j, 1).motion, -1);
    }
    // Every track block reads the common bank.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Side(f0)->layers[k].reference.motionBank, bank_);
}

TEST_F(LayerMotionTest, ResetOfBothFighters) {
    ResetBothFightersLayerMotions();
    EXPECT_EQ(Track(f0, 1, 0).motion, 1);
    EXPECT_EQ(Track(f1, 1, 0).motion, 1);
}

TEST_F(LayerMotionTest, StartingSetsTheLayersWeightsAndClearingKeepsTheTrack) {
    ResetFighterLayerMotions(f0);
    for (int k = 0; k < kSideNodeCount; ++k) Side(f0)->holdWeightsA[k] = 0.25f;  // layer 1
    for (int k = 0; k < kSideNodeCount; ++k) Side(f0)->holdWeightsB[k] = 0.25f;  // layer 0
    SetFighterLayerMotion(f0, 0, 1, 2, 0.75f);
    EXPECT_EQ(Track(f0, 0, 1).motion, 4);
    EXPECT_FLOAT_EQ(Track(f0, 0, 1).loopLength, 50.0f);
    for (int k = 0; k < kSideNodeCount; ++k) {
        EXPECT_FLOAT_EQ(LayerWeight(f0, 0, k), 1.0f);
        EXPECT_FLOAT_EQ(LayerWeight(f0, 1, k), 0.25f);
    }
    EXPECT_EQ(Side(f0)->referenceSet, f0->previousBoneMatrices);
    Track(f0, 0, 1).clock = 7.0f;
    SetFighterLayerMotion(f0, 0, 1, -1, 0.0f);
    EXPECT_EQ(Track(f0, 0, 1).motionId, -1);
    EXPECT_EQ(Track(f0, 0, 1).motion, -1);
    EXPECT_FLOAT_EQ(Track(f0, 0, 1).weight, 0.75f);
    EXPECT_FLOAT_EQ(Track(f0, 0, 1).clock, 7.0f);
    EXPECT_FLOAT_EQ(Track(f0, 0, 1).loopLength, 50.0f);
}

TEST_F(LayerMotionTest, LayersTracksAndIdsOutsideTheTablesAreRefused) {
    // Motion data hands these words over unchecked: a bad one changes no
    // track, no weight and nothing outside the fighter's layer records.
    ResetFighterLayerMotions(f0);
    for (int k = 0; k < kSideNodeCount; ++k) Side(f0)->holdWeightsA[k] = Side(f0)->holdWeightsB[k] = 0.25f;
    const std::vector<uint8_t> before(HostPtr(f0.Address()), HostPtr(f0.Address()) + sizeof(FighterRecord));
    const int32_t bad[][3] = {{2, 0, 1},  {-1, 0, 1}, {0x800, 0, 0}, {0, 2, 1},
                              {0, -1, 1}, {1, 0, 36}, {0, 1, -2},    {0, 0, 0x7FFF}};
    for (const auto& b : bad) {
        SetFighterLayerMotion(f0, b[0], b[1], b[2], 0.5f);
        EXPECT_EQ(std::memcmp(HostPtr(f0.Address()), before.data(), before.size()), 0)
            << b[0] << " " << b[1] << " " << b[2];
    }
    // The last id of the table still plays.
    SetFighterLayerMotion(f0, 1, 1, 35, 0.5f);
    EXPECT_EQ(Track(f0, 1, 1).motionId, 35);
}

TEST_F(LayerMotionTest, ATrackWithoutAMotionBankHasNoFrames) {
    // Before the common block has loaded the blocks name no bank: the motion
    // starts with no frames rather than reading a record at address 0.
    SetFighterLayerMotion(f0, 0, 0, 1, 0.5f);
    EXPECT_EQ(Track(f0, 0, 0).motionId, 1);
    EXPECT_EQ(Track(f0, 0, 0).motion, 2);
    EXPECT_FLOAT_EQ(Track(f0, 0, 0).weight, 0.5f);
    EXPECT_FLOAT_EQ(Track(f0, 0, 0).loopLength, 0.0f);
}
TEST_F(LayerMotionTest, StepAdvancesAndWrapsTheClocks) {
    ResetFighterLayerMotions(f0);
    struct Case {
        float clock, step, loop, expected;
    };
    const Case cases[] = {{3.0f, 1.0f, 10.0f, 4.0f},
                          {9.0f, 1.0f, 10.0f, 0.0f},
                          {9.5f, 1.0f, 10.0f, 0.5f},
                          {2.0f, 25.0f, 10.0f, 17.0f}};  // a long step wraps once
    for (const Case& c : cases) {
        LayerTrack& t = Track(f0, 1, 0);
        t.clock = c.clock;
        t.step = c.step;
        t.loopLength = c.loop;
        UpdateFighterLayerMotions(f0);
        EXPECT_FLOAT_EQ(t.clock, c.expected) << c.clock << " + " << c.step;
        // Layer 1 track 0 samples into the first block.
        EXPECT_EQ(Side(f0)->layers[0].reference.motion, 1);
        EXPECT_FLOAT_EQ(Side(f0)->layers[0].reference.frame, c.expected);
    }
}

// Each active track readies its block for the side node build: the motion and
// its time, and the track's weight on all fifteen nodes; an empty track's block
// is left as it was.
TEST_F(LayerMotionTest, StepHandsEachActiveTrackToItsBlock) {
    StoreFloat(kPoseWeightEpsilonAddress, 0.001f);
    ResetFighterLayerMotions(f0);
    SetFighterLayerMotion(f0, 1, 0, 1, 0.5f);   // layer 1 track 0: block 0
    SetFighterLayerMotion(f0, 0, 1, 2, 0.25f);  // layer 0 track 1: block 3
    Side(f0)->layers[1].nodeMask = 0x123;       // layer 1 track 1 stays empty: block 1
    Side(f0)->layers[1].weights[0] = 0.75f;
    UpdateFighterLayerMotions(f0);
    struct Block {
        int block, layer, track;
        float weight;
    } blocks[] = {{0, 1, 0, 0.5f}, {2, 0, 0, 1.0f}, {3, 0, 1, 0.25f}};
    for (const Block& b : blocks) {
        SCOPED_TRACE(b.block);
        const SideLayer& layer = Side(f0)->layers[b.block];
        EXPECT_EQ(layer.reference.motion, Track(f0, b.layer, b.track).motion);
        EXPECT_FLOAT_EQ(layer.reference.frame, Track(f0, b.layer, b.track).clock);
        EXPECT_EQ(layer.nodeMask, 0x7FFFu) << "all fifteen nodes";
        for (int k = 0; k < kSideNodeCount; ++k) EXPECT_FLOAT_EQ(layer.weights[k], b.weight) << k;
    }
    EXPECT_EQ(Side(f0)->layers[1].nodeMask, 0x123u);
    EXPECT_FLOAT_EQ(Side(f0)->layers[1].weights[0], 0.75f);
    // A track of weight 0.0 clears its nodes' bits: that layer sits out the build.
    SetFighterLayerMotion(f0, 0, 1, 2, 0.0f);
    UpdateFighterLayerMotions(f0);
    EXPECT_EQ(Side(f0)->layers[3].nodeMask, 0u);
}

TEST_F(LayerMotionTest, SampleLayerMotionSetsTheTimeAndTheTriples) {
    StoreFloat(kPoseWeightEpsilonAddress, 0.001f);
    GuestPtr<SideLayer> layer(Alloc(sizeof(SideLayer)));
    layer->nodeMask = 0xFFFF0000ull;  // bits above the fifteen nodes are kept
    layer->word54 = 0x5A5A5A5A;
    SampleLayerMotion(layer.Address(), 12.5f, 0.5f);
    EXPECT_FLOAT_EQ(layer->reference.frame, 12.5f);
    EXPECT_EQ(layer->nodeMask, 0xFFFF7FFFull);
    for (int k = 0; k < kSideNodeCount; ++k) EXPECT_FLOAT_EQ(layer->weights[k], 0.5f);
    EXPECT_EQ(layer->word54, 0x5A5A5A5Au);
    // Reached by its address too.
    CallGuest<void>(GUEST_ADDRESS_OF(SampleLayerMotion), layer.Address(), 3.0f, 0.0f);
    EXPECT_FLOAT_EQ(layer->reference.frame, 3.0f);
    EXPECT_EQ(layer->nodeMask, 0xFFFF0000ull);
}

TEST_F(LayerMotionTest, StepWeightsFollowThePoseFrameCounter) {
    ResetFighterLayerMotions(f0);
    Side(f0)->holdWeightsB[0] = 0.8f;  // layer 0's first weight
    f0->rootMotionEnable = 9;
    UpdateFighterLayerMotions(f0);
    for (int k = 0; k < kSideNodeCount; ++k) EXPECT_FLOAT_EQ(LayerWeight(f0, 0, k), 0.0f);
    for (int k = 0; k < kSideNodeCount; ++k) Side(f0)->holdWeightsB[k] = 0.8f;
    f0->rootMotionEnable = 10;
    UpdateFighterLayerMotions(f0);
    for (int k = 0; k < kSideNodeCount; ++k) EXPECT_FLOAT_EQ(LayerWeight(f0, 0, k), 0.4f);
    // A layer with two empty tracks keeps its weights and clocks.
    SetFighterLayerMotion(f0, 1, 0, -1, 0.0f);
    for (int k = 0; k < kSideNodeCount; ++k) Side(f0)->holdWeightsA[k] = 0.3f;
    const float clock = Track(f0, 1, 0).clock;
    UpdateFighterLayerMotions(f0);
    for (int k = 0; k < kSideNodeCount; ++k) EXPECT_FLOAT_EQ(LayerWeight(f0, 1, k), 0.3f);
    EXPECT_FLOAT_EQ(Track(f0, 1, 0).clock, clock);
}

// ---- the common fighter files ------------------------------------------------------------------

TEST_F(LayerMotionTest, CommonLoadsAreChainedInOrder) {
    for (const CommonLoadPlan& plan : kCommonLoads) {
        Store32(plan.folderWord, 40);
        Store32(plan.folderWord + 4, 41);
    }
    Store32(0x8257DA38, 9);
    StartFighterCommonLoads();
    EXPECT_EQ(Load32(0x8257DA40), 1u);
    for (GuestAddress word : {0x8257DA34u, 0x8257DA3Cu, 0x8257DA38u}) EXPECT_EQ(Load32(word), 0u);
    std::vector<GuestPtr<flow::ArchiveLoadTaskWork>> loads;
    for (GuestPtr<framework::TaskNode> n = manager_->firstActive; n; n = n->next)
        if (!framework::IsFreeTask(n))
            loads.push_back(GuestPtr<flow::ArchiveLoadTaskWork>(n.Address() + kFighterTaskWorkOffset));
    ASSERT_EQ(loads.size(), 4u);
    const GuestAddress completions[4] = {GUEST_ADDRESS_OF(ResetBothFightersLayerMotions), 0,
                                         GUEST_ADDRESS_OF(ReadFighterCommonTablesB),
                                         GUEST_ADDRESS_OF(ReadFighterCommonTablesA)};
    const GuestAddress gates[4] = {0x8257DA40, 0x8257DA34, 0x8257DA3C, 0x8257DA38};
    const GuestAddress done[4] = {0x8257DA34, 0x8257DA3C, 0x8257DA38, 0};
    const GuestAddress blocks[4] = {kLayerMotionBlockWordAddress, 0x8257D9F0, 0x8257DA94, 0x8257DB10};
    const GuestAddress records[4] = {0x8257DA24, 0x8257DA04, 0x8257DA14, 0x8257D9F4};
    const int32_t groups[4] = {5, 3, 5, 5}, files[4] = {2, 3, 1, 0};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        GuestPtr<flow::ArchiveLoadTaskWork> w = loads[k];
        EXPECT_EQ(w->selector, 40);
        EXPECT_EQ(w->group, groups[k]);
        EXPECT_EQ(w->number, files[k]);
        EXPECT_EQ(w->argument4, 41u);
        EXPECT_EQ(w->arena.Address(), flow::GetNamedArena(6).Address());
        EXPECT_EQ(w->request, records[k]);
        EXPECT_EQ(w->completion, completions[k]);
        EXPECT_EQ(w->gate, gates[k]);
        EXPECT_EQ(w->done, done[k]);
        EXPECT_EQ(w->destinationOut, blocks[k]);
    }
}

TEST_F(LayerMotionTest, CommonTablesRefusedByTheirSizeAreLeftAsTheyAre) {
    // Entries too small for their tables: each converter refuses and nothing changes.
    const GuestAddress block = OffsetBlock({4, 4, 4, 4, 4, 4, 4});
    Store32(0x8257DB10, block);
    Store32(0x8257DA94, block);
    const GuestAddress entry3 = framework::GetOffsetTableEntry(block, 3);
    Store32(entry3, 0x01000000);
    ReadFighterCommonTablesA();
    ReadFighterCommonTablesB();
    EXPECT_EQ(Load32(entry3), 0x01000000u);
}

// The shared motion banks are handed out only when their conversion passed:
// a refused block leaves -1 in its load's done word and is never used.
TEST_F(LayerMotionTest, SharedMotionBanksAreHandedOutOnlyWhenTheirConversionPassed) {
    const GuestAddress doneWord = kCommonLoads[2].doneWord;
    struct Case {
        const char* what;
        uint32_t bytes;  // of entry 0, zeros (a block of no tables converts)
        bool refused;
    };
    for (const Case& c : {Case{"a whole block", sizeof(MotionBankBlock), false},
                          Case{"a block cut short", sizeof(MotionBankBlock) - 4, true}}) {
        SCOPED_TRACE(c.what);
        const GuestAddress block = OffsetBlock({c.bytes});
        Store32(kCommonLoads[2].blockWord, block);
        Store32(doneWord, 0);
        ReadFighterCommonTablesB();
        EXPECT_EQ(Load32(doneWord), c.refused ? 0xFFFFFFFFu : 0u);
        EXPECT_EQ(SharedMotionBankBlock(), c.refused ? 0u : framework::GetOffsetTableEntry(block, 0));
    }
    // A load that did not fit its arena (its done word -1) and no block at all hand out nothing either.
    Store32(doneWord, 1);
    EXPECT_NE(SharedMotionBankBlock(), 0u);
    Store32(doneWord, 0xFFFFFFFFu);
    EXPECT_EQ(SharedMotionBankBlock(), 0u);
    Store32(doneWord, 1);
    Store32(kCommonLoads[2].blockWord, 0);
    EXPECT_EQ(SharedMotionBankBlock(), 0u);
}

}  // namespace
