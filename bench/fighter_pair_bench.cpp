// One pair frame of two fighters (body separation, both body steps, a contact
// pass over 24 mixed shapes each, all overlapping) against a plain host
// contact pass over the same shapes in host memory; the pair frame is also
// reported as a fraction of a 16.7 ms frame.
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "game/fight/collision/collision_shapes.h"
#include "game/fight/collision/contact_pass.h"
#include "game/fight/tasks/fighter_body.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace fighter_pair_bench {
using namespace guest;
using namespace game::fight;
namespace native = game::framework::native;
using native::Mat44;
using native::Vec4;

constexpr GuestAddress kArea = 0x20000000;
constexpr int kShapes = 24;

// ---- the shapes, as part data ---------------------------------------------------------------

struct Plan {
    int kind;
    float p[9];
    uint32_t bone;
};

std::vector<Plan> Plans(float offset) {
    std::vector<Plan> plans;
    for (int i = 0; i < kShapes; ++i) {
        const float y = 0.1f * i, x = offset + 0.05f * (i % 5);
        const uint32_t bone = 1 + i % 20;
        if (i % 3 == 0) plans.push_back({0, {x, y, 0.0f, 0.4f, 1.0f}, bone});
        else if (i % 3 == 1) plans.push_back({1, {x, y - 0.3f, 0.0f, x, y + 0.3f, 0.1f}, bone});
        else plans.push_back({2, {x - 0.5f, y - 0.5f, 0.0f, x + 0.5f, y - 0.5f, 0.0f, x, y + 0.5f, 0.1f}, bone});
    }
    return plans;
}

std::vector<uint8_t> Records(const std::vector<Plan>& plans) {
    std::vector<uint8_t> out;
    auto u16 = [&out](uint16_t v) { out.push_back(uint8_t(v >> 8)), out.push_back(uint8_t(v)); };
    auto u32 = [&out](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
    };
    auto f32 = [&u32](float v) {
        uint32_t b;
        std::memcpy(&b, &v, 4);
        u32(b);
    };
    for (size_t i = 0; i < plans.size(); ++i) {
        const Plan& s = plans[i];
        u16(static_cast<uint16_t>(s.kind)), u16(static_cast<uint16_t>(i % 20)), u32(0);
        if (s.kind == 0) {
            for (int k = 0; k < 5; ++k) f32(s.p[k]);
            u32(s.bone);
        } else if (s.kind == 1) {
            f32(s.p[0]), f32(s.p[1]), f32(s.p[2]), u32(s.bone), f32(s.p[3]), f32(s.p[4]), f32(s.p[5]), u32(s.bone);
        } else {
            for (int k = 0; k < 9; ++k) f32(s.p[k]);
            u32(s.bone);
        }
    }
    u16(0x8000), u16(0);
    return out;
}

// ---- the guest world -----------------------------------------------------------------------------

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestPtr<FighterRecord> fighters[2] = {GetFighterRecord(0), GetFighterRecord(1)};

    World() {
        context.r1 = 0x2FFF0000;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        PlaceFighterShapeClassTables();
        const struct {
            GuestAddress address;
            float value;
        } constants[] = {{0x820007C8, 1.0f},  {0x820007CC, 0.0f},  {0x820007D0, 0.5f}, {0x820007D4, 1e-6f},
                         {0x820007E4, 1e-7f}, {0x820007E8, -1.0f}, {0x82003FF4, 0.1f}, {0x82003FEC, 0.5f},
                         {0x82007DAC, 0.5f},  {0x82004124, 0.1f},  {0x82004140, 0.2f}, {0x82000934, 0.9f},
                         {0x82012FB0, 0.95f}, {0x82000954, 0.05f}, {0x82004208, 0.5f}, {0x820069F4, 0.6f},
                         {0x8200BC08, 0.1f},  {0x8200420C, 0.2f},  {0x82012FAC, 0.9f}};
        for (const auto& c : constants) StoreFloat(c.address, c.value);
        GuestAddress next = kArea;
        for (int f = 0; f < 2; ++f) {
            FighterRecord& r = *fighters[f];
            r.fighterIndex = static_cast<int8_t>(f);
            r.opponent = fighters[1 - f];
            r.boneMatrices = fighters[f].Address() + kFighterBoneSetRingOffset;
            r.footPlanting = 1;
            r.byteVariables[6] = 1;
            for (int b = 0; b < 32; ++b) {
                Matrix44& m = r.boneSets[0].bones[b];
                for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
                m.m[3][0] = 0.3f * f, m.m[3][1] = 0.05f * b;
            }
            r.partBlock.bodyRadius = 0.5f, r.partBlock.pushWeight = 1.0f, r.partBlock.pushShare = 1.0f;
            const std::vector<uint8_t> data = Records(Plans(0.0f));
            std::memcpy(HostPtr(next), data.data(), data.size());
            const GuestAddress records = next;
            next += 4096;
            const GuestAddress block = fighters[f].Address() + offsetof(FighterRecord, partBlock);
            for (bool contact : {true, false}) {
                next = BuildCollisionShapesBounded(block, records, static_cast<uint32_t>(data.size()), next, 8192,
                                                   GuestPtr<be<uint32_t>>(block + (contact ? 528 : 512)),
                                                   GuestPtr<be<int32_t>>(block + (contact ? 524 : 520)),
                                                   GuestPtr<be<uint32_t>>(block + (contact ? 532 : 516)));
            }
        }
    }

    void PairFrame() {
        FighterRecord& a = *fighters[0];
        FighterRecord& b = *fighters[1];
        // Put the bodies back where they started, so they overlap every frame.
        for (int f = 0; f < 2; ++f)
            for (int k = 0; k < 32; ++k) {
                Matrix44& m = fighters[f]->boneSets[0].bones[k];
                for (int i = 0; i < 4; ++i)
                    for (int j = 0; j < 4; ++j) m.m[i][j] = i == j ? 1.0f : 0.0f;
                m.m[3][0] = 0.3f * f, m.m[3][1] = 0.05f * k;
            }
        TestFighterPartPair(GuestPtr<PartListOwner>(fighters[0].Address() + offsetof(FighterRecord, partBlock)),
                            GuestPtr<Matrix44>(a.boneMatrices),
                            GuestPtr<PartListOwner>(fighters[1].Address() + offsetof(FighterRecord, partBlock)),
                            GuestPtr<Matrix44>(b.boneMatrices), 0.25f);
        PoseFighterWithAttachments(fighters[0]);
        PoseFighterWithAttachments(fighters[1]);
        CollidePartLists(GuestPtr<PartListOwner>(fighters[0].Address() + offsetof(FighterRecord, partBlock)),
                         GuestPtr<Matrix44>(a.boneMatrices),
                         GuestPtr<PartListOwner>(fighters[1].Address() + offsetof(FighterRecord, partBlock)),
                         GuestPtr<Matrix44>(b.boneMatrices), 1, 1, 0, 0);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// ---- the plain baseline: host shapes, host tests -------------------------------------------------

struct PlainTriangle {
    Mat44 toLocal;
    float ax, ay, bx, by, bl, dl;
    bool valid, area;
};

struct PlainShape {
    int kind, id;
    uint32_t bone;
    Vec4 local[3], world[3], previous[3];
};

bool Inside(const PlainTriangle& t, float x, float y) {
    const float c0 = t.ay * x - t.ax * y, c1 = t.bx * y - t.by * x;
    const float c2 = x * (t.by - t.ay) + t.ax * (y - t.by) + t.bx * (t.ay - y);
    return !((c0 > 0 && c1 < 0) || (c0 < 0 && c1 > 0) || (c1 > 0 && c2 < 0) || (c1 < 0 && c2 > 0) ||
             (c0 > 0 && c2 < 0) || (c0 < 0 && c2 > 0));
}

PlainTriangle Prepare(const Vec4& p0, const Vec4& p1, const Vec4& p2) {
    PlainTriangle t{};
    const Vec4 u = native::Normalize3({p1.x - p0.x, p1.y - p0.y, p1.z - p0.z, 0});
    Vec4 n = native::Cross3(u, {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z, 0});
    if (native::LengthSq3(n) < 1e-6f) {
        t.valid = false;
        return t;
    }
    n = native::Normalize3(n);
    const Vec4 v = native::Cross3(n, u);
    Mat44& m = t.toLocal;
    m = Mat44{};
    m.m[0][0] = u.x, m.m[1][0] = u.y, m.m[2][0] = u.z, m.m[0][1] = v.x, m.m[1][1] = v.y, m.m[2][1] = v.z;
    m.m[0][2] = n.x, m.m[1][2] = n.y, m.m[2][2] = n.z, m.m[3][3] = 1;
    const Vec4 tr = native::TransformNormal(m, {-p0.x, -p0.y, -p0.z, 0});
    m.m[3][0] = tr.x, m.m[3][1] = tr.y, m.m[3][2] = tr.z;
    const Vec4 a = native::TransformPoint(m, p1), b = native::TransformPoint(m, p2);
    t.ax = a.x, t.ay = a.y, t.bx = b.x, t.by = b.y;
    t.bl = b.x * b.x + b.y * b.y, t.dl = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    t.valid = true;
    t.area = std::fabs(a.x * b.y - a.y * b.x) > 1e-7f;
    return t;
}

bool Edges(const PlainTriangle& t, const Vec4* q) {
    if (!t.valid || !t.area) return false;
    Vec4 p[3];
    for (int i = 0; i < 3; ++i) p[i] = native::TransformPoint(t.toLocal, q[i]);
    for (int e = 0; e < 3; ++e) {
        const Vec4 &a = p[e], &b = p[(e + 1) % 3];
        if (!((a.z > 0 && b.z < 0) || (a.z < 0 && b.z > 0))) continue;
        const float s = a.z / (a.z - b.z);
        if (Inside(t, a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s)) return true;
    }
    return false;
}

bool Sphere(const PlainTriangle& t, const Vec4& c, float r) {
    if (!t.valid) return false;
    const Vec4 m = native::TransformPoint(t.toLocal, c);
    if (std::fabs(m.z) > r) return false;
    if (t.area && Inside(t, m.x, m.y)) return true;
    const float s = r * r - m.z * m.z;
    return m.x * m.x + m.y * m.y <= s || (m.x - t.ax) * (m.x - t.ax) + m.y * m.y < s ||
           (m.x - t.bx) * (m.x - t.bx) + (m.y - t.by) * (m.y - t.by) < s;
}

struct PlainFighter {
    std::vector<PlainShape> shapes;
    std::vector<float> radius;
    uint64_t masks[64];
    Mat44 bones[32];
};

PlainFighter MakePlain(int f) {
    PlainFighter p{};
    for (int b = 0; b < 32; ++b) {
        p.bones[b] = Mat44{};
        for (int i = 0; i < 4; ++i) p.bones[b].m[i][i] = 1.0f;
        p.bones[b].m[3][0] = 0.3f * f, p.bones[b].m[3][1] = 0.05f * b;
    }
    int id = 0;
    for (const Plan& s : Plans(0.0f)) {
        PlainShape shape{};
        shape.kind = s.kind, shape.id = id++ % 20, shape.bone = s.bone;
        for (int k = 0; k < 3; ++k) shape.local[k] = {s.p[3 * k], s.p[3 * k + 1], s.p[3 * k + 2], 1.0f};
        if (s.kind == 0) shape.local[0] = {s.p[0], s.p[1], s.p[2], 1.0f};
        p.shapes.push_back(shape);
        p.radius.push_back(s.kind == 0 ? s.p[3] : 0.0f);
    }
    return p;
}

void PlainPass(PlainFighter& a, PlainFighter& b) {
    std::memset(a.masks, 0, sizeof a.masks), std::memset(b.masks, 0, sizeof b.masks);
    for (PlainFighter* f : {&a, &b})
        for (PlainShape& s : f->shapes) {
            const int points = s.kind == 0 ? 1 : s.kind == 1 ? 2 : 3;
            for (int k = 0; k < points; ++k) {
                s.previous[k] = s.world[k];
                s.world[k] = native::TransformPoint(f->bones[s.bone], s.local[k]);
            }
        }
    auto prepare = [](const PlainShape& s, PlainTriangle t[2]) {
        if (s.kind == 1) {
            t[0] = Prepare(s.world[0], s.world[1], s.previous[1]);
            t[1] = Prepare(s.previous[0], s.previous[1], s.world[0]);
        } else if (s.kind == 2) {
            t[0] = Prepare(s.world[0], s.world[1], s.world[2]);
            t[1].valid = false;
        }
    };
    auto test = [](const PlainShape& s, float rs, const PlainTriangle t[2], const PlainShape& o, float ro) {
        if (s.kind == 0) {
            if (o.kind != 0) return false;
            const float r = rs + ro;
            const Vec4 d{s.world[0].x - o.world[0].x, s.world[0].y - o.world[0].y, s.world[0].z - o.world[0].z, 0};
            return r * r > native::LengthSq3(d);
        }
        if (o.kind == 0) return Sphere(t[0], o.world[0], ro) || (s.kind == 1 && Sphere(t[1], o.world[0], ro));
        if (o.kind == 1) {
            const Vec4 q1[3] = {o.world[0], o.world[1], o.previous[0]};
            const Vec4 q2[3] = {o.world[1], o.previous[0], o.previous[1]};
            return Edges(t[0], q1) || Edges(t[0], q2) || (s.kind == 1 && (Edges(t[1], q1) || Edges(t[1], q2)));
        }
        return s.kind == 2 && Edges(t[0], o.world);
    };
    for (int pass = 0; pass < 2; ++pass) {
        PlainFighter& x = pass == 0 ? a : b;
        PlainFighter& y = pass == 0 ? b : a;
        for (size_t i = 0; i < x.shapes.size(); ++i) {
            const PlainShape& s = x.shapes[i];
            if (pass == 1 && s.kind == 0) continue;
            PlainTriangle t[2];
            prepare(s, t);
            for (size_t j = 0; j < y.shapes.size(); ++j) {
                const PlainShape& o = y.shapes[j];
                if (x.masks[s.id] & (1ull << o.id)) continue;
                if (!test(s, x.radius[i], t, o, y.radius[j])) continue;
                x.masks[s.id] |= 1ull << o.id;
                y.masks[o.id] |= 1ull << s.id;
            }
        }
    }
}

void BM_PlainContactPass(benchmark::State& state) {
    PlainFighter a = MakePlain(0), b = MakePlain(1);
    for (auto _ : state) {
        PlainPass(a, b);
        benchmark::DoNotOptimize(a.masks[3]);
    }
}
BENCHMARK(BM_PlainContactPass);

void BM_GuestContactPass(benchmark::State& state) {
    World& w = TheWorld();
    GuestPtr<PartListOwner> a(w.fighters[0].Address() + offsetof(FighterRecord, partBlock));
    GuestPtr<PartListOwner> b(w.fighters[1].Address() + offsetof(FighterRecord, partBlock));
    for (auto _ : state) {
        CollidePartLists(a, GuestPtr<Matrix44>(w.fighters[0]->boneMatrices), b,
                         GuestPtr<Matrix44>(w.fighters[1]->boneMatrices), 1, 1, 0, 0);
        benchmark::DoNotOptimize(a->contactMasks[3].raw);
    }
}
BENCHMARK(BM_GuestContactPass);

void BM_PairFrame(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        w.PairFrame();
        benchmark::DoNotOptimize(w.fighters[0]->partBlock.contactMasks[3].raw);
    }
}
BENCHMARK(BM_PairFrame);

ZUK_BENCH_RATIO(BM_GuestContactPass, BM_PlainContactPass, 3.0);
ZUK_BENCH_RATIO(BM_PairFrame, BM_PlainContactPass, 3.0);
// For information: the issue asks for the pair frame's share of the frame and sets no goal.
ZUK_BENCH_FRAME_SHARE(BM_PairFrame, 0.0);

}  // namespace fighter_pair_bench
