// Part data records, bone arrays and part blocks in guest memory for the
// tests of the fighters' collision shapes, contact pass and separation.
#pragma once

#include <cstring>
#include <vector>

#include "game/fight/collision/collision_shapes.h"
#include "game/records/fighter_record.h"
#include "support/guest_fixture.h"

namespace game::fight::testing {

// One record of part data, as the loaders hand it to the builder.
struct ShapePlan {
    uint16_t kind = kSphereShapeKind;
    uint16_t id = 0;
    uint32_t attribute = 0;
    float p[9] = {};  // sphere: centre x, y, z, radius, push scale; segment: A, B; triangle: P0, P1, P2
    uint32_t bone = 1, boneB = 1;
};

// Big-endian part data: the records in order, then an end marker with `endId`.
inline std::vector<uint8_t> PartData(const std::vector<ShapePlan>& shapes, uint16_t endId = 0) {
    std::vector<uint8_t> out;
    auto u16 = [&out](uint16_t v) { out.push_back(uint8_t(v >> 8)), out.push_back(uint8_t(v)); };
    auto u32 = [&out](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
    };
    auto f32 = [&u32](float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    };
    for (const ShapePlan& s : shapes) {
        u16(s.kind), u16(s.id), u32(s.attribute);
        if (s.kind == kSphereShapeKind) {
            for (int i = 0; i < 5; ++i) f32(s.p[i]);
            u32(s.bone);
        } else if (s.kind == kSweptSegmentShapeKind) {
            f32(s.p[0]), f32(s.p[1]), f32(s.p[2]), u32(s.bone), f32(s.p[3]), f32(s.p[4]), f32(s.p[5]), u32(s.boneB);
        } else {
            for (int i = 0; i < 9; ++i) f32(s.p[i]);
            u32(s.bone);
        }
    }
    u16(0x8000), u16(endId);
    return out;
}

inline ShapePlan Sphere(uint16_t id, float x, float y, float z, float radius, float pushScale = 1.0f,
                        uint32_t bone = 1) {
    ShapePlan s;
    s.kind = kSphereShapeKind, s.id = id, s.bone = bone;
    float v[5] = {x, y, z, radius, pushScale};
    std::memcpy(s.p, v, sizeof v);
    return s;
}
inline ShapePlan Segment(uint16_t id, float ax, float ay, float az, float bx, float by, float bz, uint32_t bone = 1,
                         uint32_t boneB = 1) {
    ShapePlan s;
    s.kind = kSweptSegmentShapeKind, s.id = id, s.bone = bone, s.boneB = boneB;
    float v[6] = {ax, ay, az, bx, by, bz};
    std::memcpy(s.p, v, sizeof v);
    return s;
}
inline ShapePlan Triangle(uint16_t id, std::initializer_list<float> points, uint32_t bone = 1) {
    ShapePlan s;
    s.kind = kTriangleShapeKind, s.id = id, s.bone = bone;
    int i = 0;
    for (float v : points) s.p[i++] = v;
    return s;
}

class CollisionTest : public guest::testing::GuestTest {
protected:
    CollisionTest() {
        PlaceFighterShapeClassTables();
        StoreFloat(0x820007C8, 1.0f);
        StoreFloat(0x820007CC, 0.0f);
        StoreFloat(0x820007D0, 0.5f);
        StoreFloat(0x820007D4, 1.0e-6f);  // eps
        StoreFloat(0x820007E4, 1.0e-7f);  // tiny
        StoreFloat(0x820007E8, -1.0f);    // moves the first point to the origin
        Store32(kCollisionFrameParityAddress, 0);
    }

    // 32 identity bone matrices.
    GuestPtr<Matrix44> Bones() {
        GuestPtr<Matrix44> bones(Alloc(64 * 32));
        for (int b = 0; b < 32; ++b)
            for (int i = 0; i < 4; ++i) bones[b].m[i][i] = 1.0f;
        return bones;
    }
    static void Translate(GuestPtr<Matrix44> bones, int b, float x, float y, float z) {
        bones[b].m[3][0] = x, bones[b].m[3][1] = y, bones[b].m[3][2] = z;
    }
    // Bone b turned a quarter turn about y: local x goes to world -z, local
    // z to world x.
    static void QuarterTurn(GuestPtr<Matrix44> bones, int b) {
        Matrix44& m = bones[b];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m.m[i][j] = 0.0f;
        m.m[0][2] = -1.0f, m.m[1][1] = 1.0f, m.m[2][0] = 1.0f;
    }

    GuestAddress PlaceData(const std::vector<uint8_t>& data) {
        return PlaceBytes(data.data(), static_cast<uint32_t>(data.size()));
    }

    // A part block whose contact list (or push list) holds `shapes`.
    GuestPtr<PartListOwner> Block(const std::vector<ShapePlan>& contact, const std::vector<ShapePlan>& push = {}) {
        GuestPtr<PartListOwner> block(Alloc(sizeof(PartListOwner)));
        auto build = [&](const std::vector<ShapePlan>& shapes, uint32_t first, uint32_t count, uint32_t size) {
            const GuestAddress records = PlaceData(PartData(shapes));
            const GuestAddress buffer = Alloc(136 * static_cast<uint32_t>(shapes.size() + 1));
            BuildCollisionShapes(block.Address(), records, buffer, GuestPtr<be<uint32_t>>(block.Address() + first),
                                 GuestPtr<be<int32_t>>(block.Address() + count),
                                 GuestPtr<be<uint32_t>>(block.Address() + size));
        };
        build(contact, 528, 524, 532);
        build(push, 512, 520, 516);
        // Id counts wide enough for every id the tests switch.
        block->contactCount = 64;
        block->pushCount = 64;
        return block;
    }

    static std::vector<GuestPtr<CollisionShape>> Shapes(GuestPtr<CollisionShape> first) {
        std::vector<GuestPtr<CollisionShape>> out;
        for (GuestPtr<CollisionShape> s = first; s; s = s->next) out.push_back(s);
        return out;
    }
};

}  // namespace game::fight::testing
