// The collision code's arithmetic on host values: the guest routines load
// their records once, compute here and store their results, so the pair
// tests and casts that call one another never go back through guest memory.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "game/framework/math/math_native.h"
#include "game/render/collision/collision_shape.h"
#include "game/render/render_math_native.h"

namespace game::render::collision {

using framework::native::Mat44;
using framework::native::Vec4;

inline Vec4 Add3(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }
inline Vec4 Sub3(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w}; }
inline Vec4 Scale3(const Vec4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w}; }
// a + s b
inline Vec4 AddScaled3(const Vec4& a, float s, const Vec4& b) {
    return {std::fma(s, b.x, a.x), std::fma(s, b.y, a.y), std::fma(s, b.z, a.z), a.w};
}
// Dot3, Cross3 and LengthSq3 are the framework's, found through the vector type.
inline Vec4 Row(const Mat44& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]}; }

// Big-endian words of guest data read through a host pointer.
inline uint32_t BigWord(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return __builtin_bswap32(v);
}
inline float BigFloat(const uint8_t* p) {
    const uint32_t v = BigWord(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}
inline uint32_t BigHalf(const uint8_t* p) { return (uint32_t{p[0]} << 8) | p[1]; }

// A collision mesh read in place: faces of either width by its flag.
class MeshView {
public:
    explicit MeshView(GuestPtr<CollisionMeshData> mesh);
    uint32_t faceCount() const { return faceCount_; }
    // The face's plane (normal, distance in w). Inline, as Corners: the
    // pair tests' loops over the faces read them on every face.
    Vec4 Plane(uint32_t face) const {
        const uint8_t* f = faces_ + size_t{face} * (wide_ ? 32 : 24);
        return {BigFloat(f), BigFloat(f + 4), BigFloat(f + 8), BigFloat(f + 12)};
    }
    // The three corners (w 1.0); false for a face naming a vertex the mesh
    // does not have, which is then skipped.
    bool Corners(uint32_t face, Vec4 out[3]) const {
        const uint8_t* f = faces_ + size_t{face} * (wide_ ? 32 : 24) + 16;
        for (int k = 0; k < 3; ++k) {
            const uint32_t index = wide_ ? BigWord(f + 4 * k) : BigHalf(f + 2 * k);
            // Departure: a face naming a vertex
            // past the array is skipped instead of read from beyond it.
            if (index >= vertexCount_) return false;
            const uint8_t* v = vertices_ + size_t{12} * index;
            out[k] = {BigFloat(v), BigFloat(v + 4), BigFloat(v + 8), 1.0f};
        }
        return true;
    }

private:
    uint32_t faceCount_ = 0;
    uint32_t vertexCount_ = 0;
    bool wide_ = false;
    const uint8_t* faces_ = nullptr;
    const uint8_t* vertices_ = nullptr;
};

// A mesh shape's render mesh read in place for one search: its storage is
// locked for reading here unless the shape holds it locked (slot 11), in
// which case the shape's locked pointers (slots 12 and 13) are read and the
// lock is left as it was; what was locked here is unlocked at the end.
// Departure: unlike the console, which read 16-bit indices
// whatever the storage's format and trusted the groups' ranges and the
// indices: indices are 16- or 32-bit by the storage's index format, a strip
// restarts at the value the draw sets for that format (0x7FFF, or
// 0xFFFFFFFF), and only indices inside the storage's index data and vertices
// inside its vertex data are read (a group reaching past the indices ends
// there; a triangle naming a vertex the storage does not have is skipped).
class RenderMeshView {
public:
    explicit RenderMeshView(GuestPtr<MeshShape> shape);
    ~RenderMeshView();
    RenderMeshView(const RenderMeshView&) = delete;
    RenderMeshView& operator=(const RenderMeshView&) = delete;

    // visit(const Vec4 corners[3]) for each triangle of the list (mode 0) and
    // strip (mode 1) groups, in group order; corners as stored (w 1.0), the
    // first two exchanged on every second triangle of a strip run.
    template <class Visit>
    void ForEachTriangle(Visit&& visit) const {
        uint32_t mode;
        uint64_t first, end;
        for (uint32_t g = 0; g < groupCount_; ++g) {
            if (!Group(g, mode, first, end)) continue;
            Vec4 v[3];
            if (mode == 0) {
                for (uint64_t j = first; j + 2 < end; j += 3) {
                    const uint32_t at = static_cast<uint32_t>(j);
                    if (Triangle(Index(at), Index(at + 1), Index(at + 2), v)) visit(v);
                }
            } else if (mode == 1) {
                uint32_t run = 0;
                for (uint64_t j = first + 2; j < end;) {
                    const uint32_t at = static_cast<uint32_t>(j);
                    if (Index(at) == restart_) {
                        j += 3;
                        run = 0;
                        continue;
                    }
                    uint32_t a = Index(at - 2), b = Index(at - 1);
                    if (run++ & 1) std::swap(a, b);
                    if (Triangle(a, b, Index(at), v)) visit(v);
                    ++j;
                }
            }
        }
    }
    // visit(const Vec4& position) for every index of every group (any mode),
    // restart values of strips left out.
    template <class Visit>
    void ForEachGroupVertex(Visit&& visit) const {
        uint32_t mode;
        uint64_t first, end;
        Vec4 p;
        for (uint32_t g = 0; g < groupCount_; ++g) {
            if (!Group(g, mode, first, end)) continue;
            for (uint64_t j = first; j < end; ++j) {
                const uint32_t index = Index(static_cast<uint32_t>(j));
                if (mode == 1 && index == restart_) continue;
                if (Position(index, p)) visit(p);
            }
        }
    }

    // Locks the render mesh directly, whatever the shape's own lock says
    // (the bound's way).
    struct Direct {};
    RenderMeshView(GuestAddress renderMesh, Direct);

private:
    void Open(GuestAddress renderMesh, GuestAddress vertices, GuestAddress indices);
    // Group g's mode and its index range, held to the index data.
    bool Group(uint32_t g, uint32_t& mode, uint64_t& first, uint64_t& end) const;
    uint32_t Index(uint32_t at) const;
    bool Position(uint32_t index, Vec4& out) const;
    bool Triangle(uint32_t a, uint32_t b, uint32_t c, Vec4 out[3]) const {
        return Position(a, out[0]) && Position(b, out[1]) && Position(c, out[2]);
    }

    GuestAddress mesh_ = 0;
    bool lockedHere_ = false;
    const uint8_t* vertices_ = nullptr;
    const uint8_t* indices_ = nullptr;
    uint32_t vertexCount_ = 0;
    uint32_t stride_ = 0;
    uint32_t positionOffset_ = 0;
    uint32_t indexCount_ = 0;
    bool wideIndices_ = false;
    uint32_t restart_ = 0x7FFF;
    uint32_t groupCount_ = 0;
};

}  // namespace game::render::collision
