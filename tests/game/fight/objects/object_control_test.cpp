// Object control: the shared block, anchors, glows, spawn groups,
// transitions, handlers, state objects, work memory and mode object sets.
#include <gtest/gtest.h>

#include "game/effects/fighters/event_stream.h"
#include "game/effects/trails/trail_records.h"
#include "game/fight/objects/object_anchors.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/motion/fighter_handlers.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/fight/objects/object_spawns.h"
#include "game/fight/records/cycle_counters.h"
#include "game/framework/arena.h"
#include "game/framework/task.h"
#include "game/effects/point_sources.h"
#include "game/platform/files/archive.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/records/player_setup.h"
#include "game/render/frame/frame_render_data.h"
#include "object_fixture.h"

namespace game::fight {
namespace {

using framework::TaskNode;
using guest::testing::FakeRoutine;
using testing::ObjectTest;

// The trail sampler an anchor holds.
GuestPtr<effects::TrailSampler> SamplerOf(GuestPtr<AnchorObject> a) {
    return GuestPtr<effects::TrailSampler>(a.Address() + offsetof(AnchorObject, pointSource));
}

// ---- the shared block ------------------------------------------------------------------

TEST_F(ObjectTest, SlotBitsCountFromTheLowestBitOfEachWord) {
    for (auto& w : ObjectControl()->slotBits) w = 0;
    SetSlotBit(0);
    SetSlotBit(64);
    SetSlotBit(255);
    EXPECT_EQ(ObjectControl()->slotBits[0], 1u);
    EXPECT_EQ(ObjectControl()->slotBits[1], 1u);
    EXPECT_EQ(ObjectControl()->slotBits[2], 0u);
    EXPECT_EQ(ObjectControl()->slotBits[3], uint64_t{1} << 63);
    EXPECT_EQ(Load8(0x82577718 + 7), 1);  // big-endian: the lowest bit is in the last byte
}

TEST_F(ObjectTest, LinkWordAndLinkFlags) {
    GuestPtr<TaskNode> running = framework::SpawnTask(GuestPtr<TaskNode>(), 0, 1, 0, 0, 0, 0);
    GuestPtr<TaskNode> node = framework::SpawnTask(GuestPtr<TaskNode>(), 0, 2, 0, 0, 0, 0);
    for (uint32_t value : {0u, 5u, 0x20000000u}) {
        node->word44 = value;
        RunAs(running, [&](auto) { EXPECT_EQ(IsObjectLinkDone(node), 0); });
        EXPECT_EQ(node->word44, value);
        EXPECT_EQ(running->command, 0);
    }
    node->word44 = 0xFFFFFFFF;
    RunAs(running, [&](auto) { EXPECT_EQ(IsObjectLinkDone(node), -1); });
    EXPECT_EQ(node->word44, 0u);
    EXPECT_EQ(running->command, 1);  // the running task, not the node
    RunAs(running, [&](auto) { EXPECT_EQ(IsObjectLinkDone(node), 0); });
    MarkObjectDead(node);
    EXPECT_EQ(node->state, 12);

    const GuestAddress object = Alloc(128), linked = Alloc(128);
    Store32(object + 112, 0xFFFFFFFF);
    Store32(linked + 112, 0xFFFFFFFF);
    ClearObjectLinkFlags(object);
    EXPECT_EQ(Load32(object + 112), ~0x80000u);
    Store32(object + 120, linked);
    ClearObjectLinkFlags(object);
    EXPECT_EQ(Load32(linked + 112), ~0x100u);
    EXPECT_EQ(Load32(object + 120), linked);
}

TEST_F(ObjectTest, PoolEndingTouchesOnlyItsPoolAndOnlyWhileReady) {
    ASSERT_EQ(ObjectControl()->poolsReady, 1u);
    const GuestAddress before = framework::Scheduler()->current.Address();
    GuestPtr<TaskNode> a = framework::SpawnTask(PoolRoot(3), 0x380, 0, 0, 0, 0, 0);
    GuestPtr<TaskNode> b = framework::SpawnTask(PoolRoot(8), 0x380, 0, 0, 0, 0, 0);
    ObjectControl()->poolsReady = 0;
    EndObjectPoolTasks(3);
    EXPECT_EQ(Children(3), 1);
    ObjectControl()->poolsReady = 1;
    EndObjectPoolTasks(2);  // no children: nothing changes
    EXPECT_EQ(Children(3), 1);
    EXPECT_EQ(framework::Scheduler()->current.Address(), before);
    EndObjectPoolTasks(3);
    EXPECT_EQ(Children(3), 0);
    EXPECT_EQ(Children(8), 1);
    EXPECT_FALSE(framework::IsFreeTask(PoolRoot(3)));  // the root stays
    EXPECT_EQ(framework::Scheduler()->current.Address(), before);
    (void)a, (void)b;
}

TEST_F(ObjectTest, ResetClearsTheBlockAndRebuildsTheScatterTable) {
    ObjectControl()->effectTextureSet = 7;
    ObjectControl()->slotBits[2] = 9;
    ObjectControl()->timeScale = 3.0f;
    ObjectStates()->scatterCount = 0;
    ObjectStates()->scatterPoints = 0;
    ResetObjectControlState();
    for (auto& root : ObjectControl()->poolTable) EXPECT_EQ(root, 0u);
    EXPECT_EQ(ObjectControl()->effectTextureSet, 0u);
    EXPECT_EQ(ObjectControl()->slotBits[2], 0u);
    EXPECT_FLOAT_EQ(ObjectControl()->timeScale, 1.0f);
    EXPECT_EQ(ObjectStates()->scatterCount, 16);  // the disc rim's sixteen points
    EXPECT_NE(ObjectStates()->scatterPoints, 0u);
    // The render float pair: the constant and one more.
    EXPECT_EQ(render::RenderFloatPair()->first, 0.25f);
    EXPECT_EQ(render::RenderFloatPair()->second, 1.25f);
}

TEST_F(ObjectTest, FreezeFlagCombinesTheGameWordAndBothFighters) {
    EXPECT_EQ(GetObjectFreezeFlag(), 0u);
    f1->holdRequest = 0x80;
    EXPECT_EQ(GetObjectFreezeFlag(), 0xFFFFFF80u);  // sign-extended
    f1->holdRequest = 0;
    flow::GetGameState()->pauseWord = 4;
    EXPECT_EQ(GetObjectFreezeFlag(), 4u);
}

TEST_F(ObjectTest, CycleCountersWrapAtTheirLimits) {
    struct Case {
        int16_t character;
        uint8_t limit;
        std::vector<int32_t> answers, stored;
    };
    const Case cases[] = {
        {3, 3, {1, 2, 3, 1}, {1, 2, 0, 1}},
        {5, 0, {1, 1}, {0, 0}},
        {6, 1, {1, 1}, {0, 0}},
    };
    for (const Case& c : cases) {
        f0->colourA = c.character;
        g_objectImageData.cycleLimitsA[c.character] = c.limit;
        ResetCycleCountersA();
        for (size_t i = 0; i < c.answers.size(); ++i) {
            EXPECT_EQ(NextCycleCountA(f0), c.answers[i]) << c.character << " " << i;
            EXPECT_EQ(Load8(kCycleCountersA + c.character), c.stored[i]) << c.character << " " << i;
        }
    }
    f0->colourA = 4;
    ResetCycleCountersB();
    EXPECT_EQ(NextCycleCountB(f0), 1);
    EXPECT_EQ(Load8(kObjectControlBlockAddress + 4), 1);
    EXPECT_EQ(Load8(kCycleCountersA + 4), 0);
    // A character index outside the 33 counters counts nothing.
    f0->colourA = 40;
    EXPECT_EQ(NextCycleCountA(f0), 1);
}

// ---- anchors ----------------------------------------------------------------------------------

TEST_F(ObjectTest, AnAnchorEndsOnceNotCurrentAndWithoutChildren) {
    GuestPtr<AnchorObject> first = SpawnAnchorObject(f0, 5, 1, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(GetCurrentAnchor(), first.Address());
    EXPECT_EQ(SamplerOf(first)->bone, 7u);  // point n + 2
    EXPECT_EQ(CountAnchorChild(), first.Address());
    EXPECT_EQ(first->childCount, 1);
    GuestPtr<AnchorObject> second = SpawnAnchorObject(f0, 40, 1, 0);
    EXPECT_EQ(SamplerOf(second)->bone, 40u);
    EXPECT_EQ(GetCurrentAnchor(), second.Address());
    RunAs(NodeOf(first.Address()), [](auto n) { UpdateAnchorObject(n); });
    EXPECT_EQ(NodeOf(first.Address())->command, 0);  // a child counts on it
    first->childCount = 0;
    RunAs(NodeOf(first.Address()), [](auto n) { UpdateAnchorObject(n); });
    EXPECT_EQ(NodeOf(first.Address())->command, 1);
    RunAs(NodeOf(second.Address()), [](auto n) { UpdateAnchorObject(n); });
    EXPECT_EQ(NodeOf(second.Address())->command, 0);  // still current
    RunAs(NodeOf(second.Address()), [](auto n) { EndAnchorObject(n); });
    EXPECT_EQ(GetCurrentAnchor(), 0u);
    EXPECT_EQ(CountAnchorChild(), 0u);
}

TEST_F(ObjectTest, AnchorPointVariantsAndItsOneTimePosition) {
    // The variant rows: fighter colour 1, item kind 2: row 62 (point 21), 74 (22..29).
    const GuestAddress table = Alloc(2 * 200);
    Store16(table + 2 * 62, 3);
    Store16(table + 2 * 74, 5);
    g_objectImageData.variantIndexTable = table;
    g_objectImageData.variantIndexCount = 200;
    g_objectImageData.pointVariantTable = 0x20F00000;
    g_objectImageData.specialPoints[1] = 0x111;
    f0->colourB = 1;
    f0->itemKind = 2;
    struct Case {
        int32_t pointId, point;
        GuestAddress extra;
    };
    const Case cases[] = {
        {21, 23, 0},
        {0x1000 | 21, 23, 0x20F00000 + 32 * 3},
        {0x2000 | 25, 27, 0x20F00000 + 32 * 5},
        {20 | 0x1000, 22, 0},
        {31, 0x111, 0},
        {34, 34, 0},
    };
    for (const Case& c : cases) {
        GuestPtr<effects::TrailSampler> s = SamplerOf(SpawnAnchorObject(f0, c.pointId, 1, 0));
        EXPECT_EQ(s->bone, static_cast<uint32_t>(c.point)) << c.pointId;
        EXPECT_EQ(s->pointA, c.extra) << c.pointId;
        EXPECT_EQ(s->pointB, 0u) << c.pointId;
        // The sampler the anchor calls: the point in the bone's frame, or the bone's origin.
        EXPECT_EQ(s->sampleRoutine,
                  c.extra ? GUEST_ADDRESS_OF(effects::PointSourceOffset) : GUEST_ADDRESS_OF(effects::PointSourceOrigin))
            << c.pointId;
    }
    // Follow 0: the point routine runs once at spawn, the offset is added.
    FakeRoutine routine(&effects::PointSourceOrigin);
    routine.Invokes([](GuestAddress, effects::PointOut out, effects::PointOut, effects::PointOut, GuestAddress) {
        *out = framework::Float4{1.0f, 2.0f, 3.0f, 1.0f};
    });
    GuestPtr<AnchorObject> a = SpawnAnchorObject(f0, 3, 0, Vec(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(routine.callCount(), 1u);
    EXPECT_FLOAT_EQ(a->position[2], 3.5f);
    EXPECT_EQ(a->follow, 0);
    RunAs(NodeOf(a.Address()), [](auto n) { UpdateAnchorObject(n); });
    EXPECT_EQ(routine.callCount(), 1u);
}

TEST_F(ObjectTest, AFighterWithoutBoneMatricesAnchorsAtTheOffset) {
    FakeRoutine routine(&effects::PointSourceOrigin);
    f0->boneMatrices = 0;
    for (int32_t follow : {0, 1}) {
        GuestPtr<AnchorObject> a = SpawnAnchorObject(f0, 3, follow, Vec(0.5f, 1.5f, 2.5f));
        ASSERT_TRUE(a);
        UpdateAnchorPosition(a);
        UpdateAnchorPosition(a);
        EXPECT_EQ(routine.callCount(), 0u) << "no bone to sample";
        EXPECT_FLOAT_EQ(a->position[0], 0.5f) << follow;
        EXPECT_FLOAT_EQ(a->position[1], 1.5f) << follow;
        EXPECT_FLOAT_EQ(a->position[2], 2.5f) << follow;
    }
}

// ---- glows ------------------------------------------------------------------------------------

TEST_F(ObjectTest, ADurationGlowFadesOverItsFrames) {
    GuestPtr<GlowObject> g = SpawnGlowObject(Vec(1, 2, 3), Vec(0.1f, 0.2f, 0.3f, 0.4f), 10, 0, f0, 0, 0);
    ASSERT_TRUE(g);
    EXPECT_EQ(NodeOf(g.Address())->parent.Address(), ObjectControl()->poolTable[2]);
    EXPECT_EQ(g->registration, 0);
    EXPECT_EQ(g->layerMask, 0x80000006u);
    EXPECT_EQ(g->kindWord, 0xAA00u);
    EXPECT_EQ(g->sortKey, 0x02);
    EXPECT_FLOAT_EQ(g->position[1], 2.0f);
    int updates = 0;
    for (; updates < 20 && NodeOf(g.Address())->command == 0; ++updates) {
        RunAs(NodeOf(g.Address()), [](auto n) { UpdateGlowObject(n); });
        EXPECT_NEAR(g->intensity, (1.0f - 0.1f * updates) * 0.8f, 1e-5f) << updates;
    }
    EXPECT_EQ(updates, 10);
}

TEST_F(ObjectTest, DecayGlowsAndTheDecayTable) {
    GuestPtr<GlowObject> g = SpawnGlowObject(Vec(0, 0, 0), Vec(1, 1, 1, 1), -1, 1, GuestPtr<FighterRecord>(), 0, 0);
    ASSERT_TRUE(g);
    EXPECT_EQ(NodeOf(g.Address())->parent.Address(), ObjectControl()->poolTable[1]);
    EXPECT_FLOAT_EQ(g->factor, 0.0f);  // entry 0
    RunAs(NodeOf(g.Address()), [](auto n) { UpdateGlowObject(n); });
    EXPECT_EQ(NodeOf(g.Address())->command, 1);
    // An entry past the table, or a kind past 5, makes no glow.
    EXPECT_FALSE(SpawnGlowObject(Vec(0, 0, 0), Vec(1, 1, 1, 1), -(kDecayEntryCount + 1), 1, f0, 0, 0));
    EXPECT_FALSE(SpawnGlowObject(Vec(0, 0, 0), Vec(1, 1, 1, 1), 4, 6, f0, 0, 0));
}

TEST_F(ObjectTest, KindFourVariantsAndLayers) {
    GuestPtr<GlowObject> a = SpawnGlowObject(Vec(0, 0, 0), Vec(1, 1, 1, 1), 5, 4, f0, 0, 0);
    GuestPtr<GlowObject> b = SpawnGlowObject(Vec(0, 0, 0), Vec(1, 1, 1, 1), 5, 4, f0, 0, 0);
    EXPECT_EQ(a->variant, 0);
    EXPECT_EQ(b->variant, 1);
    EXPECT_EQ(b->variantKey, 254);
    EXPECT_EQ(NodeOf(a.Address())->parent.Address(), ObjectControl()->poolTable[7]);
    EXPECT_EQ(ObjectStates()->glowKind4Count, 2);
    RunAs(NodeOf(a.Address()), [](auto n) { EndGlowObject(n); });
    EXPECT_EQ(ObjectStates()->glowKind4Count, 1);
    GuestPtr<GlowObject> k2 = SpawnGlowObject(Vec(0, 0, 0), Vec(1, 1, 1, 1), 5, 2, f1, 0, 0);
    EXPECT_EQ(k2->layerMask, 0x80000004u);
    GuestPtr<GlowObject> k5 = SpawnGlowObject(0, Vec(1, 1, 1, 1), 5, 5, f1, 0, 0);
    ASSERT_TRUE(k5);  // kind 5 needs no anchor
    EXPECT_EQ(k5->layerMask, 0x80000007u);
    EXPECT_EQ(k5->drawFlags & 0x40, 0);
}

TEST_F(ObjectTest, AnchoredGlowsCountOnTheAnchorAndGiveTheCountBack) {
    EXPECT_FALSE(SpawnGlowObject(0, Vec(1, 1, 1, 1), 5, 0, f0, 0, 0));  // no anchor
    GuestPtr<AnchorObject> anchor = SpawnAnchorObject(f0, 3, 1, 0);
    anchor->position[0] = 4.0f;
    GuestPtr<GlowObject> g = SpawnGlowObject(0, Vec(1, 1, 1, 1), 5, 0, f0, 0, 0);
    ASSERT_TRUE(g);
    EXPECT_EQ(anchor->childCount, 1);
    EXPECT_FLOAT_EQ(g->position[0], 4.0f);
    anchor->position[0] = 6.0f;
    RunAs(NodeOf(g.Address()), [](auto n) { UpdateGlowObject(n); });
    EXPECT_FLOAT_EQ(g->position[0], 6.0f);  // follows the anchor
    RunAs(NodeOf(g.Address()), [](auto n) { EndGlowObject(n); });
    EXPECT_EQ(anchor->childCount, 0);
    // No task node: the count raised for the glow is taken back.
    std::vector<GuestPtr<TaskNode>> filler;
    while (GuestPtr<TaskNode> n = framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0)) filler.push_back(n);
    EXPECT_FALSE(SpawnGlowObject(0, Vec(1, 1, 1, 1), 5, 0, f0, 0, 0));
    EXPECT_EQ(anchor->childCount, 0);
}

TEST_F(ObjectTest, ASecondTrackedGlowReplacesTheFirst) {
    SpawnTrackedGlow(f0, 3, 0x100, 10, 0);
    const GuestAddress first = ObjectControl()->trackedGlows[0];
    ASSERT_NE(first, 0u);
    SpawnTrackedGlow(f0, 3, 0x100, 10, 0);
    const GuestAddress second = ObjectControl()->trackedGlows[0];
    EXPECT_NE(second, first);
    GuestPtr<GlowObject> old(first);
    EXPECT_EQ(old->duration, -1);
    EXPECT_FLOAT_EQ(old->factor, 0.0f);
    RunAs(NodeOf(first), [](auto n) { UpdateGlowObject(n); });
    EXPECT_EQ(NodeOf(first)->command, 1);
    RunAs(NodeOf(second), [](auto n) { EndGlowObject(n); });
    EXPECT_EQ(ObjectControl()->trackedGlows[0], 0u);
    // Point 35 without a current anchor spawns nothing.
    SpawnTrackedGlow(f0, 35, 0x100, 10, 0);
    EXPECT_EQ(ObjectControl()->trackedGlows[0], 0u);
}

// ---- spawn groups ---------------------------------------------------------------------------------

TEST_F(ObjectTest, GroupsWriteTheirParamsOnceAndRecordThemselves) {
    GuestPtr<effects::DeferredEventStream> stream = effects::GetDeferredEventStream();
    const GuestAddress buffer = Alloc(256);
    effects::InitEventStream(stream, buffer, 256);
    auto recorded = [&] { return stream->writePos - buffer; };
    SpawnEffectGroupA(f0, 4);
    EXPECT_EQ(ObjectControl()->groupA.guard, 1u);
    EXPECT_FLOAT_EQ(ObjectControl()->groupA.colour.x, 11.0f);
    ObjectControl()->groupA.colour.x = 99.0f;
    SpawnEffectGroupA(f0, 4);
    EXPECT_FLOAT_EQ(ObjectControl()->groupA.colour.x, 99.0f);  // not written again
    ASSERT_EQ(Objects().size(), 8u);
    EXPECT_EQ(Objects()[1].type, 37);
    EXPECT_EQ(spawned_.ColourIndex(Objects()[1].Colour()), 18);
    EXPECT_EQ(recorded(), 0u);
    for (uint16_t mode : {0, 2, 3}) {
        flow::GetGameState()->eventStreamMode = mode;
        SpawnEffectGroupE(f0, 9);
    }
    EXPECT_EQ(recorded(), 0u);
    flow::GetGameState()->eventStreamMode = 1;
    const std::pair<void (*)(GuestPtr<FighterRecord>, int32_t), int32_t> groups[] = {
        {SpawnEffectGroupB, 0}, {SpawnEffectGroupG, 1}, {SpawnEffectGroupD, 2}, {SpawnEffectGroupA, 3},
        {SpawnEffectGroupE, 4}, {SpawnEffectGroupF, 5}, {SpawnEffectGroupC, 6}, {SpawnEffectGroupH, 7}};
    for (auto [group, number] : groups) {
        const GuestAddress at = stream->writePos;
        group(f1, 0x0102);
        // Type 1, the group number, the fighter index, the value big-endian.
        EXPECT_EQ(stream->writePos, at + 5) << number;
        EXPECT_EQ(Load8(at), 1) << number;
        EXPECT_EQ(Load8(at + 1), number);
        EXPECT_EQ(Load8(at + 2), 1);
        EXPECT_EQ(Load16(at + 3), 0x0102);
    }
    flow::GetGameState()->eventStreamMode = 0;
}

TEST_F(ObjectTest, GroupBChoosesItsVariantByTheFightersWord) {
    f0->word15BC = 4;
    SpawnEffectGroupB(f0, 1);
    EXPECT_EQ(std::get<2>(atPoint.calls().back()), 1u);
    f0->word15BC = 3;
    SpawnEffectGroupB(f0, 1);
    EXPECT_EQ(std::get<2>(atPoint.calls().back()), 0u);
    EXPECT_EQ(ObjectControl()->groupB.guard, 6u);
    EXPECT_FLOAT_EQ(ObjectControl()->groupB.strong.x, 14.0f);
}

TEST_F(ObjectTest, GroupsEAndFIgnoreTheirValue) {
    SpawnEffectGroupE(f0, 9);
    SpawnEffectGroupE(f0, 0);
    ASSERT_EQ(Objects().size(), 4u);
    EXPECT_EQ(Objects()[0].type, 5);
    EXPECT_EQ(Objects()[3].type, 6);
    EXPECT_EQ(Objects()[3].count, 16);
}

TEST_F(ObjectTest, GroupHTakesTheBoneTranslation) {
    f0->boneSetIndex = 0;
    GuestPtr<Matrix44> bone = FighterBone(f0, 0);
    bone->m[3][0] = 5.0f, bone->m[3][1] = 6.0f, bone->m[3][2] = 7.0f;
    atPoint.Invokes([](GuestAddress p, GuestAddress, uint32_t) {
        EXPECT_FLOAT_EQ(LoadFloat(p), 5.0f);
        EXPECT_FLOAT_EQ(LoadFloat(p + 8), 7.0f);
    });
    SpawnEffectGroupH(f0, 0);
    EXPECT_EQ(atPoint.callCount(), 1u);
}

TEST_F(ObjectTest, CharacterNineteensVariant) {
    f0->characterId = 19;
    Store32(kCharacter19VariantAddress, 0xFFFFFFFF);
    PickCharacter19Variant(f0, 9);
    EXPECT_EQ(static_cast<int32_t>(Load32(kCharacter19VariantAddress)), 11);
    PickCharacter19Variant(f0, 4);
    EXPECT_EQ(static_cast<int32_t>(Load32(kCharacter19VariantAddress)), 11);
    const std::pair<int32_t, int32_t> fixed[] = {{4, 7}, {10, 7}, {5, 11}, {12, 15}, {15, 19}, {-1, -1}, {16, -1}};
    for (auto [value, variant] : fixed) {
        Store32(kCharacter19VariantAddress, 0xFFFFFFFF);
        PickCharacter19Variant(f0, value);
        EXPECT_EQ(static_cast<int32_t>(Load32(kCharacter19VariantAddress)), variant) << value;
    }
    for (int i = 0; i < 8; ++i) {
        Store32(kCharacter19VariantAddress, 0xFFFFFFFF);
        PickCharacter19Variant(f0, 3);
        const int32_t v = static_cast<int32_t>(Load32(kCharacter19VariantAddress));
        EXPECT_TRUE(v == 15 || v == 19) << v;
    }
    f0->characterId = 18;
    Store32(kCharacter19VariantAddress, 0xFFFFFFFF);
    PickCharacter19Variant(f0, 9);
    EXPECT_EQ(static_cast<int32_t>(Load32(kCharacter19VariantAddress)), -1);
}

// ---- transitions ------------------------------------------------------------------------------------

TEST_F(ObjectTest, WideTransitionsChooseTheirEntry) {
    WideTransitionEntry(2)->current = 1.0f;
    StartWidePulse(GuestPtr<FighterRecord>(), 2.0f, 3.0f, 4.0f, 3.0f, 5.0f, 6.0f);
    WideTransition& e = *WideTransitionEntry(2);
    EXPECT_EQ(e.mode, 1u);
    EXPECT_EQ(e.phase, 3u);
    EXPECT_FLOAT_EQ(e.rate, 1.0f);
    EXPECT_FLOAT_EQ(e.secondTarget, 5.0f);
    EXPECT_FLOAT_EQ(e.extra, 6.0f);
    StartWideReturn(GuestPtr<FighterRecord>(), 2.0f, 0.0f, 1.0f);
    EXPECT_EQ(e.phase, 3u);
    EXPECT_EQ(e.mode, 2u);
    StartWideTransition(f1, 4.0f, 2.0f, 0.5f);
    EXPECT_EQ(WideTransitionEntry(1)->mode, 1u);
    EXPECT_FLOAT_EQ(WideTransitionEntry(1)->rate, 0.5f);
    EXPECT_EQ(WideTransitionEntry(0)->mode, 0u);
    // No clamp on the wide table: a zero duration gives an infinite rate.
    StartWideTransition(f0, 0.0f, 2.0f, 0.5f);
    EXPECT_TRUE(std::isinf(WideTransitionEntry(0)->rate));
}

TEST_F(ObjectTest, FighterTransitionsClampTheirDurations) {
    GuestPtr<FighterTransition> e = FighterTransitionEntry(0);
    for (float d : {0.0f, -3.0f, std::nanf("")}) {
        StartFighterTransition(e, d, 2.0f);
        EXPECT_FLOAT_EQ(e->firstDuration, 1.0f);
        EXPECT_FLOAT_EQ(e->rate, 2.0f);
        EXPECT_EQ(e->mode, 2u);
    }
    StartFighterPulse(e, 0.0f, 0.0f, 0.0f, 1.0f, 2.0f);
    EXPECT_FLOAT_EQ(e->holdDuration, 0.0f);
    EXPECT_FLOAT_EQ(e->firstDuration, 1.0f);
    EXPECT_FLOAT_EQ(e->secondDuration, 1.0f);
    StartFighterReturn(e, 2.0f, 4.0f);
    EXPECT_EQ(e->mode, 1u);
    EXPECT_EQ(e->phase, 3u);
    EXPECT_FLOAT_EQ(e->rate, 2.0f);
}

// ---- handlers ----------------------------------------------------------------------------------------

TEST_F(ObjectTest, SelectedObjectsTimesAndIndexes) {
    // The current motion has 30 frames left.
    f0->currentSlot = FighterSlot(f0, 0);
    FighterSlot(f0, 0)->endFrame = 40.0f;
    FighterSlot(f0, 0)->clock = 10.0f;
    SpawnSelectedObjectA(f0, 3, -1, 0, 5, 0);
    EXPECT_FLOAT_EQ(Objects().back().lifetime, 30.0f);
    EXPECT_TRUE(SameColour(Objects().back().OwnColour(), ColourOf(5)));
    SpawnSelectedObjectA(f0, 3, 0, 0, 193, 0);
    EXPECT_EQ(Objects().back().type, 24);
    EXPECT_FLOAT_EQ(Objects().back().lifetime, 1.0f);
    EXPECT_TRUE(SameColour(Objects().back().OwnColour(), ColourOf(124)));
    EXPECT_EQ(Objects().back().emitter->laneMask, 4u << 3);
    SpawnSelectedObjectA(f0, 3, 7, 1, 193, 0x10);
    EXPECT_EQ(Objects().back().type, 23);
    EXPECT_TRUE(SameColour(Objects().back().OwnColour(), ColourOf(193)));  // white, its alpha scaled
    EXPECT_FLOAT_EQ(Objects().back().OwnColour().w, 0.75f);
    EXPECT_EQ(Objects().back().flags, 0x10u);
    const size_t before = Objects().size();
    SpawnSelectedObjectB(f0, 3, 7, 2, 193, 0);
    EXPECT_EQ(Objects().size(), before);
    SpawnSelectedObjectB(f0, 3, -4, 1, 193, 0);
    EXPECT_EQ(Objects().back().type, 18);
    EXPECT_FLOAT_EQ(Objects().back().lifetime, -4.0f);
    EXPECT_TRUE(SameColour(Objects().back().OwnColour(), ColourOf(64)));
}

TEST_F(ObjectTest, TimedObjectCountsAndKinds) {
    SpawnTimedObject(f0, 5, 3, 2, 193, 0.25f, 0x40000);
    auto call = Objects().back();
    EXPECT_EQ(call.type, 202);
    EXPECT_EQ(call.count, 4);  // 2.5 raised to the minimum
    EXPECT_TRUE(SameColour(call.OwnColour(), ColourOf(302)));
    EXPECT_FLOAT_EQ(call.OwnColour().w, 2.5f);  // entry 46's alpha 1.0, scaled
    EXPECT_EQ(call.system->owner.Address(), f0.Address());
    const GuestAddress handle = SpawnTimedObject(f0, 5, 3, 2, 7, 2.0f, 0);
    EXPECT_EQ(handle, Objects().back().node);
    EXPECT_EQ(Objects().back().count, 20);
    EXPECT_TRUE(SameColour(Objects().back().OwnColour(), ColourOf(7)));
    f0->appearanceSelector = 0;
    SpawnTimedObject(f0, 5, 3, 14, 7, 1.0f, 0);
    EXPECT_FLOAT_EQ(Objects().back().OwnColour().w, 0.5f * 42.0f);  // the default alpha, scaled
    const size_t before = Objects().size();
    EXPECT_EQ(SpawnTimedObject(f0, 5, 3, 16, 7, 1.0f, 0), 0u);
    EXPECT_EQ(SpawnTimedObject(f0, 5, 3, -1, 7, 1.0f, 0), 0u);
    EXPECT_EQ(Objects().size(), before);
}

TEST_F(ObjectTest, HitSparksAndPointObjects) {
    SpawnHitSparks(f0, 1, 14);
    EXPECT_EQ(atPoint.callCount(), 2u);
    SpawnHitSparks(f0, 1, 13);
    EXPECT_EQ(atPoint.callCount(), 6u);
    SpawnObjectAtFighterPoint(f0, 2, 12);
    EXPECT_EQ(Objects().back().type, 72);
    EXPECT_EQ(Objects().back().system->anchor, 0u);  // placed at its point, not the anchor
    EXPECT_EQ(Objects().back().emitter->pointSource.pointRoutine, GUEST_ADDRESS_OF(effects::PointSourceFixed));
    const size_t before = Objects().size();
    SpawnObjectAtFighterPoint(f0, 0, 35);
    SpawnObjectAtFighterPoint(f0, 3, 12);
    EXPECT_EQ(Objects().size(), before);
}

TEST_F(ObjectTest, EndingTheFightersObjectsStartsTheReturn) {
    framework::SpawnTask(PoolRoot(3), 0x380, 0, 0, 0, 0, 0);
    EndFighterObjectsAndReturn(GuestPtr<FighterRecord>());
    EXPECT_EQ(Children(3), 1);
    EndFighterObjectsAndReturn(f1);
    EXPECT_EQ(Children(3), 0);
    EXPECT_EQ(FighterTransitionEntry(1)->mode, 1u);
    EXPECT_FLOAT_EQ(FighterTransitionEntry(1)->secondTarget, 1.0f);
    EXPECT_FLOAT_EQ(FighterTransitionEntry(1)->secondDuration, 9.0f);
}

TEST_F(ObjectTest, TheIntensityFadeWaitsThenBlends) {
    const GuestAddress descriptor = Alloc(16);
    g_objectImageData.fadeDescriptor = descriptor;
    StartIntensityFadeBurst(f0);
    ASSERT_EQ(Objects().size(), 2u);
    EXPECT_EQ(Objects()[1].type, 54);
    GuestPtr<TaskNode> fade;
    for (GuestPtr<TaskNode> t = manager_->firstActive; t; t = t->next)
        if (!framework::IsFreeTask(t) && t->descriptor.Address() == descriptor) fade = t;
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->parent.Address(), ObjectControl()->poolTable[7]);
    for (int i = 0; i < 2; ++i) {
        UpdateIntensityFade(fade);
        EXPECT_FLOAT_EQ(view_->intensity, 0.8f);
    }
    const float expected[] = {0.8f, 0.65f, 0.5f, 0.35f, 0.2f, 0.2f};
    for (float e : expected) {
        UpdateIntensityFade(fade);
        EXPECT_NEAR(view_->intensity, e, 1e-6f);
    }
}

// ---- motion value -----------------------------------------------------------------------------------------

TEST_F(ObjectTest, TheMotionValueIsCappedAndFlagged) {
    const GuestAddress action = Alloc(96);
    struct Case {
        int32_t value;  // -2: no action record
        uint8_t byte187;
        int16_t slot1Motion;
        int32_t bonus, word5572;
        int32_t result;
    };
    const Case cases[] = {
        {-2, 0, 0, 3, 0, 3},
        {12, 0, 0, 10, 0, 17},
        {5, 0, 0, 10, 0, 8},
        {0x8002, 0, 0x0100, 10, 0, 8},
        {0x8002, 1, 0x0100, 1, 0, 0x8003 - 0x10000},
        {0x8002, 0, 0x1001, 1, 0, 0x8003 - 0x10000},
        {2, 0, 0x1001, 0, 1, 0x8002 - 0x10000},
        {2, 0, 0, -10, 0, -8},
    };
    for (const Case& c : cases) {
        f0->action = GuestPtr<ActionRecord>(c.value == -2 ? 0 : action);
        Store16(action + 78, static_cast<uint16_t>(c.value));
        f0->byteVariables[27] = c.byte187;
        FighterSlot(f0, 1)->motionId = c.slot1Motion;
        f0->attackBonus = c.bonus;
        f0->word15C4 = c.word5572;
        UpdateFighterMotionValue(f0);
        EXPECT_EQ(f0->effectiveAttackLevel, c.result) << c.value << " " << c.bonus;
    }
    EXPECT_EQ(ReturnZeroFloat(), 0.0f);
}

// ---- state objects ---------------------------------------------------------------------------------------

TEST_F(ObjectTest, StateTwoReplacesItsObjectAtEachMoment) {
    f0->shortVariables[19] = 2;
    std::vector<GuestAddress> replaced;
    for (int frame = 0; frame < 12; ++frame) {
        UpdateFighterStateObjects(f0);
        const GuestAddress now = ObjectControl()->spawnRecords[0].replaced;
        if (now != 0 && (replaced.empty() || replaced.back() != now)) replaced.push_back(now);
    }
    ASSERT_EQ(replaced.size(), 5u);
    EXPECT_NE(ObjectControl()->spawnRecords[0].lasting, 0u);
    for (size_t i = 0; i + 1 < replaced.size(); ++i) EXPECT_EQ(Load32(replaced[i] + 112) & 0x800, 0u);
    // Lanes 48, 12, 0, 40, 41 in order; the lasting object first.
    const int32_t lanes[] = {7, 48, 12, 0, 40, 41};
    ASSERT_EQ(Objects().size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(LaneOf(Objects()[i]), lanes[i]) << i;
    EXPECT_EQ(Objects()[1].system->handleCell, 0x825776F0u + 8);  // its back-reference
}

TEST_F(ObjectTest, StateChangesReleaseAndRestartTheClock) {
    f0->shortVariables[19] = 2;
    for (int frame = 0; frame < 3; ++frame) UpdateFighterStateObjects(f0);
    const GuestAddress lasting = ObjectControl()->spawnRecords[0].lasting;
    Store32(lasting + 112, 0xFFFFFFFF);
    f0->shortVariables[19] = 3;
    UpdateFighterStateObjects(f0);
    EXPECT_EQ(Load32(lasting + 112), ~0x800u);
    EXPECT_EQ(ObjectControl()->spawnRecords[0].state, 3u);
    EXPECT_FLOAT_EQ(ObjectControl()->spawnRecords[0].clock, 1.0f);
    EXPECT_TRUE(SameColour(Objects().back().OwnColour(), ColourOf(56)));
    // States 0 and 7 spawn nothing; the clock counts on.
    for (int16_t s : {0, 7}) {
        f0->shortVariables[19] = s;
        const size_t before = Objects().size();
        UpdateFighterStateObjects(f0);
        UpdateFighterStateObjects(f0);
        EXPECT_EQ(Objects().size(), before);
        EXPECT_FLOAT_EQ(ObjectControl()->spawnRecords[0].clock, 2.0f);
    }
}

TEST_F(ObjectTest, StatesFourAndSixForCharacterTwentyFive) {
    f0->characterId = 25;
    f0->shortVariables[19] = 4;
    UpdateFighterStateObjects(f0);
    EXPECT_TRUE(Objects().empty());
    EXPECT_NE(GetCurrentAnchor(), 0u);
    EXPECT_NE(ObjectControl()->spawnRecords[0].glow, 0u);
    GuestPtr<GlowObject> glow(ObjectControl()->spawnRecords[0].glow);
    EXPECT_EQ(glow->duration, -5);
    EXPECT_EQ(glow->kind, 2);
    f0->shortVariables[19] = 6;
    UpdateFighterStateObjects(f0);
    EXPECT_TRUE(Objects().empty());
    EXPECT_EQ(ObjectControl()->spawnRecords[0].glow, 0u);
    f0->characterId = 3;
    f0->colourB = 5;
    f0->shortVariables[19] = 5;
    UpdateFighterStateObjects(f0);
    ASSERT_EQ(Objects().size(), 1u);
    EXPECT_EQ(LaneOf(Objects()[0]), 25);  // the colour's lane
}

// ---- work memory, pool roots, mode object sets ----------------------------------------------------------------

TEST_F(ObjectTest, TheMasterTaskFreezesOrClearsTheSlotBits) {
    GuestPtr<TaskNode> master = PoolRoot(0)->parent;
    ObjectControl()->slotBits[1] = 5;
    f0->holdRequest = 1;
    UpdateObjectControl(master);
    EXPECT_EQ(ObjectControl()->slotBits[1], 5u);
    EXPECT_NE(master->flags & 0x400, 0);
    f0->holdRequest = 0;
    UpdateObjectControl(master);
    EXPECT_EQ(ObjectControl()->slotBits[1], 0u);
    EXPECT_EQ(master->flags & 0x400, 0);
    // Roots 2, 3, 7, 8 keep their fighter and hold while it is not shown.
    EXPECT_EQ(Load32(PoolRoot(8).Address() + 80), f1.Address());
    UpdateFighterPoolRoot(PoolRoot(8));
    EXPECT_NE(PoolRoot(8)->flags & 0x800, 0);
    ClearObjectPoolTable(master);
    EXPECT_EQ(ObjectControl()->poolsReady, 0u);
    EXPECT_EQ(ObjectControl()->poolTable[5], 0u);
}

TEST_F(ObjectTest, ClearingSpawnedObjectsEndsTheRightPools) {
    for (int root : {1, 2, 3, 6, 7, 8}) framework::SpawnTask(PoolRoot(root), 0x380, 0, 0, 0, 0, 0);
    ObjectControl()->spawnRecords[1] = FighterSpawnRecord{9, 9, 9, 4.0f, 9};
    ClearSpawnedObjects(0);
    EXPECT_EQ(Children(1) + Children(6), 0);
    EXPECT_EQ(Children(2) + Children(3) + Children(7) + Children(8), 4);
    ClearSpawnedObjects(f1.Address());
    EXPECT_EQ(Children(3) + Children(8), 0);
    EXPECT_EQ(Children(2) + Children(7), 2);
    const FighterSpawnRecord& r = ObjectControl()->spawnRecords[1];
    EXPECT_EQ(r.state + r.lasting + r.replaced + r.glow, 0u);
    EXPECT_FLOAT_EQ(r.clock, 4.0f);
    EndFamilyAObjects(f0.Address());
    EXPECT_EQ(Children(2), 0);
    EXPECT_EQ(Children(7), 1);
}

TEST_F(ObjectTest, APooledTaskWithFlag40StartsAtOnce) {
    FakeRoutine<void(GuestPtr<TaskNode>)> start(0x9F000080);
    SpawnPooledObjectTask(6, 0, 0x40, 0x9F000080, 0, 0);
    EXPECT_EQ(start.callCount(), 1u);
    SpawnPooledObjectTask(6, 0, 0, 0x9F000080, 0, 0);
    EXPECT_EQ(start.callCount(), 1u);
    EXPECT_EQ(Children(6), 2);
    const GuestAddress holder = Alloc(4), record = Alloc(96);
    Store32(holder, 77);
    Store32(record + 80, holder);
    ClearObjectBackReference(record);
    EXPECT_EQ(Load32(holder), 0u);
}

TEST_F(ObjectTest, EffectWorkMemoryIsSetUpOnceAndRefusesABigFile) {
    GuestPtr<framework::NamedArena> arena = flow::GetNamedArena(8);
    const uint32_t capacity = 0x200000 + 2 * (32 * 4096 + 136) + 24;
    const GuestAddress base = 0x22000000;
    arena->state = 1;
    arena->base = base;
    arena->current = base;
    arena->capacity = static_cast<int32_t>(capacity);
    arena->used = 0;
    arena->remaining = static_cast<int32_t>(capacity);
    // Archive 3 with the effect data as member 0, one byte too big for its 2 MB.
    GuestPtr<platform::ArchiveSet> set = platform::TheArchiveSet();
    set->count = 4;
    const GuestAddress contents = Alloc(sizeof(platform::ArchiveContents) + 16);
    Store32(contents, 1);
    GuestPtr<platform::ArchiveMemberRow> row(contents + sizeof(platform::ArchiveContents));
    row->memberSize = 0x200001;
    set->entries[3].contents = contents;
    auto tasks = [this] {
        int n = 0;
        for (GuestPtr<TaskNode> t = manager_->firstActive; t; t = t->next) n += framework::IsFreeTask(t) ? 0 : 1;
        return n;
    };
    const int before = tasks();
    const GuestAddress pool = SetupEffectWorkMemory();
    ASSERT_EQ(pool, base + 0x200000);
    EXPECT_EQ(GuestPtr<BlockPool>(pool)->groupCount, 2u);
    EXPECT_EQ(tasks(), before);              // too big: not loaded
    EXPECT_EQ(SetupEffectWorkMemory(), 0u);  // the arena is no longer empty
    // Room for no group: no pool, and allocations fail cleanly; a file that
    // fits is loaded.
    arena->current = base;
    arena->remaining = 0x200000 + 1000;
    row->memberSize = 100;
    EXPECT_EQ(SetupEffectWorkMemory(), 0u);
    EXPECT_EQ(tasks(), before + 1);
    auto h = GuestPtr<be<uint32_t>>(Alloc(4));
    EXPECT_EQ(PoolAlloc(GuestPtr<BlockPool>(arena->current.get()), 4096, h), 0u);
}

TEST_F(ObjectTest, TheScenesSetUpReachesTheWorkMemoryAndThePoolRootsAtTheirAddresses) {
    GuestPtr<framework::NamedArena> arena = EffectWorkArena();
    const int32_t capacity = 0x200000 + 32 * 4096 + 136 + 24;
    arena->state = 2;
    arena->base = 0x22000000;
    arena->current = 0x22000000;
    arena->capacity = capacity;
    arena->used = 0;
    arena->remaining = capacity;
    EXPECT_EQ(CallGuest<GuestAddress>(0x8218E678), 0x22000000u + 0x200000);
    EXPECT_EQ(CallGuest<GuestAddress>(0x8218E678), 0u) << "once per laid-out arena";
    GuestPtr<TaskNode> parent = framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
    parent->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    CallGuest<void>(0x8218E750, parent, 500);
    GuestPtr<TaskNode> master(ObjectControl()->poolTable[0]);
    ASSERT_TRUE(master);
    master = master->parent;
    EXPECT_EQ(master->parent, parent);
    EXPECT_EQ(master->priority, 500);
    EXPECT_EQ(master->wordB, GUEST_ADDRESS_OF(UpdateObjectControl));
}

TEST_F(ObjectTest, ModeObjectSetsOfCharactersNineteenAndTwentyFour) {
    f0->characterId = 19;
    ObjectControl()->spawnRecords[0] = FighterSpawnRecord{9, 9, 9, 4.0f, 9};
    ObjectControl()->poolsReady = 0;
    SpawnModeObjectSet(f0.Address());
    EXPECT_EQ(ObjectControl()->spawnRecords[0].lasting, 0u);
    EXPECT_TRUE(Objects().empty());
    ObjectControl()->poolsReady = 1;
    SpawnModeObjectSet(0);
    EXPECT_TRUE(Objects().empty());
    SpawnModeObjectSet(f0.Address());
    EXPECT_EQ(static_cast<int32_t>(Load32(kCharacter19VariantAddress)), -1);
    EXPECT_NE(GetCurrentAnchor(), 0u);
    EXPECT_EQ(GuestPtr<AnchorObject>(GetCurrentAnchor())->childCount, 1);  // the kind-3 glow
    ASSERT_EQ(Objects().size(), 5u);                                       // four objects and the timed object
    const int32_t types[] = {52, 48, 47, 47, 215};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Objects()[i].type, types[i]) << i;
    // Type 52's renderer runs under its own task flags.
    EXPECT_EQ(GuestPtr<TaskNode>(Objects()[0].renderer - framework::kTaskWorkOffset)->flags, 0x0388);

    f1->characterId = 24;
    for (int16_t selector : {0, 1}) {
        f1->appearanceSelector = selector;
        const size_t before = Objects().size();
        SpawnModeObjectSet(f1.Address());
        ASSERT_EQ(Objects().size(), before + 2);
        EXPECT_TRUE(SameColour(Objects().back().OwnColour(), ColourOf(selector ? 88 : 8)));
    }
    flow::GetGameState()->short0A = 1;
    GetPlayerSetupTable()->entries[0].mask = 0x00010000;
    GetPlayerSetupTable()->entries[1].word02C = 1;
    const size_t before = Objects().size();
    SpawnModeObjectSet(f1.Address());
    EXPECT_EQ(Objects().size(), before + 1);
}

}  // namespace
}  // namespace game::fight
