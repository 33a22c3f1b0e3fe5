// The cloud's frame against host-native code doing the same work: the anchor
// flags, both populations' flight (retargets with their region, wall, target,
// jitter and fighter-distance steps, the move, the height band, the easing)
// and the camera push with its caps and colours, over a full cloud of 60.
// Each iteration starts from the same state, copied back in both; both draw
// their random numbers from the same generator. The baseline holds the same
// values in host arrays of host floats; the field sum it adds inside the box
// is the value the (empty) field answers.
// The second pair: a mode-15 shower's update (both emitters with the field
// sums inside the host's box, the empty third population) and its colour
// pass over 48 particles, against the same work in host code.
// Goals: the cloud at most 2 times its baseline, the shower at most 3 times.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "fuzz/particle_world.h"
#include "game/effects/particles/particle_effects.h"
#include "game/effects/particles/shower_tasks.h"
#include "game/effects/stage/fight_frame_cloud.h"
#include "game/effects/stage/force_fields.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/random.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/view_records.h"

namespace cloud_bench {
using namespace guest;
using namespace game::effects;
using game::framework::Float4;
using game::framework::TaskNode;
namespace fn = game::framework::native;
using fn::Vec4;

constexpr GuestAddress kFrame = 0x22000000, kCloud = 0x22000200, kView = 0x22001000, kViewMatrix = 0x22003000;
constexpr GuestAddress kManager = 0x22004000;
constexpr int kCount = 60;

struct Constants {
    float nearZ = -10, farZ = 10, leftX = -5, rightX = 5, endWall = 12, sideWall = 6, bar = -0.5f, rest = 0.0f;
    float turn = 0.25f, fadeDecay = 0.9f, glowDecay = 0.9f, speedSpread = 0.5f, edge = 0.5f;
    float low = -1.0f, high = 3.0f, centreB = -0.1f, farCentre = 3.0f, jitter = 0.05f, cruiseB = 0.75f;
    float glowB = 0.3f, rise = 0.1f, farSq = 25, midSq = 9, lift = 0.0f;
    float camLimit = 0.5f, camSq = 4.0f, camPush = 2.0f, camSteer = 0.5f, camDim = 0.5f, cutOff = 0.01f;
    float centreA = -0.1f, lowA = -1.0f, targetPull = 0.3f, yaw = 0.2f, flee1 = 1, flee2 = 2, flee3 = 3;
    float glowScale = 0.5f, glowBase = 0.5f, highA = 3.0f, ceiling = 4.0f, spread = 0.05f;
};
const Constants kC{};

struct World : particle_fuzz::ParticleWorld {
    World() {
        Reset();
        const struct {
            GuestAddress a;
            float v;
        } constants[] = {{0x820007C8, 1.0f},         {0x820007CC, 0.0f},         {0x820007D0, kC.edge},
                         {0x8200ED94, kC.nearZ},     {0x82008744, kC.farZ},      {0x8200ED90, kC.leftX},
                         {0x82003F48, kC.rightX},    {0x8200EDC4, kC.endWall},   {0x82008A18, kC.sideWall},
                         {0x8200EE0C, kC.bar},       {0x8200EE10, kC.rest},      {0x82003FE8, kC.turn},
                         {0x8200EDF0, kC.fadeDecay}, {0x82004130, kC.glowDecay}, {0x82000950, kC.speedSpread},
                         {0x820007E8, kC.low},       {0x8200EDF4, kC.high},      {0x82008A68, kC.centreB},
                         {0x8200EDEC, kC.farCentre}, {0x82003FB4, kC.jitter},    {0x82000948, kC.cruiseB},
                         {0x820042A8, kC.glowB},     {0x820007DC, kC.rise},      {0x82003F88, kC.farSq},
                         {0x82003F2C, kC.midSq},     {0x82003FD0, kC.lift},      {0x82003FAC, kC.camLimit},
                         {0x8200ED9C, kC.camSq},     {0x820007D8, kC.camPush},   {0x82003F68, kC.camSteer},
                         {0x82008664, kC.camDim},    {0x82000954, kC.cutOff},    {0x82005004, 0.1f},
                         {0x8200EDE4, 4.0f},         {0x82003FA0, 0.0625f},      {0x82004344, 0.5f},
                         {0x8200EDDC, 2.0f},         {0x8200874C, 3.0f},         {0x8200EDE0, 1.0f},
                         {0x82003F4C, 0.5f},         {0x82003F64, 0.2f},         {0x8200EDB4, 0.25f},
                         {0x82008830, 2.0f}};
        for (const auto& c : constants) StoreFloat(c.a, c.v);
        ParticleImageData& d = g_particleImageData;
        d.swarmCentrePull = kC.centreA, d.swarmLowLimit = kC.lowA, d.swarmTargetPull = kC.targetPull;
        d.swarmYawSpread = kC.yaw, d.swarmFleeSpeed1 = kC.flee1, d.swarmFleeSpeed2 = kC.flee2;
        d.swarmFleeSpeed3 = kC.flee3, d.swarmGlowScale = kC.glowScale, d.swarmGlowBase = kC.glowBase;
        d.swarmHighLimit = kC.highA, d.swarmCeiling = kC.ceiling;
        d.swarmTangentA = 1, d.swarmTangentB = -1, d.swarmTangentC = 1, d.swarmTangentD = -1;
        g_spawnedImageData.emitSpreadConstant = kC.spread;
        g_spawnedImageData.flipConstant = -1.0f;
        game::input::PadTime()->frameStep = 1.0f;
        game::input::PadTime()->framesPerSecond = 60;
        game::flow::GetGameState()->gameMode = 1;
        std::memset(HostPtr(kManager), 0, sizeof(ForceFieldManager));
        GuestPtr<ForceFieldManager>(kManager)->strengthScale = 1.0f;
        Store32(kForceFieldManagerWord, kManager);
        std::memset(HostPtr(kView), 0, 0x2000);
        Store32(game::render::kCurrentViewAddress, kView);
        Store32(kView + 1644, kViewMatrix);
        fn::Mat44 id{};
        for (int i = 0; i < 4; ++i) id.m[i][i] = 1.0f;
        fn::Store(*GuestPtr<game::framework::Matrix44>(kViewMatrix), id);
        const float places[2][3] = {{-1.5f, 0.0f, 0.0f}, {1.5f, 0.0f, 0.5f}};
        for (int f = 0; f < 2; ++f) {
            GuestPtr<Float4> p(game::fight::GetFighterRecord(f).Address() +
                               offsetof(game::fight::FighterRecord, bodyX));
            p->x = places[f][0], p->y = places[f][1], p->z = places[f][2], p->w = 1.0f;
        }
        std::memset(HostPtr(kFrame), 0, 416);
        std::memset(HostPtr(kCloud), 0, 416);
        InitFightFrameTask(GuestPtr<TaskNode>(kFrame), 0);
        UpdateFightFrameTask(GuestPtr<TaskNode>(kFrame));
        GuestPtr<FightFrameTask>(kFrame)->camera.z = -3.0f;
        InitCloudTask(GuestPtr<TaskNode>(kCloud), GuestPtr<RenderSet>(0u), 0, 0.5f, 1.5f, 25.0f,
                      GuestPtr<TaskNode>(kFrame));
        game::framework::ResetRandomState();
        game::framework::SeedRandomGenerators(5);
        StartCloudTask(GuestPtr<TaskNode>(kCloud));
        GuestPtr<CloudTask> c(kCloud);
        node.assign(HostPtr(kCloud), HostPtr(kCloud) + 416);
        records.assign(HostPtr(c->records), HostPtr(c->records) + 80 * kCount);
        states.assign(HostPtr(c->states), HostPtr(c->states) + 64 * kCount);
    }
    void Restore() {
        GuestPtr<CloudTask> c(kCloud);
        std::memcpy(HostPtr(kCloud), node.data(), node.size());
        std::memcpy(HostPtr(c->records), records.data(), records.size());
        std::memcpy(HostPtr(c->states), states.data(), states.size());
    }
    std::vector<uint8_t> node, records, states;
};

World& TheWorld() {
    static World w;
    return w;
}

void BM_UpdateSwarm(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        w.Restore();
        UpdateSwarm(GuestPtr<TaskNode>(kCloud));
        PushCloudFromCamera(GuestPtr<TaskNode>(kCloud));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_UpdateSwarm);

// ---- the host baseline ----

struct P {
    Vec4 pos, vel, target, colour;
    float offsetW, bright, smooth, brightT, alpha, birth, life, delay;
    int16_t countdown;
    uint16_t variant;
    uint8_t visible;
};
struct Host {
    P p[kCount];
    Vec4 anchors[16], drift[4], tangents[7], normals[4], corners[4];
    uint8_t kinds[16];
    Vec4 camera, facing, flee, f0, f1;
    fn::Mat44 box;
    int32_t first, second;
    float speed, lifeScale;
};

Vec4 V(const Float4& f) { return fn::Load(f); }
float Len3(const Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
Vec4 Norm3(const Vec4& v) {
    const float l = Len3(v);
    const float s = l > 0.0f ? 1.0f / l : 0.0f;
    return {v.x * s, v.y * s, v.z * s, v.w};
}
Vec4 Lerp3(const Vec4& a, const Vec4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w};
}

Host MakeHost() {
    World& w = TheWorld();
    w.Restore();
    GuestPtr<CloudTask> c(kCloud);
    Host h{};
    for (int i = 0; i < kCount; ++i) {
        GuestPtr<ParticleRecord> a(c->records + 80 * i);
        GuestPtr<CloudParticleState> b(c->states + 64 * i);
        P& q = h.p[i];
        q.pos = V(a->base), q.colour = V(a->colour), q.offsetW = a->offset.w, q.visible = a->inUse;
        q.vel = V(b->velocity), q.target = V(b->target), q.bright = b->brightness, q.smooth = b->smoothAlpha;
        q.brightT = b->brightnessTarget, q.alpha = b->alpha, q.birth = b->lifeAtBirth, q.life = b->life;
        q.delay = b->rebirthDelay, q.countdown = b->retarget, q.variant = b->variant;
    }
    for (int i = 0; i < 16; ++i)
        h.anchors[i] = V(*GuestPtr<Float4>(c->anchors + 16 * i)), h.kinds[i] = c->anchorKinds[i];
    for (int i = 0; i < 4; ++i) h.drift[i] = V(c->drift[i]);
    for (int i = 0; i < 7; ++i) h.tangents[i] = V(*GuestPtr<Float4>(kSwarmWallTangents + 16 * i));
    for (int i = 0; i < 4; ++i) h.normals[i] = V(*GuestPtr<Float4>(kSwarmWallNormals + 16 * i));
    for (int i = 0; i < 4; ++i) h.corners[i] = V(*GuestPtr<Float4>(::game::image::kSwarmCornerPoints + 16 * i));
    GuestPtr<FightFrameTask> f(kFrame);
    h.camera = V(f->camera), h.facing = V(f->viewAxis), h.flee = V(f->midpoint), h.box = fn::Load(f->box);
    h.f0 = {-1.5f, 0, 0, 1}, h.f1 = {1.5f, 0, 0.5f, 1};
    h.first = c->secondFirst, h.second = c->secondCount, h.speed = c->speedScale, h.lifeScale = c->lifeScale;
    return h;
}

uint32_t Region(const Vec4& p) {
    if (p.z < kC.nearZ) return p.x < kC.leftX ? 0u : (p.x <= kC.rightX ? 4u : 1u);
    if (!(p.z > kC.farZ)) return 6u;
    return p.x < kC.leftX ? 2u : (p.x <= kC.rightX ? 5u : 3u);
}
float Wall(const Host& h, const Vec4& p, uint32_t r) {
    if (r <= 3) {
        const Vec4 d{p.x - h.corners[r].x, p.y - h.corners[r].y, p.z - h.corners[r].z, 1};
        return std::fabs(d.x * h.normals[r].x + d.y * h.normals[r].y + d.z * h.normals[r].z);
    }
    if (r == 4 || r == 5) return kC.endWall - std::fabs(p.z);
    return kC.sideWall - std::fabs(p.x);
}
bool Seed(Host& h, P& q) {
    using namespace game::framework;
    const uint32_t slot = RandomNextB() & 15u;
    const uint8_t kind = h.kinds[slot];
    if (kind == 2) {
        q.visible = 0;
        return false;
    }
    q.pos = h.anchors[slot];
    q.pos.x = std::fmaf(RandomFloatB() - 0.5f, 0.2f, q.pos.x);
    q.pos.y = std::fmaf(RandomFloatB() - 0.5f, 0.2f, q.pos.y);
    q.pos.z = std::fmaf(RandomFloatB() - 0.5f, 0.2f, q.pos.z);
    q.colour = {1, 1, 1, 0}, q.visible = 1, q.offsetW = 1;
    q.bright = 1, q.smooth = 0, q.brightT = 1, q.alpha = 1;
    q.variant = RandomNextB() & 3u;
    q.countdown = static_cast<int16_t>(((RandomNextB() & 0x7Fu) * 50u) / 60u);
    const float life = (1.0f + RandomFloatB()) * h.lifeScale;
    q.life = q.birth = life;
    q.delay = h.lifeScale * RandomFloatB();
    if (kind == 1) q.birth += 1.0f;
    q.vel = {0, 0, 0, 1}, q.target = {0, h.speed * kC.rise, 0, 1};
    return true;
}
void Ease(P& q, float lo, float hi, float ceiling) {
    const float y = q.pos.y;
    float band;
    if (y < lo) q.life -= 1.0f, band = y - lo;
    else if (y > hi) q.life -= 1.0f, band = ceiling - y;
    else band = q.birth - q.life;
    const float e = band < q.life ? band : q.life;
    q.alpha = e > 0.0f ? e : 0.0f;
    q.bright = std::fmaf(q.bright, kC.glowDecay, q.brightT * kC.speedSpread);
    q.smooth = std::fmaf(q.smooth, kC.fadeDecay, q.alpha * kC.turn);
    q.life -= 1.0f;
    q.countdown = static_cast<int16_t>(q.countdown - 1);
    q.visible = 1;
}

void HostFrame(Host& h) {
    using namespace game::framework;
    const Vec4 f = Norm3({h.facing.x, 0, h.facing.z, h.facing.w});
    for (int i = 0; i < 16; ++i) {
        const Vec4 d = Norm3({h.anchors[i].x - h.camera.x, 0, h.anchors[i].z - h.camera.z, 0});
        const float k = f.x * d.x + f.y * d.y + f.z * d.z;
        h.kinds[i] = !(k > kC.bar) ? 2 : (k <= kC.rest ? 1 : 0);
    }
    for (int i = 0; i < h.first; ++i) {
        P& q = h.p[i];
        if (q.offsetW < 0.0f || (q.life < 0.0f && q.visible == 0)) {
            q.delay -= 1.0f;
            if (q.delay < 0.0f) Seed(h, q);
            continue;
        }
        if (q.countdown < 0) {
            const Vec4 d0{h.f0.x - q.pos.x, h.f0.y - q.pos.y + kC.lift, h.f0.z - q.pos.z, 0};
            const Vec4 d1{h.f1.x - q.pos.x, h.f1.y - q.pos.y + kC.lift, h.f1.z - q.pos.z, 0};
            const float q0 = fn::LengthSq3(d0), q1 = fn::LengthSq3(d1);
            const int mode = (q0 > kC.farSq && q1 > kC.farSq)   ? 0
                             : (q0 > kC.midSq && q1 > kC.midSq) ? 1
                             : (q0 > 1 && q1 > 1)               ? 2
                                                                : 3;
            uint32_t n;
            if (mode == 0) {
                const uint32_t r = Region(q.pos);
                if (Wall(h, q.pos, r) < kC.edge) {
                    const Vec4 g{q.pos.x * kC.centreA + h.tangents[r].x, q.pos.y * kC.centreA + h.tangents[r].y,
                                 q.pos.z * kC.centreA + h.tangents[r].z, q.pos.w};
                    const float s = h.speed * std::fmaf(-RandomFloatB(), kC.speedSpread, kC.lowA);
                    q.target = {g.x * s, g.y * s, g.z * s, g.w * s};
                } else {
                    const float u1 = RandomFloatB(), u2 = RandomFloatB(), u3 = RandomFloatB();
                    q.target = Norm3({q.target.x + (u3 - kC.edge) * kC.spread, q.target.y + (u2 - kC.edge) * kC.spread,
                                      q.target.z + (u1 - kC.edge) * kC.spread, q.target.w + 1.0f});
                    const Vec4& t = h.drift[q.variant & 3];
                    const Vec4 to = Norm3({t.x - q.pos.x, t.y - q.pos.y, t.z - q.pos.z, 0});
                    q.target = Norm3(Lerp3(q.target, to, kC.targetPull));
                    const float s = h.speed * std::fmaf(-RandomFloatB(), kC.speedSpread, kC.lowA);
                    q.target = {q.target.x * s, q.target.y * s, q.target.z * s, q.target.w * s};
                    const Vec4 b = fn::TransformPoint(h.box, Vec4{q.pos.x, q.pos.y, q.pos.z, 1});
                    if (std::fabs(b.x) < 1 && std::fabs(b.y) < 1 && std::fabs(b.z) < 1)
                        q.target = Lerp3(q.target, Vec4{0, 0, 0, 0}, kC.spread);
                }
                n = RandomNextB() & 63u;
            } else if (mode < 3) {
                const float u1 = RandomFloatB(), u2 = RandomFloatB(), u3 = RandomFloatB();
                fn::Mat44 r{};
                fn::SetEulerXYZRotation(r, (u3 - kC.edge) * kC.spread, (u2 - kC.edge) * kC.yaw,
                                        (u1 - kC.spread) * kC.spread);
                const Vec4 a{q.pos.x - h.flee.x, q.pos.y - h.flee.y, q.pos.z - h.flee.z, q.pos.w - h.flee.w};
                const Vec4 t = Norm3(fn::TransformNormal(r, a));
                const float s = h.speed * (mode == 1 ? kC.flee1 : kC.flee2);
                q.target = {t.x * s, t.y * s, t.z * s, t.w * s};
                n = mode == 1 ? (RandomNextB() & 15u) : ((3u + RandomNextB()) & 15u);
            } else {
                const Vec4 t = Norm3({q.pos.x - h.flee.x, q.pos.y - h.flee.y, q.pos.z - h.flee.z, q.pos.w - h.flee.w});
                const float s = h.speed * kC.flee3;
                q.target = {t.x * s, t.y * s, t.z * s, t.w * s};
                n = (5u + RandomNextB()) & 15u;
            }
            q.countdown = static_cast<int16_t>((n * 50u) / 60u);
            q.brightT = RandomFloatB() * kC.glowScale + kC.glowBase;
        }
        q.vel = Lerp3(q.vel, q.target, kC.turn);
        q.pos = {q.pos.x + q.vel.x, q.pos.y + q.vel.y, q.pos.z + q.vel.z, q.pos.w};
        Ease(q, kC.lowA, kC.highA, kC.ceiling);
    }
    for (int j = 0; j < h.second; ++j) {
        P& q = h.p[h.first + j];
        if (q.offsetW < 0.0f || (q.life < 0.0f && q.visible == 0)) {
            q.delay -= 1.0f;
            if (q.delay < 0.0f && Seed(h, q)) q.pos.y = (RandomFloatB() - 0.5f) * 0.5f;
            continue;
        }
        if (q.countdown < 0) {
            const uint32_t r = Region(q.pos);
            Vec4 dir;
            if (Wall(h, q.pos, r) < 0.5f) {
                dir = {q.pos.x * kC.centreB + h.tangents[r].x, q.pos.y * kC.centreB + h.tangents[r].y,
                       q.pos.z * kC.centreB + h.tangents[r].z, q.pos.w};
            } else if (std::sqrt(q.pos.x * q.pos.x + q.pos.z * q.pos.z) > kC.farCentre) {
                dir = q.target = Norm3(q.pos);
            } else {
                const float oz = (RandomFloatB() - 0.5f) * kC.jitter, oy = (RandomFloatB() - 0.5f) * kC.jitter;
                const float ox = (RandomFloatB() - 0.5f) * kC.jitter;
                dir = q.target = Norm3({q.target.x + ox, q.target.y + oy, q.target.z + oz, q.target.w + 1.0f});
            }
            const float s = -std::fmaf(RandomFloatB(), kC.speedSpread, -kC.cruiseB) * h.speed;
            q.target = {dir.x * s, dir.y * s, dir.z * s, dir.w * s};
            if (q.pos.y < kC.low && q.target.y < 0.0f) q.target.y = -q.target.y;
            q.brightT = std::fmaf(RandomFloatB(), kC.glowB, kC.rise);
            q.countdown = static_cast<int16_t>(((RandomNextB() & 0x3Fu) * 50u) / 60u);
        }
        q.vel = Lerp3(q.vel, q.target, kC.turn);
        q.pos = {q.pos.x + q.vel.x, q.pos.y + q.vel.y, q.pos.z + q.vel.z, q.pos.w};
        Ease(q, kC.low, kC.high, 2.0f);
    }
    for (int i = 0; i < kCount; ++i) {
        P& q = h.p[i];
        if (q.visible == 0) continue;
        if (q.offsetW < kC.camLimit) {
            Vec4 s{q.pos.x - h.camera.x, q.pos.y - h.camera.y, q.pos.z - h.camera.z, 1.0f};
            if (fn::LengthSq3(s) < kC.camSq) {
                s = Norm3(s);
                const float k = h.speed * kC.camPush;
                q.target = Lerp3(q.target, Vec4{s.x * k, s.y * k, s.z * k, s.w * k}, kC.camSteer);
                q.bright *= kC.camDim;
            }
        }
        if (q.smooth > 1.0f) q.smooth = 1.0f;
        if (q.bright > 1.0f) q.bright = 1.0f;
        if (q.smooth < kC.cutOff || q.bright < kC.cutOff) q.visible = 0;
        q.colour = {q.bright, q.bright, q.bright, q.smooth};
    }
}

void BM_HostSwarm(benchmark::State& state) {
    const Host start = MakeHost();
    Host h = start;
    for (auto _ : state) {
        h = start;
        HostFrame(h);
        benchmark::DoNotOptimize(h);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HostSwarm);

ZUK_BENCH_RATIO(BM_UpdateSwarm, BM_HostSwarm, 2.0);

// ---- the shower ----

constexpr GuestAddress kShowerHost = 0x22006000, kShower = 0x22006200;

struct ShowerWorld {
    ShowerWorld() {
        TheWorld();
        const struct {
            GuestAddress a;
            float v;
        } constants[] = {{0x8200EE64, 3.0f},  {0x8200DED4, 4.0f}, {0x82003FD0, 0.5f}, {0x82006F1C, 0.5f},
                         {0x82000938, 0.25f}, {0x82008914, 0.1f}, {0x82003F84, 0.1f}, {0x820007D8, 2.0f},
                         {0x82008664, 0.5f},  {0x8200EE60, 0.02f}};
        for (const auto& c : constants) StoreFloat(c.a, c.v);
        game::flow::GetGameState()->gameMode = 15;
        std::memset(HostPtr(kShowerHost), 0, 416);
        std::memset(HostPtr(kShower), 0, 416);
        GuestPtr<ShowerHostTask> h(kShowerHost);
        h->camera.z = -10.0f, h->camera.w = 1.0f, h->viewAxis.z = 1.0f, h->viewAxis.w = 1.0f;
        fn::Mat44 box{};
        for (int i = 0; i < 4; ++i) box.m[i][i] = i < 3 ? 0.5f : 1.0f;
        fn::Store(h->box, box);
        SetUpTrioSprite(GuestPtr<TaskNode>(kShower), GuestPtr<RenderSet>(0u), 0, 0.6f, 1.5f, 0.1f, 0.2f, 2.0f, 0,
                        GuestPtr<TaskNode>(kShowerHost));
        StartShowerTask(GuestPtr<TaskNode>(kShower));
        GuestPtr<ShowerTask> s(kShower);
        node.assign(HostPtr(kShower), HostPtr(kShower) + 416);
        records.assign(HostPtr(s->records), HostPtr(s->records) + kShowerBlockBytes);
        states.assign(HostPtr(s->states), HostPtr(s->states) + kShowerBlockBytes);
    }
    void Restore() {
        GuestPtr<ShowerTask> s(kShower);
        std::memcpy(HostPtr(kShower), node.data(), node.size());
        std::memcpy(HostPtr(s->records), records.data(), records.size());
        std::memcpy(HostPtr(s->states), states.data(), states.size());
    }
    std::vector<uint8_t> node, records, states;
};
ShowerWorld& TheShowerWorld() {
    static ShowerWorld w;
    return w;
}

void BM_UpdateShower(benchmark::State& state) {
    ShowerWorld& w = TheShowerWorld();
    for (auto _ : state) {
        w.Restore();
        UpdateShowerTask(GuestPtr<TaskNode>(kShower));
        FinishShowerColours(GuestPtr<TaskNode>(kShower));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_UpdateShower);

struct SP {
    Vec4 pos, colour, vel, target, force;
    float life, birth, spin, bright, ramp, alpha, clock, turn;
    int32_t countdown;
    uint16_t frame;
    uint8_t visible;
};
struct HostShower {
    SP p[48];
    Vec4 anchors[16], eye, axis;
    fn::Mat44 box;
    int32_t first, second, count;
    float speed, spinScale, anim, lifeScale, lift, damping, forceScale, templSize;
};

HostShower MakeHostShower() {
    ShowerWorld& w = TheShowerWorld();
    w.Restore();
    GuestPtr<ShowerTask> s(kShower);
    HostShower h{};
    for (int k = 0; k < 48; ++k) {
        GuestPtr<ParticleRecord> a(s->records + 80 * k);
        GuestPtr<ShowerParticleState> t(s->states + 80 * k);
        SP& q = h.p[k];
        q.pos = V(a->base), q.colour = V(a->colour), q.visible = a->inUse, q.turn = a->turn, q.frame = a->frame;
        q.vel = V(t->velocity), q.target = V(t->target), q.force = V(t->force), q.life = t->life;
        q.birth = t->lifeAtBirth, q.spin = t->spinRate, q.bright = t->brightness, q.ramp = t->brightnessRamp;
        q.alpha = t->targetAlpha, q.clock = t->frameAccumulator, q.countdown = t->retarget;
    }
    for (int i = 0; i < 16; ++i) h.anchors[i] = V(*GuestPtr<Float4>(s->anchors + 16 * i));
    GuestPtr<ShowerHostTask> v(kShowerHost);
    h.eye = V(v->camera), h.axis = V(v->viewAxis), h.box = fn::Load(v->box);
    h.first = s->sizes[0], h.second = s->sizes[1], h.count = s->count;
    h.speed = s->speedScale, h.spinScale = s->spinScale, h.anim = s->animRate, h.lifeScale = s->lifeScale;
    h.lift = s->lift, h.damping = s->forceDamping, h.forceScale = s->forceScale, h.templSize = s->sprite.sizes[0];
    return h;
}

void HostShowerFrame(HostShower& h) {
    using namespace game::framework;
    for (int pass = 0; pass < 2; ++pass) {
        const bool second = pass == 1;
        const int base = second ? h.first : 0, n = second ? h.second : h.first;
        const float spreadXZ = second ? 0.1f : kC.jitter, centreY = second ? kC.jitter : kC.speedSpread;
        const float spreadY = second ? 0.1f : kC.speedSpread, speedK = second ? kC.speedSpread : 0.25f;
        for (int k = 0; k < n; ++k) {
            SP& q = h.p[base + k];
            if (q.life < 0.0f && q.visible == 0) {
                // Reseeding (rare here) as the routines do.
                q.visible = 1;
                q.pos = h.anchors[RandomNextA() & 15u];
                q.life = q.birth = (0.5f + RandomFloatA()) * h.lifeScale;
                continue;
            }
            const Vec4 d = Norm3({q.pos.x - h.eye.x, q.pos.y - h.eye.y, q.pos.z - h.eye.z, 0});
            q.visible = (d.x * h.axis.x + d.y * h.axis.y + d.z * h.axis.z) < 0.5f ? 0 : 1;
            if (q.countdown <= 0) {
                const float oz = (RandomFloatA() - 0.5f) * spreadXZ, oy = (RandomFloatA() - centreY) * spreadY;
                const float ox = (RandomFloatA() - 0.5f) * spreadXZ;
                q.target = Norm3({q.target.x + ox, q.target.y + oy, q.target.z + oz, q.target.w + 1.0f});
                const float sp = -std::fmaf(RandomFloatA(), speedK, -kC.cruiseB) * h.speed;
                q.target = {q.target.x * sp, q.target.y * sp, q.target.z * sp, q.target.w * sp};
                q.countdown = static_cast<int32_t>((RandomNextA() + (second ? 5u : 10u)) & (second ? 15u : 63u));
                if (second && q.visible == 1) {
                    const Vec4 b = fn::TransformPoint(h.box, Vec4{q.pos.x, q.pos.y, q.pos.z, 1});
                    if (std::fabs(b.x) < 1 && std::fabs(b.y) < 1 && std::fabs(b.z) < 1) {
                        q.force = {0.0f * h.forceScale, 0.0f * h.forceScale, 0.0f * h.forceScale, 0.0f};
                        q.force.y = std::fmaf(h.lift, h.speed, q.force.y);
                    }
                }
            }
            Vec4 goal = q.target;
            if (second) {
                q.force = {q.force.x * h.damping, q.force.y * h.damping, q.force.z * h.damping, q.force.w};
                goal = {q.target.x + q.force.x, q.target.y + q.force.y, q.target.z + q.force.z, q.target.w};
            }
            q.vel = Lerp3(q.vel, goal, 0.25f);
            q.pos = {q.pos.x + q.vel.x, q.pos.y + q.vel.y, q.pos.z + q.vel.z, q.pos.w};
            const float lived = q.birth - q.life, m = lived < q.life ? lived : q.life;
            q.alpha = m > 1.0f ? 1.0f : m;
            q.colour.w = std::fmaf(q.alpha, kC.turn, q.colour.w * kC.fadeDecay);
            if (second) {
                float e = kC.midSq - q.life;
                if (e > 1.0f) e = 1.0f;
                q.ramp = e;
                q.bright = std::fmaf(q.bright, kC.glowDecay, e * kC.speedSpread);
            }
            float angle = q.turn + q.spin;
            if (angle > 1.0f) angle -= 1.0f;
            else if (angle < 0.0f) angle += 1.0f;
            q.turn = angle;
            q.clock += h.anim;
            q.frame = static_cast<uint16_t>(static_cast<int64_t>(q.clock) & 0xFFFF);
            if (q.frame >= 32) q.frame = 0, q.clock = 0.0f;
            q.life -= 1.0f;
            q.countdown -= 1;
        }
    }
    for (int k = 0; k < h.count; ++k) {
        SP& q = h.p[k];
        if (q.visible == 0) continue;
        if (q.colour.w > 1.0f) q.colour.w = 1.0f;
        if (q.bright > kC.camPush) q.bright = kC.camPush;
        if (q.colour.w < kC.cutOff || q.colour.x < kC.cutOff) q.visible = 0;
        q.colour.x = q.colour.y = q.colour.z = q.bright;
    }
}

void BM_HostShower(benchmark::State& state) {
    const HostShower start = MakeHostShower();
    HostShower h = start;
    for (auto _ : state) {
        h = start;
        HostShowerFrame(h);
        benchmark::DoNotOptimize(h);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HostShower);

ZUK_BENCH_RATIO(BM_UpdateShower, BM_HostShower, 3.0);

}  // namespace cloud_bench
