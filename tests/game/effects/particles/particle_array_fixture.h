// The particle tasks' world extended for the particle arrays, the spray, the
// puff pool, the screen-probe fader and its sprites, rings and spin sprites:
// their image values by role, their descriptors naming this build's
// routines, a path for the band tables and two fighters with bone points.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "game/effects/particles/particle_arrays.h"
#include "game/effects/particles/particle_effects.h"
#include "game/effects/particles/particle_pool.h"
#include "game/effects/particles/particle_sprites.h"
#include "game/effects/particles/particle_tasks.h"
#include "game/effects/particles/screen_probe.h"
#include "game/effects/particles/screen_probe_sprites.h"
#include "game/effects/stage/force_fields.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_native.h"
#include "game/records/image_constants.h"
#include "game/framework/math/math_routines.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/frame/render_pass.h"
#include "game/render/frame_globals.h"
#include "game/render/view_records.h"
#include "particle_fixture.h"

namespace particle_testing {

// Image values at their addresses (beside the harness's).
inline constexpr effects_testing::ImageConstant kArrayConstants[] = {
    {0x820007E8, -1.0f},    // the zone's lower bound, the mirrored x scale
    {0x820079F4, 0.1f},     // yaw spread of the spray
    {0x8200EBF8, 0.4f},     // sprites' +56 value
    {0x82003D10, 640.0f},   // screen centre x
    {0x82003D0C, 360.0f},   // screen centre y
    {0x8200EC28, -0.999f},  // turn window
    {0x8200D278, 0.9999f},  //
    {0x820007E0, -0.125f},  // lowest turn per frame step
    {0x8200EBCC, -20.0f},   // surface zone: z floor
    {0x82003F40, -20.0f},   //   x floor
    {0x8200EBC8, -10.0f},   //   z below which x > 1 is inside
    {0x82000944, -10.0f},   //   x below which z above the band-1 bound is inside
    {0x8200EBC4, 0.0f},     // band 1's z bound
    {0x8200ECF8, -5.0f},    // band 0's z bound
    {0x8200ECFC, 5.0f},     // band 2's z bound
    {0x8200B98C, 100.0f},   // squared pool radius
    {0x820040F0, -100.0f},  // x from which the band field is sampled
    {0x8200ED00, -50.0f},   // x bound
    {0x8200E82C, -50.0f},   // z bound
    {0x82008A4C, 0.5f},     // damping on the surface
    {0x8200DED4, 4.0f},     // animation rate
    {0x8200ECE0, 0.01f},    // gravity
    {0x82000934, 0.5f},     // ring growth before the successor
    {0x82004140, 0.4f},     // puff scale start
    {0x82006F18, 1.5f},     // puff scale slope
    {0x820040CC, 0.01f},    // fader snap threshold
};

class ParticleArrayTest : public ParticleTest {
protected:
    ParticleArrayTest() {
        for (const effects_testing::ImageConstant& c : kArrayConstants) StoreFloat(c.address, c.value);
        ParticleImageData& d = g_particleImageData;
        d.puffGapScale = 0.2f, d.puffAnimSpan = 3.0f, d.puffSpeed = 0.05f, d.puffScale = 1.5f;
        d.mpLightLevel = 0.66f, d.mpDefaultScale = 2.5f, d.mpSizeScale = 0.3f;
        d.arcDefaultParam3 = 3.5f;  // MpDefaultHeight
        d.flareTargetY = 0.5f;      // MpChildScale
        d.pairDefaultA = 1.25f, d.pairDefaultB = 1.5f, d.pairDefaultC = 1.75f;
        d.modelPointDescriptor = Alloc(16), d.modelPointName = Alloc(8);
        PlaceDescriptor4(::game::image::kParticleMasterDescriptor, 0, GUEST_ADDRESS_OF(UpdateAttractorZone), 0, 0);
        PlaceDescriptor4(::game::image::kParticleArrayDescriptor, GUEST_ADDRESS_OF(StartParticleArrays),
                         GUEST_ADDRESS_OF(UpdateParticleArrayTask), GUEST_ADDRESS_OF(EndFreeParticleArrays),
                         GUEST_ADDRESS_OF(ShadeArrayParticles));
        PlaceDescriptor4(::game::image::kSprayEmitterDescriptor, GUEST_ADDRESS_OF(StartSprayEmitterTask),
                         GUEST_ADDRESS_OF(UpdateSprayEmitterTask), GUEST_ADDRESS_OF(EndSprayEmitterTask),
                         GUEST_ADDRESS_OF(EmptyTaskRoutineB));
        PlaceDescriptor4(::game::image::kParticlePoolDescriptor, GUEST_ADDRESS_OF(StartParticlePoolTask),
                         GUEST_ADDRESS_OF(UpdateParticlePoolTask), GUEST_ADDRESS_OF(EndParticlePoolTask),
                         GUEST_ADDRESS_OF(ShadePoolParticles));
        PlaceDescriptor4(::game::image::kScreenSpriteDescriptor, 0, GUEST_ADDRESS_OF(UpdateFlareElement), 0, 0);
        PlaceDescriptor4(::game::image::kOrbitSpriteDescriptor, 0, GUEST_ADDRESS_OF(UpdateOrbitSpriteTask), 0, 0);
        PlaceDescriptor4(::game::image::kRingChainDescriptor, 0, GUEST_ADDRESS_OF(UpdateRingChainTask), 0, 0);
        PlaceDescriptor4(::game::image::kSpinSpriteDescriptor, 0, 0, 0, 0);
        PlaceDescriptor4(d.modelPointDescriptor, 0, GUEST_ADDRESS_OF(UpdateScreenProbeFader), 0, 0);
        // The path: seven points along z, turning toward +x at the far end.
        const float path[kBandPathPoints][2] = {{0, -30}, {0, -10}, {0, 0}, {0, 10}, {5, 20}, {10, 25}, {20, 30}};
        for (uint32_t i = 0; i < kBandPathPoints; ++i) {
            const GuestAddress p = kBandPathAddress + 16 * i;
            StoreFloat(p, path[i][0]), StoreFloat(p + 4, 0.0f), StoreFloat(p + 8, path[i][1]), StoreFloat(p + 12, 1.0f);
        }
        PlaceFighters(Vec(-2.0f, 0.0f, 0.0f), Vec(2.0f, 0.0f, 0.0f));
        for (int f = 0; f < 2; ++f) {
            GuestPtr<fight::FighterRecord> r = fight::GetFighterRecord(f);
            r->fighterIndex = static_cast<int8_t>(f);
            r->displayEnableMain = 1;
            r->characterId = 1;
            // Bone matrices of both banks: identity turns, bone m at (m, 2m + 10 f, -m).
            for (uint32_t bank = 0; bank < 2; ++bank)
                for (uint32_t m = 0; m < 32; ++m) {
                    GuestPtr<framework::Matrix44> mat(r.Address() + fight::kFighterBoneSetRingOffset + (bank << 14) +
                                                      64u * m);
                    for (int i = 0; i < 4; ++i)
                        for (int j = 0; j < 4; ++j) mat->m[i][j] = i == j ? 1.0f : 0.0f;
                    mat->m[3][0] = static_cast<float>(m), mat->m[3][1] = 2.0f * m + 10.0f * f;
                    mat->m[3][2] = -static_cast<float>(m);
                }
        }
        flow::GetGameState()->attractFlag = 0;
        flow::CurrentStage()->stageKind = 0;
    }

    static framework::native::Vec4 Vec(float x, float y, float z, float w = 1.0f) { return {x, y, z, w}; }
    static framework::native::Vec4 Get(GuestAddress a) {
        return framework::native::Load(*GuestPtr<framework::Float4>(a));
    }
    static void Put(GuestAddress a, const framework::native::Vec4& v) {
        framework::native::Store(*GuestPtr<framework::Float4>(a), v);
    }

    // The fighters' reference points (+10484).
    static void PlaceFighters(const framework::native::Vec4& a, const framework::native::Vec4& b) {
        Put(fight::GetFighterRecord(0).Address() + offsetof(fight::FighterRecord, bodyX), a);
        Put(fight::GetFighterRecord(1).Address() + offsetof(fight::FighterRecord, bodyX), b);
    }

    // A set whose header carries a transform with the given axis scales
    // (diagonal) and translation, and the floats +4 and +8.
    GuestAddress BuildSet(int points, float sx, float sy, float sz, float tx, float ty, float tz, float e0 = 0.0f,
                          float e1 = 0.0f) {
        const GuestAddress set = BuildPointSet(points);
        const GuestAddress h = Load32(set);
        StoreFloat(h + 4, e0), StoreFloat(h + 8, e1);
        StoreFloat(h + 16, sx), StoreFloat(h + 16 + 20, sy), StoreFloat(h + 16 + 40, sz), StoreFloat(h + 16 + 60, 1.0f);
        StoreFloat(h + kSetTranslationX, tx), StoreFloat(h + kSetTranslationY, ty),
            StoreFloat(h + kSetTranslationZ, tz);
        return set;
    }
    // Entry i's two vectors.
    static void SetPoint(GuestAddress set, int i, const framework::native::Vec4& first,
                         const framework::native::Vec4& second) {
        const GuestAddress table = Load32(set + 8);
        Put(table + 32 * i, first);
        Put(table + 32 * i + 16, second);
    }

    // A particle array with its arrays (as its start leaves it) under a
    // master whose zone matrix is `zone` (identity: the unit square).
    GuestPtr<framework::TaskNode> MakeArray(int32_t count) {
        master_ = SpawnTaskWith(0);
        framework::native::Mat44 id{};
        for (int i = 0; i < 4; ++i) id.m[i][i] = 1.0f;
        framework::native::Store(GuestPtr<ParticleMasterNode>(master_.Address())->zone, id);
        GuestPtr<framework::TaskNode> node = framework::SpawnTask(master_, 0x0305, 0, 0, 0, 0, 0);
        InitParticleArrayTask(node, GuestPtr<RenderSet>(set_), 1.0f, 1.0f, 0.5f, 0.5f, 1.0f, 0.25f, 1.0f);
        GuestPtr<ParticleArrayNode> a(node.Address());
        a->count = count;
        StartParticleArrays(node);
        return node;
    }
    GuestPtr<ParticleRecord> Record(GuestPtr<framework::TaskNode> array, uint32_t i) {
        return GuestPtr<ParticleRecord>(GuestPtr<ParticleArrayNode>(array.Address())->records + 80 * i);
    }
    GuestPtr<ParticleMotion> Motion(GuestPtr<framework::TaskNode> array, uint32_t i) {
        return GuestPtr<ParticleMotion>(GuestPtr<ParticleArrayNode>(array.Address())->motions +
                                        sizeof(ParticleMotion) * i);
    }
    // Revives particle slot 0 of the array at `position` at rest.
    GuestPtr<ParticleMotion> Revive(GuestPtr<framework::TaskNode> array, const framework::native::Vec4& position) {
        const GuestAddress p = Alloc(16), d = Alloc(16);
        Put(p, position);
        Put(d, Vec(0.0f, 0.0f, 0.0f, 0.0f));
        AddArrayParticle(array, GuestPtr<framework::Float4>(p), GuestPtr<framework::Float4>(d));
        return Motion(array, 0);
    }

    // The puff emitter with both arrays, started.
    GuestPtr<framework::TaskNode> MakePool() {
        GuestPtr<framework::TaskNode> node = SpawnTaskWith(0);
        SetUpFighterPuffEmitter(node, GuestPtr<RenderSet>(set_));
        StartParticlePoolTask(node);
        Store32(kParticlePoolNodeAddress, node.Address());
        return node;
    }

    // The screen probe over an identity view: a point projects onto its own
    // x and y; the visibility count over 64 is its intensity.
    void SetUpScreenProbe() {
        StoreFloat(0x8200420C, 0.25f);
        StoreFloat(0x82003F64, 16.0f);
        StoreFloat(0x8200091C, 12.0f);
        StoreFloat(0x82007E5C, 640.0f);
        StoreFloat(0x82007E58, 360.0f);
        StoreFloat(0x82007E54, 1.0f / 64.0f);
        StoreFloat(0x82000954, 0.0625f);
        const GuestAddress screen = Alloc(64);
        framework::Mat44Identity(GuestPtr<framework::Matrix44>(screen));
        Store32(Load32(render::kCurrentViewAddress) + 1672, screen);
        const GuestAddress state = Alloc(sizeof(render::ScreenEffectState));
        std::memset(HostPtr(state), 0, sizeof(render::ScreenEffectState));
        Store32(render::kScreenEffectWordAddress, state);
    }

    GuestPtr<framework::TaskNode> master_;
};

}  // namespace particle_testing
