// The stage ground's hot queries on the grid in guest memory against plain
// host code over a native copy of the same grid: the height lookup on hits
// and misses, on rows of 27 faces, and a segment cast that walks ten cells.
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "bench/ratio.h"
#include "game/fight/ground/ground.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "tests/support/ground_data.h"

namespace ground_bench {
using namespace guest;
using namespace game::fight;
using namespace ground_testing;

constexpr GuestAddress kFieldData = 0x20000000;
constexpr GuestAddress kRowData = 0x20400000;
constexpr GuestAddress kPoints = 0x20800000;
constexpr int kQueries = 256;

// ---- the plain baseline: the same grid in host floats ---------------------------------

struct PlainFace {
    float v[3][3];
    uint32_t word;
    float flat;
    float plane[4];
};
struct PlainRow {
    float z0, z1;
    uint16_t faces[28];
};
struct PlainCell {
    uint16_t first[2], count[2];
};
struct PlainGrid {
    float cellSize, minX, maxX;
    std::vector<PlainCell> cells;
    std::vector<PlainRow> rows;
    std::vector<PlainFace> faces;
};

PlainGrid CopyGrid(GuestPtr<GroundGrid> grid) {
    PlainGrid p;
    const GroundGridHeader& h = *grid->header;
    p.cellSize = h.cellSize, p.minX = h.minimumX, p.maxX = h.maximumX;
    for (int i = 0; i < h.cellCount; ++i) {
        const GroundCell& c = grid->cells[i];
        p.cells.push_back({{c.primaryFirst, c.secondaryFirst}, {c.primaryCount, c.secondaryCount}});
    }
    for (int i = 0; i < h.rowCount; ++i) {
        const GroundRow& r = grid->rows[i];
        PlainRow row{r.zStart, r.zEnd, {}};
        for (int s = 0; s < 28; ++s) row.faces[s] = r.faces[s];
        p.rows.push_back(row);
    }
    for (int i = 0; i < h.faceCount; ++i) {
        const GroundFace& f = grid->faces[i];
        const Float4* v[3] = {&f.vertex0, &f.vertex1, &f.vertex2};
        PlainFace pf{};
        for (int k = 0; k < 3; ++k) pf.v[k][0] = v[k]->x, pf.v[k][1] = v[k]->y, pf.v[k][2] = v[k]->z;
        pf.word = Load32(grid->faces.Address() + i * 64 + 12);
        pf.flat = f.vertex1.w;
        pf.plane[0] = f.plane.x, pf.plane[1] = f.plane.y, pf.plane[2] = f.plane.z, pf.plane[3] = f.plane.w;
        p.faces.push_back(pf);
    }
    return p;
}

bool PlainInside(const PlainFace& f, float x, float z) {
    bool first = false;
    for (int e = 0; e < 3; ++e) {
        const float* a = f.v[e];
        const float* b = f.v[(e + 1) % 3];
        const bool s = (z - a[2]) * (b[0] - a[0]) > (x - a[0]) * (b[2] - a[2]);
        if (e == 0) first = s;
        else if (s != first) return false;
    }
    return true;
}

float PlainLookUp(const PlainGrid& g, float x, float z) {
    const GroundImageData& k = g_groundImageData;
    if (x < g.minX || x > g.maxX) return k.noGroundHeight;
    const int cell = static_cast<int>((x - g.minX) / g.cellSize);
    if (cell >= static_cast<int>(g.cells.size())) return k.noGroundHeight;
    const PlainCell& c = g.cells[cell];
    uint32_t lo = 0, hi = c.count[0], mid = hi / 2;
    if (hi == 0) return k.noGroundHeight;
    const PlainRow* row = nullptr;
    for (;;) {
        const PlainRow& r = g.rows[c.first[0] + mid];
        uint32_t next;
        if (z < r.z0) {
            hi = mid, next = (lo + mid) / 2;
        } else if (z < r.z1) {
            row = &r;
            break;
        } else {
            lo = mid, next = (mid + hi) / 2;
        }
        if (next == mid) return k.noGroundHeight;
        mid = next;
    }
    for (int s = 0; s < 28 && row->faces[s] != 0xFFFF; ++s) {
        const PlainFace& f = g.faces[row->faces[s]];
        if (!PlainInside(f, x, z)) continue;
        const uint32_t kind = (f.word >> 4) & 0xF;
        if ((f.word & 0xF) == 3 || kind == 4 || kind == 12) continue;
        float h = f.flat;
        if (h < k.flatHeightThreshold) {
            const float d0 = f.plane[0] * x + f.plane[1] * k.probeTopHeight + f.plane[2] * z;
            const float d1 = f.plane[0] * x + f.plane[1] * k.probeBottomHeight + f.plane[2] * z;
            const float t = (d0 + f.plane[3]) / (d0 - d1);
            if (std::fabs(d0 - d1) >= k.planeEpsilon && t >= 0.0f && t <= 1.0f)
                h = k.probeTopHeight * (1.0f - t) + k.probeBottomHeight * t;
        }
        return h;
    }
    return k.noGroundHeight;
}

bool PlainCross(const PlainFace& f, const float p0[3], const float p1[3], float& t) {
    const float d0 = f.plane[0] * p0[0] + f.plane[1] * p0[1] + f.plane[2] * p0[2];
    const float d1 = f.plane[0] * p1[0] + f.plane[1] * p1[1] + f.plane[2] * p1[2];
    if (std::fabs(d0 - d1) < g_groundImageData.planeEpsilon) return false;
    t = (d0 + f.plane[3]) / (d0 - d1);
    if (t < 0.0f || t > 1.0f) return false;
    float h[3], k[3][3];
    for (int i = 0; i < 3; ++i) h[i] = p0[i] * (1.0f - t) + p1[i] * t;
    for (int e = 0; e < 3; ++e) {
        const float* a = f.v[e];
        const float* b = f.v[(e + 1) % 3];
        const float ex = b[0] - a[0], ey = b[1] - a[1], ez = b[2] - a[2];
        const float hx = h[0] - a[0], hy = h[1] - a[1], hz = h[2] - a[2];
        k[e][0] = ey * hz - ez * hy, k[e][1] = ez * hx - ex * hz, k[e][2] = ex * hy - ey * hx;
    }
    auto dot = [](const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    return dot(k[0], k[1]) >= 0.0f && dot(k[1], k[2]) >= 0.0f && dot(k[2], k[0]) >= 0.0f;
}

uint32_t PlainClampRow(const PlainGrid& g, uint32_t first, uint32_t count, float z) {
    uint32_t lo = 0, hi = count, mid = count / 2;
    for (;;) {
        const PlainRow& r = g.rows[first + mid];
        uint32_t next;
        if (r.z0 > z) {
            hi = mid, next = (lo + mid) / 2;
        } else if (z <= r.z1) {
            return first + mid;
        } else {
            lo = mid, next = (mid + hi) / 2;
        }
        if (next == mid) return first + mid;
        mid = next;
    }
}

float PlainCast(const PlainGrid& g, const float p0[3], const float p1[3]) {
    auto cellOf = [&](float x) {
        if (x < g.minX) return -1;
        if (x > g.maxX) return static_cast<int>(g.cells.size()) - 1;
        return static_cast<int>((x - g.minX) / g.cellSize);
    };
    const int from = cellOf(p0[0]), to = cellOf(p1[0]), step = from <= to ? 1 : -1;
    const float zmin = std::fmin(p0[2], p1[2]), zmax = std::fmax(p0[2], p1[2]);
    for (int cell = from;; cell += step) {
        if (cell >= 0 && cell < static_cast<int>(g.cells.size())) {
            const PlainCell& c = g.cells[cell];
            float best = 1.0f;
            for (int set = 0; set < 2; ++set) {
                if (c.count[set] == 0) continue;
                const uint32_t a = PlainClampRow(g, c.first[set], c.count[set], zmin);
                const uint32_t b = PlainClampRow(g, c.first[set], c.count[set], zmax);
                const bool forward = p0[2] < p1[2];
                for (uint32_t r = forward ? a : b;; r += forward ? 1 : -1) {
                    int face = -1;
                    for (int s = 0; s < 28 && g.rows[r].faces[s] != 0xFFFF; ++s) {
                        const PlainFace& f = g.faces[g.rows[r].faces[s]];
                        float t;
                        if (((f.word >> 4) & 0xF) != 15 && PlainCross(f, p0, p1, t) && t < best)
                            best = t, face = g.rows[r].faces[s];
                    }
                    if (face >= 0) return p0[1] * (1.0f - best) + p1[1] * best;
                    if (r == (forward ? b : a)) break;
                }
            }
        }
        if (cell == to) break;
    }
    return 0.0f;
}

// ---- the world ----------------------------------------------------------------------

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GroundGrid field{}, rows{};  // the two grids' records, put in place in turn
    PlainGrid plainField, plainRows;
    std::vector<float> hitX, hitZ, missX, missZ;

    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000;
        context.fpscr = kDefaultFpControl;
        FillGroundImageData();
        // A field of 20 x 20 squares of 10, rising gently along x.
        GridLayout f;
        f.cellSize = 10.0f;
        f.minX = -100.0f;
        f.maxX = 100.0f;
        f.rowSplits.clear();
        for (int z = -100; z <= 100; z += 10) f.rowSplits.push_back(static_cast<float>(z));
        for (int x = -100; x < 100; x += 10)
            for (int z = -100; z < 100; z += 10) AddSquare(f, x, z, x + 10.0f, z + 10.0f, 0.05f, 1.0f);
        field = SetUp(kFieldData, f);
        plainField = CopyGrid(StageGroundGrid());
        // One row of 27 faces: 26 slivers listed first, the floor last.
        GridLayout r;
        r.cellSize = 20.0f;
        r.minX = -10.0f;
        r.maxX = 10.0f;
        r.rowSplits = {-10.0f, 10.0f};
        for (int i = 0; i < 26; ++i) {
            const float z = -10.0f + 0.7f * i;
            r.tris.push_back(Tri{{{-10, 0, z}, {-9.5f, 0, z + 0.3f}, {-10, 0, z + 0.6f}}});
        }
        AddSquare(r, -10, -10, 10, 10, 0.0f, 2.0f);
        r.tris.erase(r.tris.end() - 1);  // the square's first triangle only: 27 faces
        rows = SetUp(kRowData, r);
        plainRows = CopyGrid(StageGroundGrid());
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> in(-99.0f, 99.0f), out(100.5f, 200.0f), part(0.0f, 9.0f);
        for (int i = 0; i < kQueries; ++i) {
            hitX.push_back(in(rng)), hitZ.push_back(in(rng));
            missX.push_back(i % 2 ? out(rng) : -out(rng)), missZ.push_back(in(rng));
        }
    }

    GroundGrid SetUp(GuestAddress at, const GridLayout& layout) {
        const std::vector<uint8_t> data = BuildGroundData(layout, false);
        WriteGuest(at, data);
        if (!ConvertGroundData(StageGroundGrid(), at, static_cast<uint32_t>(data.size()))) std::abort();
        Stage()->groundActiveFlag = Stage()->groundLoadedFlag = Stage()->groundContactFlag = 1;
        return *StageGroundGrid();
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void Use(const GroundGrid& grid) { *StageGroundGrid() = grid; }

void BM_PlainLookUpHits(benchmark::State& state) {
    World& w = GetWorld();
    for (auto _ : state)
        for (int i = 0; i < kQueries; ++i) benchmark::DoNotOptimize(PlainLookUp(w.plainField, w.hitX[i], w.hitZ[i]));
}
BENCHMARK(BM_PlainLookUpHits);

void BM_GetGroundPlaneHits(benchmark::State& state) {
    World& w = GetWorld();
    Use(w.field);
    GuestPtr<Float4> plane(kPoints);
    for (auto _ : state)
        for (int i = 0; i < kQueries; ++i)
            benchmark::DoNotOptimize(GetGroundPlane(w.hitX[i], w.hitZ[i], plane, 0, kPoints + 16));
}
BENCHMARK(BM_GetGroundPlaneHits);

void BM_PlainLookUpMisses(benchmark::State& state) {
    World& w = GetWorld();
    for (auto _ : state)
        for (int i = 0; i < kQueries; ++i) benchmark::DoNotOptimize(PlainLookUp(w.plainField, w.missX[i], w.missZ[i]));
}
BENCHMARK(BM_PlainLookUpMisses);

void BM_GetGroundPlaneMisses(benchmark::State& state) {
    World& w = GetWorld();
    Use(w.field);
    GuestPtr<Float4> plane(kPoints);
    for (auto _ : state)
        for (int i = 0; i < kQueries; ++i)
            benchmark::DoNotOptimize(GetGroundPlane(w.missX[i], w.missZ[i], plane, 0, kPoints + 16));
}
BENCHMARK(BM_GetGroundPlaneMisses);

// The least a miss does on the grid in guest memory, written inline in the
// loop as the plain miss is: the two flags, the grid's header through its
// word, the x range in guest byte order, and the probe points stored in it.
// Against the plain miss, this is the floor of GetGroundPlane's misses.
void BM_GuestMissFloor(benchmark::State& state) {
    World& w = GetWorld();
    Use(w.field);
    const GroundImageData& k = g_groundImageData;
    for (auto _ : state)
        for (int i = 0; i < kQueries; ++i) {
            const float x = w.missX[i], z = w.missZ[i];
            float h = k.noGroundHeight;
            if (Stage()->groundLoadedFlag != 0 && Stage()->groundActiveFlag != 0) {
                const GroundGridHeader& header = *StageGroundGrid()->header;
                if (x < header.minimumX || x > header.maximumX) {
                    GroundProbePoints()[0] = Float4{x, k.probeTopHeight, z, 1.0f};
                    GroundProbePoints()[1] = Float4{x, k.probeBottomHeight, z, 1.0f};
                } else {
                    h = 0.0f;  // no query here reaches the grid
                }
            }
            benchmark::DoNotOptimize(h);
        }
}
BENCHMARK(BM_GuestMissFloor);

void BM_PlainLookUpLongRow(benchmark::State& state) {
    World& w = GetWorld();
    for (auto _ : state)
        for (int i = 0; i < kQueries; ++i) benchmark::DoNotOptimize(PlainLookUp(w.plainRows, 5.0f + 0.01f * i, -4.0f));
}
BENCHMARK(BM_PlainLookUpLongRow);

void BM_GetGroundPlaneLongRow(benchmark::State& state) {
    World& w = GetWorld();
    Use(w.rows);
    GuestPtr<Float4> plane(kPoints);
    for (auto _ : state)
        for (int i = 0; i < kQueries; ++i)
            benchmark::DoNotOptimize(GetGroundPlane(5.0f + 0.01f * i, -4.0f, plane, 0, kPoints + 16));
}
BENCHMARK(BM_GetGroundPlaneLongRow);

// From x = -95 gently down to the floor past x = 0: ten cells walked.
constexpr float kCastFrom[3] = {-95.0f, 6.0f, 3.0f};
constexpr float kCastTo[3] = {95.0f, -4.0f, 7.0f};

void BM_PlainCastAcrossCells(benchmark::State& state) {
    World& w = GetWorld();
    for (auto _ : state) benchmark::DoNotOptimize(PlainCast(w.plainField, kCastFrom, kCastTo));
}
BENCHMARK(BM_PlainCastAcrossCells);

void BM_CastSegmentOnGroundAcrossCells(benchmark::State& state) {
    World& w = GetWorld();
    Use(w.field);
    GuestPtr<Float4> p(kPoints);
    p[0] = Float4{kCastFrom[0], kCastFrom[1], kCastFrom[2], 1.0f};
    p[1] = Float4{kCastTo[0], kCastTo[1], kCastTo[2], 1.0f};
    for (auto _ : state) benchmark::DoNotOptimize(CastSegmentOnGround(p, p + 1, p + 2, p + 3));
}
BENCHMARK(BM_CastSegmentOnGroundAcrossCells);

ZUK_BENCH_RATIO(BM_GetGroundPlaneHits, BM_PlainLookUpHits, 2.0);
ZUK_BENCH_RATIO(BM_GetGroundPlaneMisses, BM_PlainLookUpMisses, 2.0);
// For information (no goal): the floor of a miss on the guest grid against the
// plain miss, and the routine against that floor.
ZUK_BENCH_RATIO(BM_GuestMissFloor, BM_PlainLookUpMisses, 0.0);
ZUK_BENCH_RATIO(BM_GetGroundPlaneMisses, BM_GuestMissFloor, 0.0);
ZUK_BENCH_RATIO(BM_GetGroundPlaneLongRow, BM_PlainLookUpLongRow, 2.0);
ZUK_BENCH_RATIO(BM_CastSegmentOnGroundAcrossCells, BM_PlainCastAcrossCells, 2.0);

}  // namespace ground_bench
