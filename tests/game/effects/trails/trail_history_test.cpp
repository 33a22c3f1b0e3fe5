// The trail histories: creation per slot, the sampler each slot gets, the
// rings' order and wrap, and the history's end with its last trail.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "../../fight/objects/object_fixture.h"
#include "../spawned/spawned_fixture.h"
#include "game/effects/fighters/fighter_script.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/effects/trails/trail_history.h"
#include "game/effects/trails/trail_records.h"
#include "game/effects/trails/trails.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/task.h"
#include "game/effects/point_sources.h"
#include "game/framework/task_runner.h"
#include "game/records/fighter_record.h"

namespace game::effects {
namespace {

using framework::Float4;
using framework::TaskNode;
using guest::testing::FakeRoutine;

class TrailHistoryTest : public fight::testing::ObjectTest {
protected:
    TrailHistoryTest() {
        // Bone tables: slot s has bone 100 + s (200 + s for colour number 27).
        TrailImageData& t = g_trailImageData;
        t.boneTable = Alloc(4 * 15), t.boneTableColour27 = Alloc(4 * 15);
        for (uint32_t s = 0; s < 15; ++s) {
            Store32(t.boneTable + 4 * s, 100 + s);
            Store32(t.boneTableColour27 + 4 * s, 200 + s);
        }
        t.pointPairs = Alloc(64, 16);
        t.endPoints = Alloc(32, 16);
        // Special points: 60 rows (colour numbers 0..11), point set 3; row r names record r.
        SpawnedImageData& d = g_spawnedImageData;
        d.specialPointRecords = Alloc(32 * 60, 16), d.specialPointRecordCount = 60;
        d.specialPointIndex = Alloc(2 * 12 * 60, 16), d.specialPointColourCount = 12;
        std::memset(HostPtr(d.specialPointIndex), 0xFF, 2 * 12 * 60);
        for (uint32_t r = 0; r < 60; ++r) Store16(d.specialPointIndex + 2 * (12 * r + 3), static_cast<uint16_t>(r));
        for (GuestPtr<fight::FighterRecord> f : {f0, f1}) {
            f->itemKind = 3;
            f->colourB = 2;
            std::memset(HostPtr(f.Address() + offsetof(fight::FighterRecord, trailSlots)), 0, sizeof(f->trailSlots));
        }
        f0->boneMatrices = 0x20A00000u;
        f0->previousBoneMatrices = 0x20B00000u;
        // The sampler writes which bones it was given into every output.
        sample_.Invokes([](GuestAddress, PointOut a, PointOut b, PointOut axis, GuestAddress bones) {
            for (PointOut o : {a, b, axis}) *o = Float4{static_cast<float>(bones >> 20), 0.0f, 0.0f, 1.0f};
        });
    }
    ~TrailHistoryTest() override { g_trailImageData = {}; }

    GuestAddress Record(uint32_t r) const { return g_spawnedImageData.specialPointRecords + 32 * r; }
    void Frame() { framework::RunTaskList(manager_); }
    static bool Ended(GuestPtr<TaskNode> n) { return framework::IsFreeTask(n); }

    FakeRoutine<decltype(PointSourceOffsetPair)> sample_{&PointSourceOffsetPair};
};

TEST_F(TrailHistoryTest, ASlotOutsideTheTableCreatesNothing) {
    const uint32_t before = spawned_.UsedUnits();
    for (int32_t slot : {-1, 15, 65535}) {
        EXPECT_FALSE(CreateTrailHistory(f0, slot)) << slot;
    }
    EXPECT_EQ(spawned_.UsedUnits(), before);
    for (int32_t s = 0; s < fight::kTrailSlotCount; ++s) EXPECT_EQ(f0->trailSlots[s].history.Address(), 0u);
    EXPECT_FALSE(CreateTrailHistory(GuestPtr<fight::FighterRecord>(), 3));
}

TEST_F(TrailHistoryTest, EachSlotGetsItsSampler) {
    const TrailImageData& t = g_trailImageData;
    struct Case {
        int32_t slot, colour;
        uint32_t bone, secondBone;
        GuestAddress pointA;
        GuestAddress routine;
    } cases[] = {
        {0, 2, 100, 0, Record(10), GUEST_ADDRESS_OF(PointSourceOffsetPair)},
        {1, 2, 101, 0, Record(11), GUEST_ADDRESS_OF(PointSourceOffsetPair)},
        {1, 11, 31, 29, Record(56), GUEST_ADDRESS_OF(PointSourceTwoNodeOffsets)},
        {2, 2, 102, 0, t.pointPairs, GUEST_ADDRESS_OF(PointSourceOffsetPair)},
        {3, 2, 103, 0, t.pointPairs, GUEST_ADDRESS_OF(PointSourceOffsetPair)},
        {4, 2, 104, 0, t.pointPairs + 32, GUEST_ADDRESS_OF(PointSourceOffsetPair)},
        {5, 27, 205, 0, t.pointPairs + 32, GUEST_ADDRESS_OF(PointSourceOffsetPair)},
        {6, 2, 106, 0, Record(12), GUEST_ADDRESS_OF(PointSourceOffsetPair)},
        {12, 2, 112, 0, Record(18), GUEST_ADDRESS_OF(PointSourceOffsetPair)},  // into colour 3's rows
        {13, 2, 113, 0, t.endPoints, GUEST_ADDRESS_OF(PointSourceOffsetPair)},
        {14, 27, 214, 0, t.endPoints, GUEST_ADDRESS_OF(PointSourceOffsetPair)},
        // Rows past the index: the bone's origin.
        {12, 11, 112, 0, 0, GUEST_ADDRESS_OF(PointSourceOrigin)},
        {0, -1, 100, 0, 0, GUEST_ADDRESS_OF(PointSourceOrigin)},
    };
    for (const Case& c : cases) {
        f0->colourB = static_cast<int16_t>(c.colour);
        f0->trailSlots[c.slot].history = GuestPtr<TaskNode>();
        GuestPtr<TaskNode> node = CreateTrailHistory(f0, c.slot);
        ASSERT_TRUE(node) << c.slot;
        GuestPtr<TrailHistory> h = TrailHistoryOf(node);
        EXPECT_EQ(f0->trailSlots[c.slot].history.Address(), node.Address());
        EXPECT_EQ(node->command, framework::kTaskCommandEndWhenChildless);
        EXPECT_EQ(node->parent.Address(), fight::ObjectControl()->poolTable[2]);
        EXPECT_EQ(node->priority, 6);
        EXPECT_EQ(h->fighter.Address(), f0.Address());
        EXPECT_EQ(h->slot, c.slot);
        EXPECT_EQ(h->ringIndex, 0);
        EXPECT_NE(h->rings, 0u);
        EXPECT_EQ(h->sampler.bone, c.bone) << c.slot << " " << c.colour;
        if (c.secondBone) {
            EXPECT_EQ(h->sampler.secondBone, c.secondBone);
        }
        EXPECT_EQ(h->sampler.pointA, c.pointA) << c.slot << " " << c.colour;
        EXPECT_EQ(h->sampler.pointB, c.pointA ? c.pointA + 16 : 0u) << c.slot;
        EXPECT_EQ(h->sampler.sampleRoutine, c.routine) << c.slot << " " << c.colour;
        fight::MarkObjectDead(node);
    }
}

TEST_F(TrailHistoryTest, SamplesGoNewestFirstAndWrap) {
    GuestPtr<TaskNode> node = CreateTrailHistory(f0, 3);
    ASSERT_TRUE(node);
    framework::SpawnTask(node, 0x380, 8, 0, 0, 0, 0);  // a trail keeps it alive
    GuestPtr<TrailHistory> h = TrailHistoryOf(node);
    Frame();  // the start routine (the previous frame's bones into entry 63), then the update
    EXPECT_EQ(GetTrailHistoryIndex(node), 62);
    ASSERT_EQ(sample_.callCount(), 2u);
    auto [sampler, a, b, axis, bones] = sample_.calls()[0];
    EXPECT_EQ(sampler, h.Address() + offsetof(TrailHistory, sampler));
    EXPECT_EQ(a.Address(), TrailRingEntry(h->rings, 0, 63).Address());
    EXPECT_EQ(b.Address(), h->rings + 1024 + 16 * 63);
    EXPECT_EQ(axis.Address(), h->rings + 2048 + 16 * 63);
    EXPECT_EQ(bones, 0x20B00000u);
    EXPECT_FLOAT_EQ(TrailRingEntry(h->rings, 0, 63)->x, static_cast<float>(0x20B));
    EXPECT_EQ(std::get<1>(sample_.calls()[1]).Address(), TrailRingEntry(h->rings, 0, 62).Address());
    EXPECT_EQ(std::get<4>(sample_.calls()[1]), 0x20A00000u);
    EXPECT_FLOAT_EQ(TrailRingEntry(h->rings, 0, 62)->x, static_cast<float>(0x20A));
    for (int i = 0; i < 64; ++i) Frame();
    EXPECT_EQ(GetTrailHistoryIndex(node), 62);  // wrapped once
    EXPECT_EQ(sample_.callCount(), 66u);
    // A finished object link: no sample, and the history ends.
    node->word44 = 0xFFFFFFFFu;
    const size_t calls = sample_.callCount();
    Frame();
    EXPECT_EQ(sample_.callCount(), calls);
    Frame();
    EXPECT_TRUE(Ended(node));
}

TEST_F(TrailHistoryTest, TheHistoryEndsAfterItsLastTrailAndGivesItsRingsBack) {
    const uint32_t before = spawned_.UsedUnits();
    GuestPtr<TaskNode> node = CreateTrailHistory(f0, 7);
    ASSERT_TRUE(node);
    EXPECT_GT(spawned_.UsedUnits(), before);
    GuestPtr<TaskNode> trail = framework::SpawnTask(node, 0x380, 8, 0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(Ended(node));
    trail->command = framework::kTaskCommandEnd;
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(Ended(node));
    EXPECT_EQ(spawned_.UsedUnits(), before);
    EXPECT_EQ(f0->trailSlots[7].history.Address(), 0u);
}

TEST_F(TrailHistoryTest, AResetSlotIsLeftAloneByTheEnd) {
    GuestPtr<TaskNode> node = CreateTrailHistory(f0, 9);
    ASSERT_TRUE(node);
    GuestPtr<TaskNode> trail = framework::SpawnTask(node, 0x380, 8, 0, 0, 0, 0);
    Frame();
    ResetScriptVariables();
    EXPECT_EQ(f0->trailSlots[9].history.Address(), 0u);
    Frame();
    EXPECT_FALSE(Ended(node));                // the reset ends no task
    f0->trailSlots[9].history = 0x20C00000u;  // another history took the slot
    trail->command = framework::kTaskCommandEnd;
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(Ended(node));
    EXPECT_EQ(f0->trailSlots[9].history.Address(), 0x20C00000u);
}

TEST_F(TrailHistoryTest, AFullBlockPoolCreatesNoHistory) {
    std::vector<GuestPtr<TaskNode>> made;
    for (int i = 0; i < 2000; ++i) {
        GuestPtr<TaskNode> n = CreateTrailHistory(f0, 5);
        if (!n) break;
        made.push_back(n);
    }
    ASSERT_LT(made.size(), 2000u);
    const GuestAddress last = f0->trailSlots[5].history.Address();
    EXPECT_FALSE(CreateTrailHistory(f0, 5));
    EXPECT_EQ(f0->trailSlots[5].history.Address(), last);
}

}  // namespace
}  // namespace game::effects
