// The stage ground: grid lookups, queries, segment casts and set-up.
#include "game/fight/records/fighter_constants.h"
#include "game/fight/ground/ground.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "game/doors/effects.h"
#include "game/framework/math/math_native.h"
#include "game/records/fighter_record.h"
#include "zuk/log.h"

namespace game::fight {

namespace {

using framework::native::Cross3;
using framework::native::Dot3;
using framework::native::Lerp4;
using framework::native::Load;
using framework::native::Store;
using framework::native::Vec4;

// ---- the grid read in place ------------------------------------------------------------

// The grid's pointers and the header values a walk needs, loaded once.
struct GridView {
    GuestAddress cells, rows, faces;
    int32_t cellCount;
    float minimumX, maximumX, cellSize;
};

GridView View(GuestPtr<GroundGrid> grid) {
    const GroundGridHeader& h = *grid->header;
    return {grid->cells.Address(),
            grid->rows.Address(),
            grid->faces.Address(),
            h.cellCount,
            h.minimumX,
            h.maximumX,
            h.cellSize};
}

inline const GroundCell& CellAt(const GridView& g, int32_t i) {
    return *reinterpret_cast<const GroundCell*>(HostPtr(g.cells + static_cast<GuestAddress>(i) * 16));
}
inline const GroundRow& RowAt(const GridView& g, uint32_t i) {
    return *reinterpret_cast<const GroundRow*>(HostPtr(g.rows + i * 64));
}
inline GuestAddress FaceAddress(const GridView& g, uint32_t i) { return g.faces + i * 64; }
inline const GroundFace& FaceAt(GuestAddress a) { return *reinterpret_cast<const GroundFace*>(HostPtr(a)); }
inline uint32_t FaceWordAt(GuestAddress a) { return Load32(a + 12); }

int32_t CellIndex(const GridView& g, float x) {
    if (x < g.minimumX || x > g.maximumX) return -1;
    return ConvertToS32Saturating((x - g.minimumX) / g.cellSize);
}

// The point (px, pz) against the face's triangle seen from above.
bool InsideXZ(const GroundFace& f, float px, float pz) {
    const Vec4 v[3] = {Load(f.vertex0), Load(f.vertex1), Load(f.vertex2)};
    bool first = false;
    for (int e = 0; e < 3; ++e) {
        const Vec4& a = v[e];
        const Vec4& b = v[(e + 1) % 3];
        const bool s = (pz - a.z) * (b.x - a.x) > (px - a.x) * (b.z - a.z);
        if (e == 0) first = s;
        else if (s != first) return false;
    }
    return true;
}

Vec4 Sub3(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }

// The crossing of p0..p1 with the plane, when it lies within the segment
// (or anywhere on the line when `segment` is false).
bool CrossPlane(const Vec4& plane, const Vec4& p0, const Vec4& p1, bool segment, Vec4& hit, float& t) {
    const float d0 = Dot3(plane, p0);
    const float d1 = Dot3(plane, p1);
    const float den = d0 - d1;
    if (std::fabs(den) < g_groundImageData.planeEpsilon) return false;
    t = (d0 + plane.w) / den;
    if (segment && (t < 0.0f || t > 1.0f)) return false;
    hit = Lerp4(p0, p1, t);
    return true;
}

// The segment against the face's triangle. `crossing` receives the plane
// crossing whenever there is one within the segment; `k0`, `k1` the first two
// edge products when the triangle is tested.
bool CrossFace(const GroundFace& f, const Vec4& p0, const Vec4& p1, Vec4& crossing, bool& crossed, float& t,
               Vec4* k0Out = nullptr, Vec4* k1Out = nullptr) {
    if (!CrossPlane(Load(f.plane), p0, p1, true, crossing, t)) return false;
    crossed = true;
    const Vec4 v0 = Load(f.vertex0), v1 = Load(f.vertex1), v2 = Load(f.vertex2);
    const Vec4 k0 = Cross3(Sub3(v1, v0), Sub3(crossing, v0));
    const Vec4 k1 = Cross3(Sub3(v2, v1), Sub3(crossing, v1));
    if (k0Out) *k0Out = k0;
    if (k1Out) *k1Out = k1;
    if (Dot3(k0, k1) < 0.0f) return false;
    const Vec4 k2 = Cross3(Sub3(v0, v2), Sub3(crossing, v2));
    if (Dot3(k1, k2) < 0.0f) return false;
    if (Dot3(k2, k0) < 0.0f) return false;
    return true;
}

bool SolidFaceCounts(uint32_t kind, int32_t mode) {
    if (kind == 12 && mode != 2) return false;
    if (kind == 4 && mode != 1) return false;
    return true;
}

bool MarkerFaceCounts(uint32_t word, int32_t mode) {
    const bool low = ((word >> 12) & 0xF) != kNoMarker;
    const bool middle = ((word >> 24) & 0xF) != kNoMarker;
    const bool high = ((word >> 28) & 0xF) != kNoMarker;
    switch (mode) {
        case 3:
            return low || middle || high;
        case 4:
            return middle || high;
        case 5:
            return high;
        default:
            return false;
    }
}

// The row of `count` rows from `first` whose [z start, z end) holds z, or -1.
int64_t FindRow(const GridView& g, uint32_t first, uint32_t count, float z) {
    if (count == 0) return -1;
    uint32_t lo = 0, hi = count, mid = count / 2;
    for (;;) {
        const GroundRow& row = RowAt(g, first + mid);
        uint32_t next;
        if (z < row.zStart) {
            hi = mid;
            next = (lo + mid) / 2;
        } else if (z < row.zEnd) {
            return first + mid;
        } else {
            lo = mid;
            next = (mid + hi) / 2;
        }
        if (next == mid) return -1;
        mid = next;
    }
}

// The row that the cast's search for z ends on: the one holding z (both ends
// included) or the nearest one examined.
uint32_t ClampRow(const GridView& g, uint32_t first, uint32_t count, float z) {
    uint32_t lo = 0, hi = count, mid = count / 2;
    for (;;) {
        const GroundRow& row = RowAt(g, first + mid);
        uint32_t next;
        if (row.zStart > z) {
            hi = mid;
            next = (lo + mid) / 2;
        } else if (z <= row.zEnd) {
            return first + mid;
        } else {
            lo = mid;
            next = (mid + hi) / 2;
        }
        if (next == mid) return first + mid;
        mid = next;
    }
}

// The segment and outputs of a cast made through the guest routines: each
// face is tested by `IntersectSegmentFace` on these records.
struct GuestFaceTest {
    GuestPtr<Float4> p0, p1, hitOut;
    GuestPtr<be<float>> t;
};

// One cell's cast: the face index hit, or -1. `best` carries the nearest t;
// `crossing` holds the last plane crossing any face test found (with `guest`,
// the face tests leave it in guest->hitOut instead).
MATH_HOT_ROUTINE int32_t CastInCell(const GridView& g, int32_t cell, const Vec4& p0, const Vec4& p1, int32_t bothSets,
                                    int32_t skipKind, float& best, Vec4& crossing, bool& crossed,
                                    const GuestFaceTest* guest = nullptr) {
    if (cell < 0 || cell >= g.cellCount) return -1;
    const float zmin = p0.z < p1.z ? p0.z : p1.z;
    const float zmax = p0.z < p1.z ? p1.z : p0.z;
    const bool forward = p0.z < p1.z;
    best = 1.0f;
    const GroundCell& c = CellAt(g, cell);
    for (int pass = bothSets ? 0 : 1; pass < 2; ++pass) {
        const uint32_t first = pass == 0 ? c.primaryFirst : c.secondaryFirst;
        const uint32_t count = pass == 0 ? c.primaryCount : c.secondaryCount;
        if (count == 0) continue;
        uint32_t rowMin = ClampRow(g, first, count, zmin);
        uint32_t rowMax = ClampRow(g, first, count, zmax);
        // Departure: an end whose z is not a number searches to the cell's last
        // row whichever end it is, so the row of the smaller z may lie past the
        // other's (the console walked from one toward the other past the cell's
        // rows, through the rows of the cells after it and beyond the grid):
        // the walk keeps to the rows between the two.
        if (rowMin > rowMax) std::swap(rowMin, rowMax);
        const int32_t step = forward ? 1 : -1;
        uint32_t r = forward ? rowMin : rowMax;
        const uint32_t last = forward ? rowMax : rowMin;
        for (;;) {
            const GroundRow& row = RowAt(g, r);
            int32_t face = -1;
            for (int s = 0; s < kGroundRowSlots; ++s) {
                const uint16_t index = row.faces[s];
                if (index == kGroundFaceListEnd) break;
                const GuestAddress fa = FaceAddress(g, index);
                if (static_cast<int32_t>(GroundSurfaceKind(FaceWordAt(fa))) == skipKind) continue;
                float t;
                bool hit;
                if (guest != nullptr) [[unlikely]] {
                    hit = IntersectSegmentFace(GuestPtr<GroundFace>(fa), guest->p0, guest->p1, guest->hitOut,
                                               guest->t) != 0;
                    if (hit) t = *guest->t;
                } else {
                    hit = CrossFace(FaceAt(fa), p0, p1, crossing, crossed, t);
                }
                if (hit && t < best) {
                    best = t;
                    face = index;
                }
            }
            if (face >= 0) return face;
            if (r == last) break;
            r += step;
        }
    }
    return -1;
}

}  // namespace

void WriteProbe(float x, float z) {
    // Each point built in a register and stored whole (a vector built on the
    // stack would cost a store-forwarding stall on every lookup).
    using framework::native::Lanes;
    const GroundImageData& k = g_groundImageData;
    const Lanes top{x, k.probeTopHeight, z, 1.0f};
    const Lanes bottom{x, k.probeBottomHeight, z, 1.0f};
    framework::native::Bytes16 b[2];
    std::memcpy(&b[0], &top, 16);
    std::memcpy(&b[1], &bottom, 16);
    b[0] = framework::native::SwapLanes(b[0]);
    b[1] = framework::native::SwapLanes(b[1]);
    std::memcpy(&GroundProbePoints()[0], b, 32);
}

namespace {

// Departure: true when the grid has no header (no stage ever set it up: the console read
// guest address 0) or x lies outside its x range: no face, nothing more to read.
inline bool OutsideGrid(GuestPtr<GroundGrid> grid, float x) {
    const GuestAddress header = grid->header.Address();
    if (header == 0) return true;
    const GroundGridHeader& h = *reinterpret_cast<const GroundGridHeader*>(HostPtr(header));
    return x < h.minimumX || x > h.maximumX;
}

// A solid face's height under the probe: its flat height, or where the
// probe crosses its plane when the flat height lies below the threshold.
float SolidFaceHeight(const GroundFace& f, const Vec4& top, const Vec4& bottom) {
    float h = f.vertex1.w;
    if (h < g_groundImageData.flatHeightThreshold) {
        Vec4 hit;
        float t;
        if (CrossPlane(Load(f.plane), top, bottom, true, hit, t)) h = hit.y;
    }
    return h;
}

// The lookup itself; `faceOut` is the chosen face's address or 0.
MATH_HOT_ROUTINE float LookUp(GuestPtr<GroundGrid> grid, float x, float z, int32_t mode, GuestAddress& faceOut) {
    const GroundImageData& k = g_groundImageData;
    faceOut = 0;
    const Vec4 top{x, k.probeTopHeight, z, 1.0f};
    const Vec4 bottom{x, k.probeBottomHeight, z, 1.0f};
    WriteProbe(x, z);
    if (OutsideGrid(grid, x)) return k.noGroundHeight;
    const GridView g = View(grid);
    const int32_t cell = CellIndex(g, x);
    if (cell < 0 || cell >= g.cellCount) return k.noGroundHeight;
    const GroundCell& c = CellAt(g, cell);
    const int64_t r = FindRow(g, c.primaryFirst, c.primaryCount, z);
    if (r < 0) return k.noGroundHeight;
    const GroundRow& row = RowAt(g, static_cast<uint32_t>(r));
    for (int s = 0; s < kGroundRowSlots; ++s) {
        const uint16_t index = row.faces[s];
        if (index == kGroundFaceListEnd) break;
        const GuestAddress fa = FaceAddress(g, index);
        const GroundFace& f = FaceAt(fa);
        if (!InsideXZ(f, x, z)) continue;
        const uint32_t word = FaceWordAt(fa);
        if (GroundFaceClass(word) == kMarkerFaceClass) {
            if (!MarkerFaceCounts(word, mode)) continue;
            faceOut = fa;
            return 0.0f;
        }
        const float h = SolidFaceHeight(f, top, bottom);
        if (!SolidFaceCounts(GroundSurfaceKind(word), mode)) continue;
        faceOut = fa;
        return h;
    }
    return k.noGroundHeight;
}

// The cell a cast's walk takes for an end at x whose grid cell index is i.
// Departure: an end beyond the grid's maximum x takes the last cell, so the walk
// runs toward the end (the console gave it -1 and walked away from it,
// missing the cells in between). Indices are kept within [-1, cell
// count] so that a NaN coordinate cannot make the walk endless.
int32_t WalkCell(const GridView& g, int32_t i, float x) {
    if (i < 0 && x > g.maximumX) i = g.cellCount - 1;
    if (i < -1) i = -1;
    if (i > g.cellCount) i = g.cellCount;
    return i;
}

// The cast over the grid's cells from p0's cell toward p1's: the face hit
// (and its t in `best`), or -1.
MATH_HOT_ROUTINE int32_t CastAcrossCells(const GridView& g, const Vec4& a, const Vec4& b, float& best,
                                         int32_t bothSets = 1, int32_t skipKind = 15) {
    const int32_t from = WalkCell(g, CellIndex(g, a.x), a.x), to = WalkCell(g, CellIndex(g, b.x), b.x);
    const int32_t step = from <= to ? 1 : -1;
    Vec4 crossing{};
    bool crossed = false;
    for (int32_t cell = from;; cell += step) {
        const int32_t face = CastInCell(g, cell, a, b, bothSets, skipKind, best, crossing, crossed);
        if (face >= 0) return face;
        if (cell == to) return -1;
    }
}

inline bool GridInUse() { return Stage()->groundLoadedFlag != 0 && Stage()->groundActiveFlag != 0; }

inline bool OnFlatGround(float x, float z) {
    const GroundImageData& k = g_groundImageData;
    return !(x < k.flatGroundMinimum || x > k.flatGroundMaximum || z < k.flatGroundMinimum || z > k.flatGroundMaximum);
}

}  // namespace

namespace {

// GetGroundPlane over a grid whose x range holds x.
[[gnu::noinline]] float GroundPlaneInGrid(GuestPtr<GroundGrid> grid, float x, float z, GuestPtr<Float4> plane,
                                          int32_t mode, GuestAddress kind) {
    GuestAddress f = 0;
    const float h = LookUp(grid, x, z, mode, f);
    if (f == 0) return g_groundImageData.noGroundHeight;
    if (plane) *plane = FaceAt(f).plane;
    if (kind) Store32(kind, GroundSurfaceKind(FaceWordAt(f)));
    return h;
}

}  // namespace

// ---- routines in guest-address order ------------------------------------------------

int32_t IsGroundDataActive() { return Stage()->groundActiveFlag; }
GUEST_ROUTINE_AT(0x82124620, IsGroundDataActive);

int32_t QueryGroundGrid(GuestPtr<Float4> point) {
    const float x = point->x, z = point->z;
    if (GridInUse()) {
        GuestAddress face = 0;
        point->y = LookUp(StageGroundGrid(), x, z, 0, face);
        if (face == 0) return -1;
        return static_cast<int32_t>(GroundSurfaceKind(FaceWordAt(face)));
    }
    point->y = OnFlatGround(x, z) ? 0.0f : g_groundImageData.noGroundHeight;
    return 0;
}
GUEST_ROUTINE_AT(0x82125218, QueryGroundGrid);

float GetGroundPlane(float x, float z, GuestPtr<framework::Float4> plane, int32_t mode, GuestAddress kind) {
    if (!GridInUse()) [[unlikely]]
        return GetFlatGroundPlane(x, z, plane);
    const GuestPtr<GroundGrid> grid = StageGroundGrid();
    if (OutsideGrid(grid, x)) {
        // The miss the lookup would report, probe points included. This
        // path needs no stack frame: the search is a call of its own.
        WriteProbe(x, z);
        return g_groundImageData.noGroundHeight;
    }
    return GroundPlaneInGrid(grid, x, z, plane, mode, kind);
}
GUEST_ROUTINE_AT(0x82125860, GetGroundPlane);

float GetBoundaryFalloff(float x, float z) {
    const GroundImageData& k = g_groundImageData;
    const float floor = LoadFloat(kNoValueFloatAddress);  // the reflect input scale is the floor
    int32_t kind;
    float groundY;
    if (GridInUse()) {
        GuestAddress face = 0;
        groundY = LookUp(StageGroundGrid(), x, z, 0, face);
        kind = face == 0 ? -1 : static_cast<int32_t>(GroundSurfaceKind(FaceWordAt(face)));
    } else {
        groundY = OnFlatGround(x, z) ? 0.0f : k.noGroundHeight;
        kind = 0;
    }
    (void)groundY;
    if (kind != 11) return 0.0f;
    const float rho = std::sqrt(x * x + z * z);
    if (rho < 1.0f) return floor;
    const Vec4 u = framework::native::Normalize3(Vec4{x, 0.0f, z, 0.0f});
    const Vec4 a{u.x, k.boundaryCastHeight, u.z, u.w};
    const Vec4 b{k.boundaryCastLength * u.x, k.boundaryCastHeight, k.boundaryCastLength * u.z,
                 k.boundaryCastLength * u.w};
    const GridView g = View(StageGroundGrid());
    float best;
    const int32_t face = CastAcrossCells(g, a, b, best);
    // Departure: with no boundary face on the outward ray the console measured to a
    // point it never wrote; here there is no falloff.
    if (face < 0) return 0.0f;
    const Vec4 h = Lerp4(a, b, best);
    const float dx = h.x - x, dz = h.z - z;
    const float r = std::sqrt(dx * dx + dz * dz) - k.boundaryMargin;
    if (r <= 0.0f) return 0.0f;
    const float f = r * k.boundarySlope;
    if (f < floor) return floor;
    if (f <= 0.0f) return f;
    return 0.0f;
}
GUEST_ROUTINE_AT(0x82126d98, GetBoundaryFalloff);

int32_t GetGroundCellIndex(GuestPtr<GroundGrid> grid, float x) { return CellIndex(View(grid), x); }
GUEST_ROUTINE_AT(0x82128648, GetGroundCellIndex);

int32_t CastSegmentInCell(GuestPtr<GroundGrid> grid, int32_t cell, GuestPtr<Float4> p0, GuestPtr<Float4> p1,
                          GuestPtr<Float4> hitOut, GuestPtr<be<float>> tOut, int32_t bothSets, int32_t skipKind) {
    const GridView g = View(grid);
    const Vec4 a = Load(*p0), b = Load(*p1);
    float best = 1.0f;
    Vec4 crossing{};
    bool crossed = false;
    // Each face test leaves its plane crossing in the output.
    GuestStackFrame locals(16);
    const GuestFaceTest test{p0, p1, hitOut, locals.Alloc<be<float>>()};
    const int32_t face = CastInCell(g, cell, a, b, bothSets, skipKind, best, crossing, crossed, &test);
    if (face >= 0) {
        if (tOut) *tOut = best;
        Store(*hitOut, Lerp4(a, b, best));
    }
    return face;
}
GUEST_ROUTINE_AT(0x82128aa8, CastSegmentInCell);

// ---- routines without a known address -------------------------------------------------

float LookUpGroundFace(GuestPtr<GroundGrid> grid, float x, float z, GuestPtr<be<uint32_t>> faceOut, int32_t mode) {
    GuestAddress face = 0;
    const float h = LookUp(grid, x, z, mode, face);
    *faceOut = face;
    return h;
}
GUEST_ROUTINE(LookUpGroundFace);

int32_t IsPointInFaceXZ(GuestPtr<GroundGrid>, GuestPtr<Float4> point, GuestPtr<GroundFace> face) {
    return InsideXZ(*face, point->x, point->z) ? 1 : 0;
}
GUEST_ROUTINE(IsPointInFaceXZ);

int32_t IntersectSegmentFacePlane(GuestPtr<GroundFace> face, GuestPtr<Float4> p0, GuestPtr<Float4> p1,
                                  GuestPtr<Float4> hitOut, GuestPtr<be<float>> tOut) {
    Vec4 hit;
    float t;
    if (!CrossPlane(Load(face->plane), Load(*p0), Load(*p1), true, hit, t)) return 0;
    Store(*hitOut, hit);
    if (tOut) *tOut = t;
    return 1;
}
GUEST_ROUTINE(IntersectSegmentFacePlane);

int32_t IntersectLinePlane(GuestPtr<Float4> plane, GuestPtr<Float4> p0, GuestPtr<Float4> p1, GuestPtr<Float4> out) {
    Vec4 hit;
    float t;
    if (!CrossPlane(Load(*plane), Load(*p0), Load(*p1), false, hit, t)) return 0;
    Store(*out, hit);
    return 1;
}
GUEST_ROUTINE(IntersectLinePlane);

float GetFlatGroundPlane(float x, float z, GuestPtr<Float4> plane) {
    if (plane) Store(*plane, Vec4{0.0f, 1.0f, 0.0f, 0.0f});
    return OnFlatGround(x, z) ? 0.0f : g_groundImageData.noGroundHeight;
}
GUEST_ROUTINE(GetFlatGroundPlane);

float GetGroundColour(float x, float z, GuestPtr<be<uint32_t>> colourOut) {
    if (!GridInUse()) return OnFlatGround(x, z) ? 0.0f : g_groundImageData.noGroundHeight;
    GuestAddress f = 0;
    const float h = LookUp(StageGroundGrid(), x, z, 0, f);
    if (f != 0) *colourOut = SurfaceColourTable()[GroundSurfaceKind(FaceWordAt(f))];
    return h;
}
GUEST_ROUTINE(GetGroundColour);

uint32_t GetFighterGroundKind(GuestPtr<FighterRecord> fighter) {
    const int32_t s = Stage()->fighterGroundFace[fighter->fighterIndex];
    const GuestPtr<GroundGrid> grid = StageGroundGrid();
    // A stage that never set its ground up leaves no header to read: no kind.
    if (s < 0 || !grid->header || s >= grid->header->faceCount) return 0;
    return GroundSurfaceKind(Load32(grid->faces.Address() + static_cast<GuestAddress>(s) * 64 + 12));
}
GUEST_ROUTINE(GetFighterGroundKind);

uint32_t GetFighterGroundValueA(GuestPtr<FighterRecord> fighter) {
    return static_cast<uint32_t>(ConvertToS32Saturating(Stage()->fighterGroundValueA[fighter->fighterIndex])) & 0xFFFF;
}
GUEST_ROUTINE(GetFighterGroundValueA);

uint32_t GetFighterGroundValueB(GuestPtr<FighterRecord> fighter) {
    return static_cast<uint32_t>(ConvertToS32Saturating(Stage()->fighterGroundValueB[fighter->fighterIndex])) & 0xFFFF;
}
GUEST_ROUTINE(GetFighterGroundValueB);

int32_t IntersectSegmentFace(GuestPtr<GroundFace> face, GuestPtr<Float4> p0, GuestPtr<Float4> p1,
                             GuestPtr<Float4> hitOut, GuestPtr<be<float>> tOut) {
    Vec4 crossing, k0{}, k1{};
    bool crossed = false;
    float t;
    const bool hit = CrossFace(*face, Load(*p0), Load(*p1), crossing, crossed, t, &k0, &k1);
    if (crossed) {
        Store(*hitOut, crossing);
        Store(GroundProbePoints()[0], k0);  // the edge products' scratch
        Store(GroundProbePoints()[1], k1);
    }
    if (!hit) return 0;
    if (tOut) *tOut = t;
    return 1;
}
GUEST_ROUTINE(IntersectSegmentFace);

float CastSegmentOnGround(GuestPtr<Float4> p0, GuestPtr<Float4> p1, GuestPtr<Float4> hitOut,
                          GuestPtr<Float4> planeOut) {
    if (!GridInUse()) return GetFlatGroundPlane(p0->x, p0->z, planeOut);
    const GridView g = View(StageGroundGrid());
    const Vec4 a = Load(*p0), b = Load(*p1);
    float best;
    const int32_t face = CastAcrossCells(g, a, b, best);
    if (face < 0) return 0.0f;
    const Vec4 hit = Lerp4(a, b, best);
    if (hitOut) Store(*hitOut, hit);
    if (planeOut) *planeOut = FaceAt(FaceAddress(g, static_cast<uint32_t>(face))).plane;
    return hit.y;
}
GUEST_ROUTINE(CastSegmentOnGround);

// ---- bounce and boundary falloff -------------------------------------------------------

void ReflectVector(GuestPtr<Float4> v, GuestPtr<Float4> n, GuestPtr<Float4> out, float s) {
    const float k1 = LoadFloat(kNoValueFloatAddress);  // the reflect input scale
    const float k2 = g_groundImageData.reflectNormalScale;
    const Vec4 nv = Load(*n), vv = Load(*v);
    const Vec4 t{k1 * vv.x, k1 * vv.y, k1 * vv.z, k1 * vv.w};
    const float e = k2 * Dot3(nv, t);
    const Vec4 r{s * (e * nv.x - t.x), s * (e * nv.y - t.y), s * (e * nv.z - t.z), s * (e * nv.w - t.w)};
    Store(*out, r);
}
GUEST_ROUTINE(ReflectVector);

int32_t BounceOffGround(GuestPtr<Float4> positionOut, GuestPtr<Float4> moveOut, GuestPtr<Float4> end,
                        GuestPtr<Float4> start) {
    if (Stage()->groundContactFlag == 0 || Stage()->groundActiveFlag == 0) return -1;
    const GridView g = View(StageGroundGrid());
    const Vec4 a = Load(*start), b = Load(*end);
    float best;
    const int32_t face = CastAcrossCells(g, a, b, best);
    if (face < 0) return 0;
    const GuestAddress fa = FaceAddress(g, static_cast<uint32_t>(face));
    const uint32_t kind = GroundSurfaceKind(FaceWordAt(fa));
    if (kind == 12 || kind == 14) return 0;
    const Vec4 hit = Lerp4(a, b, best);
    Store(*moveOut, Vec4{b.x - a.x, b.y - a.y, b.z - a.z, b.w - a.w});
    ReflectVector(moveOut, GuestPtr<Float4>(fa + 48), moveOut, 1.0f);
    const Vec4 m = Load(*moveOut);
    Store(*positionOut, Vec4{hit.x + m.x, hit.y + m.y, hit.z + m.z, hit.w + m.w});
    return 1;
}
GUEST_ROUTINE(BounceOffGround);

// ---- fighter slots ----------------------------------------------------------------------

void ClearFighterStageSlots(GuestPtr<StageRecord> record, int32_t index) {
    StageRecord& r = *record;
    for (int k = 0; k < 49; ++k) {
        Store(r.pointPositions[index][k], Vec4{});
        r.pointPassResults[index][k] = 0;
        r.pointEdgeFlags[index][k] = 0;
    }
    Store(r.lastContactPlane[index], Vec4{});
    r.fighterGroundValueA[index] = 0.0f;
    r.clearedB90[index] = 0.0f;
    r.fighterGroundValueB[index] = 0.0f;
    r.wallReaction[index] = 0;
    r.wallSlamFace[index] = 0;
    r.wallYawFrame[index] = 0;
    r.tiltRamp[index] = 0;
    r.clearedBF8[index] = 0;
    FighterStageWord()[index] = 0;
    std::memset(&r.cleared6E0, 0, sizeof(r.cleared6E0));
    std::memset(&r.clearedBC0, 0, sizeof(r.clearedBC0));
    std::memset(&r.clearedBD0, 0, sizeof(r.clearedBD0));
}
GUEST_ROUTINE(ClearFighterStageSlots);

void ResetFighterStageSlots(GuestPtr<FighterRecord> fighter) { ClearFighterStageSlots(Stage(), fighter->fighterIndex); }
GUEST_ROUTINE_AT(0x82124980, ResetFighterStageSlots);

// ---- host helpers of the fighters' stage code --------------------------------------------

GuestAddress FindGroundRow(GuestPtr<GroundGrid> grid, int32_t cell, float z) {
    const GridView g = View(grid);
    if (cell < 0 || cell >= g.cellCount) return 0;
    const GroundCell& c = CellAt(g, cell);
    const int64_t r = FindRow(g, c.primaryFirst, c.primaryCount, z);
    return r < 0 ? 0 : g.rows + static_cast<GuestAddress>(r) * 64;
}

float GroundFaceHeight(GuestAddress face) {
    // The flat height, or where the probe crosses the face's plane, as the
    // plane routine finds it.
    float h = FaceAt(face).vertex1.w;
    if (h < g_groundImageData.flatHeightThreshold) {
        GuestStackFrame locals(sizeof(Float4));
        const GuestPtr<Float4> hit = locals.Alloc<Float4>();
        const GuestPtr<Float4> probe = GroundProbePoints();
        if (IntersectSegmentFacePlane(GuestPtr<GroundFace>(face), probe + 0, probe + 1, hit,
                                      GuestPtr<be<float>>(GuestAddress{0})) != 0)
            h = hit->y;
    }
    return h;
}

int32_t CastAcrossGroundCells(const Vec4& a, const Vec4& b, int32_t bothSets, int32_t skipKind, float& best) {
    const GuestPtr<GroundGrid> grid = StageGroundGrid();
    best = 1.0f;
    if (!grid->header) return -1;
    // The walk asks the grid routines themselves: the cell of each end, then
    // one cell's cast after the other from the start's cell toward the end's.
    const GridView g = View(grid);
    const int32_t from = WalkCell(g, GetGroundCellIndex(grid, a.x), a.x);
    const int32_t to = WalkCell(g, GetGroundCellIndex(grid, b.x), b.x);
    const int32_t step = from <= to ? 1 : -1;
    GuestStackFrame locals(4 * sizeof(Float4));
    const GuestPtr<Float4> p = locals.Alloc<Float4>(3);
    const GuestPtr<be<float>> t = locals.Alloc<be<float>>();
    Store(p[0], a);
    Store(p[1], b);
    for (int32_t cell = from;; cell += step) {
        const int32_t face = CastSegmentInCell(grid, cell, p + 0, p + 1, p + 2, t, bothSets, skipKind);
        if (face >= 0) {
            best = *t;
            return face;
        }
        if (cell == to) return -1;
    }
}

// ---- set-up ----------------------------------------------------------------------------

namespace {

inline uint16_t LoadLe16(GuestAddress a) { return __builtin_bswap16(Load16(a)); }
inline void Swap16(GuestAddress a) { Store16(a, __builtin_bswap16(Load16(a))); }
inline void Swap32(GuestAddress a) { Store32(a, __builtin_bswap32(Load32(a))); }

constexpr uint32_t kHeaderSize = 48;

}  // namespace

int32_t CheckGroundData(GuestAddress data, uint32_t size) {
    auto refuse = [&](const char* why) {
        ZUK_LOG_WARN("io", "stage ground data at {:08X} ({} bytes) refused: {}", data, size, why);
        return 0;
    };
    if (data == 0) return refuse("no data");
    if (size < kHeaderSize) return refuse("shorter than its header");
    const int16_t nc = static_cast<int16_t>(LoadLe16(data + 28));
    const int16_t nf = static_cast<int16_t>(LoadLe16(data + 30));
    const int16_t nr = static_cast<int16_t>(LoadLe16(data + 32));
    if (nc < 0 || nf < 0 || nr < 0) return refuse("a negative count");
    const uint64_t need = uint64_t{kHeaderSize} + uint64_t(nc) * 16 + uint64_t(nr) * 64 + uint64_t(nf) * 64;
    if (need > size) return refuse("its cells, rows and faces do not fit");
    const GuestAddress cells = data + kHeaderSize;
    const GuestAddress rows = cells + static_cast<GuestAddress>(nc) * 16;
    for (int32_t i = 0; i < nc; ++i) {
        const GuestAddress c = cells + static_cast<GuestAddress>(i) * 16;
        for (int set = 0; set < 2; ++set) {
            const uint32_t first = LoadLe16(c + set * 4), count = LoadLe16(c + set * 4 + 2);
            if (first + count > static_cast<uint32_t>(nr)) return refuse("a cell names rows beyond the rows");
        }
    }
    for (int32_t i = 0; i < nr; ++i) {
        const GuestAddress r = rows + static_cast<GuestAddress>(i) * 64;
        int s = 0;
        for (; s < kGroundRowSlots; ++s) {
            const uint16_t index = LoadLe16(r + 8 + s * 2);
            if (index == kGroundFaceListEnd) break;
            if (index >= nf) return refuse("a row names a face beyond the faces");
        }
        if (s == kGroundRowSlots) return refuse("a row's face list has no end mark");
    }
    return 1;
}

int32_t ConvertGroundData(GuestPtr<GroundGrid> grid, GuestAddress data, uint32_t size) {
    // Departure: the console trusted the counts, row ranges and face lists while it
    // swapped them; here they are checked first and bad data is left alone.
    if (!CheckGroundData(data, size)) return 0;
    grid->header = data;
    for (uint32_t off : {0u, 4u, 8u, 12u, 16u, 20u, 24u, 36u}) Swap32(data + off);
    for (uint32_t off : {28u, 30u, 32u, 34u, 42u}) Swap16(data + off);
    const GroundGridHeader& h = *grid->header;
    const uint32_t nc = static_cast<uint32_t>(int32_t{h.cellCount});
    const uint32_t nr = static_cast<uint32_t>(int32_t{h.rowCount});
    const uint32_t nf = static_cast<uint32_t>(int32_t{h.faceCount});
    grid->cells = data + kHeaderSize;
    grid->rows = data + kHeaderSize + nc * 16;
    grid->faces = data + kHeaderSize + nc * 16 + nr * 64;
    for (uint32_t i = 0; i < nc; ++i) {
        const GuestAddress c = grid->cells.Address() + i * 16;
        for (uint32_t off = 0; off < 12; off += 2) Swap16(c + off);
        Swap32(c + 12);
    }
    for (uint32_t i = 0; i < nr; ++i) {
        const GuestAddress r = grid->rows.Address() + i * 64;
        Swap32(r);
        Swap32(r + 4);
        for (uint32_t off = 8; off < 64; off += 2) Swap16(r + off);
    }
    for (uint32_t i = 0; i < nf * 16; ++i) Swap32(grid->faces.Address() + i * 4);
    return 1;
}
GUEST_ROUTINE(ConvertGroundData);

void SetUpStageGround(GuestAddress data, uint32_t size) {
    if (!ConvertGroundData(StageGroundGrid(), data, size)) {
        ClearGroundFlags();  // refused data leaves the stage on the flat ground
        return;
    }
    Stage()->groundActiveFlag = 1;
    Stage()->groundLoadedFlag = 1;
    Stage()->groundContactFlag = 1;
    effects::ApplyStageEffectWords();
    const float h = GetGroundPlane(0.0f, 0.0f, GuestPtr<Float4>(GuestAddress{0}), 0, 0);
    *StageFloorLevel() = h - 1.0f;
}
GUEST_ROUTINE(SetUpStageGround);

void ClearGroundFlags() {
    Stage()->groundActiveFlag = 0;
    Stage()->groundLoadedFlag = 0;
    Stage()->groundContactFlag = 0;
}
GUEST_ROUTINE(ClearGroundFlags);

}  // namespace game::fight
