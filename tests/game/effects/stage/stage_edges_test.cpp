// The stage-edge record: its build from the image's shapes and the
// proximity query.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "game/effects/stage/stage_edges.h"
#include "support/effects_harness.h"

namespace {

using namespace game;
using namespace game::effects;
using framework::Float4;

constexpr float kReach = 1.25f;  // below the centre's distance sqrt(2)
constexpr float kFlaggedWeight = 0.75f;
constexpr float kWeight = 0.5f;
constexpr float kBeyond = 3.25f;

class StageEdgesTest : public effects_testing::EffectsTest {
protected:
    StageEdgesTest() {
        StoreFloat(0x82003F2C, kReach);
        StoreFloat(0x820086B0, kFlaggedWeight);
        StoreFloat(0x820086AC, kWeight);
        StoreFloat(0x820007E8, kBeyond);
        // The default shape: a diamond around the origin covering the turn
        // (its last vertex closes it at 1.0); edge 2 flagged.
        Shape(kDefaultStageEdgeShapeAddress, {{2, 0}, {0, 2}, {-2, 0}, {0, -2}, {2, 0}}, {0, 0, 1, 0, 0}, 0);
        // Stage 3: the same diamond around the centre (1, 0, 0).
        const GuestAddress centre = PlaceFloat4(1.0f, 0.0f, 0.0f, 1.0f);
        Shape(0x82500D98, {{3, 0}, {1, 2}, {-1, 0}, {1, -2}, {3, 0}}, {1, 1, 1, 1, 1}, centre);
    }
    void Shape(GuestAddress at, std::vector<std::pair<float, float>> vertices, std::vector<uint8_t> flags,
               GuestAddress centre) {
        GuestPtr<StageEdgeShape> s(at);
        const uint32_t n = static_cast<uint32_t>(vertices.size());
        s->count = 0xABCD0000u | n;  // only the low 16 bits count
        s->vertices = Alloc(8 * n + 8);
        s->flags = Alloc(n + 4);
        for (uint32_t i = 0; i < n; ++i) {
            StoreFloat(s->vertices + 8 * i, vertices[i].first);
            StoreFloat(s->vertices + 8 * i + 4, vertices[i].second);
            Store8(s->flags + i, i < flags.size() ? flags[i] : 0);
        }
        s->centre = centre;
    }
    float Proximity(float x, float z) { return GetOpponentStageEdgeProximity(PlaceFloat4(x, 5.0f, z, 1.0f)); }
    GuestPtr<StageEdgeRecord> R() { return OpponentStageEdges(); }
};

TEST_F(StageEdgesTest, BuildSortsEdgesByAngleAndClosesAtOne) {
    BuildOpponentStageEdges(0x1234);
    EXPECT_EQ(R()->code, 0x1234);
    EXPECT_EQ(R()->count, 5);
    EXPECT_EQ(R()->centreAddress, 0u);
    EXPECT_FLOAT_EQ(R()->centre.w, 1.0f) << "no centre: the origin";
    const float ends[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (uint32_t j = 0; j < 5; ++j) {
        const StageEdgeEntry& e = R()->edges[j];
        EXPECT_EQ(e.previous, static_cast<int16_t>(j) - 1);
        EXPECT_EQ(e.vertex, static_cast<int16_t>(j));
        EXPECT_EQ(e.number, j);
        EXPECT_NEAR(e.endAngle, ends[j], 1e-6f) << j;
        EXPECT_NEAR(e.startAngle, j == 0 ? 0.0f : ends[j - 1], 1e-6f) << j;
        EXPECT_FLOAT_EQ(R()->vertices[j].w, 1.0f);
    }
    EXPECT_EQ(R()->edges[2].flag, 1);
    EXPECT_FLOAT_EQ(R()->edges[1].edge[0], -2.0f);
    EXPECT_FLOAT_EQ(R()->edges[1].edge[2], 2.0f);
    EXPECT_FLOAT_EQ(R()->edges[1].inverseLength, 1.0f / std::sqrt(8.0f));
    EXPECT_EQ(R()->edges[1].corner, 0);
}

TEST_F(StageEdgesTest, ProximityEdgeCases) {
    BuildOpponentStageEdges(0);
    struct Case {
        const char* what;
        float x, z, expected;
    };
    const float inside = (kReach - 1.0f / std::sqrt(2.0f)) * kWeight;
    const Case cases[] = {
        {"the centre is out of reach", 0.0f, 0.0f, 0.0f},
        {"near edge 1", 0.5f, 0.5f, inside},
        {"on the edge: the full reach", 1.0f, 1.0f, kReach * kWeight},
        {"beyond an edge without its flag", 2.0f, 2.0f, kBeyond},
        {"beyond the flagged edge", -2.0f, 2.0f, 1.0f},
        {"near the flagged edge", -0.5f, 0.5f, (kReach - 1.0f / std::sqrt(2.0f)) * kFlaggedWeight},
        {"a negative angle searches back", 0.5f, -0.5f, inside},
    };
    for (const Case& c : cases) EXPECT_NEAR(Proximity(c.x, c.z), c.expected, 1e-5f) << c.what;
}

TEST_F(StageEdgesTest, DefaultShapeAndShapeCentre) {
    BuildOpponentStageEdges(99);
    EXPECT_EQ(R()->count, 5) << "a code without a shape of its own takes the default";
    BuildOpponentStageEdges(3);
    EXPECT_NE(R()->centreAddress, 0u);
    EXPECT_FLOAT_EQ(R()->centre.x, 1.0f);
    // (1.5, 0.5) seen from the centre (1, 0) lies at angle 0.125: edge 1,
    // which is flagged.
    EXPECT_NEAR(Proximity(1.5f, 0.5f), (kReach - 1.0f / std::sqrt(2.0f)) * kFlaggedWeight, 1e-5f);
    EXPECT_NEAR(GetStageEdgeAngle(R(), GuestPtr<Float4>(PlaceFloat4(1.0f, 0.0f, -1.0f, 1.0f))), -0.25f, 1e-6f);
}

TEST_F(StageEdgesTest, AShapeOfMoreThanThirtyTwoVerticesIsRefused) {
    std::vector<std::pair<float, float>> many;
    for (int i = 0; i < 33; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / 32.0f;
        many.emplace_back(2.0f * std::cos(a), 2.0f * std::sin(a));
    }
    Shape(kDefaultStageEdgeShapeAddress, many, {}, 0);
    const uint32_t after = Load32(kStageEdgeRecordAddress + sizeof(StageEdgeRecord));
    BuildOpponentStageEdges(0);
    EXPECT_EQ(R()->count, 0);
    EXPECT_EQ(Load32(kStageEdgeRecordAddress + sizeof(StageEdgeRecord)), after) << "nothing past the record";
    EXPECT_FLOAT_EQ(Proximity(1.9f, 0.0f), 0.0f) << "no vertices: no edge to be near";
    // 32 fit.
    many.pop_back();
    Shape(kDefaultStageEdgeShapeAddress, many, {}, 0);
    BuildOpponentStageEdges(0);
    EXPECT_EQ(R()->count, 32);
}

TEST_F(StageEdgesTest, SearchesStayWithinTheRecordsEntries) {
    // A shape that does not cover the turn: angles 0, 0.125 and 0.25 only.
    Shape(kDefaultStageEdgeShapeAddress, {{2, 0}, {1.4142135f, 1.4142135f}, {0, 2}}, {}, 0);
    BuildOpponentStageEdges(0);
    const GuestAddress first = kStageEdgeRecordAddress + offsetof(StageEdgeRecord, edges);
    for (float a : {0.1f, 0.4f, 0.9f, -0.1f, -0.45f}) {
        const GuestAddress e = FindStageEdge(R(), a);
        EXPECT_GE(e, first) << a;
        EXPECT_LT(e, first + 3 * sizeof(StageEdgeEntry)) << a;
    }
    EXPECT_EQ(FindStageEdge(R(), 0.4f), first + 2 * sizeof(StageEdgeEntry));
    EXPECT_EQ(FindStageEdge(R(), 0.1f), first + 1 * sizeof(StageEdgeEntry));
    // A single vertex: entry 0 is the only one.
    Shape(kDefaultStageEdgeShapeAddress, {{2, 0}}, {}, 0);
    BuildOpponentStageEdges(0);
    EXPECT_EQ(FindStageEdge(R(), 0.5f), first);
    EXPECT_EQ(FindStageEdge(R(), -0.5f), first);
}

}  // namespace
