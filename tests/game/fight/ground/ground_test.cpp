#include "game/fight/records/fighter_constants.h"
#include "game/fight/ground/ground.h"

#include <cmath>
#include <string>

#include "game/effects/stage/stage_effects.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "ground_fixture.h"
#include "support/guest_fixture.h"
#include "support/log_capture.h"

using namespace guest;
using namespace ground_testing;
using namespace game::fight;

namespace {

constexpr GuestAddress kData = 0x20800000;  // the stage's data block

class GroundTest : public guest::testing::GuestTest {
protected:
    GroundTest() {
        FillGroundImageData();
        guest::StoreFloat(kNoValueFloatAddress, -1.0f);  // the reflect input scale
        ClearGroundFlags();
    }
    ~GroundTest() override { g_groundImageData = GroundImageData{}; }

    void Install(const GridLayout& layout) { ASSERT_TRUE(SetUpGround(kData, BuildGroundData(layout, false))); }

    GuestPtr<Float4> Point(float x, float y, float z, float w = 1.0f) {
        GuestPtr<Float4> p(Alloc(16));
        p->x = x, p->y = y, p->z = z, p->w = w;
        return p;
    }

    // The ground at (x, z) in `mode`: height and face index (-1 for none).
    std::pair<float, int> Look(float x, float z, int32_t mode = 0) {
        GuestPtr<be<uint32_t>> face(Alloc(4));
        *face = 0xDEADBEEF;
        const float h = LookUpGroundFace(StageGroundGrid(), x, z, face, mode);
        const GuestAddress f = *face;
        return {h, f == 0 ? -1 : static_cast<int>((f - StageGroundGrid()->faces.Address()) / 64)};
    }
};

// ---- set-up -----------------------------------------------------------------------------

TEST_F(GroundTest, SetUpTurnsTheStagesDataIntoTheGrid) {
    GridLayout layout;
    layout.cellSize = 20.0f;  // 2 cells, 2 rows each, 4 faces
    layout.rowSplits = {-20.0f, 0.0f, 20.0f};
    AddSquare(layout, -20, -20, -1, 20, 0.0f, 1.0f);
    AddSquare(layout, -1, -20, 20, 20, 0.0f, 2.0f);
    const std::vector<uint8_t> little = BuildGroundData(layout, false);
    const std::vector<uint8_t> big = BuildGroundData(layout, true);
    WriteGuest(kData, little);
    // The stage's effect words go to the surface colours: stage 0's slot 2.
    game::flow::CurrentStage()->stageKind = 0;
    Store8(game::effects::kStageSlotBytesAddress + 2, 2);
    Store32(game::effects::kStageWordTablesAddress + 2 * game::effects::kStageWordTableStride, 0x11223344u);
    SetUpStageGround(kData, static_cast<uint32_t>(little.size()));
    EXPECT_EQ(Load32(::game::fight::kSurfaceColourTableAddress + 8), 0x44332211u);
    EXPECT_EQ(ReadGuest(kData, big.size()), big);
    EXPECT_EQ(StageGroundGrid()->header.Address(), kData);
    EXPECT_EQ(StageGroundGrid()->cells.Address(), kData + 48);
    EXPECT_EQ(StageGroundGrid()->rows.Address(), kData + 80);
    EXPECT_EQ(StageGroundGrid()->faces.Address(), kData + 80 + 4 * 64);
    EXPECT_EQ(Stage()->groundActiveFlag, 1);
    EXPECT_EQ(Stage()->groundLoadedFlag, 1);
    EXPECT_EQ(Stage()->groundContactFlag, 1);
    EXPECT_EQ(Load8(0x8256A211), 1);
    // The floor level: the origin lies on the second square (x = 0 is in cell 1).
    EXPECT_FLOAT_EQ(*StageFloorLevel(), 2.0f - 1.0f);
    ClearGroundFlags();
    EXPECT_EQ(Load32(0x8256A210) & 0x00FFFFFF, 0u);
}

TEST_F(GroundTest, NoFaceUnderTheOriginGivesTheNoGroundFloorLevel) {
    GridLayout layout;
    AddSquare(layout, 5, 5, 15, 15, 0.0f, 1.0f);
    Install(layout);
    EXPECT_FLOAT_EQ(*StageFloorLevel(), kNoGround - 1.0f);
}

TEST_F(GroundTest, MalformedGroundDataIsRefusedAndLeftAsItIs) {
    GridLayout layout;
    layout.rowSplits = {-20.0f, 0.0f, 20.0f};
    AddSquare(layout, -20, -20, 20, 20, 0.0f, 1.0f);
    const std::vector<uint8_t> good = BuildGroundData(layout, false);
    const int nc = layout.cellCount();
    const size_t rows = 48 + nc * 16;
    auto put16 = [](std::vector<uint8_t>& d, size_t at, uint16_t v) { std::memcpy(&d[at], &v, 2); };
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        uint32_t size;
    };
    std::vector<Case> cases;
    cases.push_back({"shorter than a header", good, 40});
    cases.push_back({"faces cut off", good, static_cast<uint32_t>(good.size() - 4)});
    {
        auto d = good;
        put16(d, 28, 0x8000);  // negative cell count
        cases.push_back({"negative cell count", d, static_cast<uint32_t>(d.size())});
    }
    {
        auto d = good;
        put16(d, 30, 0x7FFF);  // faces beyond the data
        cases.push_back({"face count beyond the data", d, static_cast<uint32_t>(d.size())});
    }
    {
        auto d = good;
        put16(d, 48 + 16 + 2, 9);  // cell 1's primary rows run past the row array
        cases.push_back({"row range beyond the rows", d, static_cast<uint32_t>(d.size())});
    }
    {
        auto d = good;
        put16(d, rows + 8, 2);  // face 2 of 2
        cases.push_back({"face index beyond the faces", d, static_cast<uint32_t>(d.size())});
    }
    {
        auto d = good;
        for (int s = 0; s < 28; ++s) put16(d, rows + 64 + 8 + 2 * s, 1);
        cases.push_back({"no end mark", d, static_cast<uint32_t>(d.size())});
    }
    for (const Case& c : cases) {
        guest::testing::LogCapture log("io");
        Stage()->groundActiveFlag = 1;  // a previous stage's flags are cleared on refusal
        EXPECT_FALSE(SetUpGround(kData, c.data, c.size)) << c.what;
        EXPECT_EQ(Stage()->groundLoadedFlag, 0) << c.what;
        EXPECT_EQ(ReadGuest(kData, c.data.size()), c.data) << c.what;
        EXPECT_EQ(log.CategoryLines().size(), 1u) << c.what;
        // The queries answer from the flat ground.
        EXPECT_EQ(GetGroundPlane(1.0f, 1.0f, GuestPtr<Float4>(GuestAddress{0}), 0, 0), 0.0f) << c.what;
    }
    // The good data passes the same check.
    EXPECT_TRUE(SetUpGround(kData, good));
}

// ---- the lookup -------------------------------------------------------------------------

TEST_F(GroundTest, CellBoundsAndRowSearch) {
    GridLayout layout;  // cells of 10 from -20 to 20; rows split at -5, 5
    layout.rowSplits = {-20.0f, -5.0f, 5.0f, 20.0f};
    AddSquare(layout, -30, -30, 30, 30, 0.0f, 3.0f);
    Install(layout);
    struct Case {
        float x, z;
        bool found;
    } cases[] = {
        {-20.0f, 0.0f, true},    // the minimum x is in cell 0
        {20.0f, 0.0f, false},    // the maximum x gives cell 4 of 4: no face
        {-20.01f, 0.0f, false},  // left of the grid
        {20.01f, 0.0f, false},   // right of it
        {0.0f, -5.0f, true},     // a row's start belongs to it
        {0.0f, 5.0f, true},      // a row's end belongs to the next row
        {0.0f, -20.0f, true},    // the first row's start
        {0.0f, -20.01f, false},  // below the first row
        {0.0f, 20.0f, false},    // at the last row's end
        {0.0f, 19.99f, true},
    };
    for (const Case& c : cases) {
        const auto [h, face] = Look(c.x, c.z);
        EXPECT_EQ(face >= 0, c.found) << c.x << "," << c.z;
        EXPECT_FLOAT_EQ(h, c.found ? 3.0f : kNoGround) << c.x << "," << c.z;
    }
    EXPECT_EQ(GetGroundCellIndex(StageGroundGrid(), -20.0f), 0);
    EXPECT_EQ(GetGroundCellIndex(StageGroundGrid(), 20.0f), 4);
    EXPECT_EQ(GetGroundCellIndex(StageGroundGrid(), 20.5f), -1);
    EXPECT_EQ(GetGroundCellIndex(StageGroundGrid(), -0.5f), 1);
    // The probe ends went to the shared scratch points.
    EXPECT_FLOAT_EQ(GroundProbePoints()[0].y, kProbeTop);
    EXPECT_FLOAT_EQ(GroundProbePoints()[1].y, kProbeBottom);
    EXPECT_FLOAT_EQ(GroundProbePoints()[1].w, 1.0f);
}

TEST_F(GroundTest, OneRowSetFindsOnlyItsRow) {
    GridLayout layout;
    layout.rowSplits = {-5.0f, 5.0f};
    AddSquare(layout, -30, -30, 30, 30, 0.0f, 3.0f);
    Install(layout);
    EXPECT_GE(Look(1, 0).second, 0);
    EXPECT_EQ(Look(1, 6).second, -1);
    EXPECT_EQ(Look(1, -6).second, -1);
}

TEST_F(GroundTest, HeightsComeFromTheFirstListedFaceThatCounts) {
    GridLayout layout;
    Tri low{{{-10, 1, -10}, {10, 1, -10}, {0, 1, 10}}};
    Tri high{{{-10, 5, -10}, {10, 5, -10}, {0, 5, 10}}};
    Tri stored{{{-10, 0, -10}, {10, 2, -10}, {0, 0, 10}}};
    stored.flat = 4.25f;                                      // at or above the threshold: taken as it stands
    Tri slope{{{-10, -10, -10}, {10, 10, -10}, {0, 0, 10}}};  // y = x
    Tri wall{{{-10, -10, 0}, {10, -10, 0}, {0, 10, 0}}};      // upright: no crossing
    wall.flat = -7000.0f;
    struct Case {
        std::vector<Tri> tris;
        float x, z, want;
        int face;
    } cases[] = {
        {{low, high}, 0, 0, 1.0f, 0},                              // stacked: the first listed, though lower
        {{high, low}, 0, 0, 5.0f, 0}, {{stored}, 1, 0, 4.25f, 0},  // no plane computation
        {{slope}, 2, 0, 2.0f, 0},                                  // the plane's height
        {{wall}, 0, 0, -7000.0f, 0},                               // no crossing: the stored value
        {{low}, 5, 9, kNoGround, -1},                              // outside the triangle
    };
    for (const Case& c : cases) {
        GridLayout s = layout;
        s.tris = c.tris;
        ClearGroundFlags();
        Install(s);
        const auto [h, face] = Look(c.x, c.z);
        EXPECT_NEAR(h, c.want, 1e-5f) << c.want;
        EXPECT_EQ(face, c.face) << c.want;
    }
}

TEST_F(GroundTest, ModesAdmitKindsAndMarkers) {
    Tri base{{{-10, 2, -10}, {10, 2, -10}, {0, 2, 10}}};
    base.flat = 2.0f;
    auto kind = [&](uint32_t k) {
        Tri t = base;
        t.kind = k;
        return t;
    };
    auto marker = [&](uint32_t low, uint32_t middle, uint32_t high) {
        Tri t = base;
        t.faceClass = 3;
        t.low = low, t.middle = middle, t.high = high;
        return t;
    };
    struct Case {
        const char* what;
        Tri tri;
        int32_t mode;
        bool chosen;
        float height;
    } cases[] = {
        {"kind 0, mode 0", kind(0), 0, true, 2.0f},
        {"kind 4, mode 0", kind(4), 0, false, 0},
        {"kind 4, mode 1", kind(4), 1, true, 2.0f},
        {"kind 4, mode 2", kind(4), 2, false, 0},
        {"kind 12, mode 0", kind(12), 0, false, 0},
        {"kind 12, mode 1", kind(12), 1, false, 0},
        {"kind 12, mode 2", kind(12), 2, true, 2.0f},
        {"kind 12, mode 15", kind(12), 15, false, 0},
        {"kind 4, mode -1", kind(4), -1, false, 0},
        {"kind 7, mode 15", kind(7), 15, true, 2.0f},
        {"marker none, mode 3", marker(15, 15, 15), 3, false, 0},
        {"marker low, mode 0", marker(5, 15, 15), 0, false, 0},
        {"marker low, mode 3", marker(5, 15, 15), 3, true, 0.0f},
        {"marker low, mode 4", marker(5, 15, 15), 4, false, 0},
        {"marker middle, mode 4", marker(15, 2, 15), 4, true, 0.0f},
        {"marker middle, mode 5", marker(15, 2, 15), 5, false, 0},
        {"marker high, mode 5", marker(15, 15, 1), 5, true, 0.0f},
        {"marker high, mode 6", marker(15, 15, 1), 6, false, 0},
        {"marker low, mode 5", marker(5, 15, 15), 5, false, 0},
    };
    for (const Case& c : cases) {
        GridLayout s;
        s.tris = {c.tri};
        ClearGroundFlags();
        Install(s);
        const auto [h, face] = Look(0, 0, c.mode);
        EXPECT_EQ(face >= 0, c.chosen) << c.what;
        EXPECT_FLOAT_EQ(h, c.chosen ? c.height : kNoGround) << c.what;
    }
    // A face passed over lets the next listed one answer.
    GridLayout s;
    s.tris = {kind(12), kind(0)};
    s.tris[1].flat = 6.0f;
    ClearGroundFlags();
    Install(s);
    EXPECT_EQ(Look(0, 0, 0), std::make_pair(6.0f, 1));
    EXPECT_EQ(Look(0, 0, 2), std::make_pair(2.0f, 0));
}

TEST_F(GroundTest, PointInFaceAndPlaneCrossings) {
    GridLayout layout;
    layout.tris = {Tri{{{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}}};
    Install(layout);
    GuestPtr<GroundFace> face = StageGroundGrid()->faces;
    struct Case {
        float x, z;
        int32_t inside;
    } inside[] = {{1, 1, 1}, {3, 3, 0}, {-0.1f, 1, 0}, {1, -0.1f, 0}, {2, 2, 0} /* on the slanted edge */};
    for (const Case& c : inside)
        EXPECT_EQ(IsPointInFaceXZ(StageGroundGrid(), Point(c.x, 0, c.z), face), c.inside) << c.x << "," << c.z;
    // The plane y = 0 crossed by segments.
    GuestPtr<Float4> hit = Point(9, 9, 9, 9);
    GuestPtr<be<float>> t(Alloc(4));
    EXPECT_EQ(IntersectSegmentFacePlane(face, Point(1, 2, 1), Point(1, 0, 1), hit, t), 1);  // touches at p1
    EXPECT_FLOAT_EQ(*t, 1.0f);
    EXPECT_FLOAT_EQ(hit->y, 0.0f);
    *t = 5.0f;
    EXPECT_EQ(IntersectSegmentFacePlane(face, Point(1, 2, 1), Point(1, 1, 1), hit, t), 0);  // short of it
    EXPECT_FLOAT_EQ(*t, 5.0f);
    EXPECT_EQ(IntersectSegmentFacePlane(face, Point(1, 2, 1), Point(3, 2, 1), hit, t), 0);  // parallel
    // The whole line crosses even beyond the segment.
    GuestPtr<Float4> plane(face.Address() + 48);
    EXPECT_EQ(IntersectLinePlane(plane, Point(1, 2, 1), Point(1, 1, 1), hit), 1);
    EXPECT_FLOAT_EQ(hit->y, 0.0f);
    EXPECT_EQ(IntersectLinePlane(plane, Point(1, 2, 1), Point(3, 2, 1), hit), 0);
}

// ---- the queries ------------------------------------------------------------------------

TEST_F(GroundTest, TheFlatGroundAnswersWhileTheGridIsNotInUse) {
    GuestPtr<Float4> plane = Point(7, 7, 7, 7);
    GuestPtr<be<uint32_t>> kind(Alloc(4));
    struct Case {
        float x, z, want;
    } cases[] = {{0, 0, 0.0f},
                 {kFlatMin, kFlatMax, 0.0f},
                 {kFlatMax + 0.1f, 0, kNoGround},
                 {0, kFlatMin - 0.1f, kNoGround},
                 {kFlatMin - 1, 0, kNoGround}};
    for (const Case& c : cases) {
        *kind = 0xAAAA;
        plane->x = 7.0f;
        EXPECT_FLOAT_EQ(GetGroundPlane(c.x, c.z, plane, 0, kind.Address()), c.want);
        EXPECT_FLOAT_EQ(plane->x, 0.0f);
        EXPECT_FLOAT_EQ(plane->y, 1.0f);
        EXPECT_FLOAT_EQ(plane->w, 0.0f);
        EXPECT_EQ(*kind, 0xAAAAu);
        GuestPtr<Float4> p = Point(c.x, 9, c.z);
        EXPECT_EQ(QueryGroundGrid(p), 0);
        EXPECT_FLOAT_EQ(p->y, c.want);
        GuestPtr<be<uint32_t>> colour(Alloc(4));
        *colour = 0x55;
        EXPECT_FLOAT_EQ(GetGroundColour(c.x, c.z, colour), c.want);
        EXPECT_EQ(*colour, 0x55u);
    }
    EXPECT_EQ(IsGroundDataActive(), 0);
}

TEST_F(GroundTest, TheGridAnswersWhileInUseAndLeavesOutputsOnAMiss) {
    GridLayout layout;
    AddSquare(layout, -10, -10, 10, 10, 0.0f, 1.5f, 9);
    Install(layout);
    for (uint32_t k = 0; k < 16; ++k) SurfaceColourTable()[k] = 0x11000000u + k;
    GuestPtr<Float4> plane = Point(7, 7, 7, 7);
    GuestPtr<be<uint32_t>> kind(Alloc(4));
    *kind = 0xAAAA;
    EXPECT_FLOAT_EQ(GetGroundPlane(3, 1, plane, 0, kind.Address()), 1.5f);
    EXPECT_FLOAT_EQ(plane->y, 1.0f);
    EXPECT_FLOAT_EQ(plane->w, -1.5f);
    EXPECT_EQ(*kind, 9u);
    // A hole: nothing written.
    plane->y = 7.0f;
    *kind = 0xAAAA;
    EXPECT_FLOAT_EQ(GetGroundPlane(15, 15, plane, 0, kind.Address()), kNoGround);
    EXPECT_FLOAT_EQ(plane->y, 7.0f);
    EXPECT_EQ(*kind, 0xAAAAu);
    EXPECT_FLOAT_EQ(GetGroundPlane(3, 1, GuestPtr<Float4>(GuestAddress{0}), 0, 0), 1.5f);
    GuestPtr<Float4> p = Point(3, 9, 1);
    EXPECT_EQ(QueryGroundGrid(p), 9);
    EXPECT_FLOAT_EQ(p->y, 1.5f);
    p->x = 15.0f;
    EXPECT_EQ(QueryGroundGrid(p), -1);
    EXPECT_FLOAT_EQ(p->y, kNoGround);
    GuestPtr<be<uint32_t>> colour(Alloc(4));
    EXPECT_FLOAT_EQ(GetGroundColour(3, 1, colour), 1.5f);
    EXPECT_EQ(*colour, 0x11000009u);
    *colour = 0x55;
    EXPECT_FLOAT_EQ(GetGroundColour(15, 15, colour), kNoGround);
    EXPECT_EQ(*colour, 0x55u);
    EXPECT_EQ(IsGroundDataActive(), 1);
}

TEST_F(GroundTest, FighterGettersReportTheLastWallContact) {
    // Before any stage set its ground up there is no face to read.
    GuestPtr<FighterRecord> first = GetFighterRecord(0);
    first->fighterIndex = 0;
    Stage()->fighterGroundFace[0] = 3;
    EXPECT_EQ(GetFighterGroundKind(first), 0u);
    GridLayout layout;
    AddSquare(layout, -10, -10, 10, 10, 0.0f, 0.0f, 6);
    layout.tris[0].kind = 0;
    Install(layout);
    GuestPtr<FighterRecord> fighter = GetFighterRecord(1);
    fighter->fighterIndex = 1;
    struct KindCase {
        int32_t face;
        uint32_t want;
    } kinds[] = {{-1, 0}, {0, 0}, {1, 6}, {2, 0}};
    for (const KindCase& c : kinds) {
        Stage()->fighterGroundFace[1] = c.face;
        EXPECT_EQ(GetFighterGroundKind(fighter), c.want) << c.face;
    }
    struct ValueCase {
        float value;
        uint32_t want;
    } values[] = {{3.9f, 3}, {-3.9f, 65533}, {-1.5f, 65535}, {70000.0f, 4464}, {NAN, 0}, {1e12f, 0xFFFF}};
    for (const ValueCase& c : values) {
        Stage()->fighterGroundValueA[1] = c.value;
        Stage()->fighterGroundValueB[1] = c.value;
        EXPECT_EQ(GetFighterGroundValueA(fighter), c.want) << c.value;
        EXPECT_EQ(GetFighterGroundValueB(fighter), c.want) << c.value;
    }
}

// ---- segment casts ----------------------------------------------------------------------

// An upright wall across x at `x` (normal along x), covering z in [z0, z1].
Tri WallX(float x, float z0, float z1, uint32_t kind = 0, bool secondary = false) {
    Tri t{{{x, -10, z0}, {x, 10, z0}, {x, 0, z1}}};
    t.kind = kind;
    t.secondary = secondary;
    return t;
}
// An upright wall across z at `z`, covering x in [x0, x1].
Tri WallZ(float z, float x0, float x1, uint32_t kind = 0, bool secondary = false) {
    Tri t{{{x0, -10, z}, {x1, -10, z}, {x0 + (x1 - x0) / 2, 10, z}}};
    t.kind = kind;
    t.secondary = secondary;
    return t;
}

TEST_F(GroundTest, CastsWithinACell) {
    struct Case {
        const char* what;
        std::vector<Tri> tris;
        float p0[3], p1[3];
        int want;
        float wantT;
    } cases[] = {
        // Along +z through rows -20..-5, -5..5, 5..20: walls at z -3 and 8.
        {"first row in the direction wins",
         {WallZ(8, -10, 0), WallZ(-3, -10, 0)},
         {-5, 0, -15},
         {-5, 0, 15},
         1,
         12.0f / 30.0f},
        {"backward the other row wins",
         {WallZ(8, -10, 0), WallZ(-3, -10, 0)},
         {-5, 0, 15},
         {-5, 0, -15},
         0,
         7.0f / 30.0f},
        // Two walls in one row: the nearest, though listed later.
        {"nearest in the row", {WallX(-3, -4, 4), WallX(-6, -4, 4)}, {-8, 0, 0}, {-1, 0, 0}, 1, 2.0f / 7.0f},
        // Equal t: the first listed.
        {"equal t", {WallX(-5, -4, 4, 2), WallX(-5, -4, 4, 3)}, {-8, 0, 0}, {-2, 0, 0}, 0, 0.5f},
        {"kind 15 passed over", {WallX(-5, -4, 4, 15), WallX(-4, -4, 4)}, {-8, 0, 0}, {-2, 0, 0}, 1, 4.0f / 6.0f},
        {"t = 1 does not count", {WallX(-2, -4, 4)}, {-8, 0, 0}, {-2, 0, 0}, -1, 0},
        {"t = 0 counts", {WallX(-8, -4, 4)}, {-8, 0, 0}, {-2, 0, 0}, 0, 0.0f},
        {"primary set first", {WallX(-6, -4, 4, 0, true), WallX(-3, -4, 4)}, {-8, 0, 0}, {-1, 0, 0}, 1, 5.0f / 7.0f},
        {"secondary when no primary hit",
         {WallX(-6, -4, 4, 0, true), WallX(-3, 6, 9)},
         {-8, 0, 0},
         {-1, 0, 0},
         0,
         2.0f / 7.0f},
        {"z range below every row", {WallX(-5, -30, -15)}, {-8, 0, -25}, {-2, 0, -25}, 0, 0.5f},
    };
    for (const Case& c : cases) {
        GridLayout layout;
        layout.rowSplits = {-20.0f, -5.0f, 5.0f, 20.0f};
        layout.tris = c.tris;
        ClearGroundFlags();
        Install(layout);
        GuestPtr<Float4> hit = Point(99, 99, 99, 99);
        GuestPtr<be<float>> t(Alloc(4));
        *t = 42.0f;
        const int32_t got = CastSegmentInCell(StageGroundGrid(), 1, Point(c.p0[0], c.p0[1], c.p0[2]),
                                              Point(c.p1[0], c.p1[1], c.p1[2]), hit, t, 1, 15);
        EXPECT_EQ(got, c.want) << c.what;
        if (c.want >= 0) {
            EXPECT_NEAR(*t, c.wantT, 1e-6f) << c.what;
            EXPECT_NEAR(hit->x, c.p0[0] + (c.p1[0] - c.p0[0]) * c.wantT, 1e-5f) << c.what;
        } else {
            EXPECT_FLOAT_EQ(*t, 42.0f) << c.what;
        }
    }
}

TEST_F(GroundTest, CastsWithAnEndThatIsNoNumberWalkOnlyTheCellsRows) {
    // A NaN z sends the row search to the cell's last row: the walk keeps to the rows between the two ends' rows
    // (it once ran from one toward the other past the cell's rows and through the guest memory after them).
    GridLayout layout;
    layout.rowSplits = {-20.0f, -5.0f, 5.0f, 20.0f};
    layout.tris = {WallZ(8, -10, 0), WallZ(-3, -10, 0)};
    Install(layout);
    const float odd[] = {NAN, INFINITY, -INFINITY, -15.0f, 15.0f};
    for (float z0 : odd) {
        for (float z1 : odd) {
            GuestPtr<Float4> hit = Point(99, 99, 99, 99);
            GuestPtr<be<float>> t(Alloc(4));
            const int32_t got =
                CastSegmentInCell(StageGroundGrid(), 1, Point(-5, 0, z0), Point(-5, 0, z1), hit, t, 1, 15);
            EXPECT_TRUE(got >= -1 && got < 2) << z0 << " to " << z1 << ": " << got;
            // Across the cells too: it ends, on a face of the layout or on none.
            const float y = CastSegmentOnGround(Point(-5, 0, z0), Point(-5, 0, z1), hit, Point(0, 0, 0));
            EXPECT_TRUE(y == 0.0f || std::isnan(y) || std::fabs(y) < 1e6f) << z0 << " to " << z1;
        }
    }
}

TEST_F(GroundTest, CastsAcrossTheGrid) {
    GridLayout layout;  // cells of 10 from -20 to 20
    AddSquare(layout, -20, -20, 20, 20, 0.0f, 0.0f);
    layout.tris.push_back(WallX(15, -10, 10));
    Install(layout);
    GuestPtr<Float4> hit = Point(99, 99, 99, 99);
    GuestPtr<Float4> plane = Point(99, 99, 99, 99);
    // Down onto the floor.
    EXPECT_FLOAT_EQ(CastSegmentOnGround(Point(-12, 5, 1), Point(-12, -5, 1), hit, plane), 0.0f);
    EXPECT_FLOAT_EQ(hit->x, -12.0f);
    EXPECT_FLOAT_EQ(plane->y, 1.0f);
    // Across cells toward the wall, 2 above the floor.
    struct Case {
        const char* what;
        float x0, x1;
        float wantX;
    } cases[] = {
        {"start outside on the left", -25, 18, 15.0f},
        {"end beyond the grid's maximum x", 2, 30, 15.0f},  // the walk runs toward the end
        {"start beyond the maximum x", 30, 2, 15.0f},
        {"within one cell", 12, 18, 15.0f},
    };
    for (const Case& c : cases) {
        hit->x = 99.0f;
        EXPECT_FLOAT_EQ(CastSegmentOnGround(Point(c.x0, 2, 1), Point(c.x1, 2, 1), hit, plane), 2.0f) << c.what;
        EXPECT_NEAR(hit->x, c.wantX, 1e-5f) << c.what;
        EXPECT_FLOAT_EQ(std::fabs(plane->x), 1.0f) << c.what;
    }
    // Nothing hit: 0.0, outputs untouched.
    hit->x = 99.0f;
    EXPECT_FLOAT_EQ(CastSegmentOnGround(Point(-12, 2, 1), Point(-5, 2, 1), hit, plane), 0.0f);
    EXPECT_FLOAT_EQ(hit->x, 99.0f);
    // A NaN end keeps the walk short.
    EXPECT_FLOAT_EQ(CastSegmentOnGround(Point(-12, 2, 1), Point(NAN, 2, 1), hit, plane), 0.0f);
    // With the flags cleared: the flat ground under p0.
    ClearGroundFlags();
    EXPECT_FLOAT_EQ(CastSegmentOnGround(Point(1, 2, 1), Point(1, -2, 1), hit, plane), 0.0f);
    EXPECT_FLOAT_EQ(CastSegmentOnGround(Point(99, 2, 1), Point(1, -2, 1), GuestPtr<Float4>(GuestAddress{0}), plane),
                    kNoGround);
    EXPECT_FLOAT_EQ(plane->y, 1.0f);
}

TEST_F(GroundTest, SegmentFaceTestWritesTheCrossingEvenOnAMiss) {
    GridLayout layout;
    layout.tris = {WallX(0, -4, 4)};
    Install(layout);
    GuestPtr<GroundFace> face = StageGroundGrid()->faces;
    GuestPtr<Float4> hit = Point(99, 99, 99, 99);
    GuestPtr<be<float>> t(Alloc(4));
    *t = 42.0f;
    // Crosses the plane x = 0 outside the triangle.
    EXPECT_EQ(IntersectSegmentFace(face, Point(-1, 0, 8), Point(1, 0, 8), hit, t), 0);
    EXPECT_FLOAT_EQ(hit->z, 8.0f);
    EXPECT_FLOAT_EQ(*t, 42.0f);
    // On a vertex: a hit.
    EXPECT_EQ(IntersectSegmentFace(face, Point(-1, -10, -4), Point(1, -10, -4), hit, t), 1);
    EXPECT_FLOAT_EQ(*t, 0.5f);
}

// ---- bounce and boundary falloff -------------------------------------------------------

TEST_F(GroundTest, ObjectsBounceOffFacesThatBounce) {
    struct Case {
        const char* what;
        uint32_t kind, faceClass;
        bool contact;
        float endY;
        int32_t want;
    } cases[] = {
        {"floor", 0, 0, true, -1.0f, 1},
        {"marker face", 0, 3, true, -1.0f, 1},
        {"kind 14", 14, 0, true, -1.0f, 0},
        {"kind 12", 12, 0, true, -1.0f, 0},
        {"short of the floor", 0, 0, true, 0.5f, 0},
        {"contact off", 0, 0, false, -1.0f, -1},
    };
    for (const Case& c : cases) {
        GridLayout layout;
        AddSquare(layout, -10, -10, 10, 10, 0.0f, 0.0f, c.kind);
        for (Tri& t : layout.tris) t.faceClass = c.faceClass;
        ClearGroundFlags();
        Install(layout);
        Stage()->groundContactFlag = c.contact ? 1 : 0;
        GuestPtr<Float4> position = Point(9, 9, 9, 9), move = Point(8, 8, 8, 8);
        EXPECT_EQ(BounceOffGround(position, move, Point(3, c.endY, 1), Point(3, 2, 1)), c.want) << c.what;
        if (c.want == 1) {
            // Straight down 3: mirrored straight up 3, added to the hit point.
            EXPECT_FLOAT_EQ(move->y, 3.0f) << c.what;
            EXPECT_FLOAT_EQ(move->x, 0.0f) << c.what;
            EXPECT_FLOAT_EQ(position->y, 3.0f) << c.what;
            EXPECT_FLOAT_EQ(position->x, 3.0f) << c.what;
        } else {
            EXPECT_FLOAT_EQ(position->y, 9.0f) << c.what;
            EXPECT_FLOAT_EQ(move->y, 8.0f) << c.what;
        }
    }
}

TEST_F(GroundTest, ReflectionMirrorsInThePlane) {
    GuestPtr<Float4> v = Point(1, -2, 3, 0), n = Point(0, 1, 0, 0);
    ReflectVector(v, n, v, 0.5f);  // in place
    EXPECT_FLOAT_EQ(v->x, 0.5f);
    EXPECT_FLOAT_EQ(v->y, 1.0f);
    EXPECT_FLOAT_EQ(v->z, 1.5f);
}

TEST_F(GroundTest, BoundaryFalloffPastTheWall) {
    // Outside area (kind 11) around the origin and beyond x = 5; a boundary
    // wall at x = 10.
    GridLayout layout;
    AddSquare(layout, -20, -20, -2, 20, 0.0f, 0.0f, 0);
    AddSquare(layout, -2, -20, 2, 20, 0.0f, 0.0f, 11);
    AddSquare(layout, 2, -20, 5, 20, 0.0f, 0.0f, 0);
    AddSquare(layout, 5, -20, 20, 20, 0.0f, 0.0f, 11);
    GridLayout walled = layout;
    walled.tris.push_back(WallX(10, -20, 20));
    struct Case {
        const char* what;
        const GridLayout* grid;
        float x, z, want;
    } cases[] = {
        {"ordinary ground", &walled, 3, 0, 0.0f},
        {"within unit distance", &walled, 0.5f, 0.5f, -1.0f},
        {"within the margin", &walled, 11, 0, 0.0f},
        {"past the margin", &walled, 12, 0, -0.25f},
        {"the floor", &walled, 19, 0, -1.0f},
        {"from inside out to the wall", &walled, 1.5f, 0, -0.25f * 7.5f < -1.0f ? -1.0f : -0.25f * 7.5f},
        {"no boundary on the ray", &layout, 12, 0, 0.0f},
        {"off the grid", &walled, 30, 0, 0.0f},
    };
    for (const Case& c : cases) {
        ClearGroundFlags();
        Install(*c.grid);
        EXPECT_FLOAT_EQ(GetBoundaryFalloff(c.x, c.z), c.want) << c.what;
    }
    ClearGroundFlags();
    EXPECT_FLOAT_EQ(GetBoundaryFalloff(12, 0), 0.0f);
}

// ---- fighter slots ----------------------------------------------------------------------

TEST_F(GroundTest, PuttingAFighterBackForgetsItsContactsOnly) {
    const GuestAddress record = kStageRecordAddress;
    for (uint32_t i = 0; i < sizeof(StageRecord); ++i) Store8(record + i, 0x5A);
    FighterStageWord()[0] = 7;
    FighterStageWord()[1] = 7;
    GuestPtr<FighterRecord> fighter = GetFighterRecord(1);
    fighter->fighterIndex = 1;
    ResetFighterStageSlots(fighter);
    // Byte ranges (offset, length) the reset of fighter 1 clears.
    const std::pair<uint32_t, uint32_t> cleared[] = {
        {784, 784}, {1584, 16}, {1760, 64}, {1832 + 196, 196}, {2224 + 196, 196}, {2956, 4}, {2964, 4},
        {2972, 4},  {2980, 4},  {2988, 4},  {3008, 32},        {3052, 4},         {3060, 4}, {3068, 4},
    };
    for (uint32_t i = 0; i < sizeof(StageRecord); ++i) {
        bool zero = false;
        for (auto [at, n] : cleared) zero |= i >= at && i < at + n;
        ASSERT_EQ(Load8(record + i), zero ? 0 : 0x5A) << "offset " << i;
    }
    EXPECT_EQ(FighterStageWord()[1], 0);
    EXPECT_EQ(FighterStageWord()[0], 7);
    // The last wall face is still named; its values read 0.
    EXPECT_EQ(Stage()->fighterGroundFace[1], 0x5A5A5A5A);
    EXPECT_EQ(GetFighterGroundValueA(fighter), 0u);
    EXPECT_EQ(GetFighterGroundValueB(fighter), 0u);
}

}  // namespace
