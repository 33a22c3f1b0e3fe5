// Stage ground data for tests, fuzzing and benchmarks: a generator that
// builds a stage's ground data from triangles (little-endian, as the stage's
// data carries it, or the big-endian grid set-up should turn it into), and the
// image constants those tests use.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "game/fight/ground/ground.h"

namespace ground_testing {

using guest::GuestAddress;

using game::fight::g_groundImageData;

// Distinct values, so a test can tell which one a routine answered.
inline constexpr float kProbeTop = 100.0f;
inline constexpr float kProbeBottom = -100.0f;
inline constexpr float kNoGround = -12345.0f;
inline constexpr float kFlatThreshold = -5000.0f;
inline constexpr float kPlaneEpsilon = 1.0e-6f;
inline constexpr float kFlatMin = -50.0f;
inline constexpr float kFlatMax = 50.0f;
// A stored flat height below the threshold: the face's plane gives its height.
inline constexpr float kUsePlane = -9000.0f;
inline constexpr float kReflectNormalScale = 2.0f;
inline constexpr float kBoundaryCastLength = 100.0f;
inline constexpr float kBoundaryCastHeight = 1.0f;
inline constexpr float kBoundaryMargin = 1.0f;
inline constexpr float kBoundarySlope = -0.25f;

// Fills the lookup's, casts' and falloff's constants; the others keep their values.
inline void FillGroundImageData() {
    game::fight::GroundImageData& k = g_groundImageData;
    k.probeTopHeight = kProbeTop;
    k.probeBottomHeight = kProbeBottom;
    k.noGroundHeight = kNoGround;
    k.flatHeightThreshold = kFlatThreshold;
    k.planeEpsilon = kPlaneEpsilon;
    k.flatGroundMinimum = kFlatMin;
    k.flatGroundMaximum = kFlatMax;
    k.reflectNormalScale = kReflectNormalScale;
    k.boundaryCastLength = kBoundaryCastLength;
    k.boundaryCastHeight = kBoundaryCastHeight;
    k.boundaryMargin = kBoundaryMargin;
    k.boundarySlope = kBoundarySlope;
}

struct Tri {
    float v[3][3];
    uint32_t kind = 0;
    uint32_t faceClass = 0;  // 3: marker face
    uint32_t low = 15, extra = 15, middle = 15, high = 15;
    float flat = kUsePlane;
    bool secondary = false;  // only the casts see it
};

struct GridLayout {
    float cellSize = 10.0f;
    float minX = -20.0f;
    float maxX = 20.0f;
    std::vector<float> rowSplits{-20.0f, 20.0f};  // z boundaries of every cell's rows
    std::vector<Tri> tris;

    int cellCount() const { return static_cast<int>(std::ceil((maxX - minX) / cellSize)); }
};

inline uint32_t FaceWord(const Tri& t) {
    return t.faceClass | (t.kind << 4) | (t.low << 12) | (t.extra << 16) | (t.middle << 24) | (t.high << 28);
}

// The plane of a triangle, its normal facing up (or toward +x, +z when upright).
inline void PlaneOf(const Tri& t, float out[4]) {
    const float a[3] = {t.v[1][0] - t.v[0][0], t.v[1][1] - t.v[0][1], t.v[1][2] - t.v[0][2]};
    const float b[3] = {t.v[2][0] - t.v[0][0], t.v[2][1] - t.v[0][1], t.v[2][2] - t.v[0][2]};
    float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    float sign = 1.0f;
    if (n[1] < 0.0f || (n[1] == 0.0f && (n[0] < 0.0f || (n[0] == 0.0f && n[2] < 0.0f)))) sign = -1.0f;
    for (float& c : n) c = c * sign / len;
    out[0] = n[0];
    out[1] = n[1];
    out[2] = n[2];
    out[3] = -(n[0] * t.v[0][0] + n[1] * t.v[0][1] + n[2] * t.v[0][2]);
}

class Writer {
public:
    Writer(size_t size, bool bigEndian) : bytes_(size, 0), big_(bigEndian) {}
    void U16(size_t at, uint16_t v) {
        if (big_) v = __builtin_bswap16(v);
        std::memcpy(&bytes_[at], &v, 2);
    }
    void U32(size_t at, uint32_t v) {
        if (big_) v = __builtin_bswap32(v);
        std::memcpy(&bytes_[at], &v, 4);
    }
    void F32(size_t at, float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(at, v);
    }
    void Raw(size_t at, uint8_t v) { bytes_[at] = v; }
    std::vector<uint8_t> bytes_;

private:
    bool big_;
};

// The ground data of `layout`: a triangle is listed, in the order given, in
// every row of every cell its bounding box overlaps.
inline std::vector<uint8_t> BuildGroundData(const GridLayout& layout, bool bigEndian) {
    const int nc = layout.cellCount();
    const int rowsPerSet = static_cast<int>(layout.rowSplits.size()) - 1;
    bool anySecondary = false;
    for (const Tri& t : layout.tris) anySecondary |= t.secondary;
    const int setsPerCell = anySecondary ? 2 : 1;
    const int nr = nc * rowsPerSet * setsPerCell;
    const int nf = static_cast<int>(layout.tris.size());
    const size_t cells = 48, rows = cells + nc * 16, faces = rows + nr * 64;
    Writer w(faces + nf * 64, bigEndian);
    w.F32(0, layout.cellSize);
    w.F32(4, layout.minX);
    w.F32(8, 1.5f);
    w.F32(12, layout.maxX);
    w.F32(16, 2.5f);
    w.F32(20, 3.5f);
    w.F32(24, 4.5f);
    w.U16(28, static_cast<uint16_t>(nc));
    w.U16(30, static_cast<uint16_t>(nf));
    w.U16(32, static_cast<uint16_t>(nr));
    w.U16(34, 0x1234);
    w.U32(36, 0x01020304);
    w.Raw(40, 0xA1);
    w.Raw(41, 0xA2);
    w.U16(42, 0x5678);
    for (int i = 0; i < 4; ++i) w.Raw(44 + i, static_cast<uint8_t>(0xB0 + i));
    int row = 0;
    for (int c = 0; c < nc; ++c) {
        const float x0 = layout.minX + c * layout.cellSize, x1 = x0 + layout.cellSize;
        for (int set = 0; set < setsPerCell; ++set) {
            w.U16(cells + c * 16 + set * 4, static_cast<uint16_t>(row));
            w.U16(cells + c * 16 + set * 4 + 2, static_cast<uint16_t>(rowsPerSet));
            for (int r = 0; r < rowsPerSet; ++r, ++row) {
                const float z0 = layout.rowSplits[r], z1 = layout.rowSplits[r + 1];
                const size_t at = rows + row * 64;
                w.F32(at, z0);
                w.F32(at + 4, z1);
                int slot = 0;
                for (int f = 0; f < nf; ++f) {
                    const Tri& t = layout.tris[f];
                    if (t.secondary != (set == 1)) continue;
                    float lx = t.v[0][0], hx = lx, lz = t.v[0][2], hz = lz;
                    for (const auto& v : t.v) {
                        lx = std::fmin(lx, v[0]), hx = std::fmax(hx, v[0]);
                        lz = std::fmin(lz, v[2]), hz = std::fmax(hz, v[2]);
                    }
                    if (hx < x0 || lx > x1 || hz < z0 || lz > z1) continue;
                    if (slot == 27) throw std::runtime_error("more than 27 faces in a row");
                    w.U16(at + 8 + 2 * slot++, static_cast<uint16_t>(f));
                }
                for (; slot < 28; ++slot) w.U16(at + 8 + 2 * slot, 0xFFFF);
            }
        }
        w.U16(cells + c * 16 + 8, static_cast<uint16_t>(c));
        w.U32(cells + c * 16 + 12, 0xC0000000u + c);
    }
    for (int f = 0; f < nf; ++f) {
        const Tri& t = layout.tris[f];
        const size_t at = faces + f * 64;
        for (int v = 0; v < 3; ++v)
            for (int k = 0; k < 3; ++k) w.F32(at + 16 * v + 4 * k, t.v[v][k]);
        w.U32(at + 12, FaceWord(t));
        w.F32(at + 28, t.flat);
        w.F32(at + 44, 7.0f);
        float p[4];
        PlaneOf(t, p);
        for (int k = 0; k < 4; ++k) w.F32(at + 48 + 4 * k, p[k]);
    }
    return w.bytes_;
}

inline void WriteGuest(GuestAddress at, const std::vector<uint8_t>& bytes) {
    std::memcpy(guest::HostPtr(at), bytes.data(), bytes.size());
}
inline std::vector<uint8_t> ReadGuest(GuestAddress at, size_t size) {
    const uint8_t* p = guest::HostPtr(at);
    return std::vector<uint8_t>(p, p + size);
}

// A square of two triangles from (x0, z0) to (x1, z1) on the plane
// y = base + slope * x.
inline void AddSquare(GridLayout& layout, float x0, float z0, float x1, float z1, float slope, float base,
                      uint32_t kind = 0) {
    auto y = [&](float x) { return base + slope * x; };
    // Wound so that points on their edges count as inside (no cracks).
    Tri a{{{x0, y(x0), z0}, {x1, y(x1), z1}, {x1, y(x1), z0}}};
    Tri b{{{x0, y(x0), z0}, {x0, y(x0), z1}, {x1, y(x1), z1}}};
    a.kind = b.kind = kind;
    if (slope == 0.0f) a.flat = b.flat = base;  // level: the stored height answers exactly
    layout.tris.push_back(a);
    layout.tris.push_back(b);
}

// A ground over [-10, 10] x [-10, 10] that rises as base + slope * x, one
// square per cell.
inline GridLayout HeightField(float slope, float base) {
    GridLayout layout;
    layout.cellSize = 5.0f;
    layout.minX = -10.0f;
    layout.maxX = 10.0f;
    layout.rowSplits = {-10.0f, 0.0f, 10.0f};
    for (float x = -10.0f; x < 10.0f; x += 5.0f) AddSquare(layout, x, -10.0f, x + 5.0f, 10.0f, slope, base);
    return layout;
}

}  // namespace ground_testing
