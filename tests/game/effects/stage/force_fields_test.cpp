// The force field: the manager and its sums, the deferred queue and the
// restart, winds, gusts, cones, bursts and the feeds from the fight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "game/camera/fight_camera.h"
#include "game/effects/stage/force_fields.h"
#include "game/fight/ground/ground.h"
#include "game/fight/ground/ground_contact.h"
#include "game/framework/task_end.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "support/effects_harness.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"

namespace game::effects {
namespace {

using effects_testing::EffectsTest;
using framework::Float4;

struct V4 {
    float x, y, z, w;
};
V4 Read(GuestAddress a) { return {LoadFloat(a), LoadFloat(a + 4), LoadFloat(a + 8), LoadFloat(a + 12)}; }
V4 Read(const Float4& f) { return {f.x, f.y, f.z, f.w}; }
void Put(GuestPtr<Float4> p, float x, float y, float z, float w) {
    p->x = x;
    p->y = y;
    p->z = z;
    p->w = w;
}
// Sets a field's base vector.
void Put(GuestPtr<ForceFieldNode> n, float x, float y, float z, float w) {
    Put(GuestPtr<Float4>(n.Address() + offsetof(ForceFieldNode, base)), x, y, z, w);
}
void ExpectV4(const V4& v, float x, float y, float z, float w, float tol = 1e-6f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
    EXPECT_NEAR(v.w, w, tol);
}

// A force routine at an address of its own whose answer a test sets.
constexpr GuestAddress kFakeForceRoutine = 0x82FF0000;
constexpr GuestAddress kFakeDescriptor = 0x82FF0100;
using ForceSignature = GuestAddress(GuestAddress, GuestAddress, GuestAddress, GuestAddress);

class ForceFieldTest : public EffectsTest {
protected:
    // A listed field of `kind` whose force routine answers the vector at
    // `answer`.
    GuestPtr<ForceFieldNode> FieldAnswering(GuestPtr<ForceFieldManager> m, int kind) {
        GuestPtr<ForceFieldNode> n = SpawnLinkedEffectTask(m, kind);
        n->descriptor = kFakeDescriptor;
        return n;
    }
    void SetUpFakeForce(float x, float y, float z, float w) {
        PlaceDescriptor(kFakeDescriptor, 0, 0, 0, kFakeForceRoutine);
        answer_ = PlaceFloat4(x, y, z, w);
        force_.Returns(answer_);
    }
    GuestAddress answer_ = 0;
    guest::testing::FakeRoutine<ForceSignature> force_{kFakeForceRoutine};
};

// ---- sums -------------------------------------------------------------------------------------------

TEST_F(ForceFieldTest, SumsFollowTheirTableOfCases) {
    struct Case {
        const char* name;
        int32_t enabled;
        int kind;  // -1: no field
        V4 field;
        float scale;
        V4 all;       // SumForceFieldsAtPoint
        V4 filtered;  // SumFilteredForceFields
    };
    const float k = 0.0625f;  // y of the empty field
    const Case cases[] = {
        {"empty list", 1, -1, {}, 1.0f, {0, k, 0, 0}, {0, 0, 0, 0}},
        {"switched off", 0, 1, {3, 4, 0, 0}, 1.0f, {0, k, 0, 0}, {0, 0, 0, 0}},
        {"limited to the longest", 1, 1, {3, 4, 0, 0}, 1.0f, {1.2f, 1.6f, 0, 0}, {1.2f, 1.6f, 0, 0}},
        {"exactly the longest", 1, 1, {0, 2, 0, 0.5f}, 1.0f, {0, 2, 0, 0.5f}, {0, 2, 0, 0.5f}},
        {"longer keeps w", 1, 1, {0, 4, 0, 0.5f}, 1.0f, {0, 2, 0, 0.5f}, {0, 2, 0, 0.5f}},
        {"scaled first", 1, 1, {0, 4, 0, 0.5f}, 0.5f, {0, 2, 0, 0.25f}, {0, 2, 0, 0.25f}},
        {"kind 0 left out of the filtered sum", 1, 0, {0.5f, 0, 0, 1}, 1.0f, {0.5f, 0, 0, 1}, {0, 0, 0, 0}},
        {"kind 3 left out of the filtered sum", 1, 3, {0, 0, 0.5f, 1}, 1.0f, {0, 0, 0.5f, 1}, {0, 0, 0, 0}},
        {"a zero sum", 1, 4, {0, 0, 0, 1}, 1.0f, {0, k, 0, 1}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuestPtr<ForceFieldManager> m = StartManager(c.scale);
        ASSERT_TRUE(m);
        SetUpFakeForce(c.field.x, c.field.y, c.field.z, c.field.w);
        if (c.kind >= 0) FieldAnswering(m, c.kind);
        flow::GetGameState()->word12C = c.enabled;
        GuestAddress point = PlaceFloat4(1, 2, 3, 1);
        GuestAddress out = Alloc(16);
        SumForceFieldsAtPoint(m, point, out);
        ExpectV4(Read(out), c.all.x, c.all.y, c.all.z, c.all.w);
        SumFilteredForceFields(m, point, out);
        ExpectV4(Read(out), c.filtered.x, c.filtered.y, c.filtered.z, c.filtered.w);
        // The point went to the field's routine unchanged, with no fighter and no output.
        if (c.enabled && c.kind >= 0) {
            ASSERT_GE(force_.callCount(), 1u);
            const auto calls = force_.calls();
            const auto& call = calls.back();
            EXPECT_EQ(std::get<1>(call), point);
            EXPECT_EQ(std::get<2>(call), 0u);
            EXPECT_EQ(std::get<3>(call), 0u);
        }
        // Undo: end the manager's task tree for the next case.
        framework::FreeTaskTree(m.Address());
        Store32(kForceFieldManagerWord, 0);
    }
}

TEST_F(ForceFieldTest, TheSumMayWriteOverItsOwnPoint) {
    GuestPtr<ForceFieldManager> m = StartManager();
    SetUpFakeForce(0.25f, 0.5f, 0, 0);
    FieldAnswering(m, 1);
    GuestAddress point = PlaceFloat4(9, 9, 9, 9);
    SumForceFieldsAtPoint(m, point, point);
    ExpectV4(Read(point), 0.25f, 0.5f, 0, 0);
}

// The sums call this build's force routines directly while a call of their
// addresses reaches them, and through the function table once something else
// stands there: both ways answer the same bits and write the same bits into
// the fields, for every kind, at points inside and outside the cones and
// spheres and at the centres themselves.
TEST_F(ForceFieldTest, DirectAndTableCallsOfTheForceRoutinesGiveTheSameBits) {
    GuestPtr<ForceFieldManager> m = StartManager(0.75f);
    ASSERT_TRUE(m);
    std::vector<GuestAddress> nodes;
    std::vector<V4> centres;
    for (int i = 0; i < 10; ++i) {
        const int kind = i % 5;
        GuestPtr<ForceFieldNode> n = SpawnLinkedEffectTask(m, kind);
        ASSERT_TRUE(n);
        nodes.push_back(n.Address());
        const float f = static_cast<float>(i);
        Put(n, 0.1f * f + 0.3f, 0.2f - 0.05f * f, 0.07f * f, 1.0f);
        const V4 c{0.3f * f - 1.0f, 0.5f - 0.1f * f, 0.2f, 1.0f};
        if (kind == 1 || kind == 2) {
            GuestPtr<GustForceNode> g(n.Address());
            Put(GuestPtr<Float4>(g.Address() + offsetof(GustForceNode, centre)), c.x, c.y, c.z, c.w);
            // A basis turned about y, its centre in the last row.
            const uint32_t basis = kind == 1 ? kAnchoredGustBasisOffset : kTravellingGustBasisOffset;
            const float cs = std::cos(0.2f * f), sn = std::sin(0.2f * f);
            const float rows[4][4] = {{cs, 0, -sn, 0}, {0, 1, 0, 0}, {sn, 0, cs, 0}, {c.x, c.y, c.z, 1}};
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k) StoreFloat(g.Address() + basis + 16 * r + 4 * k, rows[r][k]);
            g->coneA = 0.3f;
            g->coneB = 0.2f;
            g->coneRange = 2.5f;
            g->sphereRadius = 1.5f;
            centres.push_back(c);
        } else if (kind == 4) {
            GuestPtr<BurstForceNode> b(n.Address());
            Put(GuestPtr<Float4>(b.Address() + offsetof(BurstForceNode, centre)), c.x, c.y, c.z, c.w);
            Put(GuestPtr<Float4>(b.Address() + offsetof(BurstForceNode, direction)), 0, 0.6f, 0.8f, 1);
            b->radius = 2.0f;
            b->magnitude = 0.05f;
            centres.push_back(c);
        }
    }
    std::vector<V4> points = centres;
    for (int x = -2; x <= 2; ++x)
        for (int y = -2; y <= 2; ++y)
            for (int z = -2; z <= 2; ++z)
                points.push_back({0.9f * static_cast<float>(x), 0.7f * static_cast<float>(y) + 0.1f,
                                  0.8f * static_cast<float>(z) - 0.05f, 1.0f});
    const uint32_t nodeBytes = static_cast<uint32_t>(std::max(sizeof(GustForceNode), sizeof(BurstForceNode)));
    // Every sum's answer and every field's bytes after it.
    auto run = [&] {
        std::vector<uint8_t> bytes;
        auto keep = [&](GuestAddress a, uint32_t size) {
            for (uint32_t i = 0; i < size; ++i) bytes.push_back(Load8(a + i));
        };
        GuestAddress point = Alloc(16);
        GuestAddress out = Alloc(16);
        for (const V4& p : points) {
            Put(GuestPtr<Float4>(point), p.x, p.y, p.z, p.w);
            SumForceFieldsAtPoint(m, point, out);
            keep(out, 16);
            SumFilteredForceFields(m, point, out);
            keep(out, 16);
            for (GuestAddress n : nodes) keep(n, nodeBytes);
        }
        AsRunning(m.Address(), [&] { UpdateForceFieldManager(m); });
        keep(m.Address() + offsetof(ForceFieldManager, ambientField), 3 * sizeof(Float4));
        return bytes;
    };
    const std::vector<uint8_t> direct = run();
    const size_t n = points.size();
    {
        // One routine in another's place; the other four are still called directly.
        guest::testing::FakeRoutine burstOnly(&BurstForceAtPoint);
        burstOnly.Invokes(BurstForceAtPoint);
        EXPECT_EQ(direct, run());
        EXPECT_EQ(burstOnly.callCount(), 4 * n + 2 * 3);
    }

    guest::testing::FakeRoutine wind(&GetWindForce), fighterWind(&GetFighterWindForce);
    guest::testing::FakeRoutine anchored(&AnchoredGustForceAtPoint), travelling(&TravellingGustForceAtPoint);
    guest::testing::FakeRoutine burst(&BurstForceAtPoint);
    wind.Invokes(GetWindForce);
    fighterWind.Invokes(GetFighterWindForce);
    anchored.Invokes(AnchoredGustForceAtPoint);
    travelling.Invokes(TravellingGustForceAtPoint);
    burst.Invokes(BurstForceAtPoint);
    const std::vector<uint8_t> throughTable = run();
    EXPECT_EQ(direct, throughTable);
    // Two fields of each kind; the filtered sum leaves the winds (kinds 0 and 3) out.
    EXPECT_EQ(wind.callCount(), 2 * n + 2 * 3);
    EXPECT_EQ(fighterWind.callCount(), 2 * n + 2 * 3);
    EXPECT_EQ(anchored.callCount(), 4 * n + 2 * 3);
    EXPECT_EQ(travelling.callCount(), 4 * n + 2 * 3);
    EXPECT_EQ(burst.callCount(), 4 * n + 2 * 3);
}

// A routine called through the table during a sum may put another routine in
// a force routine's place: the rest of the list reaches that one.
TEST_F(ForceFieldTest, AReplacementMadeDuringASumTakesEffectForTheRestOfTheList) {
    GuestPtr<ForceFieldManager> m = StartManager();
    GuestPtr<ForceFieldNode> gust = SpawnLinkedEffectTask(m, 2);  // walked second
    ASSERT_TRUE(gust);
    SetUpFakeForce(0.25f, 0, 0, 0);
    FieldAnswering(m, 1);  // walked first
    std::optional<guest::testing::FakeRoutine<ForceSignature>> replacement;
    force_.Invokes([&](GuestAddress, GuestAddress, GuestAddress, GuestAddress) {
        replacement.emplace(GUEST_ADDRESS_OF(TravellingGustForceAtPoint));
        replacement->Returns(answer_);
        return answer_;
    });
    GuestAddress point = PlaceFloat4(1, 2, 3, 1);
    GuestAddress out = Alloc(16);
    SumForceFieldsAtPoint(m, point, out);
    ASSERT_TRUE(replacement.has_value());
    ASSERT_EQ(replacement->callCount(), 1u);
    EXPECT_EQ(std::get<0>(replacement->calls()[0]), gust.Address());
    ExpectV4(Read(out), 0.5f, 0, 0, 0);
}

// A query without a manager (none started, or ended) answers as an empty
// field, a spawn or a restart request does nothing; the console walked or
// wrote low guest memory.
TEST_F(ForceFieldTest, NoManagerIsAnEmptyFieldAndRefusesSpawnsAndRestarts) {
    flow::GetGameState()->word12C = 1;
    guest::testing::LogCapture log("game");
    GuestAddress point = PlaceFloat4(1, 2, 3, 1);
    GuestAddress out = PlaceFloat4(7, 7, 7, 7);
    SumForceFieldsAtPoint(nullptr, point, out);
    ExpectV4(Read(out), 0, 0.0625f, 0, 0);
    SumFilteredForceFields(nullptr, point, out);
    ExpectV4(Read(out), 0, 0, 0, 0);
    EXPECT_FALSE(SpawnLinkedEffectTask(nullptr, 2));
    RequestForceFieldRestart(nullptr, 0);
    RequestForceFieldRestartAt(nullptr, point);
    EXPECT_EQ(manager_->firstActive.Address(), 0u);  // nothing spawned
}

TEST_F(ForceFieldTest, TheManagerSamplesTheAmbientPointAndBothFightersEveryUpdate) {
    GuestPtr<ForceFieldManager> m = StartManager();
    // Empty list: zero at all three places (no fallback there).
    for (int f = 0; f < 2; ++f) fight::GetFighterRecord(f)->poseBlock.force.y = 5.0f;
    UpdateForceFieldManager(m);
    ExpectV4(Read(m->ambientField), 0, 0, 0, 0);
    ExpectV4(Read(m->fighterField[0]), 0, 0, 0, 0);
    ExpectV4(Read(fight::GetFighterRecord(1)->poseBlock.force), 0, 0, 0, 0);

    SetUpFakeForce(0.5f, 0, 0, 0);
    FieldAnswering(m, 1);
    fight::GetFighterRecord(0)->position[1] = 3.0f;
    UpdateForceFieldManager(m);
    ASSERT_EQ(force_.callCount(), 3u);
    // Ambient point (0, K, 0, 1) with no fighter, then each fighter at its point.
    GuestAddress ambient = std::get<1>(force_.calls()[0]);
    ExpectV4(Read(ambient), 0, 1.25f, 0, 1);
    EXPECT_EQ(std::get<2>(force_.calls()[0]), 0u);
    const GuestAddress f0 = fight::kFighterRecord0Address;
    EXPECT_EQ(std::get<1>(force_.calls()[1]), f0 + offsetof(fight::FighterRecord, position));
    EXPECT_EQ(std::get<2>(force_.calls()[1]), f0);
    EXPECT_EQ(std::get<2>(force_.calls()[2]), fight::kFighterRecord1Address);
    ExpectV4(Read(m->ambientField), 0.5f, 0, 0, 0);
    ExpectV4(Read(m->fighterField[1]), 0.5f, 0, 0, 0);
    ExpectV4(Read(fight::GetFighterRecord(0)->poseBlock.force), 0.5f, 0, 0, 0);
}

// ---- the deferred queue, start and spawn --------------------------------------------------------------

TEST_F(ForceFieldTest, DeferredRoutinesRunOnceInOrderAtTheNextUpdate) {
    GuestPtr<ForceFieldManager> m = StartManager();
    std::vector<int> order;
    guest::testing::FakeRoutine<void(GuestAddress)> a(0x82FF1000), b(0x82FF1004), c(0x82FF1008);
    a.Invokes([&](GuestAddress) { order.push_back(1); });
    b.Invokes([&](GuestAddress) {
        order.push_back(2);
        // Queued while the list runs: lands in the other list, runs next time.
        EXPECT_TRUE(QueueDeferredRoutine(m, 0x82FF1008));
    });
    c.Invokes([&](GuestAddress) { order.push_back(3); });
    EXPECT_TRUE(QueueDeferredRoutine(m, 0x82FF1000));
    EXPECT_TRUE(QueueDeferredRoutine(m, 0x82FF1004));
    EXPECT_TRUE(QueueDeferredRoutine(m, 0x82FF1008));
    UpdateForceFieldManager(m);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(std::get<0>(a.calls()[0]), m.Address());
    UpdateForceFieldManager(m);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 3}));
    UpdateForceFieldManager(m);
    EXPECT_EQ(order.size(), 4u);
    // Eight fit; a ninth between two updates is dropped.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(QueueDeferredRoutine(m, 0x82FF1000));
    EXPECT_FALSE(QueueDeferredRoutine(m, 0x82FF1004));
    UpdateForceFieldManager(m);
    EXPECT_EQ(a.callCount(), 9u);
    EXPECT_EQ(b.callCount(), 1u);
}

TEST_F(ForceFieldTest, StartingTheManagerTwiceSpawnsOneTaskAndItsEndUnpublishesIt) {
    StartForceFieldManager();
    GuestAddress first = Load32(kForceFieldManagerWord);
    ASSERT_NE(first, 0u);
    StartForceFieldManager();
    EXPECT_EQ(Load32(kForceFieldManagerWord), first);
    GuestPtr<ForceFieldManager> m(first);
    EXPECT_EQ(m->header.word44, kForceFieldManagerLive);
    EXPECT_EQ(m->header.descriptor.Address(), image::kForceFieldManagerDescriptor);
    EXPECT_EQ(GuestPtr<framework::TaskNode>(first)->priority, -1);
    EndForceFieldManager(m);
    EXPECT_EQ(Load32(kForceFieldManagerWord), 0u);
    EXPECT_EQ(m->header.word44, 0u);
    // A published node that is no longer the manager counts as none.
    Store32(kForceFieldManagerWord, first);
    StartForceFieldManager();
    EXPECT_NE(Load32(kForceFieldManagerWord), first);
}

TEST_F(ForceFieldTest, SpawnedFieldsAreListedNewestFirstAndOutOfRangeKindsSpawnNothing) {
    GuestPtr<ForceFieldManager> m = StartManager();
    EXPECT_FALSE(SpawnLinkedEffectTask(m, 5));
    EXPECT_FALSE(SpawnLinkedEffectTask(m, -1));
    GuestPtr<ForceFieldNode> a = SpawnLinkedEffectTask(m, 0);
    GuestPtr<ForceFieldNode> b = SpawnLinkedEffectTask(m, 2);
    GuestPtr<ForceFieldNode> c = SpawnLinkedEffectTask(m, 4);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(Fields(m), (std::vector<GuestAddress>{c.Address(), b.Address(), a.Address()}));
    EXPECT_EQ(a->prev, b);
    EXPECT_EQ(b->prev, c);
    EXPECT_EQ(c->prev.Address(), 0u);
    struct Row {
        GuestPtr<ForceFieldNode> n;
        int kind;
    };
    for (Row r : {Row{a, 0}, Row{b, 2}, Row{c, 4}}) {
        EXPECT_EQ(r.n->descriptor, kForceFieldKinds[r.kind].descriptor);
        EXPECT_EQ(r.n->kind, kForceFieldKinds[r.kind].kindNumber);
        EXPECT_EQ(r.n->manager, m);
        ExpectV4(Read(r.n->result), 0, 0, 0, 1);
        ExpectV4(Read(r.n->base), 0, 0, 0, 1);
        EXPECT_EQ(GuestPtr<framework::TaskNode>(r.n.Address())->parent, m.Address());
    }
}

TEST_F(ForceFieldTest, UnlinkingJoinsTheNeighboursAndEndsTheRunningTask) {
    GuestPtr<ForceFieldManager> m = StartManager();
    GuestPtr<ForceFieldNode> a = SpawnLinkedEffectTask(m, 0);
    GuestPtr<ForceFieldNode> b = SpawnLinkedEffectTask(m, 0);
    GuestPtr<ForceFieldNode> c = SpawnLinkedEffectTask(m, 0);
    AsRunning(b.Address(), [&] { UnlinkForceFieldAndEnd(b); });
    EXPECT_EQ(Fields(m), (std::vector<GuestAddress>{c.Address(), a.Address()}));
    EXPECT_EQ(a->prev, c);
    EXPECT_EQ(GuestPtr<framework::TaskNode>(b.Address())->command, framework::kTaskCommandEnd);
    AsRunning(a.Address(), [&] { UnlinkForceFieldAndEnd(a); });
    EXPECT_EQ(m->head, c);  // not the head: the head stays
    AsRunning(c.Address(), [&] { UnlinkForceFieldAndEnd(c); });
    EXPECT_EQ(m->head.Address(), 0u);
}

// ---- the restart -----------------------------------------------------------------------------------------

class RestartTest : public ForceFieldTest {
protected:
    RestartTest() { m_ = StartManager(); }
    std::vector<int16_t> Kinds() {
        std::vector<int16_t> kinds;
        for (GuestAddress n : Fields(m_)) kinds.push_back(GuestPtr<ForceFieldNode>(n)->kind);
        return kinds;
    }
    std::vector<GuestAddress> Descriptors() {
        std::vector<GuestAddress> d;
        for (GuestAddress n : Fields(m_)) d.push_back(GuestPtr<ForceFieldNode>(n)->descriptor);
        return d;
    }
    GuestPtr<ForceFieldManager> m_;
};

TEST_F(RestartTest, ModesAndPositionsTableThroughTheTaskRunner) {
    struct Case {
        const char* name;
        int mode;  // 99: at a position
        std::vector<GuestAddress> descriptors;
    };
    const GuestAddress d0 = kForceFieldKinds[0].descriptor, d3 = kForceFieldKinds[3].descriptor;
    const Case cases[] = {
        {"mode 7", 7, {d3}},
        {"mode 0", 0, {d3, d0}},
        {"mode -2", -2, {d3, d0}},
        {"at a position", 99, {d3, d0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Old fields, which the restart ends.
        GuestPtr<ForceFieldNode> old = SpawnLinkedEffectTask(m_, 2);
        ASSERT_TRUE(old);
        const uint32_t oldSerial = GuestPtr<framework::TaskNode>(old.Address())->serial;
        if (c.mode == 99) RequestForceFieldRestartAt(m_, PlaceFloat4(0.2f, 0.3f, 0.5f, 1.5f));
        else RequestForceFieldRestart(m_, c.mode);
        EXPECT_EQ(m_->restartPending, 1);
        Frame();
        EXPECT_EQ(Descriptors(), c.descriptors);
        EXPECT_EQ(m_->restartPending, 0);
        // The old field's task ended (its node may hold a new field now).
        EXPECT_TRUE(framework::IsFreeTask(old.Address()) ||
                    GuestPtr<framework::TaskNode>(old.Address())->serial != oldSerial);
        if (c.mode == 99) {
            GuestPtr<SwayWindNode> wind(Fields(m_)[1]);
            EXPECT_FLOAT_EQ(wind->basePitch, 0.2f);
            EXPECT_FLOAT_EQ(wind->baseYaw, 0.3f);
            EXPECT_FLOAT_EQ(wind->strength, 1.5f);
            EXPECT_EQ(m_->restartMode, -1);
        }
        // The new fields are the manager's only children.
        EXPECT_EQ(GuestPtr<framework::TaskNode>(m_.Address())->childCount, c.descriptors.size());
    }
}

TEST_F(RestartTest, ARestartWaitsUntilTheListIsEmpty) {
    GuestPtr<ForceFieldNode> kept = SpawnLinkedEffectTask(m_, 4);
    m_->restartMode = 7;
    m_->restartPending = 1;
    ASSERT_TRUE(QueueDeferredRoutine(m_, GUEST_ADDRESS_OF(DeferredEffectStartCallback)));
    for (int i = 0; i < 3; ++i) {
        UpdateForceFieldManager(m_);
        EXPECT_EQ(Fields(m_), (std::vector<GuestAddress>{kept.Address()}));
        EXPECT_EQ(m_->restartPending, 1);
    }
    AsRunning(kept.Address(), [&] { UnlinkForceFieldAndEnd(kept); });
    UpdateForceFieldManager(m_);
    EXPECT_EQ(Kinds(), (std::vector<int16_t>{0}));  // the kind-3 field
    EXPECT_EQ(m_->restartPending, 0);
}

TEST_F(RestartTest, ASecondRequestWhilePendingQueuesOnlyAnotherEnd) {
    RequestForceFieldRestart(m_, 7);
    RequestForceFieldRestartAt(m_, PlaceFloat4(0.1f, 0.1f, 0.1f, 1.0f));
    EXPECT_EQ(m_->deferredCount, 3);
    EXPECT_EQ(m_->restartMode, -1);
    EXPECT_EQ(m_->restartPending, 1);
    // The queue runs end, start, end: the second end also ends the fields
    // the start has just made, as on the console.
    Frame();
    EXPECT_TRUE(Fields(m_).empty());
    EXPECT_EQ(m_->restartPending, 0);
    EXPECT_EQ(GuestPtr<framework::TaskNode>(m_.Address())->childCount, 0);
}

// A full deferred list drops the restart callback; the pending flag stays
// clear so that a later request starts the wind (the console set the flag
// anyway and the wind never came back).
TEST_F(RestartTest, ADroppedRestartLeavesTheFlagClearAndALaterRequestWorks) {
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(QueueDeferredRoutine(m_, 0x82FF2000));
    guest::testing::FakeRoutine<void(GuestAddress)> filler(0x82FF2000);
    RequestForceFieldRestart(m_, 7);
    EXPECT_EQ(m_->restartPending, 0);
    Frame();
    EXPECT_TRUE(Fields(m_).empty());
    RequestForceFieldRestart(m_, 7);
    EXPECT_EQ(m_->restartPending, 1);
    Frame();
    EXPECT_EQ(Kinds(), (std::vector<int16_t>{0}));
}

// With the pool exhausted the kind-0 field is not spawned: it is not set up
// (the console wrote through 0) and the kind-3 field takes the random path.
TEST(ForceFieldPoolTest, AnUnspawnedFieldIsNotSetUp) {
    class Small : public EffectsTest {
    public:
        Small() : EffectsTest(2) {}
        void TestBody() override {}
        void Run() {
            GuestPtr<ForceFieldManager> m = StartManager();  // node 1
            ASSERT_TRUE(m);
            GuestPtr<ForceFieldNode> filler = SpawnLinkedEffectTask(m, 4);  // node 2: the pool is full
            ASSERT_TRUE(filler);
            m->head = nullptr;  // forgotten, but its task still holds the node
            m->restartMode = 0;
            AsRunning(m.Address(), [&] { DeferredEffectStartCallback(m); });
            EXPECT_TRUE(Fields(m).empty());
            EXPECT_EQ(m->restartPending, 0);
        }
    } small;
    small.Run();
}

// ---- winds ------------------------------------------------------------------------------------------------

TEST_F(ForceFieldTest, SwayInitTakesRandomAnglesAndStrengthOnlyWhenAsked) {
    GuestPtr<ForceFieldManager> m = StartManager();
    GuestPtr<SwayWindNode> n(SpawnLinkedEffectTask(m, 0).Address());
    InitSwayChannelsA(n, -1.0f, 2.0f, 3.0f, 0.0f);
    EXPECT_LT(n->basePitch, 0.0f);
    EXPECT_GE(n->baseYaw, 0.0f);
    EXPECT_LT(n->baseYaw, 1.0f);
    EXPECT_GE(n->strength, 1.0f);
    // Rate 0: the fixed divisor for the lift channels.
    EXPECT_FLOAT_EQ(n->lift[0].rate, 1.0f / 40.0f);
    EXPECT_FLOAT_EQ(n->lift[1].rate, 0.6f / 40.0f);
    EXPECT_FLOAT_EQ(n->liftCut, 0.3f);

    InitSwayChannelsA(n, 0.5f, 0.25f, 0.75f, 2.0f);
    EXPECT_FLOAT_EQ(n->basePitch, 0.25f);
    EXPECT_FLOAT_EQ(n->baseYaw, 0.75f);
    EXPECT_FLOAT_EQ(n->strength, 0.5f);
    EXPECT_FLOAT_EQ(n->lift[0].rate, 1.0f / 2.0f);
    EXPECT_FLOAT_EQ(n->pitch[0].amplitude, (0.5f * 0.5f + 0.35f) * 0.01f);
    EXPECT_FLOAT_EQ(n->pitch[1].jitter, std::min(1.0f, 0.19f * n->pitch[0].jitter));
}

TEST_F(ForceFieldTest, APlayerSetUpFlagMakesEveryNegativeLiftCutTheWind) {
    GuestPtr<ForceFieldManager> m = StartManager();
    GuestPtr<SwayWindNode> n(SpawnLinkedEffectTask(m, 0).Address());
    fight::GetFighterRecord(0)->fighterIndex = 0;
    fight::GetFighterRecord(1)->fighterIndex = 1;
    struct Case {
        uint32_t mask, flags0, flags1;
        float cut;
    };
    // Fighter i's flags word ANDed with the mask shifted by 16 i.
    for (Case c : {Case{0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0.3f}, Case{0x00000001u, 0x00000001u, 0, 1.0f},
                   Case{0x00010000u, 0x00000001u, 0, 0.3f}, Case{0x00010000u, 0, 0x00000001u, 1.0f}}) {
        SCOPED_TRACE(c.mask);
        Store32(game::fight::kPlayerSetupTableAddress, c.mask);
        game::fight::GetPlayerSetupTable()->entries[0].stageWind = c.flags0;
        game::fight::GetPlayerSetupTable()->entries[1].stageWind = c.flags1;
        InitSwayChannelsA(n, 0.5f, 0.0f, 0.0f, 1.0f);
        EXPECT_FLOAT_EQ(n->liftCut, c.cut);
    }
}

TEST_F(ForceFieldTest, AnAnchoredGustBuildsItsBasisAroundItsPush) {
    GuestPtr<ForceFieldManager> m = StartManager();
    GuestPtr<GustForceNode> g(SpawnLinkedEffectTask(m, 1).Address());
    g->strength = 0.25f;
    g->centre = Float4{1.0f, 2.0f, 3.0f, 1.0f};
    StoreFloat(0x82003F8C, 1.0f);  // ease all the way
    UpdateAnchoredGust(g);
    const float shaped = 0.25f * (1.0f + std::sin((0.0625f + 0.9f) * 6.2831853f));
    ExpectV4(Read(g->field.base), 0, 0, shaped * 1.5f, 1, 1e-5f);
    const GuestAddress basis = g.Address() + kAnchoredGustBasisOffset;
    ExpectV4(Read(basis), -1, 0, 0, 0);      // side: the push across the up axis
    ExpectV4(Read(basis + 16), 0, 1, 0, 0);  // up
    ExpectV4(Read(basis + 32), 0, 0, 1, 0);  // the push's direction
    ExpectV4(Read(basis + 48), 1, 2, 3, 1);  // the centre
    SyncWindAnchor(g);
    ExpectV4(Read(g.Address() + kAnchoredGustCentreCopyOffset), 1, 2, 3, 1);
    // No push: the identity basis.
    g->strength = 0.0f;
    Put(GuestPtr<ForceFieldNode>(g.Address()), 0, 0, 0, 0);
    UpdateAnchoredGust(g);
    ExpectV4(Read(basis), 1, 0, 0, 0);
    ExpectV4(Read(basis + 32), 0, 0, 1, 0);
}

TEST_F(ForceFieldTest, AWindWithoutAmplitudesEasesTowardItsBaseDirection) {
    GuestPtr<ForceFieldManager> m = StartManager();
    GuestPtr<SwayWindNode> n(SpawnLinkedEffectTask(m, 0).Address());
    InitSwayChannelsB(n, 0.25f, 0.0f, 0.0f);
    for (auto* c : {&n->pitch[0], &n->pitch[1], &n->yaw[0], &n->yaw[1], &n->lift[0], &n->lift[1]}) c->amplitude = 0.0f;
    StoreFloat(0x82003F8C, 1.0f);  // ease all the way
    UpdateSwayingWind(n);
    // Strength 0.25 is below the power curve's start: 0.25 (1 + sin(0.25 x 0.25 turn)).
    const float shaped = 0.25f * (1.0f + std::sin(0.0625f * 6.2831853f + 0.9f * 6.2831853f));
    EXPECT_NEAR(n->currentStrength, shaped, 1e-5f);
    ExpectV4(Read(n->field.base), 0, 0, shaped * 1.5f, 1, 1e-5f);
    // Held: nothing moves, no number is drawn.
    flow::GetGameState()->sceneHold = 1;
    const uint32_t before = framework::Randoms().tt800Index;
    n->pitch[0].phase = 0.1f;
    UpdateSwayingWind(n);
    EXPECT_FLOAT_EQ(n->pitch[0].phase, 0.1f);
    EXPECT_EQ(framework::Randoms().tt800Index, before);
}

TEST_F(ForceFieldTest, JitteredPhaseStepsByTheRateWithoutJitterAndNotWhileHeld) {
    GuestAddress at = Alloc(sizeof(SwayChannel));
    GuestPtr<SwayChannel> c(at);
    *c = SwayChannel{0.25f, 0.125f, 0.0f, 9.0f};
    StepJitteredPhase(c);
    EXPECT_FLOAT_EQ(c->phase, 0.375f);
    EXPECT_FLOAT_EQ(c->amplitude, 9.0f);
    flow::GetGameState()->sceneHold = 2;
    StepJitteredPhase(c);
    EXPECT_FLOAT_EQ(c->phase, 0.375f);
}

TEST_F(ForceFieldTest, FighterWindIsZeroWithoutAFighterAndScaledByTheStageLevelWithOne) {
    GuestPtr<ForceFieldManager> m = StartManager();
    GuestPtr<ForceFieldNode> n = SpawnLinkedEffectTask(m, 3);
    Put(n, 2, 4, 6, 1);
    GuestAddress out = Alloc(16);
    EXPECT_EQ(GetFighterWindForce(n, nullptr, nullptr, out), n.Address() + 96);
    ExpectV4(Read(out), 0, 0, 0, 0);
    // The stage ground in use, fighter 1's level word 4.
    fight::Stage()->groundActiveFlag = 1;
    GuestPtr<fight::GroundContactRecord> record(fight::kGroundContactRecordAddress);
    GuestPtr<be<int32_t>>(record.Address() + offsetof(fight::GroundContactRecord, zoneMiddleMarker))[1] = 4;
    fight::GetFighterRecord(1)->fighterIndex = 1;
    GetFighterWindForce(n, nullptr, fight::kFighterRecord1Address, out);
    ExpectV4(Read(out), 1, 2, 3, 0.5f);  // 4 x 0.125
    // With the stage ground not in use: zero.
    fight::Stage()->groundActiveFlag = 0;
    GetFighterWindForce(n, nullptr, fight::kFighterRecord1Address, out);
    ExpectV4(Read(out), 0, 0, 0, 0);
    EXPECT_EQ(GetWindForce(n, nullptr, fight::kFighterRecord1Address, out), n.Address() + 96);
    ExpectV4(Read(out), 2, 4, 6, 1);
}

// ---- cones -------------------------------------------------------------------------------------------------

class ConeTest : public ForceFieldTest {
protected:
    // A gust node with an identity basis at the origin, base (1, 2, 3, 4).
    GuestPtr<GustForceNode> Node(uint32_t basisOffset, float a, float b, float r, float s) {
        GuestPtr<GustForceNode> n(Alloc(sizeof(GustForceNode)));
        for (int i = 0; i < 4; ++i) StoreFloat(n.Address() + basisOffset + 20 * i, 1.0f);
        n->coneA = a;
        n->coneB = b;
        n->coneRange = r;
        n->sphereRadius = s;
        n->centre.w = 1.0f;
        Put(GuestPtr<ForceFieldNode>(n.Address()), 1, 2, 3, 4);
        return n;
    }
};

TEST_F(ConeTest, TravellingGustConeAndSphere) {
    GuestPtr<GustForceNode> n = Node(kTravellingGustBasisOffset, 0.5f, 0.5f, 2.0f, 1.5f);
    struct Case {
        const char* name;
        V4 point;
        float factor;
    };
    const float u = 1.0f - 1.0f / 1.5f;
    const Case cases[] = {
        {"behind, inside the cone", {0, 0, -1, 1}, 1.0f},
        {"in front: never the cone, the sphere", {0, 0, 1, 1}, u * u},
        {"on the range: outside the cone, beyond the sphere", {0, 0, -2, 1}, 0.0f},
        {"beside: outside the cone's angle, the sphere", {1, 0, -0.2f, 1}, 0.0f},
        {"at the centre: no push", {0, 0, 0, 1}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuestAddress out = Alloc(16);
        GuestAddress p = PlaceFloat4(c.point.x, c.point.y, c.point.z, c.point.w);
        float expected = c.factor;
        if (std::string(c.name).rfind("beside", 0) == 0) {
            const float l = std::sqrt(1.0f + 0.04f);
            expected = (1.0f - l / 1.5f) * (1.0f - l / 1.5f);
        }
        EXPECT_EQ(TravellingGustForceAtPoint(n, p, nullptr, out), n.Address() + 96);
        ExpectV4(Read(out), 1 * expected, 2 * expected, 3 * expected, 4 * expected, 1e-5f);
    }
    // No sphere: the point on the range gets nothing.
    n->sphereRadius = 0.0f;
    GuestAddress out = Alloc(16);
    TravellingGustForceAtPoint(n, PlaceFloat4(0, 0, -2, 1), nullptr, out);
    ExpectV4(Read(out), 0, 0, 0, 0);
}

TEST_F(ConeTest, AnchoredGustCoreAndSphere) {
    // On the axis the core is 0 and the sphere decides.
    GuestPtr<GustForceNode> n = Node(kAnchoredGustBasisOffset, 0.5f, 0.5f, 10.0f, 0.0f);
    GuestAddress out = Alloc(16);
    AnchoredGustForceAtPoint(n, PlaceFloat4(0, 0, 1, 1), nullptr, out);
    ExpectV4(Read(out), 0, 0, 0, 0);
    n->sphereRadius = 2.0f;
    AnchoredGustForceAtPoint(n, PlaceFloat4(0, 0, 1, 1), nullptr, out);
    ExpectV4(Read(out), 0.25f, 0.5f, 0.75f, 1.0f, 1e-5f);  // (1 - 1/2)^2
    // A core of 0.5 or more skips the sphere, even a bigger one.
    GuestPtr<GustForceNode> m = Node(kAnchoredGustBasisOffset, 0.0f, 0.0f, 10.0f, 100.0f);
    AnchoredGustForceAtPoint(m, PlaceFloat4(0.06f, 0, 0.08f, 1), nullptr, out);
    const float core = (1.0f - 0.4f * 0.4f) * (1.0f - 0.01f) * (1.0f - 0.01f);
    EXPECT_NEAR(LoadFloat(out), core, 1e-4f);
}

TEST_F(ConeTest, TheDebugViewsNudgeTheCentreWithTheThirdPad) {
    input::PadTime()->drawSuppressFlag = 1;  // the draws record nothing here
    struct Case {
        uint32_t pad;
        bool anchored;
    };
    for (Case c : {Case{0, true}, Case{0, false}, Case{0x0000000Au, true}, Case{0x00000005u, false}}) {
        GuestPtr<GustForceNode> n =
            Node(c.anchored ? kAnchoredGustBasisOffset : kTravellingGustBasisOffset, 0.5f, 0.5f, 2.0f, 1.0f);
        n->centre.x = 1.0f;
        n->centre.z = 2.0f;
        input::PadTime()->input.slots[2].repeat = c.pad;
        if (c.anchored) DrawAnchoredGustDebug(n);
        else DrawTravellingGustDebug(n);
        const float dx = c.pad ? 5.0f * static_cast<float>(input::GetPairTableFirst(c.pad)) * 0.01f : 0.0f;
        const float dz = c.pad ? 5.0f * static_cast<float>(input::GetPairTableSecond(c.pad)) * 0.01f : 0.0f;
        EXPECT_FLOAT_EQ(n->centre.x, 1.0f + dx);
        EXPECT_FLOAT_EQ(n->centre.z, 2.0f + dz);
        EXPECT_EQ(n->centre.y, 0.0f);
    }
    GuestPtr<BurstForceNode> b(Alloc(sizeof(BurstForceNode)));
    b->radius = 0.0f;
    DrawBurstForceDebug(b);  // a sphere of radius 0: drawn, nothing else
}

// ---- gusts -------------------------------------------------------------------------------------------------

class GustTest : public ForceFieldTest {
protected:
    GuestPtr<GustForceNode> Gust(float strength, float lifetime) {
        m_ = StartManager();
        GuestPtr<GustForceNode> g(SpawnLinkedEffectTask(m_, 2).Address());
        StartGustForceB(g, strength, 0.0f, 0.0f, PlaceFloat4(1, 2, 3, 0), lifetime, 0.0f, 0.0f);
        StartTravellingGust(g);
        return g;
    }
    // Lift channels fixed at amplitude `amp`, phase a quarter turn back (sin -1).
    static void FixLift(GuestPtr<GustForceNode> g, float amp) {
        for (int i = 0; i < 2; ++i) g->lift[i] = SwayChannel{-0.25f, 0.0f, 0.0f, amp};
    }
    GuestPtr<ForceFieldManager> m_;
};

TEST_F(GustTest, TheSetUpEntriesDifferInShapeAndTag) {
    GuestPtr<ForceFieldManager> m = StartManager();
    GuestPtr<GustForceNode> a(SpawnLinkedEffectTask(m, 2).Address());
    GuestPtr<GustForceNode> b(SpawnLinkedEffectTask(m, 2).Address());
    StartGustForceA(a, 1.0f, 0.1f, 0.2f, nullptr, 30.0f, 9.0f, 0.3f);
    StartGustForceB(b, 1.0f, 0.1f, 0.2f, nullptr, 30.0f, 0.05f, -9.0f);
    EXPECT_EQ(a->field.tag, 86);
    EXPECT_EQ(b->field.tag, 72);
    EXPECT_FLOAT_EQ(a->sphereRadius, 0.29f);
    EXPECT_FLOAT_EQ(b->sphereRadius, 2.0f);
    EXPECT_FLOAT_EQ(a->coneA, 0.28f);
    EXPECT_FLOAT_EQ(b->coneB, 0.45f);
    // A travel angle past the limit falls back to the gust's own angle.
    ExpectV4(Read(a->travel), 0.1f, 0.3f, 0, 1);
    ExpectV4(Read(b->travel), 0.05f, 0.2f, 0, 1);
    ExpectV4(Read(a->centre), 0.6f, 1, 0.6f, 1);
}

TEST_F(GustTest, LiftIsCutOnlyFromTheFourthUpdateOn) {
    struct Case {
        int32_t counter;
        float cutChance;
        bool cut;
    };
    for (Case c :
         {Case{0, 1.0f, false}, Case{3, 1.0f, false}, Case{4, 1.0f, true}, Case{4, 0.0f, false}, Case{9, 1.0f, true}}) {
        SCOPED_TRACE(c.counter);
        GuestPtr<GustForceNode> g = Gust(0.5f, 0.0f);
        FixLift(g, 0.5f);
        g->liftCut = c.cutChance;
        g->field.updateCount = c.counter;
        UpdateTravellingGust(g);
        EXPECT_EQ(g->field.updateCount, c.counter + 1);
        if (c.cut) {
            EXPECT_EQ(g->currentStrength, 0.0f);
        } else EXPECT_GT(g->currentStrength, 0.0f);
    }
}

TEST_F(GustTest, TheStrengthCurveTakesThePowerBranchFromItsStart) {
    StoreFloat(0x820007D8, 0.5f);
    const float start = 0.5f;
    const float below = std::nextafter(start, 0.0f);
    struct Case {
        float g;
        float expected;
    };
    const float sineBelow = below * (1.0f + static_cast<float>(std::sin((below * 0.25f + 0.9f) * 6.2831853f)));
    for (Case c : {Case{start, 1.0f + 0.25f}, Case{below, sineBelow}}) {
        SCOPED_TRACE(c.g);
        GuestPtr<GustForceNode> g = Gust(c.g, 0.0f);
        FixLift(g, 0.0f);  // lift factor 1
        UpdateTravellingGust(g);
        EXPECT_NEAR(g->currentStrength, c.expected, 1e-4f);
    }
}

TEST_F(GustTest, AStillGustStaysInPlaceAndGetsAnIdentityBasis) {
    GuestPtr<GustForceNode> g = Gust(0.0f, 5.0f);
    ExpectV4(Read(g->travel), 0, 0, 0, 1);
    const float range = g->coneRange;
    UpdateTravellingGust(g);
    ExpectV4(Read(g->centre), 1, 2, 3, 1);
    EXPECT_FLOAT_EQ(g->coneRange, range);
    const GuestAddress basis = g.Address() + kTravellingGustBasisOffset;
    ExpectV4(Read(basis), 1, 0, 0, 0);
    ExpectV4(Read(basis + 32), 0, 0, 1, 0);
    ExpectV4(Read(basis + 48), 1, 2, 3, 1);
}

TEST_F(GustTest, AGustEndsWhenItsLifeRunsOutAndMovesMeanwhile) {
    GuestPtr<GustForceNode> g = Gust(1.0f, 3.0f);
    const V4 v = Read(g->travel);
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 0.05f, 1e-6f);
    Frame();  // the start routine runs again (state 2): the same velocity
    Frame();
    EXPECT_EQ(Fields(m_).size(), 1u);
    Frame();
    Frame();
    EXPECT_TRUE(Fields(m_).empty());
    EXPECT_TRUE(framework::IsFreeTask(g.Address()));
}

// ---- bursts ------------------------------------------------------------------------------------------------

TEST_F(ForceFieldTest, BurstsNextToAStrongBurstStartWithoutStrength) {
    GuestPtr<ForceFieldManager> m = StartManager();
    GuestAddress centre = PlaceFloat4(1, 0, 1, 1);
    GuestPtr<BurstForceNode> a(SpawnLinkedEffectTask(m, 4).Address());
    SetBurstForceParams(a, centre, 1.0f, 10.0f, 0.6f);
    StartBurstForce(a);
    EXPECT_FLOAT_EQ(a->strength, 10.0f);
    EXPECT_FLOAT_EQ(a->growth, 0.01f);
    GuestPtr<BurstForceNode> b(SpawnLinkedEffectTask(m, 4).Address());
    SetBurstForceParams(b, centre, 1.0f, 10.0f, 0.6f);
    StartBurstForce(b);
    EXPECT_EQ(b->strength, 0.0f);
    // Once the first has fallen to half, a new one starts at full strength.
    a->strength = 5.0f;
    GuestPtr<BurstForceNode> c(SpawnLinkedEffectTask(m, 4).Address());
    SetBurstForceParams(c, centre, -1.0f, -1.0f, -1.0f);
    StartBurstForce(c);
    EXPECT_FLOAT_EQ(c->strength, 6.0f);  // the default
    EXPECT_FLOAT_EQ(c->factor, 0.85f);
    // One with no strength ends at its first update.
    AsRunning(b.Address(), [&] { UpdateBurstForce(b); });
    EXPECT_EQ(GuestPtr<framework::TaskNode>(b.Address())->command, framework::kTaskCommandEnd);
}

TEST_F(ForceFieldTest, BurstPushInsideTheSphereOnlyAndNothingWhileHeld) {
    GuestPtr<ForceFieldManager> m = StartManager();
    GuestPtr<BurstForceNode> b(SpawnLinkedEffectTask(m, 4).Address());
    SetBurstForceParams(b, nullptr, 1.0f, 4.0f, 0.6f);
    StartBurstForce(b);
    UpdateBurstForce(b);
    EXPECT_FLOAT_EQ(b->magnitude, 4.0f * (1.0f / 4.0f) / 60.0f);
    EXPECT_FLOAT_EQ(b->strength, 3.0f);
    b->radius = 2.0f;
    GuestAddress out = Alloc(16);
    EXPECT_EQ(BurstForceAtPoint(b, PlaceFloat4(0, 0, 2, 1), nullptr, out), b.Address() + 112);
    ExpectV4(Read(out), 0, 0, 0, 1);  // on the sphere: outside
    EXPECT_EQ(BurstForceAtPoint(b, PlaceFloat4(0, 0, 0, 1), nullptr, out), b.Address() + 112);
    ExpectV4(Read(out), 0, 0, 0, 1);  // at the centre: no push
    Put(GuestPtr<Float4>(b.Address() + offsetof(BurstForceNode, direction)), 0, 0, 1, 1);
    BurstForceAtPoint(b, PlaceFloat4(0, 0, 1, 1), nullptr, out);
    const float push = b->magnitude * 0.5f * (1.1f + 1.0f);
    ExpectV4(Read(out), 0, 0, push, 1, 1e-6f);
    flow::GetGameState()->sceneHold = 1;
    const float radius = b->radius, strength = b->strength, phase = b->azimuthPhase;
    UpdateBurstForce(b);
    EXPECT_EQ(b->radius, radius);
    EXPECT_EQ(b->strength, strength);
    EXPECT_EQ(b->azimuthPhase, phase);
}

// A frame rate of 0 gives no growth and no push; a burst of no initial
// strength pushes nothing (the console divided by both).
TEST_F(ForceFieldTest, BurstsDoNotDivideByAZeroRateOrStrength) {
    GuestPtr<ForceFieldManager> m = StartManager();
    struct Case {
        uint8_t rate;
        float initial;
    };
    for (Case c : {Case{0, 4.0f}, Case{60, 0.0f}}) {
        input::PadTime()->framesPerSecond = c.rate;
        GuestPtr<BurstForceNode> b(SpawnLinkedEffectTask(m, 4).Address());
        SetBurstForceParams(b, nullptr, 1.0f, c.initial, 0.6f);
        StartBurstForce(b);
        b->strength = 2.0f;
        UpdateBurstForce(b);
        EXPECT_TRUE(std::isfinite(b->growth));
        EXPECT_EQ(b->magnitude, 0.0f);
        if (c.rate == 0) {
            EXPECT_EQ(b->radius, 0.0f);
        }
    }
}

// ---- feeds from the fight -----------------------------------------------------------------------------------

class FocusGustTest : public ForceFieldTest {
protected:
    FocusGustTest() {
        m_ = StartManager();
        a_ = Alloc(64 * 25);
        b_ = Alloc(64 * 25);
        for (GuestAddress o : {a_, b_})
            for (int k = 0; k < 25; ++k)
                for (int i = 0; i < 4; ++i) StoreFloat(o + 64 * k + 20 * i, 1.0f);
        // A is one unit along x from B for every matrix.
        for (int k = 0; k < 25; ++k) StoreFloat(a_ + 64 * k + 48, 1.0f);
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(0);
        f->boneMatrices = a_;
        f->previousBoneMatrices = b_;
        f->gustWeight = 2.0f;
        flow::GetGameState()->sceneFighter = fight::kFighterRecord0Address;
        node_ = Alloc(sizeof(framework::TaskNode));
    }
    GuestPtr<ForceFieldManager> m_;
    GuestAddress a_, b_, node_;
};

TEST_F(FocusGustTest, StylesGiveTheirPairs) {
    struct Case {
        int16_t style;
        size_t gusts;
    };
    for (Case c : {Case{0, 5}, Case{4, 6}, Case{11, 6}, Case{12, 6}, Case{28, 6}}) {
        SCOPED_TRACE(c.style);
        fight::GetFighterRecord(0)->colourA = c.style;
        const size_t before = Fields(m_).size();
        UpdateFocusFighterGusts(node_);
        EXPECT_EQ(Fields(m_).size() - before, c.gusts);
    }
    EXPECT_EQ(Load32(node_ + 80), fight::kFighterRecord0Address);
    // Every gust is horizontal (pitch 0): the B entry, tag 72, strength v x w x 0.9.
    GuestPtr<GustForceNode> last(Fields(m_).back());
    EXPECT_EQ(last->field.tag, 72);
}

TEST_F(FocusGustTest, CoincidingPointsOrASpeedAtTheThresholdStartNothing) {
    StoreFloat(0x82005004, 0.6f);  // v equals the threshold exactly
    UpdateFocusFighterGusts(node_);
    EXPECT_TRUE(Fields(m_).empty());
    StoreFloat(0x82005004, 1.0f);
    fight::GetFighterRecord(0)->boneMatrices = b_;  // A = B: every pair coincides
    UpdateFocusFighterGusts(node_);
    EXPECT_TRUE(Fields(m_).empty());
    flow::GetGameState()->sceneHold = 1;
    fight::GetFighterRecord(0)->boneMatrices = a_;
    UpdateFocusFighterGusts(node_);
    EXPECT_TRUE(Fields(m_).empty());
}

TEST_F(ForceFieldTest, StageWindCapsAndTheRestartPosition) {
    GuestPtr<ForceFieldManager> m = StartManager();
    GuestAddress stage = Alloc(64);
    GuestAddress object = Place<uint32_t>(0);
    Store32(object, stage);
    StoreFloat(stage + 8, 0.4f);
    StoreFloat(stage + 48, 1.0f);
    StoreFloat(stage + 56, 1.0f);
    struct Case {
        int16_t stage;
        float s;
        float expected;
    };
    for (Case c : {Case{9, 2.0f, 2.0f}, Case{9, 5.0f, 3.0f + 2.0f * 0.125f}, Case{15, 0.1f, 0.1f},
                   Case{15, 1.2f, 0.2f + 1.0f * 0.125f}, Case{3, 50.0f, 50.0f}}) {
        SCOPED_TRACE(c.stage);
        flow::GetGameState()->gameMode = c.stage;
        StoreFloat(stage + 4, c.s);
        GuestPtr<framework::TaskNode> parent = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
        StartStageWind(object, parent);
        EXPECT_NEAR(m->restartPosition.w, c.expected, 1e-6f);
        EXPECT_NEAR(m->restartPosition.y, 0.125f, 1e-6f);  // atan2(1, 1) in turns
        EXPECT_FLOAT_EQ(m->restartPosition.z, 0.4f);
        EXPECT_EQ(m->restartMode, -1);
        EXPECT_EQ(parent->childCount, (c.stage == 9 || c.stage == 15) ? 2 : 1);
        GuestPtr<framework::TaskNode> shade = parent->next;
        EXPECT_EQ(shade->wordB, GUEST_ADDRESS_OF(UpdateFighterLowHeightShade));
        EXPECT_EQ(shade->descriptor.Address(), framework::kGenericTaskDescriptorAddress);
        framework::FreeTaskTree(parent);
    }
    // No stage object: the flagged wind.
    flow::GetGameState()->gameMode = 3;
    StartStageWind(0, nullptr);
    ExpectV4(Read(m->restartPosition), 0.02f, 0, 0, 1.75f);
}

TEST_F(ForceFieldTest, LowFightersAreShadedBelowTheLimitOnly) {
    GuestPtr<ForceFieldManager> m = StartManager();
    Put(GuestPtr<Float4>(m.Address() + offsetof(ForceFieldManager, ambientField)), 0, 0, 2, 7);
    fight::GetFighterRecord(0)->fighterIndex = 0;
    fight::GetFighterRecord(1)->fighterIndex = 1;
    fight::GetFighterRecord(0)->position[1] = 0.75f;  // at the limit: not shaded
    fight::GetFighterRecord(1)->position[1] = 0.5f;
    // No environment to shade: nothing is written (the console wrote through 0).
    Store32(render::kLightEnvironmentPointerAddress, 0);
    UpdateFighterLowHeightShade(nullptr);
    render::PlaceLightEnvironment();
    GuestPtr<render::LightEnvironment> env = render::LightEnvironmentPointer();
    Store32(render::kLightEnvironmentPointerAddress, env.Address());
    env->factorC[1] = 9.0f;
    env->factorC[2] = 9.0f;
    UpdateFighterLowHeightShade(nullptr);
    EXPECT_EQ(env->factorC[1], 9.0f);
    EXPECT_FLOAT_EQ(env->factorC[2], 1.0f - 0.5f * 0.3125f);
    // The ambient field went out as the effects' direction.
    ExpectV4(Read(kEffectDirectionRawAddress), 0, 0, 2, 7);
    ExpectV4(Read(kEffectDirectionUnitAddress), 0, 0, 1, 0);
}

TEST_F(ForceFieldTest, TheDirectionGlobalsTakeAVectorAndItsUnitDirection) {
    Put(GuestPtr<Float4>(kEffectDirectionUnitAddress), 5, 5, 5, 3);
    Put(GuestPtr<Float4>(kEffectDirectionRawAddress), 5, 5, 5, 5);
    EffectEmitterHelperA(PlaceFloat4(0, 3, 4, 9));
    ExpectV4(Read(kEffectDirectionRawAddress), 0, 3, 4, 9);
    ExpectV4(Read(kEffectDirectionUnitAddress), 0, 0.6f, 0.8f, 3);
    // Shorter than the floor (squared length below 0.0625): both (0, 0, 0, 1).
    EffectEmitterHelperA(PlaceFloat4(0.1f, 0.1f, 0, 9));
    ExpectV4(Read(kEffectDirectionRawAddress), 0, 0, 0, 1);
    ExpectV4(Read(kEffectDirectionUnitAddress), 0, 0, 0, 1);
}

}  // namespace
}  // namespace game::effects
