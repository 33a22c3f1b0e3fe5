// The fighters' flat push shapes. Every number is ours.
#include "tools/fixture_game/push_shapes.h"

#include <cstdint>

namespace fixture {

namespace {

constexpr uint16_t kSegmentKind = 1;
constexpr uint16_t kTriangleKind = 2;
constexpr uint16_t kSegmentId = 2;
constexpr uint16_t kTriangleId = 3;
constexpr uint16_t kOutOfReachPart = 22;
constexpr uint32_t kRootBone = 1;
// How far below the root the contact list's flat shapes lie: out of every
// strike's and body's reach.
constexpr float kFarBelow = -40.0f;
constexpr uint32_t kRightHandBone = 17;

void Point(Writer& w, float x, float y, float z) { w.F32(x).F32(y).F32(z); }

}  // namespace

void AppendFlatContactShapes(Bytes& out) {
    Writer w;
    w.U16(kSegmentKind).U16(kOutOfReachPart).U32(0);
    Point(w, 0.0f, kFarBelow, 0.0f);
    w.U32(kRootBone);
    Point(w, 0.0f, kFarBelow - 0.2f, 0.0f);
    w.U32(kRootBone);
    w.U16(kTriangleKind).U16(kOutOfReachPart).U32(0);
    Point(w, -0.2f, kFarBelow, 0.0f);
    Point(w, 0.2f, kFarBelow, 0.0f);
    Point(w, 0.0f, kFarBelow, 0.2f);
    w.U32(kRootBone);
    const Bytes& b = w.bytes();
    out.insert(out.end(), b.begin(), b.end());
}

void AppendFlatPushShapes(Bytes& out) {
    Writer w;
    // The segment: a point before the right hand, a point at the root.
    w.U16(kSegmentKind).U16(kSegmentId).U32(0);
    Point(w, 0.0f, 0.0f, 0.1f);
    w.U32(kRightHandBone);
    Point(w, 0.0f, 0.2f, 0.0f);
    w.U32(kRootBone);
    // The triangle across the hips, on the root.
    w.U16(kTriangleKind).U16(kTriangleId).U32(0);
    Point(w, -0.2f, 0.0f, 0.0f);
    Point(w, 0.2f, 0.0f, 0.0f);
    Point(w, 0.0f, 0.0f, 0.2f);
    w.U32(kRootBone);
    const Bytes& b = w.bytes();
    out.insert(out.end(), b.begin(), b.end());
}

}  // namespace fixture
