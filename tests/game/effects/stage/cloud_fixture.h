// The fight frame's and the cloud's world: their image values by role, their
// descriptors naming this build's routines, the arena tables, two fighters
// and a view whose matrix and blend set give the camera.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "../particles/particle_fixture.h"
#include "game/effects/particles/particle_effects.h"
#include "game/framework/math/math_matrix.h"
#include "game/effects/stage/fight_frame_cloud.h"
#include "game/records/image_constants.h"
#include "game/framework/math/math_routines.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/view_records.h"

namespace particle_testing {

inline constexpr effects_testing::ImageConstant kCloudConstants[] = {
    {0x82003F4C, 0.5f},     // box margin, drift height base
    {0x8200EDB4, 0.25f},    // box y scale
    {0x82008830, 2.0f},     // box z scale
    {0x82004110, 0.75f},    // default sprite size
    {0x82000938, 1.5f},     // the cloud's speed
    {0x82003F88, 25.0f},    // its life scale; the far squared distance
    {0x82005004, 0.1f},     // speed factor
    {0x8200EDE8, 8.0f},     // thinning factor
    {0x8200EDE4, 4.0f},     // anchor radius
    {0x82003FA0, 0.0625f},  // anchor turn step
    {0x82004344, 0.5f},     // second population's share
    {0x820007E8, -1.0f},    // low height
    {0x8200EDF4, 3.0f},     // high height
    {0x8200EDDC, 2.0f},     // drift spread
    {0x8200874C, 3.0f},     // drift base
    {0x8200EDE0, 1.0f},     // drift height
    {0x82003FB4, 0.05f},    // drift turn, jitter
    {0x82003F64, 0.2f},     // seed jitter
    {0x820007DC, 0.1f},     // rise factor
    {0x82008A68, -0.1f},    // centre pull of the second population
    {0x8200EDEC, 3.0f},     // far from the centre
    {0x82000948, 0.75f},    // cruise base
    {0x820042A8, 0.3f},     // glow spread
    {0x82003FD0, 0.0f},     // height lift of the fighter distance
    {0x82003F2C, 9.0f},     // middle squared distance
    {0x82003FAC, 0.5f},     // camera zone limit on +28
    {0x8200ED9C, 4.0f},     // camera zone squared radius
    {0x820007D8, 2.0f},     // camera push
    {0x82003F68, 0.5f},     // camera steering
    {0x82008664, 0.5f},     // camera dimming
    {0x82000954, 0.01f},    // hiding cut-off
    {0x8200ED94, -10.0f},   // SwarmNearZ
    {0x82008744, 10.0f},    // SwarmFarZ
    {0x8200ED90, -5.0f},    // SwarmLeftX
    {0x82003F48, 5.0f},     // SwarmRightX
    {0x8200EDC4, 12.0f},    // end wall limit
    {0x82008A18, 6.0f},     // side wall limit
    {0x8200EE0C, -0.5f},    // AnchorBarThreshold
    {0x8200EE10, 0.0f},     // AnchorRestThreshold
    {0x82003FE8, 0.25f},    // SwarmTurnRate
    {0x8200EDF0, 0.9f},     // SwarmFadeDecay
    {0x82004130, 0.9f},     // SwarmGlowDecay
    {0x82000950, 0.5f},     // SwarmSpeedSpread
};

class CloudTest : public ParticleTest {
protected:
    CloudTest() {
        for (const effects_testing::ImageConstant& c : kCloudConstants) StoreFloat(c.address, c.value);
        ParticleImageData& d = g_particleImageData;
        d.swarmCentrePull = -0.1f, d.swarmLowLimit = -1.0f, d.swarmTargetPull = 0.3f, d.swarmYawSpread = 0.2f;
        d.swarmFleeSpeed1 = 1.0f, d.swarmFleeSpeed2 = 2.0f, d.swarmFleeSpeed3 = 3.0f;
        d.swarmGlowScale = 0.5f, d.swarmGlowBase = 0.5f, d.swarmHighLimit = 3.0f, d.swarmCeiling = 4.0f;
        d.swarmTangentA = 1.0f, d.swarmTangentB = -1.0f, d.swarmTangentC = 1.0f, d.swarmTangentD = -1.0f;
        // The arena's corners.
        const float corners[4][2] = {{-5.0f, -10.0f}, {5.0f, -10.0f}, {-5.0f, 10.0f}, {5.0f, 10.0f}};
        for (uint32_t k = 0; k < 4; ++k) {
            const GuestAddress p = ::game::image::kSwarmCornerPoints + 16 * k;
            StoreFloat(p, corners[k][0]), StoreFloat(p + 4, 0.0f), StoreFloat(p + 8, corners[k][1]);
            StoreFloat(p + 12, 1.0f);
        }
        PlaceDescriptor4(::game::image::kFightFrameDescriptor, GUEST_ADDRESS_OF(StartFightFrameTask),
                         GUEST_ADDRESS_OF(UpdateFightFrameTask), 0, 0);
        PlaceDescriptor4(::game::image::kCloudDescriptor, GUEST_ADDRESS_OF(StartCloudTask),
                         GUEST_ADDRESS_OF(UpdateSwarm), GUEST_ADDRESS_OF(EndCloudTask),
                         GUEST_ADDRESS_OF(PushCloudFromCamera));
        viewMatrix_ = Alloc(64);
        framework::Mat44Identity(GuestPtr<framework::Matrix44>(viewMatrix_));
        Store32(Load32(render::kCurrentViewAddress) + 1644, viewMatrix_);
        Place(0, -2.0f, 0.0f, 0.0f);
        Place(1, 2.0f, 0.0f, 0.0f);
        flow::GetGameState()->gameMode = 1;
    }
    static void Place(int fighter, float x, float y, float z) {
        GuestPtr<framework::Float4> p(fight::GetFighterRecord(fighter).Address() +
                                      offsetof(fight::FighterRecord, bodyX));
        p->x = x, p->y = y, p->z = z, p->w = 1.0f;
    }
    GuestPtr<FightFrameTask> NewFrame(uint32_t owner) {
        GuestPtr<framework::TaskNode> node = framework::SpawnTask(GuestPtr<framework::TaskNode>(0u), 0, 0, 0, 0, 0, 0);
        InitFightFrameTask(node, owner);
        return GuestPtr<FightFrameTask>(node.Address());
    }
    // A cloud set up under a fresh frame, not started.
    GuestPtr<CloudTask> NewCloud(GuestPtr<FightFrameTask> frame) {
        GuestPtr<framework::TaskNode> node =
            framework::SpawnTask(GuestPtr<framework::TaskNode>(frame.Address()), 0x0183, 0, 0, 0, 0, 0);
        InitCloudTask(node, GuestPtr<RenderSet>(set_), 0, 0.5f, 1.5f, 25.0f,
                      GuestPtr<framework::TaskNode>(frame.Address()));
        return GuestPtr<CloudTask>(node.Address());
    }
    GuestPtr<CloudTask> StartedCloud() {
        GuestPtr<CloudTask> c = NewCloud(NewFrame(set_));
        StartCloudTask(GuestPtr<framework::TaskNode>(c.Address()));
        return c;
    }
    static GuestPtr<ParticleRecord> Rec(GuestPtr<CloudTask> c, int32_t i) {
        return GuestPtr<ParticleRecord>(c->records + 80u * static_cast<uint32_t>(i));
    }
    static GuestPtr<CloudParticleState> St(GuestPtr<CloudTask> c, int32_t i) {
        return GuestPtr<CloudParticleState>(c->states + 64u * static_cast<uint32_t>(i));
    }
    // The live nodes whose descriptor is `descriptor`.
    std::vector<GuestAddress> WithDescriptor(GuestAddress descriptor) {
        std::vector<GuestAddress> out;
        for (uint32_t i = 0; i < nodeCount_; ++i) {
            GuestPtr<framework::TaskNode> n(manager_->nodes.Address() + i * sizeof(framework::TaskNode));
            if (!framework::IsFreeTask(n) && Load32(n.Address()) == descriptor) out.push_back(n.Address());
        }
        return out;
    }
    GuestAddress viewMatrix_ = 0;
};

}  // namespace particle_testing
